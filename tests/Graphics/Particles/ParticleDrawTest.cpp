/*
 * Draws particle sets and ribbon sets through a sprite batch and checks the vertices that reach
 * OpenGL. Each test starts the batch and then the recorder, draws, and flushes before it reads the
 * recorded vertices, so that batched geometry is included.
 */
#include "../BatchTestSupport.h"

#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Particles/RibbonParticleSet.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

class ParticleDrawTest : public BatchGLTest
{
protected:
    SpriteBatch mBatch;
};

TEST_F(ParticleDrawTest, QuadsUseTheTurnedOffsetTheSizeCurveAndTheFade)
{
    const SharedPtr<Texture> red = solidTexture(255, 0, 0, 255);
    const SharedPtr<Texture> green = solidTexture(0, 255, 0, 255);
    ParticleSet set(3);
    int immortal = -1;
    set.addParticle(1.0f, Vector2(10.0f, 10.0f), 90.0f, Vector2(4.0f, 4.0f), immortal);
    // The offset turns with the particle: (5, 0) at 90 degrees becomes (0, 5), which moves the
    // centre from (10, 10) to (10, 15).
    set.mParticles[static_cast<size_t>(immortal)].offset = Vector2(5.0f, 0.0f);
    int mortal = -1;
    set.addParticle(1.0f, Vector2(30.0f, 30.0f), Vector2(30.0f, 30.0f), 0.0f, Vector2(8.0f, 8.0f), Vector2(), Vector2(),
                    2.0f, 0.0f, 1, mortal);
    Particle& m = set.mParticles[static_cast<size_t>(mortal)];
    m.fadeInTime = 0.5f;
    // The remaining life of 0.25 s is half of the 0.5 s fade time, so 255 is halved and cut to
    // 127.
    m.lifetime = 0.25f; // fading out: half colour
    // The size follows the remaining share of the life: 8 * 0.25 / 2 = 1.
    m.endSize = Vector2(0.0f, 0.0f);
    int outside = -1;
    // Texture index 7 does not exist in the list of two, so this particle must be left out while
    // the others are still drawn.
    set.addParticle(1.0f, Vector2(50.0f, 50.0f), Vector2(50.0f, 50.0f), 0.0f, Vector2(2.0f, 2.0f), Vector2(), Vector2(),
                    2.0f, 0.0f, 7, outside);

    mBatch.start(SpriteBatch::BATCH_MODE_IMMEDIATE);
    GLDrawRecorder::start();
    set.drawParticles(mBatch, {red, green}, Color::White, 1);
    mBatch.flush();
    const std::vector<PositionTextureColorVert> v = GLDrawRecorder::allVertices();
    const std::vector<QuadBox> boxes = quadBoxes(v);
    ASSERT_EQ(boxes.size(), 2u) << "a texture index outside the list draws nothing";
    // Offset (5, 0) turned by 90 degrees: centre (10, 15).
    EXPECT_NEAR((boxes[0].left + boxes[0].right) / 2.0f, 10.0f, 1e-3f);
    EXPECT_NEAR((boxes[0].top + boxes[0].bottom) / 2.0f, 15.0f, 1e-3f);
    EXPECT_NEAR(boxes[0].right - boxes[0].left, 4.0f, 1e-3f);
    EXPECT_EQ(v[0].r, 255);
    // Shrinking from 8 toward 0 over the whole life, 1.75 s of 2 gone.
    EXPECT_NEAR(boxes[1].right - boxes[1].left, 1.0f, 1e-3f);
    EXPECT_EQ(v.back().r, 127);
    EXPECT_EQ(v.back().a, 127);
}

TEST_F(ParticleDrawTest, RibbonsDrawOneStripEachAndImmortalRibbonsAQuad)
{
    const SharedPtr<Texture> white = solidTexture(255, 255, 255, 255);
    RibbonParticleSet<10> set(2);
    int ribbon = -1;
    set.addParticle(1.0f, Vector2(20.0f, 20.0f), Vector2(20.0f, 20.0f), 0.0f, Vector2(2.0f, 2.0f), Vector2(), Vector2(),
                    3.0f, 0.0f, 0, ribbon);
    for (int i = 0; i < 10; ++i)
    {
        // Lays the trail out as a straight line along y, so the strip's width can be read from x
        // alone.
        set.mParticles[static_cast<size_t>(ribbon)].trail[i] = Vector2(20.0f, 20.0f + float(i));
    }
    int quad = -1;
    set.addParticle(1.0f, Vector2(40.0f, 40.0f), Vector2(40.0f, 40.0f), 0.0f, Vector2(6.0f, 6.0f), Vector2(), Vector2(),
                    -1.0f, 0.0f, 0, quad);

    mBatch.start(SpriteBatch::BATCH_MODE_IMMEDIATE);
    GLDrawRecorder::start();
    set.drawParticles(mBatch, white, Color::White, 1);
    mBatch.flush();
    const std::vector<PositionTextureColorVert> v = GLDrawRecorder::allVertices();
    ASSERT_GE(v.size(), 28u);
    // The strip's first vertices straddle the newest point at half the width.
    EXPECT_NEAR(v[0].x, v[1].x, 1e-4f);
    EXPECT_NEAR(std::fabs(v[1].x - v[2].x), 2.0f, 1e-2f) << "one Newton step of the fast inverse root";
    // The immortal ribbon was added last and is drawn last, so its quad is the final six vertices.
    // At x = 40 and 6 wide, its left edge is at 37.
    const std::vector<QuadBox> last = quadBoxes({v.end() - 6, v.end()});
    EXPECT_NEAR(last[0].right - last[0].left, 6.0f, 1e-3f);
    EXPECT_NEAR(last[0].left, 37.0f, 1e-3f);
}

} // namespace
