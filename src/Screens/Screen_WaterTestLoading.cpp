// The play screen's load stages: the world (loadLevel, answered by
// _loadLevelPart2), the HUD layout (_buildUI, answered by
// _finishedLoadingWidgets) and the final step that runs after whichever of
// the two answers second.

#include "Screens/Screen_WaterTest.h"

#include "GameKit/PlayView.h"

#include "Interactive/InteractiveObject.h"
#include "Interactive/StarSeed.h"
#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/MemberCallback.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

namespace
{

SharedPtr<Texture> loadTexture(const std::string& path)
{
    return TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
}

void setVisible(Widget* widget, bool visible)
{
    if (widget != nullptr)
    {
        widget->mVisible = visible;
    }
}

// x = a fraction of the screen width, y kept.
void centreAt(Widget* widget, float fraction)
{
    if (widget != nullptr)
    {
        const Vector2 position = widget->getLocalPosition();
        widget->setLocalPosition(Vector2(Vector2::Zero.x + fraction * ScreenCoord::sScreenSize.x, position.y));
    }
}

void centreAt(Sprite* sprite, float fraction)
{
    if (sprite != nullptr)
    {
        const Vector2 position = sprite->getLocalPosition();
        sprite->setLocalPosition(Vector2(Vector2::Zero.x + fraction * ScreenCoord::sScreenSize.x, position.y));
    }
}

// 1 + min(1, (W - 320) / 448) on screens wider than 320 points, else 1.
float textFactor()
{
    const float over = (ScreenCoord::sScreenSize.x - 320.0f) * 0.002232143f;
    return over > 0.0f ? 1.0f + std::min(1.0f, over) : 1.0f;
}

bool propertyIsOne(const PropertyList& properties, const char* key)
{
    return properties[key].asInt() == 1;
}

} // namespace

// --- The world --------------------------------------------------------------

void Screen_WaterTest::loadLevel(const std::string& levelPath, const std::string& metaPath)
{
    if (!mChangingLevel)
    {
        GameSettings::levelStarted();
    }
    mLevelPath = levelPath;

    mLosing = false;
    mShowResult = false;
    mLevelOver = false;
    mEndFocusDone = false;
    mAllGoalsFilled = false;
    mLevelFailed = false;
    mLeaveLevel = false;
    mFocusQueued = false;
    mLevelCompleted = false;
    mCameraSkipForced = false;
    mCameraSkippable = true;
    mGoalsFilled = 0;
    mFoundCollectibleID = -1;
    mGoalsFailed = 0;
    mPlatinumDuckState = 0;
    mEndTimer = 0.0f;
    mTitleTimer = 0.0f;
    mFocusHoldTimer = 0.0f;
    mCollectibleShowTimer = 0.0f;

    const int columns = GameKit::playColumns(ScreenCoord::sScreenSize);
    // A world still standing (a level loaded over another) goes first: one
    // world at a time holds the fluids and the terrain buffers.
    mWorld.reset();
    mWorld = std::make_unique<World>(0.8f, columns);

    World& world = *mWorld;
    world.mBombCallback = guarded(&Screen_WaterTest::_bombCallback);
    world.mCollectibleCallback = guarded(&Screen_WaterTest::_collectibleCallback);
    for (const char* path :
         {"/Textures/dirt.jpg", "/Textures/rock.jpg", "/Textures/rock_hilight.jpg", "/Textures/rock_shadow.jpg"})
    {
        world.mMaterialTextures.push_back(loadTexture(path));
    }
    for (int i = 1; i <= 3; ++i)
    {
        world.mAlgaeTextures.push_back(loadTexture("/Textures/ALGAE_S4_" + StringHelper::intToStr(i) + ".png"));
    }
    world.mBackgroundTile = loadTexture("/Textures/bg_tile.jpg");
    world.mBackgroundTileBright = loadTexture("/Textures/bg_tile_bright.jpg");
    if (GameSettings::currentStoryline == ST_MYSTERY)
    {
        world.mStorylineTileTexture = loadTexture("/Textures/MD_stars_level_tile.jpg");
    }
    if (!mLevelRequirements.empty())
    {
        world.setLevelRequirements(mLevelRequirements);
    }
    world.mChallengeLevel = GameSettings::currentLevelChallengeID >= 0;
    switch (GameSettings::duckLockMode)
    {
        case 0: world.mDucksLocked = mPlatinumRun; break;
        case 1: world.mDucksLocked = false; break;
        case 2: world.mDucksLocked = true; break;
        default: break;
    }

    SharedPtr<Callback> done = guarded(&Screen_WaterTest::_loadLevelPart2);
    if (metaPath.size() >= 2)
    {
        world.loadLevel(levelPath, metaPath, done);
    }
    else
    {
        world.loadLevel(levelPath, done);
    }
}

