/*
 * Builds the achievements screen from a loaded layout. It copies four template widgets into a grid
 * of three columns, fills each cell from the achievement table, then places the background, foot
 * and scroller around the result. The order matters: filling finds the copies by id, and scrolling
 * measures where the titles ended up. Filling also records parallel lists of ids, texts, images
 * and earned flags, which dialogueProperties() later reads by index.
 */
#include "GameKit/AchievementGallery.h"

#include "GameKit/GalleryLayout.h"
#include "GameKit/ScreenKit.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace GameKit
{

using namespace Kestovar;

namespace
{

// Achievement i uses the template's id plus i, so strings start at 101, frames at 201 and titles
// at 301. A series must stop short of the next tilt reference: string 99 would take id 200, which
// is W_TILT_STRING.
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
constexpr int W_CONTENT = 1000;
constexpr int W_SCROLLER = 1001;
constexpr int W_TOP_PIECE = 1002;
constexpr int W_FURTHER_PIECE = 1003;
// Every widget up to this id scrolls with the gallery.
constexpr int LAST_CONTENT_ID = 828;
constexpr float DESIRED_TEXT_LINE_HEIGHT = 21.0f;

// Gives null both for an absent id and for a widget of another type, so callers test the result.
template <class W>
W* widgetAs(const WidgetManager& manager, int id)
{
    return dynamic_cast<W*>(manager.getWidget(id));
}

// Both button states get the same picture, so pressing the button does not change it.
void setPicture(Widget_PushButton* button, const std::string& path)
{
    if (button == nullptr)
    {
        return;
    }
    button->setNormalTexture(Gallery::texture(path));
    button->_applyTile();
    button->setHilightTexture(Gallery::texture(path));
    button->_applyTile();
}

} // namespace

// Outside sibling mode the scale brings the font to a fixed line height. With a line height of 30,
// Russian gets 21 * 0.825 / 30 = 0.5775 and other languages 0.49, before the device factor. A line
// height of zero, as with no font, leaves the bare factor and avoids the division.
float AchievementGallery::titleScale(bool siblingMode, Language language, float screenWidth, float lineHeight)
{
    float scale = 0.35f;
    if (!siblingMode)
    {
        const float factor = language == RUSSIAN ? 0.825f : 0.7f;
        scale = lineHeight > 0.0f ? DESIRED_TEXT_LINE_HEIGHT * factor / lineHeight : factor;
    }
    return scale * deviceTextFactor(screenWidth);
}

// The ranges depend on the order of the Language values, so a language inserted between their ends
// would be caught too. The sibling test comes first and wins where both could apply; a language
// outside both keeps the given scale.
float AchievementGallery::dialogueTextScale(bool siblingMode, Language language, float given)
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

void AchievementGallery::build(WidgetManager& manager, const Look& look, bool siblingMode)
{
    const int available = static_cast<int>(AchievementManager::getInstancePtr()->getAchievements().size());
    if (available > MAX_ACHIEVEMENTS)
    {
        Logger::printf("ZQJ", Logger::Warn, "The achievements gallery shows %d of %d achievements.\n", MAX_ACHIEVEMENTS,
                       available);
    }
    const int count = std::min(available, MAX_ACHIEVEMENTS);
    // Without its templates the layout's own parts still show.
    _buildGrid(manager, look, count);
    // Runs even when the grid was not built: absent widgets are skipped, and the lists for the
    // dialogue are still filled.
    _fillContents(manager, count, siblingMode);
    _layoutScroll(manager);
}

// All eight widgets are checked before the first copy is made, so a failure leaves no partial
// grid. The templates give the straight pose and the references the fully tilted one.
bool AchievementGallery::_buildGrid(WidgetManager& manager, const Look& look, int count)
{
    Widget* templates[4] = {manager.getWidget(W_PICTURE), manager.getWidget(W_STRING), manager.getWidget(W_FRAME),
                            manager.getWidget(W_TITLE)};
    Widget* references[4] = {manager.getWidget(W_TILT_PICTURE), manager.getWidget(W_TILT_STRING),
                             manager.getWidget(W_TILT_FRAME), manager.getWidget(W_TILT_TITLE)};
    for (Widget* part : templates)
    {
        if (part == nullptr)
        {
            Logger::printf("ZQJ", Logger::Error, "The achievements layout lacks a template.\n");
            return false;
        }
    }
    for (Widget* part : references)
    {
        if (part == nullptr)
        {
            Logger::printf("ZQJ", Logger::Error, "The achievements layout lacks a tilt reference.\n");
            return false;
        }
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 origin = templates[0]->getWorldPosition();
    // The right margin equals the left one. On a screen 320 wide with the first picture at x 60,
    // the step is (320 - 120) / 2 = 100, giving columns at 60, 160 and 260.
    const float columnStep = (screen.x - 2.0f * origin.x) / 2.0f;
    // A row is twice the drop from string to title: with the string at y 100 and the title at y
    // 190, rows are 180 apart.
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
    // Starts at 1 because the templates themselves serve as the cell of achievement 0, which
    // therefore is never tilted here.
    for (int i = 1; i < count; ++i)
    {
        // For i = 4 this is column 1 of row 1, both counted from zero.
        const Vector2 at =
            origin + Vector2(static_cast<float>(i % 3) * columnStep, static_cast<float>(i / 3) * rowStep);
        Widget* parts[4];
        parts[0] = new Widget_PushButton(i + W_PICTURE, at, size[0], Gallery::texture(look.lockedPicture), false);
        parts[1] = new Widget_Label(i + W_STRING, at + offset[1], size[1],
                                    Gallery::texture(look.stringPrefix + std::to_string(i) + ".png"));
        parts[2] = new Widget_Label(i + W_FRAME, at + offset[2], size[2], Gallery::texture(look.framePicture));
        // The text is a placeholder until _fillContents() wraps the real title into it.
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
            manager.addWidget(part, 1);
        }

        // The tilt: an odd first draw leaves the picture hanging straight.
        if (random.next() % 2 != 0)
        {
            continue;
        }
        // The tilt runs from 0.25 to 1 of the reference pose; a remainder of 5000 gives 0.625. A
        // tilted cell takes three draws and a straight one takes one, so changing the draws here
        // shifts the outcome of later cells.
        const float t = 0.25f + 0.000075f * static_cast<float>(random.next() % 10001);
        const bool mirrored = random.next() % 2 == 0;
        auto* string = static_cast<Widget_Label*>(parts[1]);
        if (mirrored)
        {
            // The mirrored pose swings to the other side, so only the x part of the shift changes
            // sign.
            string->setLocalPosition(Vector2(at.x - stringShift.x, at.y + stringShift.y));
            string->_setTextTopLeft();
            const Vector2 drawn = string->getSize();
            // The negative width flips the string's picture to match the mirrored swing. It is set
            // last, after the text placement and the size reading have used the unflipped width.
            string->setBaseSize(Vector2(-drawn.x, drawn.y));
        }
        else
        {
            string->setLocalPosition(at + stringShift);
            string->_setTextTopLeft();
        }
        for (int k = 0; k < 4; ++k)
        {
            // With a template angle of 0, a reference angle of 10 and t at 0.5, the part turns to
            // 5, or to -5 when mirrored.
            const float turn = mirrored ? templateAngle[k] - referenceAngle[k] : referenceAngle[k] - templateAngle[k];
            parts[k]->setRotation(templateAngle[k] + t * turn);
        }
    }
    return true;
}

// Each pass adds one entry to every list, whichever branch it takes, so one index fits them all. A
// locked achievement keeps the picture its button already has.
void AchievementGallery::_fillContents(WidgetManager& manager, int count, bool siblingMode)
{
    const std::deque<Achievement>& achievements = AchievementManager::getInstancePtr()->getAchievements();
    const BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    const float scale = titleScale(siblingMode, TextManager::mCurrentLanguage, ScreenCoord::sScreenSize.x,
                                   font != nullptr ? font->getLineHeight() : 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const Achievement& achievement = achievements[static_cast<std::size_t>(i)];
        if (isEarned(achievement.percentComplete))
        {
            setPicture(widgetAs<Widget_PushButton>(manager, i + W_PICTURE), achievement.imagePath);
            mEarned.push_back(true);
            mDescriptions.push_back(TextManager::getString(achievement.earnedDescription));
            mImages.push_back(achievement.imagePath);
        }
        else
        {
            mEarned.push_back(false);
            mDescriptions.push_back(TextManager::getString(achievement.preEarnedDescription));
            // The empty entry keeps the images aligned with the other lists.
            mImages.emplace_back();
        }
        if (auto* title = widgetAs<Widget_Label>(manager, i + W_TITLE))
        {
            wrapLabel(title, TextManager::getString(achievement.identifier), title->getSize().x, scale);
        }
        mAchievementIds.push_back(achievement.identifier);
    }
}

void AchievementGallery::_layoutScroll(WidgetManager& manager)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto* group = widgetAs<Widget_Group>(manager, W_CONTENT);
    const Widget* topPiece = manager.getWidget(W_TOP_PIECE);
    const float top = topPiece != nullptr ? topPiece->getWorldPosition().y : 0.0f;
    Gallery::addToGroup(manager, group, 1, LAST_CONTENT_ID);
    // No group is passed here: the call is made for its return value, the lowest point of the
    // titles, which sets the content height.
    const float lowest = Gallery::addToGroup(manager, nullptr, W_TITLE, W_TILT_TITLE);
    const Gallery::Content c = Gallery::content(top, lowest, screen.y);
    const float v = PlatformManager::getInstancePtr()->isTablet() ? 0.046f : 0.075f;
    // The content is shifted down by a share of the screen height: on a phone 480 high, 0.075 *
    // 480 = 36.
    const float y = c.centre + v * screen.y;
    auto* background = widgetAs<Widget_Label>(manager, W_BACKGROUND);
    Gallery::placeContent(group, background, y, c.height, 2.5f);

    Widget* foot = manager.getWidget(W_FOOT);
    if (foot != nullptr)
    {
        const Vector2 footSize = foot->getSize();
        const float x = foot->getWorldPosition().x;
        // Half the foot's height below the content puts its upper edge at the content's end: a
        // bottom of 900 and a foot 80 high give 940.
        const float footY = c.bottom + 0.5f * footSize.y;
        foot->setLocalPosition(Vector2(x, footY));
        if (Widget* onFoot = manager.getWidget(W_FOOT_TOP))
        {
            onFoot->setLocalPosition(Vector2(x, footY - 0.35f * footSize.y));
        }
        if (Widget* hidden = manager.getWidget(W_HIDDEN_B))
        {
            hidden->setLocalPosition(Vector2(x + 0.2f * footSize.x, footY + 0.15f * footSize.y));
        }
        if (Widget* column = manager.getWidget(W_COLUMN))
        {
            // The column spans from the background's top to the foot's bottom. For 100 and 980 its
            // centre is 540 and its height 880.
            const float backgroundTop = c.centre - 0.5f * Gallery::drawnSize(background).y;
            const float footBottom = footY + 0.5f * footSize.y;
            column->setLocalPosition(Vector2(column->getLocalPosition().x, 0.5f * (backgroundTop + footBottom)));
            const float scaleY = column->getWorldScale().y;
            const float height = std::trunc(std::fabs(footBottom - backgroundTop));
            // The base size is multiplied by the world scale when drawn, so the height is divided
            // by it first: 880 at scale 0.5 needs 1760. A zero scale skips the division.
            column->setBaseSize(Vector2(column->mBaseSize.x, scaleY != 0.0f ? height / scaleY : height));
        }
    }
    for (int hidden : {W_HIDDEN_B, W_HIDDEN_A})
    {
        if (Widget* w = manager.getWidget(hidden))
        {
            w->mVisible = false;
        }
    }
    if (group != nullptr)
    {
        // These two have ids above LAST_CONTENT_ID, so the range call earlier did not cover them.
        group->addWidget(manager.getWidget(W_TOP_PIECE));
        group->addWidget(manager.getWidget(W_FURTHER_PIECE));
    }

    Widget_ScrollableGroup* scroller = Gallery::makeScroller(manager, W_SCROLLER, group);
    // This update of zero seconds comes after the regrouping and before the foot's world position
    // is read for the overscroll.
    manager.update(0.0f);
    if ((foot = manager.getWidget(W_FOOT)) != nullptr)
    {
        // The overscroll is the distance from the screen's lower edge to the foot's: a foot ending
        // at 1180 on a screen 480 high gives 700.
        scroller->mOverscroll = static_cast<int32_t>(
            std::trunc(std::fabs(foot->getWorldPosition().y + 0.5f * foot->getSize().y - screen.y)));
    }
    if (Widget* platformView = manager.getWidget(W_PLATFORM_VIEW))
    {
        platformView->mVisible = false;
    }
}

// The upper bound is the fixed maximum, not the number shown, so an index can still lie past the
// lists; dialogueProperties() checks for that.
int AchievementGallery::indexOfPicture(int widgetId)
{
    return widgetId >= W_PICTURE && widgetId <= MAX_ACHIEVEMENTS ? widgetId - W_PICTURE : -1;
}

// An index outside the lists, including the -1 of indexOfPicture(), gives an empty property list,
// so callers can test for that.
PropertyList AchievementGallery::dialogueProperties(int index, const PropertyList& screenProperties,
                                                    bool siblingMode) const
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
    // The key is passed on only if the screen set it, and the language may replace its value.
    if (screenProperties.keyExists("TextScale"))
    {
        dialogue.setValueForKey("TextScale", Property(dialogueTextScale(siblingMode, TextManager::mCurrentLanguage,
                                                                        screenProperties["TextScale"].asFloat())));
    }
    // A locked achievement has no image key at all, as its stored path is empty.
    if (mEarned[j])
    {
        dialogue.setValueForKey("Image", Property(mImages[j]));
    }
    dialogue.setValueForKey("InZorritMode", Property(siblingMode ? 1 : 0));
    return dialogue;
}

} // namespace GameKit
