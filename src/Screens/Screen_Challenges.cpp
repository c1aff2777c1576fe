/*
 * Builds a scrolling list of challenge pages from the player database and starts levels from it.
 * Each page takes three consecutive challenges and clones the layout's template widgets, shifted
 * down by a fixed step; once all three are complete, the page offers its bonus level. While
 * building, the code records which button stands for which challenge or bonus level, and
 * handleEvent looks the pressed widget up there. GameSettings::currentLevelIsMyst picks the table
 * both for reading the list and for starting a level, so it has to stay the same while the screen
 * is open.
 */
#include "Screens/Screen_Challenges.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/GallerySupport.h"
#include "Screens/MenuSupport.h"
#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

const char* const RATING_ICONS[4] = {
    "/Textures/Vexley_Level_Icon_0_Ducks.png", "/Textures/Vexley_Level_Icon_1_Duck.png",
    "/Textures/Vexley_Level_Icon_2_Ducks.png", "/Textures/Vexley_Level_Icon_3_Ducks.png"};

std::string formatted(const std::string& key, const char* property, const Property& value)
{
    PropertyList values;
    values.setValueForKey(property, value);
    return StringHelper::formatString(TextManager::getString(key), values);
}

} // namespace

Screen_Challenges::Screen_Challenges()
    : OndrelScreen(ST_Challenges), mPosterTexturePath("/Textures/vexley_challenge_poster_1.png")
{
    mWidgetMgr->mMultiTouch = true;
}

Screen_Challenges::~Screen_Challenges() = default;

float Screen_Challenges::descriptionFactor(Language language)
{
    if (language == RUSSIAN)
    {
        return 0.85f;
    }
    return language == JAPANESE ? 0.6f : 0.7f;
}

float Screen_Challenges::statusFactor(Language language)
{
    return language == RUSSIAN ? 1.0f : 0.7f;
}

std::vector<Screen_Challenges::Challenge> Screen_Challenges::readChallenges(bool mystery)
{
    // Mystery challenges keep no completion of their own: one is complete
    // once its level has been finished.
    const std::string sql =
        mystery ? "SELECT m.ID, m.Desc, m.LevelName, EXISTS (SELECT 1 FROM LevelInfo l WHERE l.Filename = "
                  "m.LevelName AND l.TimesFinished > 0) FROM MysteryChallengeInfo m"
                : "SELECT ID, Desc, LevelName, Completed FROM VexleyChallengeInfo";
    // Both queries return the same four columns in the same order, so one loop reads either table.
    // A new column has to go into both.
    std::vector<Challenge> challenges;
    DatabaseIterator row(PlayerDatabase::KEY, sql);
    while (row.next())
    {
        challenges.push_back(
            {row.getIntAtIndex(0), row.getStringAtIndex(1), row.getStringAtIndex(2), row.getBoolAtIndex(3)});
    }
    return challenges;
}

void Screen_Challenges::enter()
{
    MenuSupport::sendPageView("screen_challenges");
    GameSettings::currentStoryline =
        GameSettings::currentLevelIsMyst ? OndrelConstants::ST_MYSTERY : OndrelConstants::ST_VEXLEY;
    _buildUI();
    Gallery::playMenuMusic(true);
    MenuSupport::sendShowAd(ST_Challenges);
}

void Screen_Challenges::_buildUI()
{
    loadLayout("/Data/SN_Challenges.xml", &Screen_Challenges::_finishedLoadingWidgets);
}

void Screen_Challenges::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const std::vector<Challenge> challenges = readChallenges(GameSettings::currentLevelIsMyst);
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "challenge database returned %d rows.\n",
                             static_cast<int>(challenges.size()));
    // Without rows neither pages nor a scroller are made, and the layout stays as it was loaded.
    if (challenges.empty())
    {
        return;
    }
    // The division counts full pages only: 14 challenges make 4 pages, and the last two rows get
    // none.
    mPages = static_cast<int>(challenges.size() / 3);
    if (mPages > MAX_PAGES)
    {
        Logger::printf("ZQJ", Logger::Warn, "The challenges screen shows %d of %d pages.\n", MAX_PAGES, mPages);
        mPages = MAX_PAGES;
    }
    const Widget* poster = widget(W_POSTER);
    if (mPages > 0 && poster != nullptr)
    {
        // The distance between pages comes from the poster template: at y 100 and with a height of
        // 600 the step is 650, so page 2 lies 1300 below page 0.
        const float step = 0.5f * poster->getWorldPosition().y + poster->mBaseSize.y;
        for (int p = 0; p < mPages; ++p)
        {
            _buildPage(p, challenges, step);
        }
    }
    _layoutScroll();
}