void Screen_WaterTest::_loadLevelPart2(void* params)
{
    // Whatever the world reports, the screen goes on: a level that did not
    // load is an empty world.
    (void)params;
    if (!mWorld)
    {
        return;
    }
    World& world = *mWorld;
    const PropertyList& level = world.mLevelProperties;

    if (mLevelTime > mLevelTimeStored)
    {
        mPendingPlayTime += mLevelTime - mLevelTimeStored;
    }
    mLevelTime = 0.0f;
    mLevelTimeStored = 0.0f;
    mTobbel = world.mCharacter;
    mPromotionBonus = false;

    if (level.keyExists("BonusLevel"))
    {
        mIsBonusLevel = propertyIsOne(level, "BonusLevel");
        mBonusTimer = level.keyExists("BonusTimer") ? level["BonusTimer"].asInt() : 10;
        if (mIsBonusLevel && !mIsMysteryLevel)
        {
            if (!mTiltPrompt)
            {
                const Widget* place = mWidgetsLoaded ? widget(HUD_TILT_PROMPT_PLACE) : nullptr;
                const Vector2 position =
                    place != nullptr ? place->getLocalPosition() : Vector2::Zero + ScreenCoord::sScreenSize * 0.5f;
                mTiltPrompt = std::make_unique<Sprite>("tiltPrompt", position, 0.0f, Vector2(1.0f, 1.0f), 0);
                mTiltPrompt->loadFromXML("/Sprites/tilt_prompt.sprite", SharedPtr<Callback>());
            }
            mTiltPrompt->playAnimation("IDLE");
            if (mWidgetsLoaded)
            {
                setVisible(widget(HUD_TILT_TEXT), true);
                if (!GameSettings::promotionSuffix.empty())
                {
                    setVisible(widget(HUD_PROMOTION_PANEL), true);
                }
            }
            mWaitingForTilt = true;
            mPromotionBonus = !GameSettings::promotionSuffix.empty();
        }
    }
    else if (mWidgetsLoaded)
    {
        setVisible(widget(HUD_TILT_TEXT), false);
        setVisible(widget(HUD_PROMOTION_PANEL), false);
    }

    PropertyList idle;
    idle.setValueForKey("isDisabled", Property(mIsBonusLevel && !mIsMysteryLevel ? 1 : 0));
    sendMessage(MID_SetIdleTimer, idle);

    mShowTopEdge = false;
    mShowBottomEdge = true;
    if (level.keyExists("ShowTopEdge"))
    {
        mShowTopEdge = propertyIsOne(level, "ShowTopEdge");
    }
    if (level.keyExists("ShowBottomEdge"))
    {
        mShowBottomEdge = propertyIsOne(level, "ShowBottomEdge");
    }
    if (level.keyExists("WaterTurnsIntoMud"))
    {
        world.mWaterTurnsIntoMud = propertyIsOne(level, "WaterTurnsIntoMud");
    }
    if (level.keyExists("CementEnabled"))
    {
        world.mCementEnabled = propertyIsOne(level, "CementEnabled");
    }
    if (level.keyExists("LegacyBalloonAlgaeCollisions"))
    {
        world.mLegacyBalloonAlgaeCollisions = propertyIsOne(level, "LegacyBalloonAlgaeCollisions");
    }
    if (level.keyExists("MysteryLevel"))
    {
        mIsMysteryLevel = propertyIsOne(level, "MysteryLevel");
        mIsBonusLevel = mIsMysteryLevel;
    }
    mHeavyIntro = level.keyExists("HeavyIntro") && propertyIsOne(level, "HeavyIntro");
    mHeavyIntroGameSpeed = level.keyExists("HeavyIntroGameSpeed") ? level["HeavyIntroGameSpeed"].asFloat() : 1.0f;

    mLevelLoaded = true;
    if (mWidgetsLoaded)
    {
        _finalLoadStep();
    }
}

