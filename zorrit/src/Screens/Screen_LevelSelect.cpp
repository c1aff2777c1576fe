#include "Screens/Screen_LevelSelect.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/PlayerRows.h"
#include "GameKit/SelectRules.h"
#include "GameKit/SelectText.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/Curve.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/DateTime.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;
using GameKit::SelectRules::DatedLook;

namespace
{

constexpr int KEY = SiblingDatabase::KEY;
constexpr int MSG_SHOW_AD = 533;
constexpr int MSG_HIDE_AD = 534;
constexpr int MSG_CONNECTION_QUERY = 530;
constexpr int MSG_CONNECTION_STATUS = 531;
constexpr int MSG_BLOG_QUERY = 553;
constexpr int MSG_BLOG_STATUS = 554;
constexpr int MSG_SOCIAL_QUERY = 560;
constexpr int MSG_SOCIAL_STATUS = 561;
constexpr int MSG_LOGIN_QUERY = 564;
constexpr int MSG_LOGIN_STATUS = 563;
constexpr int MSG_BLOG_POST = 559;
constexpr int MSG_SOCIAL_POST = 567;
constexpr int MSG_FILE_LIST = 503;
constexpr int MSG_FILE_LIST_ANSWER = 504;
// The maker's account the micro-blog post starts with.
constexpr const char* MAKER_HANDLE = "@kestovargames ";

long long localNow()
{
    return DateTime::getCurrentUnixLocalTime();
}

SharedPtr<Texture> texture(const std::string& path)
{
    return TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
}

std::mt19937& randomSource()
{
    static std::mt19937 source(5);
    return source;
}

// The main game's age check: its player's age, kept in its own database.
bool mainGameUserAtLeast13()
{
    int age = -1;
    Rows::firstInt(SiblingDatabase::SHARED_SETTINGS_KEY, "SELECT EventValue FROM PlayerData WHERE EventName=?",
                   {"PlayerAge"}, age);
    return age > 12;
}

const char* const kBurstTextures[] = {"/Zorrit/Textures/Bubble_0.png",
                                      "/Zorrit/Textures/Bubble_1.png",
                                      "/Zorrit/Textures/gift_particle_yellow_01.png",
                                      "/Zorrit/Textures/gift_particle_yellow_02.png",
                                      "/Zorrit/Textures/gift_particle_purple_01.png",
                                      "/Zorrit/Textures/gift_particle_purple_02.png"};
const char* const kSnowTextures[] = {"/Textures/Snowflake1_0.png", "/Textures/Snowflake2_0.png",
                                     "/Textures/Snowflake3_0.png", "/Textures/Snowflake4_0.png",
                                     "/Textures/Snowflake5_0.png", "/Textures/Snowflake6_0.png"};

// A uniform value from 0 to `range`.
float uniform(float range)
{
    return std::uniform_real_distribution<float>(0.0f, range)(randomSource());
}
int uniformInt(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(randomSource());
}

std::string starsText(int stars, int total)
{
    return std::to_string(stars) + "/" + std::to_string(total);
}

} // namespace

const char* const Screen_LevelSelect::CALENDAR_TEXTURES[3] = {
    "/Zorrit/Textures/calendar_01_4.png", "/Zorrit/Textures/calendar_02_4.png", "/Zorrit/Textures/calendar_03_4.png"};
const char* const Screen_LevelSelect::CALENDAR_SPRITES[3] = {
    "/Zorrit/Sprites/calendar_01.sprite", "/Zorrit/Sprites/calendar_02.sprite", "/Zorrit/Sprites/calendar_03.sprite"};

long long (*Screen_LevelSelect::sClock)() = localNow;

Screen_LevelSelect::Screen_LevelSelect() : Screen_TubeScreen(SID_LevelSelect), MessageReceiver(16)
{
    requestCurve(&mPopCurve, "/Zorrit/Curves/zero_to_one_with_bounce.xml", &Screen_LevelSelect::_curveLoaded);
}

Screen_LevelSelect::~Screen_LevelSelect() = default;

