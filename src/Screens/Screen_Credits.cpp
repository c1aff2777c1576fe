/*
 * Shows the credits page and exchanges messages with the shell and with the dialogue it opens.
 * Entering the screen loads the layout and borrows the walking character; the version is queried
 * after the layout has loaded, because the answer is written into one of its labels. Each update
 * moves the walker and runs the countdown to the secret level, which a yes in the dialogue sets
 * through messageRx. Drawing uses separate batches, because the lighting picture between backdrop
 * and foreground needs a blend mode of its own.
 */
#include "Screens/Screen_Credits.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Pages of message 31.
constexpr int URL_TERMS = 5;
constexpr int URL_PRIVACY = 6;
constexpr int URL_SUPPORT = 7;

constexpr int MUSIC_GROUP = 0;
// The reciprocal of the 320 x 480 diagonal: the walker's scale per point of
// screen diagonal.
constexpr float WALKER_SCALE_PER_POINT = 0.0017334382f;

void openPage(int page)
{
    PropertyList link;
    link.setValueForKey("URLName", Property(page));
    OndrelScreen::sendMessage(MID_OpenLink, link);
}

} // namespace

Screen_Credits::Screen_Credits()
    : OndrelScreen(ST_Credits), MessageReceiver(PLATFORM_MESSAGE_CATEGORY),
      mLightingTexture(texture("/Textures/credits_lighting.png")), mEndCapTexture(texture("/Textures/Endcap-01.jpg"))
{
}

Screen_Credits::~Screen_Credits() = default;

void Screen_Credits::enter()
{
    MenuSupport::sendPageView("screen_credits");
    sendMessage(MID_OtherAppInstalledQuery);
    _buildUI();
    mSecretLevelCountdown = 0;
    // A borrowed pointer, which this screen does not delete. Null is a normal result: the page
    // then works without a walker.
    mWalker = CharacterManager::getInstancePtr()->getSkeletonActorWithID(0);
    if (mWalker != nullptr)
    {
        const Vector2 screen = ScreenCoord::sScreenSize;
        // A 320 x 480 screen has a diagonal of about 576.9, which gives k = 1; 640 x 960 gives k =
        // 2.
        const float k = std::sqrt(screen.x * screen.x + screen.y * screen.y) * WALKER_SCALE_PER_POINT;
        mWalker->init(Vector2(1.35f * screen.x, 0.8f * screen.y), "MainMenu", Vector2(k, k), true);
        mWalker->playAnimation("Walk", SkeletonActor::AnimationSoundState::ASS_Always, 0.0f, APM_Loop, -1, true);
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    // Music of the right group that is already playing is left alone, so that it does not start
    // over when the page opens.
    if (sound->getCurrentMusicGroup() != MUSIC_GROUP || !sound->isMusicPlaying())
    {
        sound->playMusicFromGroup(MUSIC_GROUP, false);
    }
    sendMessage(MID_HideAd);
}

void Screen_Credits::_buildUI()
{
    loadLayout("/Data/SN_Credits.xml", &Screen_Credits::_finishedLoadingWidgets);
}

void Screen_Credits::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    sendMessage(MID_VersionQuery);
    if (auto* backdrop = widgetAs<Widget_Label>(W_BACKDROP))
    {
        backdrop->setTileAnimation(OndrelConstants::TILE_SPEED);
    }
}

std::string Screen_Credits::formatVersion(const std::string& layoutText, const std::string& version)
{
    // One pass from left to right; the version is appended as it is, so percent signs inside it
    // are not read as placeholders. The layout text "v%s (100%%)" with version "1.2" gives "v1.2
    // (100%)". A second "%s", a lone "%" and one at the very end are copied unchanged.
    std::string out;
    bool placed = false;
    for (std::size_t i = 0; i < layoutText.size(); ++i)
    {
        if (layoutText[i] == '%' && i + 1 < layoutText.size())
        {
            const char next = layoutText[i + 1];
            if (next == '%')
            {
                out += '%';
                ++i;
                continue;
            }
            if (next == 's' && !placed)
            {
                out += version;
                placed = true;
                ++i;
                continue;
            }
        }
        out += layoutText[i];
    }
    if (out.size() > MAX_VERSION_TEXT)
    {
        // The byte at cut is the first one dropped, so it must not be a UTF-8 continuation byte
        // (binary 10xxxxxx). For a three-byte character at bytes 126 to 128, cut goes from 127
        // back to 126, and the whole character is left out.
        std::size_t cut = MAX_VERSION_TEXT;
        // Never end inside a multi-byte character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        {
            --cut;
        }
        out.resize(cut);
    }
    return out;
}