// --- The HUD -------------------------------------------------------------------

void Screen_WaterTest::_buildUI()
{
    std::string layout = "/Data/SN_Game.xml";
    const bool challenge = GameSettings::currentLevelChallengeID >= 0;
    if (GameSettings::currentStoryline == ST_VEXLEY || (challenge && !GameSettings::currentLevelIsMyst))
    {
        layout = "/Data/SN_Game_Vexley.xml";
    }
    else if (GameSettings::currentStoryline == ST_MYSTERY || (challenge && GameSettings::currentLevelIsMyst))
    {
        layout = "/Data/SN_Game_Mystery.xml";
    }
    if (GameSettings::currentLevelPackName == "LP_BOLTWICK" ||
        GameSettings::currentLevelPackName == "LP_BONUS_BOLTWICK")
    {
        layout = "/Data/SN_Game_Boltwick.xml";
    }
    loadLayout(layout, &Screen_WaterTest::_finishedLoadingWidgets);
}

void Screen_WaterTest::_finishedLoadingWidgets(void* params)
{
    const bool loaded = params != nullptr && *static_cast<bool*>(params);
    if (loaded)
    {
        mGoalIconPositions.clear();
        mGoalIconScales.clear();
        for (int i = 0; i < GOAL_ICON_COUNT; ++i)
        {
            const Widget* icon = widget(HUD_GOAL_ICON_FIRST + i);
            mGoalIconPositions.push_back(icon != nullptr ? icon->getLocalPosition() : Vector2::Zero);
            mGoalIconScales.push_back(icon != nullptr ? icon->getLocalScale() : Vector2::One);
        }
        if (auto* field = widgetAs<Widget_FingerCatcher>(HUD_PLAY_FIELD))
        {
            field->mAcceptsEnteringFingers = false;
        }
        auto* title = widgetAs<Widget_Label>(HUD_TITLE);
        if (title != nullptr)
        {
            title->setText(TextManager::getString(GameSettings::currentLevelName));
        }
        if (auto* number = widgetAs<Widget_Label>(HUD_LEVEL_NUMBER))
        {
            number->setText(
                GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                                             GameSettings::currentStoryline, GameSettings::currentLevelIsBonus, true));
        }

        if (mIsBonusLevel && !mIsMysteryLevel)
        {
            auto* tiltText = widgetAs<Widget_Label>(HUD_TILT_TEXT);
            const float height = ScreenCoord::sScreenSize.y;
            if (title != nullptr && tiltText != nullptr)
            {
                title->setLocalPosition(
                    Vector2(title->getLocalPosition().x, Vector2::Zero.y + height - tiltText->getLocalPosition().y));
            }
            if (!GameSettings::promotionSuffix.empty())
            {
                const Vector2 lift(Vector2::Zero.x, Vector2::Zero.y + 0.175f * height);
                if (title != nullptr)
                {
                    title->setLocalPosition(title->getLocalPosition() + lift);
                }
                if (mTiltPrompt)
                {
                    mTiltPrompt->setLocalPosition(mTiltPrompt->getLocalPosition() + lift);
                }
                if (tiltText != nullptr)
                {
                    tiltText->setLocalPosition(tiltText->getLocalPosition() + lift);
                }
            }
            if (auto* counter = widgetAs<Widget_Label>(HUD_BONUS_COUNTER))
            {
                mBonusCounterSize = counter->mBaseSize * counter->getWorldScale();
                mBonusCounterTextScale = counter->mTextScale;
            }
            if (tiltText != nullptr)
            {
                if (GameSettings::currentStoryline == ST_VEXLEY)
                {
                    tiltText->setText(TextManager::getString("TILT_EXPLANATION_VEXLEY"));
                }
                if (GameSettings::currentLevelPackName == "LP_BONUS_BOLTWICK")
                {
                    tiltText->setText(TextManager::getString("TILT_EXPLANATION_BOLTWICK"));
                }
            }
        }

        mCameraSlider = widgetAs<Widget_Slider>(HUD_CAMERA_SLIDER);
        mSliderActive = false;
        if (mCameraSlider != nullptr)
        {
            mSliderHomePos = mCameraSlider->getLocalPosition();
        }

        auto* challengeButton = widgetAs<Widget_PushButton>(HUD_CHALLENGE_BUTTON);
        if (mChallengeAvailable >= 0 || mMysteryChallengeAvailable >= 0)
        {
            const auto* mysteryLook = widgetAs<Widget_PushButton>(HUD_CHALLENGE_LOOK_MYSTERY);
            if (mMysteryChallengeAvailable >= 0 && challengeButton != nullptr && mysteryLook != nullptr)
            {
                challengeButton->mNormalTexture = mysteryLook->mNormalTexture;
                challengeButton->_applyTile();
            }
            if (challengeButton != nullptr)
            {
                challengeButton->mVisible = true;
                mChallengeButtonPos = challengeButton->getLocalPosition();
                mChallengeButtonAnim = -1.0f;
                const float height = challengeButton->mBaseSize.y * challengeButton->getWorldScale().y;
                mChallengeButtonStart = Vector2(mChallengeButtonPos.x, mChallengeButtonPos.y - 1.5f * height);
            }
        }
        else
        {
            setVisible(challengeButton, false);
        }

        auto* challengeText = widgetAs<Widget_Label>(HUD_CHALLENGE_TEXT);
        BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
        if (GameSettings::currentLevelChallengeID >= 0 && challengeText != nullptr && font != nullptr &&
            font->getLineHeight() > 0.0f)
        {
            bool available = true;
            const std::string text =
                GameSettings::getChallengeDescription(GameSettings::currentLevelChallengeID, available);
            const float width = challengeText->mBaseSize.x * challengeText->getWorldScale().x * 0.95f;
            const float scale = DESIRED_TEXT_LINE_HEIGHT / font->getLineHeight() * 0.875f * textFactor();
            challengeText->setText(font->wrapString(text, scale, width));
            challengeText->mTextScale = scale;
            challengeText->_setTextTopLeft();
        }
    }
    mWidgetsLoaded = true;
    if (mLevelLoaded)
    {
        _finalLoadStep();
    }
}

