/*
 * Writes image files, loads them through Texture2D and compares the result with known pixels. A
 * test usually writes a file, calls load, checks that a GL texture exists, then reads the GL copy
 * with readTexture or the CPU copy with getData. A file that is missing, damaged or too large
 * shows NO_TEX.png from its own directory, and without a usable placeholder the load still answers
 * but leaves no GL texture. The placeholders have sizes or colours unlike the files they replace,
 * so a fallback can't pass for a real load. The last tests change a loaded texture through
 * setData, reload it and check its sampling settings.
 */
#include "Graphics/Textures/Texture2D.h"
#include "Graphics/Textures/TextureFormats.h"

#include "TextureTestFixture.h"
#include "support/host/HostileImages.h"
#include "support/host/PngVariants.h"

#include <cstring>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

class Texture2DTest : public TextureGLTest
{
protected:
    // Loads `name` with the settings and checks the load callback ran once
    // with the name.
    SharedPtr<Texture> load(const std::string& name, const TextureSettings& settings = TextureSettings())
    {
        // Loading is a separate step from creation. The names are compared right after
        // loadFromFile returns, so the callback has to run before that, and a second call would
        // add a second name and fail.
        SharedPtr<Texture> texture = createTexture2D(name, settings);
        SharedPtr<LoadRecorder> recorder(new LoadRecorder());
        static_cast<Texture2D*>(texture.get())
            ->loadFromFile(static_pointer_cast<Callback>(recorder), FileManager::PLATFORM_TAGGED);
        EXPECT_EQ(recorder->names, std::vector<std::string>{name});
        return texture;
    }

    // 100 x 60: left half opaque red, right half half-transparent green.
    static std::vector<uint8_t> wideImage()
    {
        // The buffer is packed at 100 pixels a row. Once loaded, the same image sits in a 128 x 64
        // block, so indices into kept pixels use a row length of 128 instead.
        std::vector<uint8_t> rgba(100 * 60 * 4);
        for (int y = 0; y < 60; ++y)
        {
            for (int x = 0; x < 100; ++x)
            {
                uint8_t* p = rgba.data() + (y * 100 + x) * 4;
                const bool left = x < 50;
                p[0] = left ? 255 : 0;
                p[1] = left ? 0 : 200;
                p[2] = 0;
                p[3] = left ? 255 : 128;
            }
        }
        return rgba;
    }
};

struct SizeCase
{
    // The image's own size, then the size of the padded GL texture.
    int width, height;
    uint32_t glWidth, glHeight;
    // The fraction of the GL texture that the image covers, such as 3 / 4 = 0.75 across and 17 /
    // 32 = 0.53125 down for the 3 x 17 case.
    float maxU, maxV;
};

TEST_F(Texture2DTest, PNGsArePaddedToPowersOfTwo)
{
    // The cases cover padding on both axes and sizes that are already powers of two, down to 1 x
    // 1, which must not grow.
    const SizeCase cases[] = {{100, 60, 128, 64, 0.78125f, 0.9375f},
                              {64, 64, 64, 64, 1.0f, 1.0f},
                              {1, 1, 1, 1, 1.0f, 1.0f},
                              {3, 17, 4, 32, 0.75f, 0.53125f}};
    for (const SizeCase& c : cases)
    {
        const std::string name = "/Textures/size" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        writePNG(name, solidRGBA(c.width, c.height, 10, 20, 30, 255), c.width, c.height);
        SharedPtr<Texture> t = load(name);
        ASSERT_TRUE(t->hasGLTexture()) << name;
        EXPECT_EQ(t->width_, c.glWidth) << name;
        EXPECT_EQ(t->height_, c.glHeight) << name;
        EXPECT_FLOAT_EQ(t->maxU_, c.maxU) << name;
        EXPECT_FLOAT_EQ(t->maxV_, c.maxV) << name;
        EXPECT_EQ(t->minU_, 0.0f);
        EXPECT_EQ(t->minV_, 0.0f);
        EXPECT_EQ(t->size_, Vector2(float(c.width), float(c.height))) << name;
        EXPECT_EQ(t->getFileName(), name);
        PixelImage gl = readTexture(t->name_, int(c.glWidth), int(c.glHeight));
        // readTexture gives an image of width 0 when GL cannot render to the format, so the test
        // stops here before it asks for pixels.
        ASSERT_EQ(gl.width(), int(c.glWidth)) << name;
        EXPECT_EQ(gl.at(0, 0), (Rgba{10, 20, 30, 255})) << name;
        EXPECT_EQ(gl.at(c.width - 1, c.height - 1), (Rgba{10, 20, 30, 255})) << name;
        // Padding exists just where the size grew. A 64 x 64 image has no column 64 to read, so
        // each axis is checked on its own condition.
        if (c.glWidth > uint32_t(c.width))
        {
            EXPECT_EQ(gl.at(c.width, 0), (Rgba{0, 0, 0, 0})) << name;
        }
        if (c.glHeight > uint32_t(c.height))
        {
            EXPECT_EQ(gl.at(0, int(c.glHeight) - 1), (Rgba{0, 0, 0, 0})) << name;
        }
    }
}

