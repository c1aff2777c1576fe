/*
 * Holds a fixed table of device profiles, built at compile time, and answers questions about it.
 * Two small builder functions fill in the screen figures shared by a form factor, so a table row
 * states only what differs. The lookups hand out pointers, references or a span into that one
 * table, which stay valid for the whole run and need no freeing. The profile's own methods derive
 * pixel sizes and form factor from the stored fields.
 */
#include "DeviceTable.h"

#include <cmath>

namespace Kestovar::Host
{

namespace
{

// Screens, in points and millimetres, portrait.
constexpr int kPhoneWidth = 320;
constexpr int kPhoneHeight = 480;
// 50.8 by 76.2 mm is 2 by 3 inches, so both directions come to 160 points per inch (320 / 2 and
// 480 / 3). Change points and millimetres together to keep that density.
constexpr float kPhoneMmWidth = 50.8f;
constexpr float kPhoneMmHeight = 76.2f;
constexpr int kTabletWidth = 768;
constexpr int kTabletHeight = 1024;
// About 5.82 by 7.76 inches, which gives roughly 132 points per inch both ways.
constexpr float kTabletMmWidth = 147.8f;
constexpr float kTabletMmHeight = 197.1f;

// One flag sets both the device class and the scale, so the two can't disagree within a row. The
// size in points stays the same: 320 by 480 at scale 2 is 640 by 960 pixels.
constexpr DeviceProfile phone(const char* name, const char* model, const char* description, bool highResolution,
                              int performance, int memory, bool simulator = false)
{
    return DeviceProfile{name,
                         model,
                         description,
                         highResolution ? DeviceClass::HighResolutionPhone : DeviceClass::Phone,
                         kPhoneWidth,
                         kPhoneHeight,
                         highResolution ? 2.0f : 1.0f,
                         kPhoneMmWidth,
                         kPhoneMmHeight,
                         performance,
                         memory,
                         simulator};
}

// Works as the phone builder does, but has no simulator parameter: a tablet row is never marked as
// one.
constexpr DeviceProfile tablet(const char* name, const char* model, const char* description, bool highResolution,
                               int performance, int memory)
{
    return DeviceProfile{name,
                         model,
                         description,
                         highResolution ? DeviceClass::HighResolutionTablet : DeviceClass::Tablet,
                         kTabletWidth,
                         kTabletHeight,
                         highResolution ? 2.0f : 1.0f,
                         kTabletMmWidth,
                         kTabletMmHeight,
                         performance,
                         memory,
                         false};
}

// The first of each form factor and resolution is the common one; the
// others are older models kept so that every memory and speed tier can be
// run, the 30 frames-per-second low-memory ones among them.
constexpr DeviceProfile kDevices[] = {
    phone("phone", "iPhone2,1", "phone, 256 MB", false, 8, 256),
    phone("phone-hd", "iPhone3,1", "high-resolution phone, 512 MB", true, 16, 512),
    tablet("tablet", "iPad2,1", "tablet, 1024 MB", false, 32, 1024),
    tablet("tablet-hd", "iPad3,1", "high-resolution tablet, 1024 MB", true, 32, 1024),
    phone("phone-1g", "iPhone1,1", "first phone, 64 MB, 30 fps", false, 1, 64),
    phone("phone-3g", "iPhone1,2", "second phone, 64 MB, 30 fps", false, 1, 64),
    phone("player-1g", "iPod1,1", "first music player, 64 MB, 30 fps", false, 1, 64),
    phone("player-2g", "iPod2,1", "second music player, 128 MB, 30 fps", false, 4, 128),
    phone("player-3g", "iPod3,1", "third music player, 256 MB", false, 8, 256),
    phone("player-hd", "iPod4,1", "high-resolution music player, 512 MB", true, 16, 512),
    tablet("tablet-1g", "iPad1,1", "first tablet, 256 MB", false, 16, 256),
    phone("simulator", "x86_64", "desktop simulator (phone screen)", false, 32, 1024, true),
};

// Bound by position to "phone-hd", the second row. Inserting or moving a row before it changes the
// default device.
constexpr const DeviceProfile& kDefaultDevice = kDevices[1];

} // namespace

const char* deviceClassName(DeviceClass deviceClass)
{
    switch (deviceClass)
    {
        case DeviceClass::Phone: return "phone";
        case DeviceClass::HighResolutionPhone: return "high-resolution phone";
        case DeviceClass::Tablet: return "tablet";
        case DeviceClass::HighResolutionTablet: return "high-resolution tablet";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

bool DeviceProfile::isTablet() const
{
    return deviceClass == DeviceClass::Tablet || deviceClass == DeviceClass::HighResolutionTablet;
}

bool DeviceProfile::isHighResolution() const
{
    return deviceClass == DeviceClass::HighResolutionPhone || deviceClass == DeviceClass::HighResolutionTablet;
}

int DeviceProfile::pixelWidth() const
{
    // The product is a float, so it is rounded to the nearest pixel rather than cut off; a scale
    // of 1.5 on 321 points would give 482, not 481.
    return static_cast<int>(std::lround(pointWidth * screenScale));
}

int DeviceProfile::pixelHeight() const
{
    return static_cast<int>(std::lround(pointHeight * screenScale));
}

std::span<const DeviceProfile> deviceTable()
{
    return kDevices;
}

const DeviceProfile& defaultDevice()
{
    return kDefaultDevice;
}

// Names are searched through the whole table before any model identifier, so a name wins wherever
// its row stands. The comparison is by content and case-sensitive, and an empty string matches no
// row.
const DeviceProfile* findDevice(std::string_view nameOrModel)
{
    for (const DeviceProfile& device : kDevices)
    {
        if (nameOrModel == device.name)
        {
            return &device;
        }
    }
    for (const DeviceProfile& device : kDevices)
    {
        if (nameOrModel == device.modelIdentifier)
        {
            return &device;
        }
    }
    return nullptr;
}

std::string deviceNameList()
{
    std::string list;
    for (const DeviceProfile& device : kDevices)
    {
        // The separator goes before each name but the first, so none is left at the end.
        if (!list.empty())
        {
            list += ", ";
        }
        list += device.name;
    }
    return list;
}

} // namespace Kestovar::Host