void Screen_WaterTest::_buildFirstCutHint()
{
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    const float lineHeight = font != nullptr && font->getLineHeight() > 0.0f ? font->getLineHeight() : 1.0f;
    const float scale = DESIRED_TEXT_LINE_HEIGHT / lineHeight * textFactor();
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float h = Vector2::Zero.x + 0.175f * screen.x;
    const std::string instruction = TextManager::getString("FIRST_CUT_INSTRUCTION");
    const std::string text = font != nullptr ? font->wrapString(instruction, scale, 1.75f * h) : instruction;

    if (widget(HUD_HAND_HINT) == nullptr)
    {
        _buildHandHint();
    }
    if (widget(HUD_CUT_HINT) == nullptr)
    {
        auto* hint = new Widget_Label(HUD_CUT_HINT,
                                      Vector2(Vector2::Zero.x + 0.225f * screen.x, Vector2::Zero.y + 0.3f * screen.y),
                                      Vector2(2.25f * h, 1.75f * h), loadTexture("/Textures/transparent_black.png"),
                                      text, "normal", 0.0f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
        hint->mTextScale = scale;
        hint->mTextColor = Color::White;
        hint->setTextEdgePaddingPercentSize(0.05f);
        hint->_setTextTopLeft();
        hint->setLayer(0);
        hint->mVisible = false;
        mWidgetMgr->addWidget(hint, 0);
    }
    setVisible(widget(HUD_HAND_HINT), false);
    setVisible(widget(HUD_CUT_HINT), false);
}

void Screen_WaterTest::_buildHandHint()
{
    const float h = Vector2::Zero.x + 0.175f * ScreenCoord::sScreenSize.x;
    auto* hand =
        new Widget_Label(HUD_HAND_HINT, Vector2(0.0f, 0.0f), Vector2(h, h), loadTexture("/Textures/tobbel_hand.png"));
    hand->setLayer(0);
    hand->mVisible = false;
    mWidgetMgr->addWidget(hand, 0);
}

// --- The final step -----------------------------------------------------------------

void Screen_WaterTest::_finalLoadStep()
{
    mLevelReady = true;
    mLoadFinished = true;
    mGameSpeed = 1.0f;
    GameSettings::AllowDeviceRotation = 1;
    if (!mWorld)
    {
        return;
    }
    World& world = *mWorld;
    const PropertyList& level = world.mLevelProperties;
    const Vector2 screen = ScreenCoord::sScreenSize;
    const bool firstPlay = GameSettings::currentLevelIndex == 0 && !mIsBonusLevel && mPendingTimesPlayed == 1;
    const bool challenge = GameSettings::currentLevelChallengeID >= 0;

    // The level number stands on the side away from the character.
    auto* number = widgetAs<Widget_Label>(HUD_LEVEL_NUMBER);
    mTitleWidgetID = HUD_TITLE_PANEL_LEFT;
    if (number != nullptr)
    {
        number->mHAlign = Widget_Label::HA_LEFT;
    }
    Vector2 tobbel;
    if (_actorPosition(mTobbel, tobbel) && tobbel.x < 0.0f)
    {
        if (number != nullptr)
        {
            number->mHAlign = Widget_Label::HA_RIGHT;
        }
        mTitleWidgetID = HUD_TITLE_PANEL_RIGHT;
    }
    if (number != nullptr)
    {
        number->_setTextTopLeft();
    }

    auto* title = widgetAs<Widget_Label>(HUD_TITLE);
    if (!firstPlay && title != nullptr)
    {
        if (mPromotionBonus)
        {
            mTitleTimer = 4.0f;
        }
        else
        {
            mTitleTimer = challenge && mPendingTimesPlayed == 1 ? 4.0f : 2.0f;
        }
        centreAt(title, 0.5f);
        centreAt(widget(HUD_CHALLENGE_TEXT), 0.5f);
        for (int id : {HUD_TITLE, HUD_LEVEL_NUMBER, HUD_TITLE_PANEL_LEFT, HUD_TITLE_PANEL_RIGHT})
        {
            setVisible(widget(id), false);
        }
        if (mTiltPrompt)
        {
            auto* tiltText = widgetAs<Widget_Label>(HUD_TILT_TEXT);
            if (tiltText != nullptr)
            {
                tiltText->mTextColor = Color::White;
                tiltText->mBGColor = Color::White;
                tiltText->mVisible = false;
            }
            if (auto* panel = widgetAs<Widget_Label>(HUD_PROMOTION_PANEL))
            {
                panel->mBGColor = Color::White;
            }
            setVisible(widget(HUD_PROMOTION_PANEL), false);
            mTiltPrompt->setVisible(false);
            centreAt(mTiltPrompt.get(), 0.5f);
            centreAt(tiltText, 0.5f);
        }
        std::string text = TextManager::getString(GameSettings::currentLevelName);
        if (GameSettings::currentLevelName == "NULL")
        {
            const int index = GameSettings::currentLevelIndex;
            const std::vector<std::string>& list = GameSettings::mLevelList;
            text = index >= 0 && index < static_cast<int>(list.size())
                       ? StringHelper::removePath(StringHelper::removeExtension(list[size_t(index)]))
                       : std::string();
        }
        title->setText(text);
        if (number != nullptr)
        {
            number->setText(
                GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                                             GameSettings::currentStoryline, GameSettings::currentLevelIsBonus, true));
        }
    }

    // Goal icons: one per goal, kinds in order, at most ten.
    int total = 0;
    int counts[GOAL_KIND_COUNT] = {};
    for (int kind = 0; kind < GOAL_KIND_COUNT; ++kind)
    {
        counts[kind] = _goalCountOfKind(kind);
        total += counts[kind];
    }
    int index = 0;
    for (int kind = 0; kind < GOAL_KIND_COUNT; ++kind)
    {
        for (int i = 0; i < counts[kind]; ++i, ++index)
        {
            auto* icon = widgetAs<Widget_Label>(HUD_GOAL_ICON_FIRST + index);
            if (index >= total || index >= GOAL_ICON_COUNT || icon == nullptr)
            {
                continue;
            }
            icon->setLocalPosition(mGoalIconPositions[size_t(index)]);
            icon->setLocalScale(mGoalIconScales[size_t(index)]);
            const SharedPtr<Texture>& texture = mGoalIconEmptyTextures[size_t(kind)];
            icon->setBGTexture(texture);
            const float height = icon->mBaseSize.y;
            const float aspect =
                texture && texture->height_ > 0 ? float(texture->width_) / float(texture->height_) : 1.0f;
            icon->setBaseSize(Vector2(aspect * height, height));
        }
    }
    const int shown = std::min(total, GOAL_ICON_COUNT);
    for (int i = 0; i < GOAL_ICON_COUNT; ++i)
    {
        setVisible(widget(HUD_GOAL_ICON_FIRST + i), i < shown);
    }

    // The mystery storyline's icon layouts.
    mMysteryDuckKind = GameSettings::currentStoryline == ST_MYSTERY ? _firstStarSeedKind() : 0;
    if (mMysteryDuckKind == 1)
    {
        for (int i = 0; i < GOAL_ICON_COUNT; ++i)
        {
            if (Widget* icon = widget(HUD_GOAL_ICON_FIRST + i))
            {
                icon->setLocalScale(Vector2::One);
            }
        }
    }
    else if (mMysteryDuckKind == 2)
    {
        for (int i = 0; i < GOAL_ICON_COUNT; ++i)
        {
            if (Widget* icon = widget(HUD_GOAL_ICON_FIRST + i))
            {
                icon->setLocalScale(Vector2::One * 0.6f);
            }
        }
        for (int i = 0; i < GOAL_ICON_COUNT; ++i)
        {
            Widget* icon = widget(HUD_GOAL_ICON_FIRST + i);
            if (icon == nullptr)
            {
                continue;
            }
            if (i == 0)
            {
                icon->setLocalPosition(icon->getLocalPosition() - icon->getSize() * 0.5f);
            }
            else if (i < 5)
            {
                if (const Widget* left = widget(HUD_GOAL_ICON_FIRST + i - 1))
                {
                    icon->setLocalPosition(left->getLocalPosition() + Vector2(1.1f * left->getSize().x, 0.0f));
                }
            }
            else if (const Widget* above = widget(HUD_GOAL_ICON_FIRST + i - 5))
            {
                icon->setLocalPosition(above->getLocalPosition() + Vector2(0.0f, 1.1f * above->getSize().y));
            }
        }
    }

    if (const Widget* target = widget(HUD_COLLECTIBLE_TARGET))
    {
        mCollectibleTargetPos = target->getLocalPosition();
        mCollectibleTargetSize = target->getSize();
    }
    setVisible(widget(HUD_FOUND_COLLECTIBLE), false);

    // Fit the camera to the level.
    mCameraController->restoreOrig();
    const AABB& bounds = world.mLevelBounds;
    const float worldWidth = bounds.mMax.x - bounds.mMin.x;
    const float worldHeight = bounds.mMax.y - bounds.mMin.y;
    const float cellHeight = world.mGrid ? world.mGrid->mCellHeightAbs : 0.0f;
    if (worldWidth > mCameraSize.x && mCameraSize.x > 0.0f)
    {
        mCameraSize = GameKit::widenToLevel(mCameraSize, worldWidth);
        mCamera->setSize(mCameraSize);
        // The controller's home takes the new size too, so later loads start
        // from it.
        mCameraController->initCamera(mCamera.get());
        mCameraAllowance = Vector2(0.0f, mCameraSize.y - 120.0f * cellHeight);
    }

    if (worldHeight - mCameraSize.y < 5.0f)
    {
        setVisible(mCameraSlider, false);
        mCameraPos = Vector2(bounds.mMin.x + mCameraSize.x * 0.5f, bounds.mMin.y + mCameraSize.y * 0.5f);
        mCamera->setPosition(mCameraPos);
        mCameraController->setMovement(mCameraPos, mCameraSize);
    }
    else
    {
        centreAt(title, 0.55f);
        centreAt(widget(HUD_CHALLENGE_TEXT), 0.55f);
        centreAt(mTiltPrompt.get(), 0.55f);
        centreAt(widget(HUD_TILT_TEXT), 0.55f);

        const bool skipPan = level.keyExists("SkipPan") && level["SkipPan"].asInt() == 1;
        const bool reversePan = level.keyExists("ReversePan") && level["ReversePan"].asInt() == 1;
        const float panDuration = level.keyExists("PanDuration") ? level["PanDuration"].asFloat() : 5.0f;
        const float panPreWait = level.keyExists("PanPreWait") ? level["PanPreWait"].asFloat() : 1.0f;
        const float x = bounds.mMin.x + mCameraSize.x * 0.5f;
        const float low = bounds.mMin.y + mCameraSize.y * 0.5f;
        const float high = bounds.mMax.y - mCameraSize.y * 0.5f + mCameraAllowance.y;
        const bool tutorialLevel = GameSettings::currentLevelName == "LN_LITE_YOU_NEED_A_NEW_PLUMBER" &&
                                   GameSettings::currentStoryline == ST_TOBBEL;

        if ((mPendingTimesPlayed < 2 && !skipPan && !mSkipIntro) || tutorialLevel)
        {
            mCameraController->clearQueue();
            const Vector2 from(x, reversePan ? high : low);
            const Vector2 to(x, reversePan ? low : high);
            mCameraPos = to;
            mCameraController->setMovement(from, mCameraSize);
            mCameraController->queueMovement(to, mCameraSize, panDuration, mPendingTimesPlayed < 2 ? panPreWait : 0.0f,
                                             0.0f, false);
            mIntroPanStarted = true;
            if (tutorialLevel)
            {
                mHandHintActive = true;
                mHandHintDone = false;
                mHandHintTime = 0.0f;
                if (widget(HUD_HAND_HINT) == nullptr)
                {
                    _buildHandHint();
                }
                if (auto* hand = widgetAs<Widget_Label>(HUD_HAND_HINT))
                {
                    hand->mBGColor = Color(0, 0, 0, 0);
                    hand->mVisible = true;
                }
                mHintTimer = -0.75f;
            }
            else
            {
                mHandHintActive = false;
                setVisible(widget(HUD_HAND_HINT), false);
            }
        }
        else
        {
            mHandHintActive = false;
            setVisible(widget(HUD_HAND_HINT), false);
            mCameraPos = Vector2(x, reversePan ? low : high);
            mCamera->setPosition(mCameraPos);
        }
        mSliderActive = true;
        if (mCameraSlider != nullptr)
        {
            mCameraSlider->mVisible = true;
            _setSliderFromCamera();
        }
    }

    if (mIsPlayable != 1)
    {
        setVisible(mCameraSlider, false);
    }
    mFirstCutTutorial = false;
    setVisible(widget(HUD_HAND_HINT), false);
    setVisible(widget(HUD_CUT_HINT), false);

    if (firstPlay)
    {
        if (mTobbel != nullptr)
        {
            const bool vexley = GameSettings::currentStoryline == ST_VEXLEY;
            mTobbel->playAnimation(vexley ? "IdleHungry" : "IdleTurnNob", 0.0f, AnimationPlaybackMode(0), -1, true);
            mIdleAnimTimer = TOBBEL_FOCUS_ZOOM_DURATION * (vexley ? 3.25f : 2.5f);
            _focusOnTobbel(false);
        }
        if (GameSettings::currentLevelPackIndex == 0 && GameSettings::currentStoryline == ST_TOBBEL)
        {
            _buildFirstCutHint();
            mFirstCutTutorial = true;
            mHintShown = false;
            mHintWaiting = true;
            mHintTimer = -0.75f;
        }
    }

    setVisible(widget(HUD_BONUS_COUNTER), false);

    if (!mIsPaused && _hasStarSeeds())
    {
        mStarSeedKind = _starSeedKindOfLevel();
    }

    const bool collectible = _levelHasCollectible();
    if (auto* indicator = widgetAs<Widget_Label>(HUD_COLLECTIBLE_TARGET))
    {
        if (collectible)
        {
            indicator->mBGColor = Color::White;
            indicator->mTextColor = Color::White;
        }
        indicator->mVisible = collectible;
    }

    const bool sliderVisible = mCameraSlider != nullptr && mCameraSlider->mVisible;
    if (sliderVisible && !mIsBonusLevel && GameSettings::currentStoryline != ST_VEXLEY)
    {
        if (mVexley == nullptr && !mCameFromEditor)
        {
            CharacterManager* characters = CharacterManager::getInstancePtr();
            mVexley = characters->getSkeletonActorWithID(1);
            if (mVexley == nullptr)
            {
                mVexley = characters->createSkeletonActorWithID(1);
                mVexley->loadSkeletonWithAnimationDescriptions("VEXLEY", "/Skeletons/vexley.skeleton",
                                                               "/Animations/Vexley.xml");
            }
        }
        if (mCameFromEditor)
        {
            mVexley = nullptr;
        }
        else if (mVexley != nullptr)
        {
            mVexley->init(Vector2(mCameraPos.x, bounds.mMin.y - mCameraSize.y * 0.5f), "BelowTobbel",
                          Vector2(0.09f, 0.09f), false);
        }
        mVexleyVisible = false;
        mVexleyReacted = false;
    }
    else
    {
        mVexley = nullptr;
    }

    // Particles leaving the top: at once with a shown top edge, otherwise
    // only above the view.
    world.mCeilingOpen = mShowTopEdge;
    world.mCeilingHeight =
        mShowTopEdge ? bounds.mMax.y : std::max(mCamera->getPosition().y + mCamera->getSize().y * 0.5f, bounds.mMax.y);

    if (mIsBonusLevel)
    {
        if (Widget* button = widget(HUD_CHARACTER_BUTTON))
        {
            button->setLocalPosition(Vector2(Vector2::Zero.x + 100.0f * screen.x, Vector2::Zero.y));
        }
    }
    if (mPerformanceTest)
    {
        ScreenManager::pushScreen(ST_PerformanceTest);
    }
    sendMessage(MID_LevelReady);
}