TEST_F(Texture2DTest, KeptBufferHoldsThePaddedImage)
{
    writePNG("/Textures/wide.png", wideImage(), 100, 60);
    SharedPtr<Texture> t = load("/Textures/wide.png");
    SharedPtr<DataRecorder> data(new DataRecorder());
    // getData is what fills the recorder, and it answers before it returns, so the pixels can be
    // checked at once.
    t->getData(static_pointer_cast<Callback>(data));
    ASSERT_EQ(data->calls, 1);
    EXPECT_EQ(data->texture, t.get());
    ASSERT_TRUE(data->pixels);
    // The kept buffer includes the padding: 128 x 64 = 8192 colours rather than the image's 6000.
    ASSERT_EQ(data->pixels->size(), 128u * 64u);
    const ColorArray& px = *data->pixels;
    EXPECT_EQ(px[0], Color(255, 0, 0, 255));
    // Index 99 is the last image pixel of row 0 and index 100 the first padding column. Index 60 *
    // 128 = 7680 starts the first row below the image.
    EXPECT_EQ(px[99], Color(0, 200, 0, 128));
    EXPECT_EQ(px[100], Color(0, 0, 0, 0));
    EXPECT_EQ(px[60 * 128], Color(0, 0, 0, 0));
    // The GL texture stays as it was; a second request answers from memory.
    EXPECT_TRUE(t->hasGLTexture());
    SharedPtr<DataRecorder> again(new DataRecorder());
    t->getData(static_pointer_cast<Callback>(again));
    EXPECT_EQ(again->calls, 1);
    // Both requests return the same buffer and not a copy, so a change made through one pointer is
    // visible through the other.
    EXPECT_EQ(again->pixels.get(), data->pixels.get());
}

TEST_F(Texture2DTest, PixelSettingsApplyAtLoad)
{
    // Premultiplying gives 200 * 128 / 255 = 100. With alpha scale 0.5 the alpha becomes 64 first,
    // and 200 * 64 / 255 = 50, while the opaque left half keeps alpha 255. In 5551, green 200
    // keeps its top five bits, 25, which read back as 25 * 255 / 31 = 206. In 4444, the
    // premultiplied 100 keeps nibble 6 and reads back as 6 * 17 = 102, and alpha 128 keeps nibble
    // 8 and reads back as 136.
    struct
    {
        const char* what;
        bool premultiply;
        float alphaScale;
        bool grey;
        TextureInMemoryColorspace space;
        Rgba left, right; // left: (255,0,0,255), right: (0,200,0,128)
    } cases[] = {
        {"as is", false, 1.0f, false, ColorspaceR8G8B8A8, {255, 0, 0, 255}, {0, 200, 0, 128}},
        {"premultiplied", true, 1.0f, false, ColorspaceR8G8B8A8, {255, 0, 0, 255}, {0, 100, 0, 128}},
        {"premultiplied, alpha scale 0.5", true, 0.5f, false, ColorspaceR8G8B8A8, {255, 0, 0, 255}, {0, 50, 0, 64}},
        // Float weights: 200 * 0.59 comes to just under 118.
        {"grey", false, 1.0f, true, ColorspaceR8G8B8A8, {76, 76, 76, 255}, {117, 117, 117, 128}},
        // 5551 drops the colour's low bits and keeps alpha as one bit (set above 128).
        {"5551", false, 1.0f, false, ColorspaceR5G5B5A1, {255, 0, 0, 255}, {0, 206, 0, 0}},
        // 4444 premultiplies with the alpha's top nibble (128 -> 0x80).
        {"4444 premultiplied", true, 1.0f, false, ColorspaceR4G4B4A4, {255, 0, 0, 255}, {0, 102, 0, 136}},
    };
    writePNG("/Textures/wide.png", wideImage(), 100, 60);
    for (const auto& c : cases)
    {
        TextureSettings settings;
        settings.premultiplyAlpha = c.premultiply;
        settings.alphaScale = c.alphaScale;
        settings.grey = c.grey;
        settings.colorspace = c.space;
        SharedPtr<Texture> t = load("/Textures/wide.png", settings);
        ASSERT_TRUE(t->hasGLTexture()) << c.what;
        PixelImage gl = readTexture(t->name_, 128, 64);
        // Records the failure and moves on, so one format that cannot be read back does not hide
        // the results of the others.
        if (gl.width() == 0)
        {
            ADD_FAILURE() << c.what << ": GL cannot render to this texture format";
            continue;
        }
        EXPECT_EQ(gl.at(10, 10), c.left) << c.what;
        EXPECT_EQ(gl.at(60, 10), c.right) << c.what;
        // Column 110 lies past the 100-pixel image, inside the 128-pixel texture.
        EXPECT_EQ(gl.at(110, 10).a, 0) << c.what << ": padding";
    }
}