void Screen_Credits::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    _walk(elapsedSeconds);
    // The flag belongs to the screen object and is not reset by enter, so the report goes out once
    // per object.
    if (!mAchievementReported)
    {
        AchievementManager::getInstancePtr()->reportAchievement("ACH_WHO", 100.0f, true);
        mAchievementReported = true;
    }
    mWidgetMgr->update(elapsedSeconds);
    // The test comes before the decrement, so an idle count of 0 stays at 0. A yes sets 3, and the
    // next updates take it to 2, 1 and 0, where the level starts.
    if (mSecretLevelCountdown >= 1 && --mSecretLevelCountdown == 0)
    {
        GameSettings::goPlayLevel("/Levels/pr3", -1, {});
    }
}

void Screen_Credits::_walk(float dt)
{
    if (mWalker == nullptr)
    {
        return;
    }
    mWalker->update(dt);
    mWalkClock += dt;
    while (mWalkClock > WALK_CYCLE)
    {
        // Subtracting keeps the overshoot, where a reset to zero would lose it: 7.6 s becomes 0.1
        // s. A very long frame can take several rounds.
        mWalkClock -= WALK_CYCLE;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float t = mWalkClock / WALK_CYCLE;
    // Over one cycle x runs from 1.35 to -0.65 screen widths, so the jump back to the start
    // happens beyond the edges. On a screen 320 wide that is 432 to -208, with 112 at half time.
    // Meanwhile y sinks from 0.92 to 0.95 of the height, replacing the 0.8 given in enter.
    mWalker->setPosition(Vector2(1.35f * screen.x - 2.0f * screen.x * t, 0.92f * screen.y + 0.03f * screen.y * t));
}

void Screen_Credits::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)widget;
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); break;
        case W_SUPPORT: openPage(URL_SUPPORT); break;
        case W_TERMS: openPage(URL_TERMS); break;
        case W_PRIVACY: openPage(URL_PRIVACY); break;
        case W_SECRET:
            if (result.valBool)
            {
                _askAboutSecretLevel();
            }
            break;
        default: break;
    }
}

void Screen_Credits::_askAboutSecretLevel()
{
    PropertyList question;
    // Type 1 is the yes/no question. The ID set below is what messageRx compares to recognise the
    // answer.
    question.setValueForKey("DialogueType", Property(1));
    question.setValueForKey("Header", Property(TextManager::getString("PR3_THANKS_TITLE")));
    question.setValueForKey("Body", Property(TextManager::getString("PR3_THANKS_BODY")));
    question.setValueForKey("ID", Property(DialogueIds::THANKS));
    pushDialogue(question);
}

bool Screen_Credits::messageRx(const Message& message)
{
    switch (message.getId())
    {
        case MID_DialogueButtonA:
            // The ID is compared first, so claimAnswer is not called for the answer to a dialogue
            // with another ID.
            if (message.mProperties["ID"].asInt() == DialogueIds::THANKS && claimAnswer(message))
            {
                mSecretLevelCountdown = 3;
                return true;
            }
            return false;
        case MID_Version:
            if (auto* label = widgetAs<Widget_Label>(W_VERSION))
            {
                // The label's present text serves as the template. The first answer uses up its
                // "%s", so a later one normally finds no place for the version.
                label->setText(formatVersion(label->getText(), message.mProperties["version"].asString()));
            }
            return false;
        case MID_OtherAppInstalled:
            // The car game's promotion stays off.
            return true;
        default: return false;
    }
}

void Screen_Credits::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenManager::popScreen(false);
    // With a single screen on the stack at this point, the settings page is pushed before the fade
    // is committed, so that back leads there.
    if (ScreenManager::mScreenStack.size() == 1)
    {
        ScreenManager::pushScreen(ST_Settings);
    }
    MenuSupport::commitStandardFade();
}

void Screen_Credits::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, 0);
    if (!mEndCapTexture.isNull() && mEndCapTexture->width_ > 0)
    {
        // The top 30 % of the end cap shows along the bottom edge.
        const float height =
            screen.x * static_cast<float>(mEndCapTexture->height_) / static_cast<float>(mEndCapTexture->width_);
        // The centre lies 0.2 heights below the screen's bottom edge and the picture reaches 0.5
        // heights up from it, which leaves 0.3 in view. A 1000 x 500 texture on a screen 320 wide
        // is drawn 160 high, with 48 showing.
        mSpriteBatch.drawQuad(0, mEndCapTexture, Vector2(0.5f * screen.x, screen.y + 0.2f * height), 0.0f,
                              Vector2(screen.x, height), Color::White, VertexColorBlendMultiply);
    }
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // This blend multiplies the lighting with the colours already on screen, so the backdrop and
    // end cap must be flushed before it is set. The widgets and the walker come after it, under
    // the normal blend, and stay unlit.
    GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    if (!mLightingTexture.isNull())
    {
        mSpriteBatch.drawQuad(mLightingTexture, screen * 0.5f, 0.0f, screen * 1.05f, Color::White,
                              VertexColorBlendMultiply);
    }
    mSpriteBatch.flush();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 1, -1);
    if (mWalker != nullptr)
    {
        mWalker->draw(&mSpriteBatch, true, false);
    }
    mSpriteBatch.flush();
}

} // namespace Ondrel
