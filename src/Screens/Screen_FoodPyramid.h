#pragma once

#include "Screens/OndrelScreen.h"

#include <map>
#include <string>
#include <vector>

namespace Ondrel
{

// The second character's food pyramid (screen 28): the FoodInfo rows three to
// a row, one pyramid row per food group, a found item showing its picture and
// one not found its outline. Items found since the last visit are written
// viewed, shown dark, and after the column has glided to the lowest of them
// (when it lies below the first three rows) pop in with a squash and stretch
// and a sound. Random decorations are scattered over every row. A found item
// opens a dialogue with its picture, its description and a quotation.
//
// Widgets of "/Data/SN_FoodPyramid.xml": 0 back; 10 the tiled background;
// 101 and 102 rows 0 and 1 (the templates of even and odd rows); 199 the piece
// under the last row; 200, 300 and 500 the templates of a row's label, group
// name and its background; 299 the pantry level; 400-402 the items of row 0
// (the places of every row's items); 600-602 decoration templates; 2000 the
// content's group; 2002 its top piece. The screen makes what the layout
// lacks of rows 2 on (101 + r, 200 + r, 300 + r, 500 + r, items 400 + 3r + k),
// the decorations (600 + a, 700 + b, 800 + c) and the scrolling group 2001.
// Rows past the 33rd, and items that do not fill a row of three, are left
// out.
class Screen_FoodPyramid : public OndrelScreen
{
public:
    static constexpr int MAX_ROWS = 33;
    static constexpr float POP_SECONDS = 1.5625f;
    static constexpr float POP_RUN_SECONDS = 1.25f;

    Screen_FoodPyramid();
    ~Screen_FoodPyramid() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override { drawWidgets(layer); }
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    void backKeyPressed() override;
    void regainedTop() override { mInputLocked = false; }

    // The pop-in's scale at curve value v: (0.65 + 0.35 v, 0.65 + 0.35 (2 - v)).
    static Kestovar::Vector2 popScale(float v);

    // Read access for tests.
    const std::vector<int>& getPopWidgetIds() const { return mPopWidgetIDs; }
    float getPopTimer() const { return mPopTimer; }
    bool isPopCurveLoaded() const { return mPopCurveLoaded; }
    int getRowCount() const { return mRows; }

private:
    // Widgets of the layout ("SN_FoodPyramid.xml").
    static constexpr int W_BACK = 0;
    static constexpr int W_BACKGROUND = 10;
    static constexpr int W_ROW_EVEN = 101;
    static constexpr int W_ROW_ODD = 102;
    static constexpr int W_FOOT = 199;
    static constexpr int W_ROW_LABEL = 200;
    static constexpr int W_PANTRY = 299;
    static constexpr int W_GROUP_NAME = 300;
    static constexpr int W_ITEM = 400;
    static constexpr int W_GROUP_BACK = 500;
    static constexpr int W_DECORATION = 600;
    static constexpr int W_CONTENT = 2000;
    static constexpr int W_SCROLLER = 2001;
    static constexpr int W_TOP_PIECE = 2002;
    static constexpr int LAST_CONTENT_ID = 902;
    static constexpr int LAST_ITEM_ID = 499;
    // New items below the first three rows are glided to.
    static constexpr int LAST_NEAR_TOP_ITEM = 406;

    struct Item
    {
        std::string basename;
        std::string groupName;
        bool unlocked = false;
        bool viewed = false;
    };

    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _curveLoadCallback(void* data);
    void _buildRow(int r, const std::vector<Item>& items, int& newest);
    void _decorate(Kestovar::Widget* row);
    void _layoutScroll(int newest);

    std::vector<int> mPopWidgetIDs;
    float mPopTimer = 0.0f;
    bool mPopStarting = false;
    Kestovar::SharedPtr<Kestovar::Curve> mPopCurve;
    bool mPopCurveLoaded = false;
    bool mInputLocked = false;
    std::map<int, std::string> mFoodImages;
    int mMoveToWidget = -1;
    int mRows = 0;
    // Decorations placed so far, by kind.
    int mDecorations[3] = {0, 0, 0};
    // Places noted before the rows are built.
    Kestovar::Vector2 mRowAnchor;
    Kestovar::Vector2 mFirstRow;
    Kestovar::Vector2 mLabelPlace;
    Kestovar::Vector2 mGroupPlace;
};

} // namespace Ondrel