TEST_F(Texture2DTest, MissingOrBrokenFilesShowThePlaceholder)
{
    writePNG("/Textures/a/b/NO_TEX.png", solidRGBA(2, 2, 255, 0, 255, 255), 2, 2);
    writeFile("/Textures/a/b/broken.png", std::string("not an image at all"));
    // A PNG signature and its IHDR chunk take 33 bytes, so a cut at 40 leaves a readable 8 x 8
    // size but no pixel data. The size check below would see 8 x 8 if the load trusted that
    // header.
    writeFile("/Textures/a/b/cut.png", encodePNG(solidRGBA(8, 8, 1, 2, 3, 255), 8, 8).substr(0, 40));
    // No file is written for c.png, which makes it the missing one.
    for (const char* name : {"/Textures/a/b/c.png", "/Textures/a/b/broken.png", "/Textures/a/b/cut.png"})
    {
        SharedPtr<Texture> t = load(name);
        ASSERT_TRUE(t->hasGLTexture()) << name;
        // The texture keeps the name that was asked for, even though its pixels come from the
        // placeholder.
        EXPECT_EQ(t->getFileName(), name);
        EXPECT_EQ(t->size_, Vector2(2, 2)) << name;
        EXPECT_EQ(readTexture(t->name_, 2, 2).at(1, 1), (Rgba{255, 0, 255, 255})) << name;
    }
}

// Files that lie about their size or format never reach a decoder: each
// shows the placeholder and the log names it.
TEST_F(Texture2DTest, HostileImagesShowThePlaceholderAndAreNamed)
{
    writePNG("/Textures/hostile/NO_TEX.png", solidRGBA(2, 2, 255, 0, 255, 255), 2, 2);
    int n = 0;
    for (const HostileImage& file : hostileImages())
    {
        SCOPED_TRACE(file.what);
        // A separate name per file means the log check below cannot match a message about an
        // earlier one.
        const std::string name = "/Textures/hostile/" + std::to_string(n++) + ".png";
        writeFile(name, file.bytes);
        ::testing::internal::CaptureStderr();
        // The load has to sit between the start and the end of the stderr capture, or its message
        // would be missed.
        SharedPtr<Texture> t = load(name);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("filename:" + name), std::string::npos) << log;
        ASSERT_TRUE(t->hasGLTexture());
        EXPECT_EQ(t->size_, Vector2(2, 2));
        EXPECT_EQ(readTexture(t->name_, 2, 2).at(1, 1), (Rgba{255, 0, 255, 255}));
    }
}