// --- The level's goals and objects ---------------------------------------------------

int Screen_WaterTest::_goalCountOfKind(int kind) const
{
    return mWorld && mWorld->mGameState ? mWorld->mGameState->getNumSecondaryGoalsOfType(kind) : 0;
}

bool Screen_WaterTest::_hasStarSeeds() const
{
    return mWorld && !mWorld->mDucks.empty();
}

int Screen_WaterTest::_firstStarSeedKind() const
{
    return _hasStarSeeds() ? mWorld->mDucks.front()->mStarType : 0;
}

int Screen_WaterTest::_starSeedKindOfLevel() const
{
    if (!_hasStarSeeds())
    {
        return 0;
    }
    for (const StarSeed* seed : mWorld->mDucks)
    {
        if (seed->mStarType == StarSeed::STAR_BABY)
        {
            return StarSeed::STAR_BABY;
        }
    }
    return mWorld->mDucks.front()->mStarType;
}

bool Screen_WaterTest::_levelHasCollectible() const
{
    if (!mWorld)
    {
        return false;
    }
    for (const InteractiveObject* object : mWorld->mObjects)
    {
        if (object->mType == IOT_COLLECTIBLE)
        {
            return true;
        }
    }
    return false;
}

std::vector<Vector2> Screen_WaterTest::_starSeedPositions() const
{
    std::vector<Vector2> positions;
    if (mWorld)
    {
        for (const StarSeed* seed : mWorld->mDucks)
        {
            positions.push_back(seed->getWorldPosition());
        }
    }
    return positions;
}

bool Screen_WaterTest::_isLevelWon() const
{
    return mWorld && mWorld->mGameState && mWorld->mGameState->isGameWon();
}

bool Screen_WaterTest::_actorPosition(const SkeletonActor* actor, Vector2& position)
{
    if (actor == nullptr || actor->getSkeleton() == nullptr)
    {
        return false;
    }
    position = actor->getSkeleton()->getWorldPosition();
    return true;
}

} // namespace Ondrel