void Screen_LevelSelect::enter()
{
    requestCurve(&mBounceCurve, "/Zorrit/Curves/one_to_one_bounce_fade.xml", &Screen_LevelSelect::_curveLoaded);
    // The pack's first level is always open.
    int first = 0;
    if (Rows::firstInt(KEY, "SELECT ID FROM LevelInfo WHERE PackName=?", {GameSettings::currentLevelPackName}, first))
    {
        Rows::execute(KEY, "UPDATE LevelInfo SET Unlocked=1 WHERE ID=?", {first});
    }
    mBursts = std::make_unique<ParticleSet>(PARTICLE_COUNT);
    mBurstTextures.clear();
    for (const char* path : kBurstTextures)
    {
        mBurstTextures.push_back(texture(path));
    }
    mSnow = std::make_unique<ParticleSet>(PARTICLE_COUNT);
    mSnowTextures.clear();
    for (const char* path : kSnowTextures)
    {
        mSnowTextures.push_back(texture(path));
    }
    loadLayout(LAYOUT, &Screen_LevelSelect::_finishedLoadingWidgets);
    PropertyList ad;
    ad.setValueForKey("ScreenName", Property(static_cast<int>(SID_LevelSelect)));
    _send(MSG_SHOW_AD, ad);
}

void Screen_LevelSelect::_send(int id, PropertyList properties)
{
    Message message(GameSettings::MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void Screen_LevelSelect::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const std::string& pack = GameSettings::currentLevelPackName;
    const int stars = GameSettings::getStarCountForChapter(pack);
    const int total = GameSettings::getTotalStarCountForChapter(pack);
    if (auto* counter = widgetAs<Widget_Label>(W_STARS))
    {
        counter->setText(starsText(stars, total));
    }
    if (stars == total)
    {
        _send(MSG_BLOG_QUERY);
        _send(MSG_SOCIAL_QUERY);
    }
    _loadLevelList();
    if (Widget* mark = widget(W_COLLECTIBLE_MARK))
    {
        mark->mVisible = false;
    }
    _finalizeWidgets(nullptr);
}

void Screen_LevelSelect::_loadLevelList()
{
    const std::string& pack = GameSettings::currentLevelPackName;
    if (pack.empty())
    {
        _send(MSG_FILE_LIST, [] {
            PropertyList list;
            list.setValueForKey("extension", Property("png"));
            list.setValueForKey("dir", Property("/Content/Levels"));
            return list;
        }());
        return;
    }
    auto it = Rows::rows(KEY,
                         "SELECT Name, Filename, Stars, Unlocked, CollectibleFound, Type, "
                         "IFNULL(strftime('%s', StartDate), 0), IFNULL(strftime('%s', EndDate), 0), IsBonus "
                         "FROM LevelInfo WHERE PackName=? ORDER BY ID ASC, IsBonus ASC",
                         {pack});
    const long long now = sClock();
    bool opened = false;
    int row = 0;
    while (it.next())
    {
        if (row == GameKit::SelectRules::MAX_LEVEL_BUTTONS)
        {
            Logger::printf("ZQJ", Logger::Warn, "Pack %s has more than %d levels; the level select shows the first %d.",
                           pack.c_str(), GameKit::SelectRules::MAX_LEVEL_BUTTONS,
                           GameKit::SelectRules::MAX_LEVEL_BUTTONS);
            break;
        }
        const std::string name = it.getStringAtIndex(0);
        const int levelStars = it.getIntAtIndex(2);
        const bool stored = it.getBoolAtIndex(3);
        const std::string collectible = it.getStringAtIndex(4);
        const int type = it.getIntAtIndex(5);
        const long long start = it.getLongAtIndex(6);
        const long long end = it.getLongAtIndex(7);
        auto* button = widgetAs<Widget_PushButton>(W_FIRST_LEVEL + row);

        ButtonInfo& info = mButtonInfo[row];
        info.fileName = it.getStringAtIndex(1);
        mLevelNames.push_back(name);

        bool unlocked = stored;
        const DatedLook look =
            type == TYPE_DATED ? GameKit::SelectRules::datedLook(stored, start, end, now) : DatedLook::Plain;
        if (look == DatedLook::Waiting && button != nullptr)
        {
            _addGift(button, row, false);
        }
        else if (look == DatedLook::OpensNow)
        {
            Rows::execute(KEY, "UPDATE LevelInfo SET Unlocked=1 WHERE Name=? AND PackName=?", {name, pack});
            if (button != nullptr)
            {
                _addGift(button, row, true);
            }
            unlocked = true;
            opened = true;
        }
        else if (look == DatedLook::Expired)
        {
            unlocked = false;
        }

        if (button != nullptr)
        {
            if (type != TYPE_DATED)
            {
                if (unlocked)
                {
                    button->mText = std::to_string(row + 1);
                }
                else if (auto* locked = widgetAs<Widget_PushButton>(W_LOCKED_LOOK))
                {
                    button->mText.clear();
                    button->setNormalTexture(locked->mNormalTexture);
                    button->setHilightTexture(locked->mHilightTexture);
                    button->mHilightColor = Color(150, 150, 150, 255);
                }
                button->_resizeFont();
            }
            if (unlocked)
            {
                const int language = static_cast<int>(TextManager::mCurrentLanguage);
                if (language == 11 || language == 12)
                {
                    button->mEdgePaddingV = 0.65f * button->getSize().y;
                }
                button->mText = std::to_string(row + 1);
                button->_resizeFont();
                const int shown = std::clamp(levelStars, 0, 3);
                const std::string base = "/Zorrit/Textures/ui_lev_icon_" + std::to_string(shown) + "_gnomes";
                button->setNormalTexture(texture(base + ".png"));
                button->setHilightTexture(texture(base + "_highlight.png"));
                const int icon = collectible.empty() ? -1 : GameSettings::getCollectibleTextureIndex(collectible);
                auto* mark = widgetAs<Widget_Label>(W_COLLECTIBLE_MARK);
                auto* iconLabel = widgetAs<Widget_Label>(W_COLLECTIBLE_ICONS + icon);
                Widget* firstButton = widget(W_FIRST_LEVEL);
                if (icon != -1 && mark != nullptr && iconLabel != nullptr && !iconLabel->mBGTexture.isNull() &&
                    firstButton != nullptr)
                {
                    std::string file = iconLabel->mBGTexture->getFileName();
                    file = file.substr(file.find_last_of('/') + 1);
                    if (Widget_Label* copy = ScreenSettings::copyAndFormatLabel(
                            mark, W_FIRST_MARK + row, 0, Vector2::Zero, "", file, false, false, false))
                    {
                        copy->setLayer(mark->getLayer());
                        copy->setLocalPosition(mark->getLocalPosition() - firstButton->getLocalPosition() +
                                               button->getLocalPosition());
                        copy->mVisible = true;
                        mWidgetMgr->addWidget(copy, 5);
                    }
                }
                if (look == DatedLook::OpensNow)
                {
                    // It pops in as its gift fades.
                    button->setBaseSize(Vector2::Zero);
                    button->mTextScale = 0.0f;
                }
            }
            if (look == DatedLook::Waiting || look == DatedLook::Expired)
            {
                SharedPtr<Texture> clear = texture("/Zorrit/Textures/clear.png");
                button->setNormalTexture(clear);
                if (!clear.isNull() && clear->width_ > 0)
                {
                    const float x = button->getLocalScale().x;
                    button->setLocalScale(
                        Vector2(x, x * static_cast<float>(clear->height_) / static_cast<float>(clear->width_)));
                }
            }
        }
        info.unlocked = unlocked;
        ++row;
    }
    if (opened)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GIFTS_OPENED, 1.0f, 1.0f);
    }
    for (int i = row; i < GameKit::SelectRules::MAX_LEVEL_BUTTONS; ++i)
    {
        if (Widget* unused = widget(W_FIRST_LEVEL + i))
        {
            unused->mVisible = false;
        }
    }
    if (auto* first = widgetAs<Widget_PushButton>(W_FIRST_LEVEL))
    {
        mReferenceSize = first->mBaseSize * first->getWorldScale();
        mReferenceTextScale = first->mTextScale;
    }
}

