#pragma once

#include "Screens/Screen_TubeScreen.h"

#include "GameKit/HubRows.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Color.h"

#include <map>
#include <string>

namespace Kestovar
{
class Widget_Label;
class Widget_PushButton;
} // namespace Kestovar

namespace Zorrit
{

// The storyline hub (screen 515): one tile per row of the sibling database's
// HubInfo table, top to bottom in the table's order, in the tube. A tile
// shows its storyline's title art, picture and frame, up to two text lines,
// a star and an item counter (their numbers may come from read-only SQL the
// row stores), a play button and, when the row has an alert text, an alert
// button. Choosing a tile clears its alert, makes its storyline the current
// one and opens the door; then the world select follows, or the first pack
// for a player without a star. The hub also asks for the rating prompt and
// forwards the main game's demo tile (ID 80, storyline -1).
//
// Layout "/Zorrit/Data/SN_Hub.xml" (with the tube's ids): 50 back, 70 the
// debug menu (hidden), 100 the list group, 102 the list's head, and the tile
// templates 1000 (main button), 1100 (plain label), 1200 and 1300 (text
// lines), 1400 and 1500 (star counter and glyph), 1600 and 1700 (item counter
// and glyph), 1800 (frame), 1900 (title), 2000 (play button), 2300 (alert
// button). A tile's copies have the id template + row ID (1 to 99).
class Screen_Hub : public Screen_TubeScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_Hub.xml";
    static constexpr int W_BACK = 50;
    static constexpr int W_DEBUG = 70;
    static constexpr int W_LIST = 100;
    static constexpr int W_SCROLLER = 101;
    static constexpr int W_HEAD = 102;
    static constexpr int T_MAIN = 1000;
    static constexpr int T_PLAIN = 1100;
    static constexpr int T_LINE_1 = 1200;
    static constexpr int T_LINE_2 = 1300;
    static constexpr int T_STAR_COUNT = 1400;
    static constexpr int T_STAR_GLYPH = 1500;
    static constexpr int T_ITEM_COUNT = 1600;
    static constexpr int T_ITEM_GLYPH = 1700;
    static constexpr int T_FRAME = 1800;
    static constexpr int T_TITLE = 1900;
    static constexpr int T_PLAY = 2000;
    static constexpr int T_ALERT = 2300;
    // A tile's actions, each equal to the template its copies come from.
    enum HubAction : int
    {
        HA_Main = 1000,
        HA_Play = 2000,
        HA_Alert = 2300,
    };
    static constexpr int DEMO_TILE = 80;
    static constexpr int RATE_DIALOGUE = 4;
    static constexpr int WHATS_NEW_DIALOGUE = 14;
    static constexpr int RATE_URL = 3;

    struct ButtonInfo
    {
        int storyline = -1;
        std::string alertText;
    };

    Screen_Hub();
    ~Screen_Hub() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    const std::map<int, ButtonInfo>& getButtonInfo() const { return mButtonInfo; }
    bool isReturningFromDemo() const { return mReturningFromDemo; }

protected:
    void _nextScreen() override;

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _buildTile(int index, const Kestovar::Vector2& step, int stars);
    void _placeList(int rows);
    void _restoreAudio();
    void _ratePrompt();
    void _answerRate(bool yes);
    void _send(int id, Kestovar::PropertyList properties = Kestovar::PropertyList());
    Kestovar::Widget_Label* _label(int templ, int id, int index, const Kestovar::Vector2& step, const std::string& text,
                                   const std::string& texture, bool localise);
    Kestovar::Widget_PushButton* _button(int templ, int id, int index, const Kestovar::Vector2& step,
                                         const std::string& text, const std::string& texture);

    // The row being built.
    GameKit::HubRow mRow;

    std::map<int, ButtonInfo> mButtonInfo;
    bool mReachabilitySent = false;
    bool mReturningFromDemo = false;
};

} // namespace Zorrit
