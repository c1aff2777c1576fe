#pragma once

#include "Interactive/InteractiveObject.h"

#include <set>
#include <vector>

namespace Zorrit
{

class Generator;

// One gate of a portal: a panel of 20 lights (4 columns of 5) that fills as
// its generators report accepted fluid. Once its lights reach every input's
// share the door is satisfied (the base's mActive) and its lights run a
// pattern; the portal then opens it, or it completes the portal.
class Door : public InteractiveObject
{
public:
    struct InputData
    {
        Generator* mGenerator = nullptr;
        int mReceived = 0;
        int mRequired = 0;
    };

    enum Animation
    {
        ANIM_BLINK = 1,
        ANIM_BLINK_ALT = 2,
        ANIM_PULSE = 3
    };

    static constexpr int NUM_LIGHTS = 20;
    static constexpr int LIGHT_COLUMNS = 4;
    static constexpr int LIGHT_ROWS = 5;
    static constexpr int SOUND_TICK = 20;
    static constexpr int SOUND_LOOP = 21;
    static constexpr int SOUND_OPEN = 22;

    static const Kestovar::Color COLOR_BOTTOM_HEAT;
    static const Kestovar::Color COLOR_TOP_HEAT;
    static const Kestovar::Color COLOR_BOTTOM_COOL;
    static const Kestovar::Color COLOR_TOP_COOL;
    static const Kestovar::Color COLOR_OFF;

    Door(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~Door() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void _initFinished() override;

    void addGenerator(Generator* generator);
    bool removeGenerator(Generator* generator);
    bool hasGenerator(Generator* generator) const;
    std::vector<Generator*> getGenerators() const;
    std::set<int> getAcceptableFluids() const;
    int getOverflow() const;
    void open();
    void fadeDoor(bool fadeIn);
    void flashAllLights(const Kestovar::Color& a, const Kestovar::Color& b, int count, bool silent);
    void drawLights(Kestovar::SpriteBatch* batch, DrawLayer layer);

    bool isSatisfied() const { return mActive; }
    // The light number of the k-th light to come on.
    static int fillOrderLight(int k) { return LIGHT_ROWS * (3 - k / LIGHT_ROWS) + k % LIGHT_ROWS; }
    // The colour of a lit light in row `row`.
    Kestovar::Color litColor(int row) const;

    // Every sound of the door goes through here.
    virtual void _playSound(int group, float volume, float pitch);
    void _setLightColors();
    void _gotLoopSound(void* params);

    std::vector<InputData> mInputs;
    int mFrameSpriteIndex = -1;
    int mDoorSpriteIndex = -1;
    bool mOpened = false;
    int mLightUpperLeftIndex = -1;
    int mLightLowerRightIndex = -1;
    Kestovar::Vector2 mLightUpperLeft;
    Kestovar::Vector2 mLightLowerRight;
    bool mHasLightCorners = false;
    int mLightCount = NUM_LIGHTS;
    std::vector<bool> mLights;
    int mLitCount = 0;
    float mLightStepTimer = 0.0f;
    Kestovar::Color mTopColor;
    Kestovar::Color mBottomColor;
    float mBlinkTimer = 0.0f;
    int mPatternState = 0;
    int mAnimation = ANIM_PULSE;
    float mFullTimer = 0.0f;
    float mTickTimer = 0.0f;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mLoopSound;
    float mLoopPauseTimer = 0.0f;
    int mFlashTotal = 0;
    int mFlashRemaining = 0;
    Kestovar::Color mFlashA{0, 0, 0, 255};
    Kestovar::Color mFlashB{0, 0, 0, 255};
    bool mFlashSilent = false;
    float mFadeValue = 0.5f;
    int mFadeMode = 0;
    Kestovar::SharedPtr<GameKit::DetachableCallback<Door>> mLoopSoundCallback;
};

} // namespace Zorrit