Vector2 Screen_LevelSelect::_fittedScale(const Gift& gift) const
{
    const Vector2 frame = gift.sprite->getCurrentSize();
    const float larger = std::max(frame.x, frame.y);
    if (gift.button == nullptr || larger <= 0.0f)
    {
        return Vector2(1.0f, 1.0f);
    }
    const Vector2 size = gift.button->mBaseSize * gift.button->getWorldScale();
    return Vector2(size.x / larger, size.y / larger);
}

void Screen_LevelSelect::_addGift(Widget_PushButton* button, int row, bool opening)
{
    const std::size_t kind = static_cast<std::size_t>(row % 3);
    Gift gift;
    gift.button = button;
    gift.sprite = std::make_unique<Sprite>("gift" + std::to_string(row), button->getWorldPosition(), 0.0f,
                                           Vector2(1.0f, 1.0f), 0);
    gift.sprite->loadFromXML(CALENDAR_SPRITES[kind], SharedPtr<Callback>());
    button->setLocalScale(Vector2(1.0f, 1.0f));
    if (!opening)
    {
        gift.sprite->setLocalScale(_fittedScale(gift));
        gift.sprite->setLayer(button->getLayer() + 1);
        gift.idleDelay = static_cast<float>(std::uniform_int_distribution<int>(0, 10000)(randomSource())) * 0.0002f;
        mGifts.push_back(std::move(gift));
        return;
    }
    gift.sprite->setEventCallback(guarded(&Screen_LevelSelect::_spriteAnimationEventCallback));
    if (!mUnlockScalesSet)
    {
        // Every opening gift of the visit takes the first one's scales.
        SharedPtr<Texture> face = texture(CALENDAR_TEXTURES[kind]);
        const Vector2 size = button->mBaseSize * button->getWorldScale();
        const Vector2 frame = gift.sprite->getCurrentSize();
        if (!face.isNull() && face->width_ > 0 && frame.x > 0.0f && frame.y > 0.0f)
        {
            mFinalScale = Vector2(size.x / frame.x, size.y * static_cast<float>(face->height_) /
                                                        (frame.y * static_cast<float>(face->width_)));
            mOpeningScale = mFinalScale * 2.0f;
        }
        mUnlockScalesSet = true;
    }
    gift.sprite->setLocalScale(mFinalScale);
    gift.sprite->setLayer(button->getLayer() + 1);
    mUnlockingGifts.push_back(std::move(gift));
}

