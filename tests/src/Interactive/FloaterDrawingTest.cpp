// A floater loaded from its definition file (texture coordinates and strip
// included) draws its first sprite stretched over its point masses in the
// background pass, read back from a headless context.

#include "ObjectTestSupport.h"

#include "Interactive/Floater.h"

#include <cmath>

namespace
{

using namespace ObjectTest;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;

const Rgba kBlack{0, 0, 0, 0};
const Rgba kMain{230, 60, 40, 255}; // tests/fixtures/Sprites/object_main

class FloaterDrawingTest : public ObjectGLTest
{
protected:
    Floater* loaded()
    {
        auto* body = new Floater();
        mObjects.emplace_back(body);
        LoadProbe probe;
        body->init("/Objects/floater.hs", PropertyList(), probe.callback());
        EXPECT_EQ(probe.calls, 1);
        EXPECT_TRUE(probe.success) << probe.error;
        return body;
    }
};

TEST_F(FloaterDrawingTest, TheBodyIsDrawnOverItsPointsInTheBackgroundPass)
{
    Floater* body = loaded();
    ASSERT_EQ(body->pointCount(), 8);
    EXPECT_EQ(body->mUVs.size(), 9u);
    EXPECT_EQ(body->mVertIndices.size(), 17u);

    // The points move 8 to the right while the node stays: the textured
    // body follows the points, the plain sprite the node.
    for (int i = 0; i < body->pointCount(); ++i)
    {
        body->point(i).position += Vector2(8.0f, 0.0f);
    }
    const PixelImage background = frame([&](Kestovar::SpriteBatch* b) { body->drawBackground(b, false, 0.2f); });
    EXPECT_EQ(at(background, Vector2(8.25f, 0.25f)), kMain); // the body, centre
    EXPECT_EQ(at(background, Vector2(9.25f, 1.0f)), kMain);  // inside the rim
    EXPECT_EQ(at(background, Vector2(0.25f, 0.25f)), kMain); // the sprite at the node
    EXPECT_EQ(at(background, Vector2(8.25f, 3.0f)), kBlack); // beyond the rim
    EXPECT_EQ(at(background, Vector2(-8.25f, 0.25f)), kBlack);

    // Nothing in the main pass: the body belongs to the background.
    const PixelImage main = frame([&](Kestovar::SpriteBatch* b) { body->draw(b); });
    EXPECT_EQ(main.width() * main.height() - main.count(kBlack), 0);
}

} // namespace
