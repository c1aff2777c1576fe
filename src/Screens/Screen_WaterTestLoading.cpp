// The play screen's first two load stages: the world (loadLevel, answered
// by _loadLevelPart2) and the HUD layout (_buildUI, answered by
// _finishedLoadingWidgets). Whichever answers second runs the final step
// (Screen_WaterTestFinalStep.cpp).

#include "Screens/Screen_WaterTest.h"

#include "GameKit/PlayView.h"

#include "Drawing/Textures.h"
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

// 1 + min(1, (W - 320) / 448) on screens wider than 320 points, else 1.
float textFactor()
{
    // The small factor is 1/448. A width of 544 gives 1 + 224/448 = 1.5, and from 768 on the
    // result stays at 2.
    const float over = (ScreenCoord::sScreenSize.x - 320.0f) * 0.002232143f;
    return over > 0.0f ? 1.0f + std::min(1.0f, over) : 1.0f;
}

bool propertyIsOne(const PropertyList& properties, const char* key)
{
    // Just the value 1 counts as set; 0, 2 or a negative number reads as false. Callers test
    // keyExists first, so that a missing key can keep its own default.
    return properties[key].asInt() == 1;
}

} // namespace

// Accepts null, so a lookup can be passed in directly even when the current layout has no such
// widget.
void Screen_WaterTest::setVisible(Widget* widget, bool visible)
{
    if (widget != nullptr)
    {
        widget->mVisible = visible;
    }
}

// --- The world --------------------------------------------------------------

void Screen_WaterTest::loadLevel(const std::string& levelPath, const std::string& metaPath)
{
    // While mChangingLevel is set, the load is not counted as a new start.
    if (!mChangingLevel)
    {
        GameSettings::levelStarted();
    }
    mLevelPath = levelPath;

    // Clears the state of the previous play before the new world exists, above all the flags and
    // the timer that _updateLevelEnd works from. mLevelTime is deliberately absent from this list:
    // _loadLevelPart2 still needs the old value to add up the play time.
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
    // Callbacks, textures, requirements and flags are all set before world.loadLevel is called at
    // the end, so the world has them from the start of its loading.
    world.mBombCallback = guarded(&Screen_WaterTest::_bombCallback);
    world.mCollectibleCallback = guarded(&Screen_WaterTest::_collectibleCallback);
    for (const char* path :
         {"/Textures/dirt.jpg", "/Textures/rock.jpg", "/Textures/rock_hilight.jpg", "/Textures/rock_shadow.jpg"})
    {
        // The order of the paths fixes the positions in the list: dirt is 0, rock 1, its highlight
        // 2 and its shadow 3. Append new materials at the end to keep these indices.
        world.mMaterialTextures.push_back(texture(path));
    }
    for (int i = 1; i <= 3; ++i)
    {
        world.mAlgaeTextures.push_back(texture("/Textures/ALGAE_S4_" + StringHelper::intToStr(i) + ".png"));
    }
    world.mBackgroundTile = texture("/Textures/bg_tile.jpg");
    world.mBackgroundTileBright = texture("/Textures/bg_tile_bright.jpg");
    if (GameSettings::currentStoryline == ST_MYSTERY)
    {
        world.mStorylineTileTexture = texture("/Textures/MD_stars_level_tile.jpg");
    }
    if (!mLevelRequirements.empty())
    {
        world.setLevelRequirements(mLevelRequirements);
    }
    world.mChallengeLevel = GameSettings::currentLevelChallengeID >= 0;
    // Mode 0 locks the ducks on a platinum run, 1 unlocks them and 2 locks them regardless of the
    // run. With other values the world keeps its own setting.
    switch (GameSettings::duckLockMode)
    {
        case 0: world.mDucksLocked = mPlatinumRun; break;
        case 1: world.mDucksLocked = false; break;
        case 2: world.mDucksLocked = true; break;
        default: break;
    }

    SharedPtr<Callback> done = guarded(&Screen_WaterTest::_loadLevelPart2);
    // A path shorter than two characters counts as no meta file, so both an empty string and a
    // lone "/" lead to the overload without one.
    if (metaPath.size() >= 2)
    {
        world.loadLevel(levelPath, metaPath, done);
    }
    else
    {
        world.loadLevel(levelPath, done);
    }
}

