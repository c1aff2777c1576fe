// The popup's particles: steam and dust puffs, the stage's sparkles and the
// mystery's burst, each particle with a random size, spin and life.

#include "Screens/Screen_Popup.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/PlayScreenControls.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// A uniform value in [0, 1] in steps of 1/10000.
float unit()
{
    return static_cast<float>(Random::global().below(10001)) / 10000.0f;
}

// A spin of 180-359 degrees per second either way, as degrees per update of
// a 60 Hz frame.
float spin()
{
    float degrees = static_cast<float>(180 + Random::global().below(180));
    if (Random::global().next() % 2 == 0)
    {
        degrees = -degrees;
    }
    return degrees / 60.0f;
}

float angle()
{
    return static_cast<float>(Random::global().below(360));
}

// Starts an effect particle and gives it its end size and fade-out time.
void emit(ParticleSet& set, const Vector2& position, const Vector2& previous, const Vector2& size,
          const Vector2& endSize, float lifetime, float fadeOut, int texture)
{
    // addParticle hands back the slot it used through index. When it reports failure the index is
    // not used, and the call ends without a particle.
    int index = -1;
    if (!set.addParticle(1.0f, position, previous, angle(), size, Vector2::Zero, Vector2::Zero, lifetime, spin(),
                         texture, index))
    {
        return;
    }
    Particle& p = set.mParticles[static_cast<std::size_t>(index)];
    // The call above takes a single size, so the start and end sizes and the fade times are
    // written straight into the particle it has just placed.
    p.startSize = size;
    p.endSize = endSize;
    p.fadeOutTime = fadeOut;
    p.fadeInTime = 0.0f;
    p.apexStartTime = 0.0f;
    p.apexEndTime = 0.0f;
}

} // namespace

// --- Particles ----------------------------------------------------------------

void Screen_Popup::_addSteamPuff()
{
    const Vector2 s = ScreenCoord::sScreenSize;
    // Taking the draws into named constants first fixes the order in which the random stream is
    // used. As arguments of one call their order would be up to the compiler.
    const float u = unit(), a = unit(), b = unit(), d = unit(), e = unit(), f = unit();
    const float size = s.x * (0.218f + 0.094f * a);
    // The centre lies half a puff below the bottom edge, so the puff starts just out of view with
    // its upper edge at s.y. The previous position is 3 to 6 units further down, which makes the
    // step between the two point upwards.
    const Vector2 position(u * s.x, s.y + size / 2.0f);
    const Vector2 previous = position + Vector2(-1.5f + 3.0f * d, 3.0f + 3.0f * e);
    const int texture = Random::global().below(3);
    // The life grows by 0.01 s for each unit of distance from the middle of the screen. On a width
    // of 1000, a puff at the centre lives 0.4 to 0.5 s and one at either edge 5 s longer.
    const float lifetime = 0.4f + 0.1f * f + 0.01f * std::fabs(u * s.x - 0.5f * s.x);
    const float end = s.x * (0.344f + 0.062f * b);
    emit(*mDustParticles, position, previous, Vector2(size, size), Vector2(end, end), lifetime, 3.0f * lifetime,
         texture);
}

// The puffs start in a narrow upright band around the middle of the screen, 0.465 to 0.535 of its
// width, and from a tenth of the height above it to a tenth below.
void Screen_Popup::_addDustPuffs(int count)
{
    const Vector2 s = ScreenCoord::sScreenSize;
    for (int i = 0; i < count; ++i)
    {
        const float a = unit(), b = unit(), c = unit(), d = unit(), e = unit(), f = unit();
        const Vector2 position(s.x * (0.465f + 0.07f * a), s.y * (-0.1f + 1.2f * b));
        // The sideways step is between 0.5 and 0.75 in size with a random sign, so no puff stands
        // still across and the cloud parts to both sides.
        const float dx = Random::global().next() % 2 == 1 ? -0.75f + 0.25f * d : 0.5f + 0.25f * d;
        const Vector2 previous = position + Vector2(dx, -2.25f + 0.5f * c);
        const float size = s.x * (0.24f + 0.06f * e);
        const int texture = 3 + Random::global().below(7);
        const float lifetime = 0.4f + 0.1f * f;
        emit(*mDustParticles, position, previous, Vector2(size, size), Vector2(0.75f * size, 0.75f * size), lifetime,
             3.0f * lifetime, texture);
    }
}

