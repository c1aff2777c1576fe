/*
 * Pulses the glow, jitters drips, draws a device in two blend passes and records its drip mouths.
 * GlowPulse::step moves the phase and passes it to level for the grey value. State stays with the
 * caller, in the pulse, the device and the random source.
 */
#include "GameKit/IcyHotParts.h"
#include "GameKit/SpoutEmission.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Random.h"

#include <cmath>

namespace GameKit
{

int GlowPulse::level(float phase)
{
    // The angle runs from -pi/2 to pi/2, so phases 0, 2.5 and 5 give about 128, 160 and 192.
    return int(32.0f * std::sin(0.62831855f * phase - 1.570796f) + 160.0f);
}

int GlowPulse::step(float dt)
{
    if (rising)
    {
        phase += dt;
        if (phase >= PHASE_LENGTH)
        {
            // Overshoot is dropped: 4.9 plus 0.3 becomes 5.0, and the next step falls.
            phase = PHASE_LENGTH;
            rising = false;
        }
    }
    else
    {
        phase -= dt;
        if (phase <= 0.0f)
        {
            phase = 0.0f;
            rising = true;
        }
    }
    return level(phase);
}

float dripJitter(Kestovar::Random& random, float variation)
{
    if (variation == 0.0f)
    {
        // Leaves the random sequence untouched; otherwise two numbers are drawn, size then sign.
        return 0.0f;
    }
    const float jitter = variation * float(random.next()) / 2147483648.0f;
    return random.next() % 100 < 50 ? -jitter : jitter;
}

void drawGlowThenBody(Kestovar::SpriteBatch* batch, Kestovar::Sprite* glow, Kestovar::Sprite* body)
{
    if (batch == nullptr)
    {
        return;
    }
    batch->flush();
    batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    if (glow != nullptr)
    {
        glow->draw(batch);
    }
    // The glow must go out before the blending changes for the body.
    batch->flush();
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (body != nullptr)
    {
        body->draw(batch);
    }
}

void IcyHotDevice::addOffsetToMouthWithProbability(const Kestovar::Vector2& offset, float probability)
{
    // Bands and offsets share an index, so both grow together.
    appendPercentBand(mSpawnBands, probability);
    mSpawnOffsets.push_back(offset);
}

} // namespace GameKit