// An image GL cannot hold (wider than the context's maximum texture size once
// padded) is refused and shows the placeholder, like a broken file.
TEST_F(Texture2DTest, ImagesLargerThanGLTakesShowThePlaceholder)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A failed query would leave 0 here, and the sizes built from it below would then test
    // nothing.
    ASSERT_GT(maxSize, 0);
    writePNG("/Textures/big/NO_TEX.png", solidRGBA(2, 2, 255, 0, 255, 255), 2, 2);
    // One pixel over the limit on one axis and 1 on the other keeps the files small, while testing
    // width and height apart.
    writePNG("/Textures/big/wide.png", solidRGBA(maxSize + 1, 1, 1, 2, 3, 255), maxSize + 1, 1);
    writePNG("/Textures/big/tall.png", solidRGBA(1, maxSize + 1, 1, 2, 3, 255), 1, maxSize + 1);
    for (const char* name : {"/Textures/big/wide.png", "/Textures/big/tall.png"})
    {
        SharedPtr<Texture> t = load(name);
        ASSERT_TRUE(t->hasGLTexture()) << name;
        EXPECT_EQ(t->size_, Vector2(2, 2)) << name;
        EXPECT_EQ(readTexture(t->name_, 2, 2).at(1, 1), (Rgba{255, 0, 255, 255})) << name;
        // The refusal must not leave a GL error behind, because glGetError would report it to
        // whichever check asks next.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Without a placeholder the load still answers, with no texture.
    writePNG("/Textures/bigger/wide.png", solidRGBA(maxSize + 1, 1, 1, 2, 3, 255), maxSize + 1, 1);
    // The directory /Textures/bigger has no NO_TEX.png. The one in /Textures/big is not used, as
    // the placeholder is looked up beside the file.
    EXPECT_FALSE(load("/Textures/bigger/wide.png")->hasGLTexture());
}

// Valid PNG layouts that SOIL's decoder refuses load like any other image.
TEST_F(Texture2DTest, EveryValidPNGLayoutLoads)
{
    struct Case
    {
        const char* what;
        PngVariant variant;
        // Limited by what the layout can index: 2 colours for 1 bit, 4 for 2 bits and 16 for 4
        // bits.
        int colours; // distinct colours of the test picture
    };
    const Case cases[] = {
        {"16-bit RGBA", PngVariant::Rgba16, 16},
        {"16-bit grey", PngVariant::Grey16, 16},
        {"1-bit palette", PngVariant::Palette1, 2},
        {"2-bit palette", PngVariant::Palette2, 4},
        {"4-bit palette", PngVariant::Palette4, 16},
        {"interlaced RGBA", PngVariant::InterlacedRgba, 16},
        {"interlaced 4-bit palette", PngVariant::InterlacedPalette4, 16},
    };
    // 13 x 7: odd sizes fill partial bytes of packed rows and leave some
    // interlace passes short.
    const int w = 13, h = 7;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A grey PNG of this kind carries neither colour nor alpha, so the source picture must
        // have equal channels and alpha 255 to come back unchanged.
        const bool grey = c.variant == PngVariant::Grey16;
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                // Stepping by one across and by three down makes neighbours differ, so a shifted
                // row or a misplaced interlace pass shows up. With 2 colours this gives a
                // checkerboard.
                const int k = (x + 3 * y) % c.colours;
                uint8_t* p = rgba.data() + (size_t(y) * w + size_t(x)) * 4;
                // The largest k is 15, which gives 16 * 15 + 5 = 245 here and 255 - 240 = 15 in
                // green, so neither value wraps in a byte.
                p[0] = uint8_t(16 * k + 5);
                p[1] = grey ? p[0] : uint8_t(255 - 16 * k);
                p[2] = grey ? p[0] : uint8_t(k % 2 ? 200 : 40);
                // Colours whose k divides by 3 are half transparent. That includes k = 0, so even
                // the 2-colour palette has to carry alpha.
                p[3] = grey ? 255 : uint8_t(k % 3 ? 255 : 128);
            }
        }
        const std::string name = std::string("/Textures/layouts/") + std::to_string(int(c.variant)) + ".png";
        writeFile(name, encodePNGVariant(rgba, w, h, c.variant));
        SharedPtr<Texture> t = load(name);
        ASSERT_TRUE(t->hasGLTexture());
        ASSERT_EQ(t->size_, Vector2(float(w), float(h)));
        // 13 x 7 is padded to 16 x 8.
        PixelImage gl = readTexture(t->name_, 16, 8);
        ASSERT_EQ(gl.width(), 16);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = rgba.data() + (size_t(y) * w + size_t(x)) * 4;
                // The match is exact for the 16-bit layouts too: their samples must reduce to the
                // original 8-bit values. A fatal check stops at the first wrong pixel instead of
                // reporting up to 91 of them.
                ASSERT_EQ(gl.at(x, y), (Rgba{p[0], p[1], p[2], p[3]})) << x << "," << y;
            }
        }
    }
    // A damaged PNG in one of these layouts still falls back to the placeholder.
    writePNG("/Textures/layouts/NO_TEX.png", solidRGBA(2, 2, 255, 0, 255, 255), 2, 2);
    // The placeholder appears only after the loop, so a layout that failed to load above had
    // nothing to fall back on.
    const std::string good = encodePNGVariant(solidRGBA(w, h, 1, 2, 3, 255), w, h, PngVariant::Rgba16);
    // The closing IEND chunk is 12 bytes long, so removing 30 also cuts into the data before it.
    writeFile("/Textures/layouts/cut.png", good.substr(0, good.size() - 30));
    EXPECT_EQ(load("/Textures/layouts/cut.png")->size_, Vector2(2, 2));
}