// Clones a template's place, size, background texture, layer and text colour, moved down by dy.
// Text, font, alignment and background colour are not copied and are left to the caller. Returns
// null when the layout lacks the template.
Widget_Label* Screen_Challenges::_copyLabel(int templateId, int id, float dy, int priority)
{
    const auto* model = widgetAs<Widget_Label>(templateId);
    if (model == nullptr)
    {
        return nullptr;
    }
    auto* copy =
        new Widget_Label(id, model->getWorldPosition() + Vector2(0.0f, dy), model->mBaseSize, model->mBGTexture);
    copy->setLayer(model->getLayer());
    copy->mTextColor = model->mTextColor;
    mWidgetMgr->addWidget(copy, priority);
    return copy;
}

Widget_PushButton* Screen_Challenges::_copyButton(int templateId, int id, float dy, const std::string& text,
                                                  float verticalPadding)
{
    const auto* model = widgetAs<Widget_PushButton>(templateId);
    if (model == nullptr)
    {
        return nullptr;
    }
    auto* copy = new Widget_PushButton(id, model->getWorldPosition() + Vector2(0.0f, dy), model->mBaseSize,
                                       model->mNormalTexture, false, text, "outlined");
    copy->setLayer(model->getLayer());
    // The paddings are fractions of the button's own size: a 200 by 100 button with a vertical
    // factor of 0.675 gets 105 and 67.5. They are set before _resizeFont so that they are in place
    // when the font size is worked out.
    copy->mEdgePaddingH = 0.525f * model->mBaseSize.x;
    copy->mEdgePaddingV = verticalPadding * model->mBaseSize.y;
    copy->_resizeFont();
    copy->mTextOffset = model->mTextOffset;
    copy->mHilightTextOffset = model->mHilightTextOffset;
    copy->mTextColor = model->mTextColor;
    mWidgetMgr->addWidget(copy, 1);
    return copy;
}

namespace
{

// A label's text font, paddings and alignment.
void setText(Widget_Label* label, const std::string& text, Widget_Label::HAlign horizontal)
{
    // Null is accepted so that the result of _copyLabel can be passed straight in, even when the
    // template is missing.
    if (label == nullptr)
    {
        return;
    }
    label->setFont("normal");
    label->mPaddingLeft = label->mPaddingRight = label->mPaddingTop = label->mPaddingBottom = 0.0f;
    label->mVAlign = Widget_Label::VA_CENTER;
    label->mHAlign = horizontal;
    label->setText(text);
}

} // namespace