void Screen_LevelSelect::notifyTransitionPhaseChange(unsigned int phase)
{
    if (phase == 4)
    {
        mUnlockDelay = UNLOCK_DELAY;
    }
}

void Screen_LevelSelect::_playUnlockAnimationForSprite(std::size_t index)
{
    if (index >= mUnlockingGifts.size())
    {
        return;
    }
    Gift& gift = mUnlockingGifts[index];
    gift.sprite->playAnimation("open");
    if (!mBursts || gift.button == nullptr)
    {
        return;
    }
    // A burst of 6 to 8 particles, evenly spread from a random angle.
    const Vector2 centre = gift.button->getWorldPosition() - Vector2(0.0f, 0.25f * mReferenceSize.y);
    const int count = uniformInt(6, 8);
    const float base = uniform(360.0f);
    const float step = 0.005f * ScreenCoord::sScreenSize.x;
    const float size = mReferenceSize.x / 3.0f;
    for (int k = 0; k < count; ++k)
    {
        const float degrees = base + static_cast<float>(k) * 360.0f / static_cast<float>(count);
        const float radians = degrees * 3.14159265f / 180.0f;
        const Vector2 outward(std::cos(radians) * step, std::sin(radians) * step);
        int slot = -1;
        mBursts->addParticle(1.0f, centre, centre - outward, 0.0f, Vector2(size, size), Vector2::Zero, Vector2::Zero,
                             BURST_LIFE, 0.0f, uniformInt(2, 5), slot);
    }
}