TEST_F(Texture2DTest, WithoutAPlaceholderTheLoadStillAnswers)
{
    writeFile("/Textures/x/broken.png", std::string("garbage"));
    // Directory x has no placeholder and y has one that cannot be decoded. In the second case the
    // fallback itself fails and the load has to stop there with an answer.
    writeFile("/Textures/y/NO_TEX.png", std::string("garbage placeholder"));
    writeFile("/Textures/y/broken.png", std::string("garbage"));
    for (const char* name :
         {"/Textures/x/missing.png", "/Textures/x/broken.png", "/Textures/y/broken.png", "/Textures/y/missing.png"})
    {
        SharedPtr<Texture> t = load(name); // checks the single callback
        EXPECT_FALSE(t->hasGLTexture()) << name;
        SharedPtr<DataRecorder> data(new DataRecorder());
        t->getData(static_pointer_cast<Callback>(data));
        EXPECT_EQ(data->calls, 1) << name;
        EXPECT_FALSE(data->pixels) << name;
    }
}

TEST_F(Texture2DTest, RawFilesRoundTrip)
{
    // 3 x 2 image in a 4 x 2 block, RGBA8.
    std::vector<uint8_t> block(4 * 2 * 4, 0);
    const uint8_t colours[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                   {9, 8, 7, 6},     {50, 60, 70, 80}, {1, 1, 1, 1}};
    for (int i = 0; i < 6; ++i)
    {
        // The block is 4 pixels wide and the image 3, so every row ends in one unused pixel. For
        // example, i = 3 goes to row 1, column 0, which is byte 16.
        std::memcpy(block.data() + ((i / 3) * 4 + i % 3) * 4, colours[i], 4);
    }
    writeFile("/Textures/raw.kestex", encodeKEST(3, 2, ColorspaceR8G8B8A8, block));
    SharedPtr<Texture> t = load("/Textures/raw.kestex");
    ASSERT_TRUE(t->hasGLTexture());
    EXPECT_EQ(t->width_, 4u);
    EXPECT_EQ(t->height_, 2u);
    EXPECT_FLOAT_EQ(t->maxU_, 0.75f);
    EXPECT_EQ(t->size_, Vector2(3, 2));
    PixelImage gl = readTexture(t->name_, 4, 2);
    for (int i = 0; i < 6; ++i)
    {
        const uint8_t* c = colours[i];
        EXPECT_EQ(gl.at(i % 3, i / 3), (Rgba{c[0], c[1], c[2], c[3]})) << i;
    }

    // A 16-bit file: the texture takes the file's layout and asks to be reloaded.
    std::vector<uint8_t> packed(2 * 2 * 2);
    const uint16_t pixel = 0xF00F; // 4444: red, opaque
    for (size_t i = 0; i < packed.size(); i += 2)
    {
        // Copied as a 16-bit value in the host's byte order, red in the top four bits and alpha in
        // the lowest four.
        std::memcpy(packed.data() + i, &pixel, 2);
    }
    writeFile("/Textures/raw16.kestex", encodeKEST(2, 2, ColorspaceR4G4B4A4, packed));
    SharedPtr<Texture> t16 = load("/Textures/raw16.kestex");
    ASSERT_TRUE(t16->hasGLTexture());
    EXPECT_EQ(t16->settings_.colorspace, ColorspaceR4G4B4A4);
    EXPECT_TRUE(t16->settings_.reloadNeeded);
    PixelImage gl16 = readTexture(t16->name_, 2, 2);
    // The pixel is compared only if GL can render to a 4444 texture. The settings above are
    // checked either way.
    if (gl16.width() > 0)
    {
        EXPECT_EQ(gl16.at(1, 1), (Rgba{255, 0, 0, 255}));
    }
}