// Carries the settings of the loaded level over to the screen and the world, then starts the final
// step if the HUD is ready. Keys may be missing, so defaults are either set first or left as the
// new world has them.
void Screen_WaterTest::_loadLevelPart2(void* params)
{
    // Whatever the world reports, the screen goes on: a level that did not
    // load is an empty world.
    (void)params;
    // Returning here leaves mLevelLoaded unset, so the final step is not started from this
    // callback.
    if (!mWorld)
    {
        return;
    }
    World& world = *mWorld;
    const PropertyList& level = world.mLevelProperties;

    // Adds just the part of the old play's time that has not been stored yet: with 40 played and
    // 25 stored, 15 are added. Both clocks then restart at zero together, which keeps their
    // difference right for the new play.
    if (mLevelTime > mLevelTimeStored)
    {
        mPendingPlayTime += mLevelTime - mLevelTimeStored;
    }
    mLevelTime = 0.0f;
    mLevelTimeStored = 0.0f;
    // Taken from the new world at each load, since the previous character belonged to a world that
    // has been replaced. It may be null, which is why the level end code tests it before playing
    // an animation.
    mTobbel = world.mCharacter;
    mPromotionBonus = false;

    if (level.keyExists("BonusLevel"))
    {
        mIsBonusLevel = propertyIsOne(level, "BonusLevel");
        // A level that has the BonusLevel key but no BonusTimer gets 10.
        mBonusTimer = level.keyExists("BonusTimer") ? level["BonusTimer"].asInt() : 10;
        if (mIsBonusLevel && !mIsMysteryLevel)
        {
            if (!mTiltPrompt)
            {
                // The world may answer before the layout does, and then there is no placeholder to
                // read yet. The prompt goes to the middle of the screen in that case, for example
                // (160, 240) on 320 by 480.
                const Widget* place = mWidgetsLoaded ? widget(HUD_TILT_PROMPT_PLACE) : nullptr;
                const Vector2 position =
                    place != nullptr ? place->getLocalPosition() : Vector2::Zero + ScreenCoord::sScreenSize * 0.5f;
                mTiltPrompt = std::make_unique<Sprite>("tiltPrompt", position, 0.0f, Vector2(1.0f, 1.0f), 0);
                mTiltPrompt->loadFromXML("/Sprites/tilt_prompt.sprite", SharedPtr<Callback>());
            }
            // The sprite is built once and kept, so a later bonus level just restarts its
            // animation.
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
    // The message is sent on each load, with 0 as well as 1, so an ordinary level takes back what
    // a bonus level before it had set.
    idle.setValueForKey("isDisabled", Property(mIsBonusLevel && !mIsMysteryLevel ? 1 : 0));
    sendMessage(MID_SetIdleTimer, idle);

    // These two belong to the screen, which outlives a level, so they are set to their defaults
    // before the keys are read. Otherwise a level without the keys would inherit the edges of the
    // one before.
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
    // This flag and the next two live in the world, which is new for each load, so a missing key
    // needs no reset here.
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
        // Read after BonusLevel on purpose of the result: when this key is present, mIsBonusLevel
        // takes the same value and whatever BonusLevel said is replaced.
        mIsMysteryLevel = propertyIsOne(level, "MysteryLevel");
        mIsBonusLevel = mIsMysteryLevel;
    }
    // The key test comes first, so a level without HeavyIntro gets false and does not keep the
    // previous level's value. The speed likewise returns to 1.0.
    mHeavyIntro = level.keyExists("HeavyIntro") && propertyIsOne(level, "HeavyIntro");
    mHeavyIntroGameSpeed = level.keyExists("HeavyIntroGameSpeed") ? level["HeavyIntroGameSpeed"].asFloat() : 1.0f;

    // The flag has to be set before the other one is tested, here and in _finishedLoadingWidgets,
    // so that whichever callback is second finds both set. loadLevel does not clear
    // mWidgetsLoaded, so a later level under the same HUD reaches the final step from here.
    mLevelLoaded = true;
    if (mWidgetsLoaded)
    {
        _finalLoadStep();
    }
}

// --- The HUD -------------------------------------------------------------------

void Screen_WaterTest::_buildUI()
{
    // The choice is made by order: Vexley is tested before mystery, so a mystery challenge played
    // while the storyline is Vexley still gets the Vexley layout. The two Boltwick packs are
    // tested last and replace whatever was chosen.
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

// Expects a pointer to a bool; null counts as a failed load. After a failure the setup is skipped,
// but the widgets still count as answered, so loading goes on and code that follows must cope with
// missing widgets.
void Screen_WaterTest::_finishedLoadingWidgets(void* params)
{
    const bool loaded = params != nullptr && *static_cast<bool*>(params);
    if (loaded)
    {
        mGoalIconPositions.clear();
        mGoalIconScales.clear();
        // A missing icon still gets an entry, position zero and scale one, so that index i in both
        // lists keeps matching icon i.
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
            title->setText(GameSettings::currentLevelTitle());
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
                // Mirrors the tilt text's height on the screen: with a height of 480 and the text
                // at 100, the title goes to 380. This must happen before the promotion shift
                // below, which would otherwise be mirrored too.
                title->setLocalPosition(
                    Vector2(title->getLocalPosition().x, Vector2::Zero.y + height - tiltText->getLocalPosition().y));
            }
            if (!GameSettings::promotionSuffix.empty())
            {
                // Title, prompt and text move by the same 0.175 of the screen height, 84 on a
                // height of 480, so their spacing is kept. The prompt exists here if the world
                // answered first.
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
                // Size and text scale are recorded as laid out, the size including the world
                // scale.
                mBonusCounterSize = counter->mBaseSize * counter->getWorldScale();
                mBonusCounterTextScale = counter->mTextScale;
            }
            if (tiltText != nullptr)
            {
                if (GameSettings::currentStoryline == ST_VEXLEY)
                {
                    tiltText->setText(TextManager::getString("TILT_EXPLANATION_VEXLEY"));
                }
                // Tested after the storyline, so the Boltwick bonus pack's text replaces the
                // Vexley one when both apply.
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
            // The home position is read from the fresh layout, before the slider has been moved.
            // Without a slider, mCameraSlider is null and the old home position stays.
            mSliderHomePos = mCameraSlider->getLocalPosition();
        }

        auto* challengeButton = widgetAs<Widget_PushButton>(HUD_CHALLENGE_BUTTON);
        if (mChallengeAvailable >= 0 || mMysteryChallengeAvailable >= 0)
        {
            const auto* mysteryLook = widgetAs<Widget_PushButton>(HUD_CHALLENGE_LOOK_MYSTERY);
            if (mMysteryChallengeAvailable >= 0 && challengeButton != nullptr && mysteryLook != nullptr)
            {
                // The mystery look is borrowed from another widget in the layout. The tile has to
                // be applied again after the texture is exchanged.
                challengeButton->mNormalTexture = mysteryLook->mNormalTexture;
                challengeButton->_applyTile();
            }
            if (challengeButton != nullptr)
            {
                challengeButton->mVisible = true;
                mChallengeButtonPos = challengeButton->getLocalPosition();
                mChallengeButtonAnim = -1.0f;
                const float height = challengeButton->mBaseSize.y * challengeButton->getWorldScale().y;
                // The start lies one and a half button heights below the layout position in y:
                // with y at 400 and a scaled height of 40 it is 340. The layout position is kept
                // as the other end.
                mChallengeButtonStart = Vector2(mChallengeButtonPos.x, mChallengeButtonPos.y - 1.5f * height);
            }
        }
        else
        {
            setVisible(challengeButton, false);
        }

        auto* challengeText = widgetAs<Widget_Label>(HUD_CHALLENGE_TEXT);
        BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
        // The line height is divided by below, so a font reporting zero is refused together with a
        // missing font or label.
        if (GameSettings::currentLevelChallengeID >= 0 && challengeText != nullptr && font != nullptr &&
            font->getLineHeight() > 0.0f)
        {
            bool available = true;
            const std::string text =
                GameSettings::getChallengeDescription(GameSettings::currentLevelChallengeID, available);
            // Uses 95 percent of the label's scaled width, which leaves a small margin: 200 wide
            // wraps at 190.
            const float width = challengeText->mBaseSize.x * challengeText->getWorldScale().x * 0.95f;
            const float scale = DESIRED_TEXT_LINE_HEIGHT / font->getLineHeight() * 0.875f * textFactor();
            // The text is wrapped for this scale, so the label must get the same one; with another
            // scale the line breaks would no longer fit the width. The text's corner is worked out
            // last, once text and scale are in place.
            challengeText->setText(font->wrapString(text, scale, width));
            challengeText->mTextScale = scale;
            challengeText->_setTextTopLeft();
        }
    }
    // Set outside the success branch, so a failed layout doesn't leave the loading waiting forever
    // for the second answer.
    mWidgetsLoaded = true;
    if (mLevelLoaded)
    {
        _finalLoadStep();
    }
}

// Can be called again: each of the two widgets is built if its ID is not found, and both are
// hidden at the end, including ones left over from before.
void Screen_WaterTest::_buildFirstCutHint()
{
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    // Falls back to 1 so that the division below stays valid without a usable font. The
    // instruction is then shown unwrapped.
    const float lineHeight = font != nullptr && font->getLineHeight() > 0.0f ? font->getLineHeight() : 1.0f;
    const float scale = DESIRED_TEXT_LINE_HEIGHT / lineHeight * textFactor();
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float h = Vector2::Zero.x + 0.175f * screen.x;
    const std::string instruction = TextManager::getString("FIRST_CUT_INSTRUCTION");
    // The wrap width of 1.75 h is less than the label's 2.25 h. On a screen 320 wide h is 56, so
    // lines break at 98 inside a box of 126.
    const std::string text = font != nullptr ? font->wrapString(instruction, scale, 1.75f * h) : instruction;

    if (widget(HUD_HAND_HINT) == nullptr)
    {
        _buildHandHint();
    }
    if (widget(HUD_CUT_HINT) == nullptr)
    {
        auto* hint = new Widget_Label(HUD_CUT_HINT,
                                      Vector2(Vector2::Zero.x + 0.225f * screen.x, Vector2::Zero.y + 0.3f * screen.y),
                                      Vector2(2.25f * h, 1.75f * h), texture("/Textures/transparent_black.png"), text,
                                      "normal", 0.0f, Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
        hint->mTextScale = scale;
        hint->mTextColor = Color::White;
        hint->setTextEdgePaddingPercentSize(0.05f);
        hint->_setTextTopLeft();
        hint->setLayer(0);
        hint->mVisible = false;
        // The label is handed to the widget manager and looked up by its ID from then on; no
        // pointer to it is kept here.
        mWidgetMgr->addWidget(hint, 0);
    }
    setVisible(widget(HUD_HAND_HINT), false);
    setVisible(widget(HUD_CUT_HINT), false);
}

void Screen_WaterTest::_buildHandHint()
{
    // The same 0.175 of the screen width as in the cut hint, so hand and text box grow together.
    // The hand is a square of that side.
    const float h = Vector2::Zero.x + 0.175f * ScreenCoord::sScreenSize.x;
    auto* hand =
        new Widget_Label(HUD_HAND_HINT, Vector2(0.0f, 0.0f), Vector2(h, h), texture("/Textures/tobbel_hand.png"));
    hand->setLayer(0);
    // Starts hidden at the origin, so it must be placed before it is made visible.
    hand->mVisible = false;
    mWidgetMgr->addWidget(hand, 0);
}

} // namespace Ondrel
