#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

#include <string>
#include <vector>

namespace Ondrel
{

// The collectibles gallery (screen 14): a button per hidden collectible (its
// picture when found, a "?" when not) beside the bonus levels they open, one
// for every three found, under the titles of the first storyline's packs.
// Entering marks new finds viewed, opens the bonus levels whose three
// collectibles are all found (reporting "ACH_UNLOCK_A_BONUS_LEVEL"), glides
// to the lowest new item and bounces the new items; every event waits for the
// bounce. A found collectible opens its dialogue, an open bonus level starts,
// a closed one bounces and says how to open it.
//
// Widgets of "/Data/SN_Collectibles.xml": 0 back; 1-59 the collectibles
// (collectible n on button n + 1; 1 is the template); 100-119 the bonus
// levels (100 the template); 300-319 the pack titles (300 the template); 281
// and 282 pieces under the content, 296-298 buttons of three levels (297
// moves down with the content), 299 the tiled background, 400 the content's
// group, 501-560 marks hidden when collectible button n is tapped, 600 the
// bonus stars, 2003 the content's top piece. The screen makes a "?" (id 601)
// per collectible not found and the scrolling group 401.
//
// Rows beyond the layout (collectible IDs from 59 or not in ID order from 0,
// bonus levels past the twentieth, pack titles past the twentieth) are left
// out with one log line each.
class Screen_Collectibles : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr int MAX_COLLECTIBLES = 59;
    static constexpr int MAX_BONUS_LEVELS = 20;
    static constexpr int MAX_PACK_TITLES = 20;
    static constexpr float NEW_ITEMS_SECONDS = 1.5625f;
    static constexpr float BOUNCE_SECONDS = 1.25f;
    static constexpr int MESSAGE_CONSUMED = 63;

    Screen_Collectibles();
    ~Screen_Collectibles() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override { (void)properties; }
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    void backKeyPressed() override;
    void regainedTop() override { mDialogueOpen = false; }
    bool messageRx(const Kestovar::Message& message) override;

    // The text-key suffix of collectible n: n, with "BOLTWICK_" before it for
    // n > 2.
    static std::string textSuffix(int collectible);

    // Read access for tests.
    const std::vector<bool>& getBonusUnlocked() const { return mBonusUnlocked; }
    const std::vector<int>& getNewIds() const { return mNewIds; }
    float getNewTimer() const { return mNewTimer; }
    int getScrollTargetId() const { return mScrollTargetId; }
    bool isBannerHidden() const { return mBannerHidden; }
    bool isDialogueOpen() const { return mDialogueOpen; }

private:
    // Widgets of the layout ("SN_Collectibles.xml").
    static constexpr int W_BACK = 0;
    static constexpr int W_COLLECTIBLE = 1;
    static constexpr int W_BONUS = 100;
    static constexpr int W_FOOT = 281;
    static constexpr int W_FOOT_TOP = 282;
    static constexpr int W_LEVEL_A = 296;
    static constexpr int W_LEVEL_B = 297;
    static constexpr int W_LEVEL_C = 298;
    static constexpr int W_BACKGROUND = 299;
    static constexpr int W_PACK_TITLE = 300;
    static constexpr int W_CONTENT = 400;
    static constexpr int W_SCROLLER = 401;
    static constexpr int W_MARK = 500;
    static constexpr int W_STARS = 600;
    static constexpr int W_UNKNOWN = 601;
    static constexpr int W_TOP_PIECE = 2003;
    // Every widget up to this id scrolls with the content; 270-299 do not count
    // for its bottom.
    static constexpr int LAST_CONTENT_ID = 319;

    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _curveLoaded(void* data) { (void)data; }
    std::vector<bool> _buildCollectibles();
    void _buildBonusLevels(const std::vector<bool>& found);
    void _buildPackTitles();
    void _layoutScroll();
    void _addNewLabel(int widgetId, bool nearTop);
    void _openCollectible(int buttonId);
    void _pressLockedBonus(int widgetId);
    void _bounce(float dt);

    std::vector<bool> mBonusUnlocked;
    std::vector<std::string> mBonusFiles;
    std::vector<std::string> mCollectibleImages;
    int mScrollTargetId = -1;
    float mScrollTargetY = 0.0f;
    float mPressTimer = 0.0f;
    int mPressedWidget = -1;
    Kestovar::Vector2 mBonusButtonSize;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceCurve;
    bool mDialogueOpen = false;
    std::vector<int> mNewIds;
    std::vector<Kestovar::Vector2> mNewSizes;
    float mNewTimer = 0.0f;
    bool mNewFirstFrame = false;
    bool mBannerHidden = false;
};

} // namespace Ondrel