TEST_F(Texture2DTest, RejectedRawFilesFallBackToThePlaceholder)
{
    // A 1 x 1 placeholder differs from the 2 x 2 and 64 x 64 sizes in the rejected files, so the
    // size shows which image was loaded.
    writePNG("/Textures/r/NO_TEX.png", solidRGBA(1, 1, 0, 255, 0, 255), 1, 1);
    std::vector<uint8_t> v2 = encodeKEST(2, 2, ColorspaceR8G8B8A8, std::vector<uint8_t>(16, 200));
    // Byte 4 belongs to the version field. The rest of the file stays valid, so the version is the
    // one reason to refuse it.
    v2[4] = 2;
    writeFile("/Textures/r/version2.kestex", v2);
    std::vector<uint8_t> shortFile = encodeKEST(64, 64, ColorspaceR8G8B8A8, std::vector<uint8_t>(64 * 64 * 4, 1));
    // The header still claims 64 x 64 pixels of 4 bytes, 16384 bytes in all, but the file ends
    // after 100.
    shortFile.resize(100);
    writeFile("/Textures/r/short.kestex", shortFile);
    for (const char* name : {"/Textures/r/version2.kestex", "/Textures/r/short.kestex"})
    {
        ::testing::internal::CaptureStderr();
        SharedPtr<Texture> t = load(name);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("error loading kestovar raw texture --> filename:") + name), std::string::npos)
            << log;
        ASSERT_TRUE(t->hasGLTexture()) << name;
        EXPECT_EQ(t->size_, Vector2(1, 1)) << name;
    }
}

// One 8 x 8 PVRTC 4 bpp image (2 x 2 blocks), every block all colour B.
std::vector<uint8_t> pvrFile(uint32_t colourWord, uint32_t alphaMask)
{
    std::vector<uint8_t> file(kPVRHeaderSize + 32, 0);
    // Writes the low byte first whatever the host's byte order, so 52 becomes 52, 0, 0, 0.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
        {
            file[at + i] = uint8_t(v >> (8 * i));
        }
    };
    put(0, 52);
    put(4, 8);
    put(8, 8);
    put(16, 25);
    // Four blocks of 8 bytes each.
    put(20, 32);
    put(40, alphaMask);
    std::memcpy(file.data() + 44, "PVR!", 4);
    for (size_t block = 0; block < 4; ++block)
    {
        put(kPVRHeaderSize + block * 8, 0xFFFFFFFFu); // modulation: all B
        // PVRTC blends colours between neighbouring blocks. Equal blocks blend to the same colour,
        // so a single pixel can stand for the image and block order has no effect.
        put(kPVRHeaderSize + block * 8 + 4, colourWord);
    }
    return file;
}

TEST_F(Texture2DTest, PVRTCFilesDecodeWhenTheDriverCannot)
{
    // Colour B opaque (R5 = 31, G5 = 16, B5 = 0).
    writeFile("/Textures/c.pvr", pvrFile(0x80000000u | (31u << 26) | (16u << 21), 0xFF));
    SharedPtr<Texture> t = load("/Textures/c.pvr");
    ASSERT_TRUE(t->hasGLTexture());
    EXPECT_EQ(t->width_, 8u);
    EXPECT_EQ(t->height_, 8u);
    EXPECT_FLOAT_EQ(t->maxU_, 1.0f);
    // Pixels are compared only where the driver lacks PVRTC. The sizes above hold in both cases.
    if (!GraphicsGL::getExtensions().pvrtc)
    {
        PixelImage gl = readTexture(t->name_, 8, 8);
        // Five-bit channels widen by repeating their top bits: 16 becomes 16 * 8 + 16 / 4 = 132,
        // and 31 becomes 255.
        EXPECT_EQ(gl.at(3, 5), (Rgba{255, 132, 0, 255}));
    }
    // Compressed textures never hand out pixels; the callback still answers.
    SharedPtr<DataRecorder> data(new DataRecorder());
    t->getData(static_pointer_cast<Callback>(data));
    EXPECT_EQ(data->calls, 1);
    EXPECT_FALSE(data->pixels);
}

