// The content tools' JPEG encoder, read back by the engine's image decoder.

#include "JpegWriter.h"

#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// An image read back as tightly packed RGB, three bytes per pixel. rgb stays empty when decoding
// fails.
struct Decoded
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

Decoded decode(const std::vector<uint8_t>& bytes)
{
    Decoded out;
    int channels = 0;
    unsigned char* pixels =
        SOIL_load_image_from_memory(bytes.data(), int(bytes.size()), &out.width, &out.height, &channels, SOIL_LOAD_RGB);
    if (pixels != nullptr)
    {
        // Copying the pixels into the vector lets SOIL's own buffer be freed at once. The factor 3
        // holds because SOIL_LOAD_RGB forces three channels whatever the file has.
        out.rgb.assign(pixels, pixels + size_t(out.width) * size_t(out.height) * 3);
        SOIL_free_image_data(pixels);
    }
    return out;
}

TEST(JpegWriterTest, ImagesComeBackCloseToTheirPixels)
{
    struct Case
    {
        const char* what;
        int width;
        int height;
    };
    // Whole blocks, and sides that end inside a block.
    const Case cases[] = {{"whole blocks", 64, 32}, {"partial blocks", 37, 13}, {"one pixel", 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> rgb;
        for (int y = 0; y < c.height; ++y)
        {
            // The max(1, ...) divisors keep the one-pixel case from dividing by zero. At width 37,
            // x runs from 0 to 36 and red from 0 to 255.
            for (int x = 0; x < c.width; ++x)
            {
                // Smooth gradients in three directions.
                rgb.push_back(uint8_t(x * 255 / std::max(1, c.width - 1)));
                rgb.push_back(uint8_t(y * 255 / std::max(1, c.height - 1)));
                // The sine keeps blue between 28 and 228, so the cast cannot wrap.
                rgb.push_back(uint8_t(128 + 100 * std::sin(0.1 * (x + y))));
            }
        }
        const Decoded image = decode(KestovarTools::encodeJpegRgb(c.width, c.height, rgb, 95));
        // Sizes are asserted because the loop below indexes the decoded pixels by the source's
        // length.
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        double error = 0.0;
        int worst = 0;
        for (size_t i = 0; i < rgb.size(); ++i)
        {
            const int d = std::abs(int(image.rgb[i]) - int(rgb[i]));
            error += d;
            worst = std::max(worst, d);
        }
        // JPEG is lossy, so the mean and the worst error are bounded instead of requiring
        // equality. The 37 by 13 case has 1443 samples, so its summed error must stay below 2886.
        EXPECT_LT(error / double(rgb.size()), 2.0);
        EXPECT_LT(worst, 16);
    }
}

TEST(JpegWriterTest, NothingIsMadeOfAnEmptyOrShortImage)
{
    EXPECT_TRUE(KestovarTools::encodeJpegRgb(0, 4, {}).empty());
    // A 4 by 4 RGB image needs 48 bytes; only 10 are given.
    EXPECT_TRUE(KestovarTools::encodeJpegRgb(4, 4, std::vector<uint8_t>(10, 0)).empty());
}

} // namespace
