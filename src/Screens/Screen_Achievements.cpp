#include "Screens/Screen_Achievements.h"

#include "Progress/GameSettings.h"
#include "Screens/GallerySupport.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/Screen_Dialogue.h"
#include "World/GameConstants.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_BACK = 0;
constexpr int W_PICTURE = 1;
constexpr int W_STRING = 101;
constexpr int W_FRAME = 201;
constexpr int W_TITLE = 301;
// The same four parts in a tilted pose.
constexpr int W_TILT_PICTURE = 100;
constexpr int W_TILT_STRING = 200;
constexpr int W_TILT_FRAME = 300;
constexpr int W_TILT_TITLE = 400;
constexpr int W_BACKGROUND = 800;
constexpr int W_HIDDEN_A = 801;
constexpr int W_FOOT = 802;
constexpr int W_HIDDEN_B = 803;
constexpr int W_FOOT_TOP = 804;
constexpr int W_COLUMN = 805;
constexpr int W_PLATFORM_VIEW = 900;
constexpr int W_CONTENT = 1000;
constexpr int W_SCROLLER = 1001;
constexpr int W_TOP_PIECE = 1002;
constexpr int W_FURTHER_PIECE = 1003;
// Every widget up to this id scrolls with the gallery.
constexpr int LAST_CONTENT_ID = 828;

} // namespace

Screen_Achievements::Screen_Achievements(unsigned int screenId)
    : OndrelScreen(screenId), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
    mWidgetMgr->mMultiTouch = true;
}

Screen_Achievements::~Screen_Achievements() = default;

void Screen_Achievements::loadPropertyList(const PropertyList& properties)
{
    mProperties = properties;
    if (properties.keyExists("InZorritMode"))
    {
        mInZorritMode = properties["InZorritMode"].asInt() != 0;
    }
    if (properties.keyExists("BackScreen"))
    {
        mBackScreen = properties["BackScreen"].asInt();
    }
}

float Screen_Achievements::titleScale(bool siblingMode, Language language, float screenWidth, float lineHeight)
{
    float scale = 0.35f;
    if (!siblingMode)
    {
        const float factor = language == RUSSIAN ? 0.825f : 0.7f;
        scale = lineHeight > 0.0f ? OndrelConstants::DESIRED_TEXT_LINE_HEIGHT * factor / lineHeight : factor;
    }
    return scale * Screen_Dialogue::sizeFactor(screenWidth);
}

float Screen_Achievements::dialogueTextScale(bool siblingMode, Language language, float given)
{
    if (siblingMode && ((language >= ENGLISH_NTSC && language <= SPANISH_NTSC) || language == DUTCH))
    {
        return 2.0f;
    }
    if (language >= KOREAN && language <= RUSSIAN)
    {
        return 1.3f;
    }
    return given;
}

void Screen_Achievements::enter()
{
    MenuSupport::sendPageView("screen_achievements");
    _buildUI();
    Gallery::playMenuMusic(false);
    MenuSupport::sendShowAd(static_cast<int>(mName));
}

void Screen_Achievements::_buildUI()
{
    loadLayout("/Data/SN_Achievements.xml", &Screen_Achievements::_finishedLoadingWidgets);
}

void Screen_Achievements::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const int available = static_cast<int>(AchievementManager::getInstancePtr()->getAchievements().size());
    if (available > MAX_ACHIEVEMENTS)
    {
        Logger::printf("ZQJ", Logger::Warn, "The achievements gallery shows %d of %d achievements.\n", MAX_ACHIEVEMENTS,
                       available);
    }
    const int count = std::min(available, MAX_ACHIEVEMENTS);
    _buildGrid(count);
    _fillContents(count);
    _layoutScroll();
}