TEST_F(Texture2DTest, SetDataReplacesKeptPixelsAndTheGLTexture)
{
    writePNG("/Textures/s.png", solidRGBA(4, 4, 0, 0, 0, 255), 4, 4);
    SharedPtr<Texture> t = load("/Textures/s.png");
    SharedPtr<DataRecorder> data(new DataRecorder());
    // This request has to come before setData: it makes the texture keep its pixels, and without
    // kept pixels setData has no effect.
    t->getData(static_pointer_cast<Callback>(data));
    ASSERT_TRUE(data->pixels);

    SharedPtr<ColorArray> whole(new ColorArray(16, Color(0, 0, 255, 255)));
    t->setData(whole);
    EXPECT_EQ(readTexture(t->name_, 4, 4).at(2, 2), (Rgba{0, 0, 255, 255}));

    // A 2 x 2 patch from a 3-wide source, placed at (1, 2).
    SharedPtr<ColorArray> patch(new ColorArray(9, Color(255, 255, 0, 255)));
    t->setData(patch, 1, 1, 1, 2, 2, 2, 3);
    PixelImage gl = readTexture(t->name_, 4, 4);
    // The patch covers x 1 to 2 and y 2 to 3. Its two opposite corners must change, while (0, 2)
    // and (3, 3) just outside stay blue.
    EXPECT_EQ(gl.at(1, 2), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(gl.at(2, 3), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(gl.at(0, 2), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(gl.at(3, 3), (Rgba{0, 0, 255, 255}));
    // The recorder still holds the pointer from before both setData calls, so the kept buffer is
    // updated in place. Pixel (1, 2) is index 2 * 4 + 1 = 9.
    EXPECT_EQ((*data->pixels)[2 * 4 + 1], Color(255, 255, 0, 255));
}

TEST_F(Texture2DTest, SetDataWithoutKeptPixelsChangesNothing)
{
    writePNG("/Textures/n.png", solidRGBA(2, 2, 7, 7, 7, 255), 2, 2);
    SharedPtr<Texture> t = load("/Textures/n.png");
    // Both forms of setData, whole image and rectangle, must be ignored here, as no getData call
    // came first.
    t->setData(SharedPtr<ColorArray>(new ColorArray(4, Color::Red)));
    t->setData(SharedPtr<ColorArray>(new ColorArray(4, Color::Red)), 0, 0, 0, 0, 1, 1, 2);
    EXPECT_EQ(readTexture(t->name_, 2, 2).at(0, 0), (Rgba{7, 7, 7, 255}));
}

TEST_F(Texture2DTest, ReloadMakesANewGLTextureFromTheFile)
{
    writePNG("/Textures/r.png", solidRGBA(2, 2, 1, 1, 1, 255), 2, 2);
    SharedPtr<Texture> t = load("/Textures/r.png");
    // The new file differs in width as well as colour, so the test sees that reload takes the size
    // from the file again.
    writePNG("/Textures/r.png", solidRGBA(4, 2, 9, 9, 9, 255), 4, 2);
    SharedPtr<LoadRecorder> recorder(new LoadRecorder());
    t->reload(static_pointer_cast<Callback>(recorder), FileManager::PLATFORM_TAGGED);
    EXPECT_EQ(recorder->names, std::vector<std::string>{"/Textures/r.png"});
    ASSERT_TRUE(t->hasGLTexture());
    EXPECT_EQ(t->size_, Vector2(4, 2));
    // The name is read from the texture after the reload, because a GL name saved earlier may no
    // longer be valid.
    EXPECT_EQ(readTexture(t->name_, 4, 2).at(3, 1), (Rgba{9, 9, 9, 255}));
}

TEST_F(Texture2DTest, SettingsReachGLSampling)
{
    writePNG("/Textures/f.png", solidRGBA(2, 2, 1, 1, 1, 255), 2, 2);
    TextureSettings settings;
    // Only the minifying filter and the horizontal wrap are changed. The vertical wrap must keep
    // its default, which shows that the two axes are set apart.
    settings.minFilter = GL_NEAREST;
    settings.wrapU = GL_REPEAT;
    SharedPtr<Texture> t = load("/Textures/f.png", settings);
    GLint minFilter = 0, wrapS = 0, wrapT = 0;
    glBindTexture(GL_TEXTURE_2D, t->name_);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
}

} // namespace
