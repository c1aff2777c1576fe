#pragma once

#include "Screens/OndrelScreen.h"
#include "Text/Language.h"

#include <map>
#include <string>
#include <vector>

namespace Kestovar
{
class Widget_Label;
class Widget_PushButton;
} // namespace Kestovar

namespace Ondrel
{

// The second character's challenges (screen 24): pages of three challenges,
// one under the other in a column that scrolls vertically. A page shows a
// poster (the layout's on even pages, the second poster on odd ones), its
// number, the three challenges (a fitted description, a level button and a
// "completed" mark on finished ones), a status line, a bonus-level button
// and a badge. A page whose three challenges are complete opens its bonus
// level (row p of the pack 'LP_BONUS_VEXLEY'): the status says so, the bonus
// button shows the page number and the level's rating, the badge opens.
//
// After a mystery level (GameSettings::currentLevelIsMyst) the pages come
// from MysteryChallengeInfo: the ID, description and level of each row, a
// challenge being complete once its level has been finished.
//
// Widgets of "/Data/SN_Challenges.xml": the page templates 100 (poster), 200
// (title), 300-302 (challenges), 400 (status), 500-503 (decorations),
// 600-602 (level buttons), 700 (bonus button), 1100-1102 (marks) and 1200
// (badge), copied per page p to 100 + p, 200 + p, 300 + 3p + s, 400 + p,
// 500 + 4p + k, 600 + 3p + s, 700 + p, 1100 + 3p + s and 1200 + p; 0 back;
// 10 the tiled background; 11 the mining level; 5000 the content's group;
// 10000 and 10001 its top piece and a further piece. The screen makes the
// scrolling group 5001. Pages past the 25th are left out.
class Screen_Challenges : public OndrelScreen
{
public:
    static constexpr int MAX_PAGES = 25;

    // One challenge as the pages show it.
    struct Challenge
    {
        int id = 0;
        std::string desc;
        std::string levelName;
        bool completed = false;
    };

    Screen_Challenges();
    ~Screen_Challenges() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override { (void)properties; }
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override { drawWidgets(layer); }
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    void backKeyPressed() override;

    // The challenges of the current storyline, in the table's order.
    static std::vector<Challenge> readChallenges(bool mystery);
    // The language factors of the fitted texts: descriptions 0.85 in
    // Russian, 0.6 in Japanese, else 0.7; the status 1.0 in Russian, else
    // 0.7.
    static float descriptionFactor(Kestovar::Language language);
    static float statusFactor(Kestovar::Language language);

    // Read access for tests.
    int getPageCount() const { return mPages; }
    const std::map<Kestovar::Widget*, int>& getChallengeIds() const { return mChallengeIDs; }
    const std::map<Kestovar::Widget*, std::string>& getBonusLevelFiles() const { return mBonusLevelFiles; }

private:
    // Widgets of the layout ("SN_Challenges.xml").
    static constexpr int W_BACK = 0;
    static constexpr int W_BACKGROUND = 10;
    static constexpr int W_MINING = 11;
    static constexpr int W_POSTER = 100;
    static constexpr int W_TITLE = 200;
    static constexpr int W_CHALLENGE = 300;
    static constexpr int W_STATUS = 400;
    static constexpr int W_DECORATION = 500;
    static constexpr int W_LEVEL = 600;
    static constexpr int W_BONUS = 700;
    static constexpr int W_MARK = 1100;
    static constexpr int W_BADGE = 1200;
    static constexpr int W_CONTENT = 5000;
    static constexpr int W_SCROLLER = 5001;
    static constexpr int W_TOP_PIECE = 10000;
    static constexpr int W_FURTHER_PIECE = 10001;
    // Every widget from the background to the last badge scrolls.
    static constexpr int LAST_CONTENT_ID = 1299;
    // The first page's buttons need no scrolling back to them.
    static constexpr int FIRST_RETURN_ID = 603;

    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _buildPage(int page, const std::vector<Challenge>& challenges, float step);
    void _bonusLevel(int page, Kestovar::Widget_PushButton* button, Kestovar::Widget_Label* badge);
    void _layoutScroll();
    Kestovar::Widget_Label* _copyLabel(int templateId, int id, float dy, int priority);
    Kestovar::Widget_PushButton* _copyButton(int templateId, int id, float dy, const std::string& text,
                                             float verticalPadding);

    std::string mPosterTexturePath;
    std::map<Kestovar::Widget*, int> mChallengeIDs;
    std::map<Kestovar::Widget*, std::string> mBonusLevelFiles;
    int mPages = 0;
};

} // namespace Ondrel