void Screen_LevelSelect::_updateParticles(float dt)
{
    if (mBursts)
    {
        mBursts->updateParticles(dt);
        for (Particle& particle : mBursts->mParticles)
        {
            if (particle.alive)
            {
                particle.force = particle.force + Vector2(0.0f, BURST_FALL);
            }
        }
    }
    if (!mSnow)
    {
        return;
    }
    mSnow->updateParticles(dt);
    if (mNextSnowflake > dt)
    {
        mNextSnowflake -= dt;
        return;
    }
    mNextSnowflake = 0.5f + uniform(0.3f);
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 position(uniform(screen.x), -0.05f * screen.y);
    const Vector2 previous = position + Vector2(uniform(0.5f) - 0.25f, -(1.5f + uniform(1.5f)));
    const float size = screen.x * (0.025f + uniform(0.025f));
    const bool tablet = PlatformManager::getInstancePtr()->getDeviceClass() == PlatformManager::DeviceTablet;
    const float life = tablet ? 9.0f + uniform(4.0f) : 4.5f + uniform(2.0f);
    int slot = -1;
    mSnow->addParticle(1.0f, position, previous, static_cast<float>(uniformInt(0, 359)), Vector2(size, size),
                       Vector2::Zero, Vector2::Zero, life, 0.0f, uniformInt(0, 5), slot);
}

void Screen_LevelSelect::preBackgroundDraw(int)
{
    if (mSnow)
    {
        mSnow->drawParticles(mSpriteBatch, mSnowTextures, Color::White, 4);
    }
}

void Screen_LevelSelect::_spriteAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const Sprite::EventParameters*>(data);
    if (event == nullptr || event->eventType != SpriteAnimation::EVENT_STOPPED || mUnlockIndex < 0 ||
        static_cast<std::size_t>(mUnlockIndex) >= mUnlockingGifts.size())
    {
        return;
    }
    mUnlockingGifts[static_cast<std::size_t>(mUnlockIndex)].fading = true;
    ++mUnlockIndex;
    if (static_cast<std::size_t>(mUnlockIndex) < mUnlockingGifts.size())
    {
        _playUnlockAnimationForSprite(static_cast<std::size_t>(mUnlockIndex));
    }
}

float Screen_LevelSelect::getJiggle(const Widget* button) const
{
    const auto it = mJiggles.find(const_cast<Widget*>(button));
    return it == mJiggles.end() ? 0.0f : it->second;
}

