#pragma once

// Fonts for tests: small fonts written in memory with round metrics, and the
// DejaVu Sans fixture made by tools/fontgen, read through the file manager.

#include "Containers/Callback.h"
#include "Graphics/BitmapFont.h"
#include "IO/FileManager.h"
#include "support/engine/MemoryFileHandler.h"

#include <functional>
#include <string>

namespace Kestovar::Testing
{

class LambdaCallback : public Callback
{
public:
    explicit LambdaCallback(std::function<void(void*)> f) : mFunction(std::move(f)) {}
    void invoke(void* data) override { mFunction(data); }

private:
    std::function<void(void*)> mFunction;
};

// Counts font load callbacks and keeps the font each one carried.
struct FontLoadProbe
{
    int calls = 0;
    BitmapFont* font = nullptr;

    SharedPtr<Callback> callback()
    {
        return SharedPtr<Callback>(new LambdaCallback([this](void* data) {
            ++calls;
            font = *static_cast<BitmapFont**>(data);
        }));
    }
};

// One "char" element: x, y, w, h in page pixels, offsets and advance.
inline std::string charXml(int id, int x, int y, int w, int h, int xoff, int yoff, int advance, int page = 0)
{
    return "<char id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" xoffset=\"" +
           std::to_string(xoff) + "\" yoffset=\"" + std::to_string(yoff) + "\" xadvance=\"" + std::to_string(advance) +
           "\" page=\"" + std::to_string(page) + "\" chnl=\"15\"/>\n";
}

// A font of round numbers: line height 20, base 16, 128 x 64 page. Glyphs
// 'A' 'V' 'a' 'b' 'c' 'x' '-' '?' 'é' '€' are 8 x 10 with offset (1, 2) and
// advance 10; ' ' has advance 10 and no image. Kerning A-V is -2. `extra` is
// put inside the root after the standard elements.
inline std::string roundFontXml(const std::string& drawScale = "", const std::string& extra = "")
{
    std::string xml = "<?xml version=\"1.0\"?>\n<font>\n<info face=\"Round\" size=\"20\"/>\n"
                      "<common lineHeight=\"20\" base=\"16\" scaleW=\"128\" scaleH=\"64\" pages=\"1\"" +
                      (drawScale.empty() ? std::string() : " drawScale=\"" + drawScale + "\"") +
                      "/>\n<pages><page id=\"0\" file=\"round_0.png\"/></pages>\n<chars count=\"11\">\n";
    int x = 0;
    for (int id : {int('A'), int('V'), int('a'), int('b'), int('c'), int('x'), int('-'), int('?'), 233, 8364})
    {
        xml += charXml(id, x, 0, 8, 10, 1, 2, 10);
        x += 9;
    }
    xml += charXml(' ', 0, 0, 0, 0, 0, 0, 10);
    xml += "</chars>\n<kernings count=\"1\"><kerning first=\"65\" second=\"86\" amount=\"-2\"/></kernings>\n";
    xml += extra;
    xml += "</font>\n";
    return xml;
}

// Registers a memory handler (ahead of the others) for the test's lifetime.
class MemoryFonts
{
public:
    MemoryFonts() : mHandler(5) {}

    Kestovar::Testing::MemoryFileHandler& handler() { return mHandler; }

    // With a deferred handler: answers until nothing is pending (each
    // device-tagged name tried is a request of its own).
    void answerAll()
    {
        while (mHandler.pendingCount() > 0)
        {
            mHandler.answerPending();
        }
    }

    // Loads `xml` as `name` into `font`; returns the number of load callbacks.
    int load(BitmapFont& font, const std::string& xml, const std::string& name = "/Fonts/test.fnt")
    {
        mHandler.setFile(name, xml);
        FontLoadProbe probe;
        font.load(name, probe.callback());
        return probe.calls;
    }

private:
    Kestovar::Testing::MemoryFileHandler mHandler;
};

} // namespace Kestovar::Testing
