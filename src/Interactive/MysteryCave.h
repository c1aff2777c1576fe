#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Utilities/Rect.h"

namespace Kestovar
{
class RenderTexture2D;
}

namespace Ondrel
{

class MysteryCave;

// What the world receives (mStateChangeCallback), valid during the call.
struct MysteryCaveCallbackParameters
{
    enum State
    {
        ANNOUNCED = 0,     // first update: the world paints the cave's material
        FIRST_REACHED = 1, // fluid reached a cover cave: every cave reveals
        PUFF = 2,          // one dust puff of the reveal
        SPARKLE = 3        // one sparkle of a spawner
    };
    int mState = ANNOUNCED;
    Kestovar::Vector2 mPosition;
    // The cave for ANNOUNCED and SPARKLE; null otherwise.
    MysteryCave* mObject = nullptr;
    // The cave's local angle for SPARKLE; 0 for the others.
    float mAngle = 0.0f;
};

// A hidden part of a level. A cover cave lies under a picture of the rock
// around it, taken once from the terrain when the level starts, so the area
// looks like solid rock; the first fluid that reaches any cover cave reveals
// every cave (the world's reaction), and each cover then fades within one
// second while dust puffs rise. A spawner cave draws nothing and asks for
// sparkles every 0.15 s until the caves are revealed. The cave never moves.
//
// The rock picture is shared by all caves of a level; destroying any cave
// releases it, so the next level's caves take a new one.
class MysteryCave : public InteractiveObject
{
public:
    MysteryCave(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                const Kestovar::Vector2& scale = Kestovar::Vector2::One);
    ~MysteryCave() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void drawBackground(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    using InteractiveObject::draw;
    void draw(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;

    // Renders the terrain under sRockTexCoords into sRockTex; false when it
    // could not be done now (no graphics context, no level).
    bool _renderRockPicture();
    void _report(int state, MysteryCave* object, float angle);
    bool _editorMode() const;

    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    bool mRevealed = false;
    bool mAnnounced = false;
    float mFade = 0.0f;
    int mPuffsLeft = 8;
    float mSpawnTimer = 0.0f;
    bool mParticleSpawner = false;
    // The material the world paints under the cave; -1 paints nothing.
    int mMaterialType = 0;

    static Kestovar::SharedPtr<Kestovar::RenderTexture2D> sRockTex;
    static Kestovar::Rect sRockTexCoords;
    static Kestovar::Rect sRockTexUVs;
    static bool sRockTexInit;
};

} // namespace Ondrel