void Screen_LevelSelect::update(float elapsedSeconds, bool isTopScreen)
{
    Screen_TubeScreen::update(elapsedSeconds, isTopScreen);
    _updateGifts(elapsedSeconds);
    _updateJiggles(elapsedSeconds);
    if (mUnlockDelay > 0.0f)
    {
        mUnlockDelay -= elapsedSeconds;
        if (mUnlockDelay < 0.0f && !mUnlockingGifts.empty() && mUnlockIndex < 0)
        {
            mUnlockIndex = 0;
            _playUnlockAnimationForSprite(0);
        }
    }
    mGiftTick -= elapsedSeconds;
    if (mGiftTick <= 0.0f)
    {
        for (Gift& gift : mGifts)
        {
            gift.sprite->update(elapsedSeconds);
        }
        mGiftTick += GIFT_TICK;
    }
    _updateUnlocking(elapsedSeconds);
    if (mSharing)
    {
        _updateShare(elapsedSeconds);
    }
    _updateParticles(elapsedSeconds);
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_LevelSelect::_updateGifts(float dt)
{
    for (Gift& gift : mGifts)
    {
        if (gift.idleDelay > 0.0f)
        {
            gift.idleDelay -= dt;
            if (gift.idleDelay <= 0.0f)
            {
                gift.sprite->playAnimation("idle");
                gift.sprite->setLocalScale(_fittedScale(gift));
            }
        }
    }
}

void Screen_LevelSelect::_updateJiggles(float dt)
{
    auto amount = [this](float& left, float elapsed) {
        left = std::max(left - elapsed, 0.0f);
        const float q = GameKit::SelectRules::jiggleProgress(left, ZC::JIGGLE_DURATION);
        const float bounce = mBounceCurve.isNull() ? 1.0f : mBounceCurve->evaluate(1.0f - q);
        return GameKit::SelectRules::jiggleAmount(bounce, ZC::JIGGLE_CURVE_FACTOR);
    };
    for (auto& [button, left] : mJiggles)
    {
        if (left > 0.0f)
        {
            const float k = amount(left, dt);
            button->setLocalScale(Vector2(1.0f + k, 1.0f - k));
        }
    }
    for (auto& [sprite, left] : mGiftJiggles)
    {
        if (left > 0.0f)
        {
            const float k = amount(left, dt);
            for (Gift& gift : mGifts)
            {
                if (gift.sprite.get() == sprite)
                {
                    sprite->setLocalScale(_fittedScale(gift) + Vector2(k, -k));
                }
            }
        }
    }
}

void Screen_LevelSelect::_updateUnlocking(float dt)
{
    for (std::size_t i = 0; i < mUnlockingGifts.size(); ++i)
    {
        Gift& gift = mUnlockingGifts[i];
        gift.sprite->update(dt);
        if (!gift.fading)
        {
            continue;
        }
        gift.progress += dt;
        const float p = gift.progress;
        if (p < 1.0f)
        {
            const auto a = static_cast<unsigned char>(255 - static_cast<int>(p * 255.0f));
            gift.sprite->setColor(Color(a, a, a, a));
            gift.sprite->setLocalScale(mFinalScale + (mOpeningScale - mFinalScale) * p);
            const float v = mPopCurve.isNull() ? p : mPopCurve->evaluate(p * 1.5f);
            if (gift.button != nullptr)
            {
                gift.button->setBaseSize(mReferenceSize * v);
                gift.button->mTextScale = v * mReferenceTextScale;
            }
        }
        else if (i + 1 < mUnlockingGifts.size())
        {
            gift.fading = false;
            if (gift.button != nullptr)
            {
                gift.button->setBaseSize(mReferenceSize);
                gift.button->mTextScale = mReferenceTextScale;
            }
        }
        else
        {
            // The last gift has faded: every opened gift goes.
            for (Gift& done : mUnlockingGifts)
            {
                if (done.button != nullptr)
                {
                    done.button->setBaseSize(mReferenceSize);
                    done.button->mTextScale = mReferenceTextScale;
                }
            }
            mUnlockingGifts.clear();
            return;
        }
    }
}

void Screen_LevelSelect::_showShareFade(float f)
{
    unsigned char a = 255;
    if (f >= 1.0f)
    {
        a = 0;
    }
    else if (f > 0.0f)
    {
        a = static_cast<unsigned char>(255 - static_cast<int>(f * 255.0f));
    }
    const float keep = 1.0f - std::min(1.0f, std::max(f, 0.0f));
    for (int id : {W_SHARE_SOCIAL, W_SHARE_BLOG})
    {
        if (auto* button = widgetAs<Widget_PushButton>(id))
        {
            button->mNormalColor = Color(a, a, a, a);
            button->mTextColor = Color(
                static_cast<unsigned char>(mShareColor.r * keep), static_cast<unsigned char>(mShareColor.g * keep),
                static_cast<unsigned char>(mShareColor.b * keep), static_cast<unsigned char>(mShareColor.a * keep));
        }
    }
}

void Screen_LevelSelect::_updateShare(float dt)
{
    switch (mShareState)
    {
        case 1:
            mShareTimer += dt;
            if (mShareTimer > SHARE_FADE)
            {
                mShareTimer = SHARE_FADE;
                mShareState = 3;
            }
            break;
        case 3: {
            PropertyList post;
            post.setValueForKey("capture_screen", Property(1));
            const std::string text = GameKit::SelectText::fillValue(
                MAKER_HANDLE + TextManager::getString("TRI_GNOME_PACK_SHARE") + " #dabbleton",
                TextManager::getString("TITLE_AMORINE"), 511);
            post.setValueForKey("message", Property(text));
            _send(MSG_BLOG_POST, post);
            mShareState = 2;
            break;
        }
        case 2:
            mShareTimer -= dt;
            if (mShareTimer <= 0.0f)
            {
                mShareState = 0;
                mShareTimer = 0.0f;
                mSharing = false;
                if (Widget* back = widget(W_BACK))
                {
                    back->setEnabled(true);
                }
                PropertyList ad;
                ad.setValueForKey("ScreenName", Property(static_cast<int>(SID_LevelSelect)));
                _send(MSG_SHOW_AD, ad);
            }
            break;
        default: break;
    }
    _showShareFade(mShareTimer * 5.0f / 3.0f);
}

void Screen_LevelSelect::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    Screen_TubeScreen::draw(layer);
    for (Gift& gift : mUnlockingGifts)
    {
        if (gift.button != nullptr)
        {
            gift.sprite->setLocalPosition(gift.button->getLocalPosition());
        }
    }
    for (Gift& gift : mGifts)
    {
        if (gift.button != nullptr)
        {
            gift.sprite->setLocalPosition(gift.button->getLocalPosition());
        }
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The level buttons lie above the door.
    mWidgetMgr->drawLayerRange(mSpriteBatch, 2, 3);
    for (Gift& gift : mUnlockingGifts)
    {
        gift.sprite->draw(&mSpriteBatch);
    }
    for (Gift& gift : mGifts)
    {
        gift.sprite->draw(&mSpriteBatch);
    }
    mSpriteBatch.flush();
    if (mBursts)
    {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mBursts->drawParticles(mSpriteBatch, mBurstTextures, Color::White, 1);
        mSpriteBatch.flush();
    }
}

void Screen_LevelSelect::_sendConnectionQuery()
{
    PropertyList query;
    mConnectionToken = mRequests.stamp(query);
    _send(MSG_CONNECTION_QUERY, query);
}

void Screen_LevelSelect::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    if (mDoorOpening || mSharing)
    {
        return;
    }
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); return;
        case W_ACHIEVEMENTS: {
            PropertyList properties;
            properties.setValueForKey("TextScale", Property(1.7f));
            properties.setValueForKey("InZorritMode", Property(1));
            ScreenManager::pushScreen(SID_Achievements, properties);
            PropertyList transition;
            transition.setValueForKey("tk_pauseLength", Property(ZC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
            ScreenManager::commitScreenChanges(ScreenSettings::TRANSITION_FADE, ZC::DEFAULT_TRANSITION_FADE_LENGTH,
                                               transition);
            return;
        }
        case W_SHARE_SOCIAL:
        case W_SHARE_BLOG: {
            PropertyList event;
            event.setValueForKey("Event", Property("navigation_action"));
            event.setValueForKey("button_pressed",
                                 Property(widgetId == W_SHARE_SOCIAL ? "razaruz_facebook" : "razaruz_tweet"));
            event.setValueForKey("from_location", Property("screen_level_select"));
            _send(GameSettings::MESSAGE_ANALYTICS_EVENT, event);
            (widgetId == W_SHARE_SOCIAL ? mSocialPending : mBlogPending) = true;
            _sendConnectionQuery();
            return;
        }
        default: break;
    }
    const int row = widgetId - W_FIRST_LEVEL;
    if (mButtonInfo.count(row) == 0)
    {
        return;
    }
    _tapLevel(row);
}