void Screen_Achievements::_buildGrid(int count)
{
    Widget* templates[4] = {widget(W_PICTURE), widget(W_STRING), widget(W_FRAME), widget(W_TITLE)};
    Widget* references[4] = {widget(W_TILT_PICTURE), widget(W_TILT_STRING), widget(W_TILT_FRAME), widget(W_TILT_TITLE)};
    for (Widget* part : templates)
    {
        if (part == nullptr)
        {
            Logger::printf("ZQJ", Logger::Error, "The achievements layout lacks a template.\n");
            return;
        }
    }
    for (Widget* part : references)
    {
        if (part == nullptr)
        {
            Logger::printf("ZQJ", Logger::Error, "The achievements layout lacks a tilt reference.\n");
            return;
        }
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 origin = templates[0]->getWorldPosition();
    const float columnStep = (screen.x - 2.0f * origin.x) / 2.0f;
    const float rowStep = 2.0f * (templates[3]->getWorldPosition().y - templates[1]->getWorldPosition().y);
    const Vector2 stringShift = references[1]->getWorldPosition() - references[0]->getWorldPosition();
    float templateAngle[4];
    float referenceAngle[4];
    Vector2 offset[4];
    Vector2 size[4];
    for (int k = 0; k < 4; ++k)
    {
        templateAngle[k] = Gallery::worldAngleDegrees(templates[k]);
        referenceAngle[k] = Gallery::worldAngleDegrees(references[k]);
        offset[k] = templates[k]->getWorldPosition() - origin;
        size[k] = templates[k]->getSize();
    }
    const auto* titleTemplate = dynamic_cast<const Widget_Label*>(templates[3]);
    Random& random = Random::global();
    for (int i = 1; i < count; ++i)
    {
        const Vector2 at =
            origin + Vector2(static_cast<float>(i % 3) * columnStep, static_cast<float>(i / 3) * rowStep);
        Widget* parts[4];
        parts[0] = new Widget_PushButton(i + W_PICTURE, at, size[0], Gallery::texture("/Textures/ach_null.jpg"), false);
        parts[1] = new Widget_Label(i + W_STRING, at + offset[1], size[1],
                                    Gallery::texture("/Textures/ach_string_" + std::to_string(i) + ".png"));
        parts[2] = new Widget_Label(i + W_FRAME, at + offset[2], size[2], Gallery::texture("/Textures/ach_frame.png"));
        auto* title = new Widget_Label(i + W_TITLE, at + offset[3], size[3], SharedPtr<Texture>(), "TEMP", "normal",
                                       0.0f, Widget_Label::VA_TOP, Widget_Label::HA_CENTER);
        parts[3] = title;
        for (int k = 0; k < 4; ++k)
        {
            parts[k]->setLayer(templates[k]->getLayer());
        }
        if (titleTemplate != nullptr)
        {
            title->mTextColor = titleTemplate->mTextColor;
        }
        for (Widget* part : parts)
        {
            mWidgetMgr->addWidget(part, 1);
        }

        // The tilt: an odd first draw leaves the picture hanging straight.
        if (random.next() % 2 != 0)
        {
            continue;
        }
        const float t = 0.25f + 0.000075f * static_cast<float>(random.next() % 10001);
        const bool mirrored = random.next() % 2 == 0;
        auto* string = static_cast<Widget_Label*>(parts[1]);
        if (mirrored)
        {
            string->setLocalPosition(Vector2(at.x - stringShift.x, at.y + stringShift.y));
            string->_setTextTopLeft();
            const Vector2 drawn = string->getSize();
            string->setBaseSize(Vector2(-drawn.x, drawn.y));
        }
        else
        {
            string->setLocalPosition(at + stringShift);
            string->_setTextTopLeft();
        }
        for (int k = 0; k < 4; ++k)
        {
            const float turn = mirrored ? templateAngle[k] - referenceAngle[k] : referenceAngle[k] - templateAngle[k];
            parts[k]->setRotation(templateAngle[k] + t * turn);
        }
    }
}

void Screen_Achievements::_fillContents(int count)
{
    const std::deque<Achievement>& achievements = AchievementManager::getInstancePtr()->getAchievements();
    const BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    const float scale = titleScale(mInZorritMode, TextManager::mCurrentLanguage, ScreenCoord::sScreenSize.x,
                                   font != nullptr ? font->getLineHeight() : 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const Achievement& achievement = achievements[static_cast<std::size_t>(i)];
        if (isEarned(achievement.percentComplete))
        {
            MenuSupport::setButtonTexture(widgetAs<Widget_PushButton>(i + W_PICTURE), achievement.imagePath);
            mEarned.push_back(true);
            mDescriptions.push_back(TextManager::getString(achievement.earnedDescription));
            mImages.push_back(achievement.imagePath);
        }
        else
        {
            mEarned.push_back(false);
            mDescriptions.push_back(TextManager::getString(achievement.preEarnedDescription));
            mImages.emplace_back();
        }
        if (auto* title = widgetAs<Widget_Label>(i + W_TITLE))
        {
            MenuSupport::wrapLabel(title, TextManager::getString(achievement.identifier), title->getSize().x, scale);
        }
        mAchievementIds.push_back(achievement.identifier);
    }
}

void Screen_Achievements::_layoutScroll()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto* group = widgetAs<Widget_Group>(W_CONTENT);
    const Widget* topPiece = widget(W_TOP_PIECE);
    const float top = topPiece != nullptr ? topPiece->getWorldPosition().y : 0.0f;
    Gallery::addToGroup(*mWidgetMgr, group, 1, LAST_CONTENT_ID);
    const float lowest = Gallery::addToGroup(*mWidgetMgr, nullptr, W_TITLE, W_TILT_TITLE);
    const Gallery::Content c = Gallery::content(top, lowest, screen.y);
    const float v = PlatformManager::getInstancePtr()->isTablet() ? 0.046f : 0.075f;
    const float y = c.centre + v * screen.y;
    auto* background = widgetAs<Widget_Label>(W_BACKGROUND);
    Gallery::placeContent(group, background, y, c.height, 2.5f);

    Widget* foot = widget(W_FOOT);
    if (foot != nullptr)
    {
        const Vector2 footSize = foot->getSize();
        const float x = foot->getWorldPosition().x;
        const float footY = c.bottom + 0.5f * footSize.y;
        foot->setLocalPosition(Vector2(x, footY));
        if (Widget* onFoot = widget(W_FOOT_TOP))
        {
            onFoot->setLocalPosition(Vector2(x, footY - 0.35f * footSize.y));
        }
        if (Widget* hidden = widget(W_HIDDEN_B))
        {
            hidden->setLocalPosition(Vector2(x + 0.2f * footSize.x, footY + 0.15f * footSize.y));
        }
        if (Widget* column = widget(W_COLUMN))
        {
            const float backgroundTop = c.centre - 0.5f * Gallery::drawnSize(background).y;
            const float footBottom = footY + 0.5f * footSize.y;
            column->setLocalPosition(Vector2(column->getLocalPosition().x, 0.5f * (backgroundTop + footBottom)));
            const float scaleY = column->getWorldScale().y;
            const float height = std::trunc(std::fabs(footBottom - backgroundTop));
            column->setBaseSize(Vector2(column->mBaseSize.x, scaleY != 0.0f ? height / scaleY : height));
        }
    }
    for (int hidden : {W_HIDDEN_B, W_HIDDEN_A})
    {
        if (Widget* w = widget(hidden))
        {
            w->mVisible = false;
        }
    }
    if (group != nullptr)
    {
        group->addWidget(widget(W_TOP_PIECE));
        group->addWidget(widget(W_FURTHER_PIECE));
    }

    Widget_ScrollableGroup* scroller = Gallery::makeScroller(*mWidgetMgr, W_SCROLLER, group);
    mWidgetMgr->update(0.0f);
    if ((foot = widget(W_FOOT)) != nullptr)
    {
        scroller->mOverscroll = static_cast<int32_t>(
            std::trunc(std::fabs(foot->getWorldPosition().y + 0.5f * foot->getSize().y - screen.y)));
    }
    if (Widget* platformView = widget(W_PLATFORM_VIEW))
    {
        platformView->mVisible = false;
    }
    ++mViewQueries;
    sendMessage(MESSAGE_ACHIEVEMENTS_VIEW_QUERY);
}

