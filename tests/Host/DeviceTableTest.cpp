/*
 * Checks the table of device profiles from three sides: rules that hold for each entry, literal
 * values for a chosen set of lookups, and queries that must find nothing. The first test derives
 * expected sizes and intervals from other fields of the entry, while the second compares with
 * numbers written out by hand, so a wrong rule and a wrong entry show up separately. The tests
 * share no state and can run in any order.
 */
#include "DeviceTable.h"
#include "Host.h" // the umbrella header must compile on its own

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Kestovar::Host
{
namespace
{

TEST(DeviceTable, EveryEntryIsConsistent)
{
    // An entry with a tier outside these sets fails, so a new tier must be added here as well as
    // to the table.
    const std::set<int> performanceTiers = {1, 4, 8, 16, 32};
    const std::set<int> memoryTiers = {64, 128, 256, 512, 1024};
    std::set<std::string> names;
    std::set<std::string> models;
    for (const DeviceProfile& device : deviceTable())
    {
        SCOPED_TRACE(device.name);
        EXPECT_TRUE(names.insert(device.name).second) << "name used twice";
        EXPECT_TRUE(models.insert(device.modelIdentifier).second) << "model used twice";
        // Addresses are compared, not contents: findDevice() must return the table's own entry,
        // and deviceTable() must hand out that same storage.
        EXPECT_EQ(findDevice(device.name), &device);
        EXPECT_EQ(findDevice(device.modelIdentifier), &device);
        EXPECT_TRUE(performanceTiers.count(device.performanceTier));
        EXPECT_TRUE(memoryTiers.count(device.memoryTier));
        EXPECT_EQ(device.screenScale, device.isHighResolution() ? 2.0f : 1.0f);
        // Points depend on tablet or phone alone; high resolution changes only the scale. A
        // high-resolution phone stays 320 points wide and gets 320 * 2.0 = 640 pixels.
        EXPECT_EQ(device.pointWidth, device.isTablet() ? 768 : 320);
        EXPECT_EQ(device.pointHeight, device.isTablet() ? 1024 : 480);
        EXPECT_EQ(device.millimetreWidth, device.isTablet() ? 147.8f : 50.8f);
        EXPECT_EQ(device.millimetreHeight, device.isTablet() ? 197.1f : 76.2f);
        // The 64 and 128 memory tiers get an interval of 2, and 256 and up get 1.
        EXPECT_EQ(device.frameInterval(), device.memoryTier <= 128 ? 2 : 1);
        EXPECT_EQ(device.pixelWidth(), int(device.pointWidth * device.screenScale));
        EXPECT_EQ(device.pixelHeight(), int(device.pointHeight * device.screenScale));
    }
    EXPECT_EQ(findDevice(defaultDevice().name), &defaultDevice());
}

TEST(DeviceTable, ModelsMapToTheirClassesAndTiers)
{
    struct Case
    {
        const char* nameOrModel;
        const char* name;
        DeviceClass deviceClass;
        int performance;
        int memory;
        int frameInterval;
        int pixelWidth;
        int pixelHeight;
        bool simulator;
    };
    // The first column mixes names and model identifiers because findDevice() takes both:
    // "iPhone3,1" must give the entry named "phone-hd".
    const Case cases[] = {
        {"phone", "phone", DeviceClass::Phone, 8, 256, 1, 320, 480, false},
        {"iPhone3,1", "phone-hd", DeviceClass::HighResolutionPhone, 16, 512, 1, 640, 960, false},
        {"tablet", "tablet", DeviceClass::Tablet, 32, 1024, 1, 768, 1024, false},
        {"tablet-hd", "tablet-hd", DeviceClass::HighResolutionTablet, 32, 1024, 1, 1536, 2048, false},
        {"iPhone1,2", "phone-3g", DeviceClass::Phone, 1, 64, 2, 320, 480, false},
        {"player-2g", "player-2g", DeviceClass::Phone, 4, 128, 2, 320, 480, false},
        {"iPod3,1", "player-3g", DeviceClass::Phone, 8, 256, 1, 320, 480, false},
        {"player-hd", "player-hd", DeviceClass::HighResolutionPhone, 16, 512, 1, 640, 960, false},
        {"iPad1,1", "tablet-1g", DeviceClass::Tablet, 16, 256, 1, 768, 1024, false},
        {"x86_64", "simulator", DeviceClass::Phone, 32, 1024, 1, 320, 480, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nameOrModel);
        const DeviceProfile* device = findDevice(c.nameOrModel);
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->name, c.name);
        EXPECT_EQ(device->deviceClass, c.deviceClass);
        EXPECT_EQ(device->performanceTier, c.performance);
        EXPECT_EQ(device->memoryTier, c.memory);
        EXPECT_EQ(device->frameInterval(), c.frameInterval);
        EXPECT_EQ(device->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(device->pixelHeight(), c.pixelHeight);
        EXPECT_EQ(device->isSimulator, c.simulator);
    }
}

TEST(DeviceTable, UnknownNamesFindNothing)
{
    // Matching is exact: different case, a trailing space or one extra letter makes a name
    // unknown.
    for (const char* name : {"", "Phone", "TABLET-HD", "phone ", "iPhone9,9", "tablet-hdx"})
    {
        EXPECT_EQ(findDevice(name), nullptr) << "'" << name << "'";
    }
    std::string list = deviceNameList();
    EXPECT_NE(list.find("tablet-hd"), std::string::npos);
    EXPECT_EQ(list.find("iPad"), std::string::npos);
}

} // namespace
} // namespace Kestovar::Host