void Screen_LevelSelect::_tapLevel(int row)
{
    const ButtonInfo& info = mButtonInfo[row];
    if (info.unlocked)
    {
        _openDoor();
        mChosenFile = info.fileName;
        return;
    }
    Widget* button = widget(W_FIRST_LEVEL + row);
    int type = 0;
    long long start = 0;
    bool dated = false;
    if (static_cast<std::size_t>(row) < mLevelNames.size())
    {
        auto it = Rows::rows(KEY,
                             "SELECT Type, IFNULL(strftime('%s', StartDate), 0) FROM LevelInfo "
                             "WHERE Name=? AND PackName=?",
                             {mLevelNames[static_cast<std::size_t>(row)], GameSettings::currentLevelPackName});
        if (it.next())
        {
            type = it.getIntAtIndex(0);
            start = it.getLongAtIndex(1);
            dated = type == TYPE_DATED;
        }
    }
    if (dated)
    {
        PropertyList alert;
        alert.setValueForKey("Text", Property(GameKit::SelectText::formatUtcDate(TextManager::getString("DO_NOT_OPEN"),
                                                                                 start, DATE_ALERT_BYTES)));
        ScreenManager::pushScreen(SID_FullScreenAlert, alert);
        ScreenManager::commitScreenChanges();
        for (Gift& gift : mGifts)
        {
            if (gift.button == button)
            {
                mGiftJiggles[gift.sprite.get()] = ZC::JIGGLE_DURATION;
            }
        }
        return;
    }
    if (button != nullptr)
    {
        mJiggles[button] = ZC::JIGGLE_DURATION;
    }
}