void Screen_Achievements::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_Achievements::draw(int layer)
{
    drawWidgets(layer);
}

void Screen_Achievements::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (widgetId == W_BACK)
    {
        backKeyPressed();
    }
    else if (widgetId >= W_PICTURE && widgetId <= MAX_ACHIEVEMENTS)
    {
        if (!mDialogueOpen)
        {
            mDialogueOpen = true;
            _openDialogue(widgetId - W_PICTURE);
        }
    }
    else if (widgetId == W_PLATFORM_VIEW)
    {
        sendMessage(MID_ShowAchievements);
    }
}

void Screen_Achievements::_openDialogue(int index)
{
    if (index < 0 || index >= static_cast<int>(mAchievementIds.size()))
    {
        mDialogueOpen = false;
        return;
    }
    pushDialogue(dialogueProperties(index));
}

PropertyList Screen_Achievements::dialogueProperties(int index) const
{
    PropertyList dialogue;
    if (index < 0 || index >= static_cast<int>(mAchievementIds.size()))
    {
        return dialogue;
    }
    const auto j = static_cast<std::size_t>(index);
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(TextManager::getString(mAchievementIds[j])));
    dialogue.setValueForKey("Body", Property(mDescriptions[j]));
    if (mProperties.keyExists("TextScale"))
    {
        dialogue.setValueForKey("TextScale", Property(dialogueTextScale(mInZorritMode, TextManager::mCurrentLanguage,
                                                                        mProperties["TextScale"].asFloat())));
    }
    if (mEarned[j])
    {
        dialogue.setValueForKey("Image", Property(mImages[j]));
    }
    dialogue.setValueForKey("InZorritMode", Property(mInZorritMode ? 1 : 0));
    return dialogue;
}

void Screen_Achievements::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    if (ScreenManager::mScreenStack.size() == 1 && mBackScreen > 0)
    {
        // Back to the menu the player came from.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(static_cast<unsigned int>(mBackScreen));
        MenuSupport::commitStandardFade();
        return;
    }
    if (ScreenManager::mScreenStack.size() == 1)
    {
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
        bool showsLevelSelect = false;
        GameSettings::goPlayPack("LP_ZQJ_AMORINE", 0, showsLevelSelect);
        return;
    }
    ScreenManager::popScreen(false);
    MenuSupport::commitStandardFade();
}

bool Screen_Achievements::messageRx(const Message& message)
{
    return message.getId() == MESSAGE_ACHIEVEMENTS_VIEW;
}

} // namespace Ondrel