void Screen_Challenges::_buildPage(int page, const std::vector<Challenge>& challenges, float step)
{
    // Page 0 has a shift of 0 and an id offset of 0, so its copies take the templates' own ids and
    // places.
    const float dy = static_cast<float>(page) * step;
    const Language language = TextManager::mCurrentLanguage;
    // Odd pages swap in the second poster picture, so the posters alternate down the list.
    if (Widget_Label* poster = _copyLabel(W_POSTER, W_POSTER + page, dy, 3); poster != nullptr && page % 2 == 1)
    {
        poster->setBGTexture(Gallery::texture(mPosterTexturePath));
    }
    setText(_copyLabel(W_TITLE, W_TITLE + page, dy, 3), formatted("VEXLEY_CHALLENGE_NUMBER", "d", Property(page + 1)),
            Widget_Label::HA_CENTER);

    const float descriptionScale = Gallery::fittedTextScale(descriptionFactor(language));
    bool complete = true;
    for (int s = 0; s < 3; ++s)
    {
        // Ids and rows share one numbering: page 2, slot 1 is row 7 and gets the ids W_CHALLENGE +
        // 7 and W_LEVEL + 7. More than three slots a page would need the factor 3 changed
        // throughout.
        const std::size_t index = static_cast<std::size_t>(3 * page + s);
        if (index >= challenges.size())
        {
            complete = false;
            continue;
        }
        const Challenge& challenge = challenges[index];
        // This text stays when LevelInfo has no row for the challenge's level.
        std::string name = "ERR";
        if (std::string key;
            PlayerDatabase::firstText("SELECT Name FROM LevelInfo WHERE Filename = ?", {challenge.levelName}, key))
        {
            name = TextManager::getString(key);
        }
        PropertyList values;
        values.setValueForKey("L", Property(GameSettings::levelShorthand(challenge.levelName, true)));
        values.setValueForKey("N", Property(name));
        const std::string text = StringHelper::formatString(TextManager::getString("CHALLENGE_TITLE"), values) + "\n" +
                                 TextManager::getString(challenge.desc);
        Widget_Label* label = _copyLabel(W_CHALLENGE + s, W_CHALLENGE + 3 * page + s, dy, 3);
        // The empty text comes first so that font, paddings and alignment are set by the time
        // fitLabel receives the real text.
        setText(label, "", Widget_Label::HA_LEFT);
        Gallery::fitLabel(label, text, descriptionScale);

        if (Widget_PushButton* button = _copyButton(W_LEVEL + s, W_LEVEL + 3 * page + s, dy,
                                                    GameSettings::levelShorthand(challenge.levelName, false), 0.675f))
        {
            // The button itself is the key, so handleEvent needs no arithmetic on widget ids to
            // get back to the challenge.
            mChallengeIDs[button] = challenge.id;
        }
        if (challenge.completed)
        {
            if (Widget_Label* mark = _copyLabel(W_MARK + s, W_MARK + 3 * page + s, dy, 3))
            {
                // The mark's text has to be fetched from the template because _copyLabel leaves it
                // out. One layer up, the mark lies above the layer its template uses.
                const auto* model = widgetAs<Widget_Label>(W_MARK + s);
                setText(mark, model != nullptr ? model->getText() : std::string(), Widget_Label::HA_LEFT);
                mark->setLayer(mark->getLayer() + 1);
            }
        }
        else
        {
            // A single open challenge is enough to keep the page's bonus level closed.
            complete = false;
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        if (Widget_Label* decoration = _copyLabel(W_DECORATION + k, W_DECORATION + 4 * page + k, dy, 3))
        {
            // The template needs no null check here: _copyLabel has just found it, or there would
            // be no decoration.
            decoration->mBGColor = widgetAs<Widget_Label>(W_DECORATION + k)->mBGColor;
        }
    }
    Widget_Label* status = _copyLabel(W_STATUS, W_STATUS + page, dy, 3);
    setText(status, "", Widget_Label::HA_CENTER);
    Gallery::fitLabel(status, TextManager::getString(complete ? "CHALLENGE_COMPLETE" : "BONUS_LEVEL_LOCKED"),
                      Gallery::fittedTextScale(statusFactor(language)));
    // The button shows the page's number, counted from 1, only when the page is complete. On other
    // pages it has no text and never enters mBonusLevelFiles, so pressing it starts no level.
    Widget_PushButton* bonus =
        _copyButton(W_BONUS, W_BONUS + page, dy, complete ? std::to_string(page + 1) : std::string(), 0.525f);
    Widget_Label* badge = _copyLabel(W_BADGE, W_BADGE + page, dy, 2);
    if (complete)
    {
        _bonusLevel(page, bonus, badge);
    }
}

// Ties a completed page to the bonus pack's level at the same position in ID order: page 0 gets
// the first row, page 2 the third. Runs only for complete pages, and is the place where the level
// becomes unlocked in the database.
void Screen_Challenges::_bonusLevel(int page, Widget_PushButton* button, Widget_Label* badge)
{
    DatabaseIterator row = PlayerDatabase::rows(
        "SELECT Unlocked, Stars, Filename FROM LevelInfo WHERE PackName = ? ORDER BY ID", {"LP_BONUS_VEXLEY"});
    int index = 0;
    bool found = false;
    while (row.next())
    {
        if (index == page)
        {
            // Leaving the loop without another next() keeps the iterator on the wanted row, which
            // the reads below depend on.
            found = true;
            break;
        }
        ++index;
    }
    int ducks = 0;
    if (found)
    {
        const std::string file = row.getStringAtIndex(2);
        ducks = row.getIntAtIndex(1);
        const bool unlocked = row.getBoolAtIndex(0);
        if (button != nullptr)
        {
            mBonusLevelFiles[button] = file;
        }
        // The unlock is written once; later visits find it set and leave the database alone.
        if (!unlocked)
        {
            PlayerDatabase::execute("UPDATE LevelInfo SET Unlocked=1 WHERE Filename=?", {file});
        }
    }
    else if (index < page && button != nullptr)
    {
        button->mVisible = false;
    }
    // Star counts outside 1 to 3 use the first icon, which keeps the index inside the table: 2
    // picks the third entry, 5 picks the first.
    MenuSupport::setButtonTexture(button, RATING_ICONS[ducks >= 1 && ducks <= 3 ? ducks : 0]);
    if (badge != nullptr)
    {
        badge->setBGTexture(Gallery::texture("/Textures/vexley_badge_challenge_open.png"));
    }
}

void Screen_Challenges::_layoutScroll()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto* group = widgetAs<Widget_Group>(W_CONTENT);
    const Widget* topPiece = widget(W_TOP_PIECE);
    const float top = topPiece != nullptr ? topPiece->getWorldPosition().y : 0.0f;
    // The filter keeps the background out of this pass; placeContent receives it separately,
    // together with the centre and height worked out from the content.
    const float lowest = Gallery::addToGroup(*mWidgetMgr, group, W_BACKGROUND, LAST_CONTENT_ID,
                                             [](int id) { return id > W_BACKGROUND; });
    const Gallery::Content c = Gallery::content(top, lowest, screen.y);
    Gallery::placeContent(group, widgetAs<Widget_Label>(W_BACKGROUND), c.centre, c.height, 1.6f);
    if (group != nullptr)
    {
        group->addWidget(widget(W_TOP_PIECE));
        group->addWidget(widget(W_FURTHER_PIECE));
    }
    Widget_ScrollableGroup* scroller = Gallery::makeScroller(*mWidgetMgr, W_SCROLLER, group);
    // Scrolls back to the widget pressed on the last visit. -1 means there is none, and the id may
    // also have no widget now, for instance when the other table has fewer pages. Ids below
    // FIRST_RETURN_ID and the first bonus button cause no scrolling.
    const int last = GameSettings::lastChallengeAttempt;
    if (last != -1 && widget(last) != nullptr && last >= FIRST_RETURN_ID && last != W_BONUS)
    {
        scroller->snapTo(last);
    }
}