void Screen_LevelSelect::_nextScreen()
{
    GameSettings::goPlayLevel(mChosenFile, false, -1);
}

void Screen_LevelSelect::backKeyPressed()
{
    // Back waits while a share runs.
    if (mLeaving || mSharing)
    {
        return;
    }
    mLeaving = true;
    _send(ScreenSettings::MESSAGE_STOP_GAME);
}

bool Screen_LevelSelect::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    switch (message.getId())
    {
        case MSG_FILE_LIST_ANSWER: return true;
        case MSG_CONNECTION_STATUS: {
            // Only the answer to this screen's own check.
            if (!claimAnswer(message))
            {
                return false;
            }
            if (properties["IsConnected"].asInt() == 0)
            {
                SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_ERROR, 1.0f, 1.0f);
                PropertyList dialogue;
                dialogue.setValueForKey("DialogueType", Property(0));
                dialogue.setValueForKey("Header", Property(TextManager::getString("WHOOPS")));
                dialogue.setValueForKey("Body", Property(TextManager::getString("ERROR_NETWORK")));
                dialogue.setValueForKey("ID", Property(6));
                ScreenSettings::goDialogue(dialogue);
                return true;
            }
            if (mBlogPending)
            {
                mBlogPending = false;
                if (Widget* back = widget(W_BACK))
                {
                    back->setEnabled(false);
                }
                mSharing = true;
                mShareState = 1;
                mShareTimer = 0.0f;
                GameSettings::isTakingScreenShot = 1;
                _send(MSG_HIDE_AD);
            }
            else if (mSocialPending)
            {
                mSocialPending = false;
                mAwaitingLogin = true;
                _send(MSG_LOGIN_QUERY);
            }
            return true;
        }
        case MSG_LOGIN_STATUS:
            // Only while this screen's own question waits.
            if (!mAwaitingLogin)
            {
                return false;
            }
            mAwaitingLogin = false;
            if (properties["isLoggedIn"].asInt() != 0)
            {
                PropertyList post;
                post.setValueForKey(
                    "message", Property(GameKit::SelectText::fillValue(TextManager::getString("TRI_GNOME_PACK_SHARE"),
                                                                       TextManager::getString("TITLE_AMORINE"), 511)));
                post.setValueForKey("capture_screen", Property(1));
                _send(MSG_SOCIAL_POST, post);
            }
            return true;
        case MSG_BLOG_STATUS:
        case MSG_SOCIAL_STATUS: {
            const int id = message.getId() == MSG_BLOG_STATUS ? W_SHARE_BLOG : W_SHARE_SOCIAL;
            if (Widget* button = widget(id))
            {
                button->mVisible = properties["isAvailable"].asInt() != 0 && mainGameUserAtLeast13();
            }
            return message.getId() == MSG_SOCIAL_STATUS;
        }
        default: return false;
    }
}

} // namespace Zorrit