void Screen_Popup::_addStageSparkle()
{
    const Widget* front = widget(W_MYSTERY_STAGE_FRONT);
    if (front == nullptr)
    {
        return;
    }
    const Vector2 s = ScreenCoord::sScreenSize;
    const int k = 1 + Random::global().below(6);
    // The six columns run down and up again: k = 1 to 6 gives j = 1, 2, 3, 3, 2, 1. With the
    // height formula below, that is a quarter of the front's height above its centre, the centre,
    // a quarter below, and back.
    const int j = k <= 3 ? k : 7 - k;
    const float y0 = front->getWorldPosition().y;
    const float h = front->mBaseSize.y * front->getWorldScale().y;
    const Vector2 position(s.x * static_cast<float>(k) / 7.0f, y0 - h / 2.0f + static_cast<float>(j) * h / 4.0f);
    const float a = unit(), b = unit();
    const float size = 0.1f * s.x;
    const float end = size * (0.7f + 0.1f * a);
    const float lifetime = 0.25f + 0.25f * b;
    // Passing the same point as position and previous position gives the sparkle no step of its
    // own, unlike the puffs.
    emit(*mDustParticles, position, position, Vector2(size, size), Vector2(end, end), lifetime, 1.25f * lifetime,
         16 + Random::global().below(2));
}

void Screen_Popup::_addMysteryParticles(const Vector2& position, int count)
{
    const float w = ScreenCoord::sScreenSize.x;
    for (int i = 0; i < count; ++i)
    {
        const float a = unit(), b = unit(), c = unit(), d = unit();
        // The previous point is up to 2% of the screen width away on both axes and to either side,
        // so the particles of one burst scatter in all directions.
        const Vector2 previous = position + Vector2(-0.02f + 0.04f * a, -0.02f + 0.04f * b) * w;
        const float size = w * (0.075f + 0.05f * c);
        emit(*mSparkleParticles, position, previous, Vector2(size, size), Vector2(0.75f * size, 0.75f * size),
             0.45f + 0.3f * d, 0.495f + 0.33f * d, 18 + Random::global().below(3));
    }
}

void Screen_Popup::_particleFadeOut()
{
    for (ParticleSet* set : {mDustParticles.get(), mSparkleParticles.get()})
    {
        if (set == nullptr)
            continue;
        for (Particle& p : set->mParticles)
        {
            if (!p.alive)
                continue;
            if (p.initialLifetime > 0.0f)
            {
                // Cuts what is left to at most an eighth of a second while keeping the share: a
                // particle with half its life left gets 0.0625 s. The check above avoids a
                // division by zero.
                p.lifetime = 0.125f * p.lifetime / p.initialLifetime;
            }
            p.fadeOutTime = 0.25f;
        }
    }
}

// Tells how far the stage is from its home place, so that whatever belongs to it can be moved
// along. Without a stage widget the answer is no shift.
Vector2 Screen_Popup::getStageTranslation() const
{
    const Widget* stage = widget(W_MYSTERY_STAGE);
    if (stage == nullptr)
    {
        return Vector2::Zero;
    }
    Vector2 d = stage->getLocalPosition() - mMysteryStageHome;
    if (mLevelReady && mStateTime > POLE_IN_DURATION)
    {
        // Once the pole time is over, the shift is blended towards one and a half screen heights,
        // with the seconds passed as the weight. From a shift of 0, 0.2 s later it is 0.3 of the
        // height.
        d.y += (mStateTime - POLE_IN_DURATION) * (1.5f * ScreenCoord::sScreenSize.y - d.y);
    }
    return d;
}

} // namespace Ondrel
