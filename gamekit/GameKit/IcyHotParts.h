#pragma once

// What both games' icy-hot devices do alike: the glow behind the device that
// pulses over a 5-second ramp up and down, the drip's sideways jitter, and
// the two-pass drawing (glow multiplied onto the scene, then the body).

namespace Kestovar
{
class Random;
class Sprite;
class SpriteBatch;
} // namespace Kestovar

namespace GameKit
{

// The glow's phase runs 0 → 5 s and back; its grey level and alpha follow a
// sine between 128 and 192.
struct GlowPulse
{
    static constexpr float PHASE_LENGTH = 5.0f;

    float phase = 0.0f;
    bool rising = true;

    // Advances the phase by dt and gives the grey level for it.
    int step(float dt);
    // The grey level of a phase.
    static int level(float phase);
};

// A drip's sideways jitter: up to `variation` either way, none when 0.
float dripJitter(Kestovar::Random& random, float variation);

// Draws the glow with (destination colour, 1 − source alpha) blending, then
// the body over it with premultiplied alpha; either may be missing.
void drawGlowThenBody(Kestovar::SpriteBatch* batch, Kestovar::Sprite* glow, Kestovar::Sprite* body);

} // namespace GameKit