void Screen_Challenges::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_Challenges::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    if (widgetId == W_BACK)
    {
        backKeyPressed();
        return;
    }
    if (widgetId == W_MINING)
    {
        // This level belongs to no challenge, hence the -1. The achievement is reported at 100
        // percent on the press itself, not on finishing the level, and the early return leaves the
        // remembered scroll position untouched.
        GameSettings::goPlayLevel("/Levels/mining_lazer", -1, {});
        AchievementManager::getInstancePtr()->reportAchievement("ACH_MINING_LASER", 100.0f, true);
        return;
    }
    if (auto challenge = mChallengeIDs.find(widget); challenge != mChallengeIDs.end())
    {
        // A challenge id means something only within its own table, so the level is looked up in
        // the table the list was read from. If the row is not found, no level starts.
        const bool mystery = GameSettings::currentLevelIsMyst;
        std::string level;
        if (PlayerDatabase::firstText(mystery ? "SELECT LevelName FROM MysteryChallengeInfo WHERE ID = ?"
                                              : "SELECT LevelName FROM VexleyChallengeInfo WHERE ID = ?",
                                      {challenge->second}, level))
        {
            GameSettings::goPlayLevel(level, challenge->second, {});
        }
    }
    // A bonus level is started by its file name and with -1, as no challenge is being attempted.
    if (auto bonus = mBonusLevelFiles.find(widget); bonus != mBonusLevelFiles.end())
    {
        GameSettings::goPlayLevel(bonus->second, -1, {});
    }
    // Reached by every press except back and the mining level, including presses that start
    // nothing. The id lives in GameSettings, so it outlasts this screen and _layoutScroll can use
    // it on the next visit.
    GameSettings::lastChallengeAttempt = widgetId;
}

void Screen_Challenges::backKeyPressed()
{
    Gallery::leave(mLeaving, ST_WorldSelect);
}

} // namespace Ondrel
