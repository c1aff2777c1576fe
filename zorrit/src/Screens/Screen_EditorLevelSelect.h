#pragma once

#include "Screens/OndrelScreen.h"

#include "Messages/MessageReceiver.h"

#include <string>
#include <vector>

namespace Zorrit
{

// The level makers' browser of the development folder's levels (screen 509).
// It asks the shell for one folder's listing below "/Content/Zorrit/Levels",
// shows the sub-folders and levels as a scrolling text list or as icons, and
// opens the chosen level in the level editor (508) or, with the play toggle
// on, in the play screen (513), behind an iris. A sub-folder, or back, opens
// a new browser one folder deeper or higher.
class Screen_EditorLevelSelect : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_EditorLevelSelect.xml";
    static constexpr const char* LEVELS_DIR = "/Content/Zorrit/Levels";
    // The channel the screen logs on.
    static constexpr const char* LOG_CHANNEL = "EDITOR";

    // Layout ids, and the ids of what is made in code.
    enum WidgetId
    {
        W_BACKGROUND = 10,
        W_BACK = 100,
        W_PATH = 200,
        W_ICONS = 210,
        W_LIST_GROUP = 220,
        W_PLAY_TOGGLE = 300,
        W_VIEW = 310,
        W_SCROLLER = 400,
        W_FIRST_ROW = 401,
        W_LAST_ROW = 1401
    };
    // Row pitch and button height, as shares of the screen height.
    static constexpr float ROW_STEP = 0.075f;

    Screen_EditorLevelSelect();
    ~Screen_EditorLevelSelect() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    // 504, the listing asked for: builds the list; true for it, false for
    // the rest.
    bool messageRx(const Kestovar::Message& message) override;

    // A listed entry as the name of a level or folder in the listed folder:
    // false for entries that could lead elsewhere (an empty name, "." or
    // "..", any path separator, so no absolute or relative path).
    static bool isListableEntry(const std::string& entry, std::string& name);

    // The folders below the levels root, from the launch properties.
    std::vector<std::string> mFolders;
    std::vector<std::string> mSubFolders;
    bool mEditMode = false;
    bool mTextView = false;
    bool mOpenPending = false;
    bool mLayoutLoaded = false;
    bool mAwaitingListing = false;

private:
    void _finishedLoadingWidgets(void* params);
    void _buildList();
    void _showTextView(bool text);
    // The launch properties of a browser for these folders.
    Kestovar::PropertyList _folderProperties(const std::vector<std::string>& folders, bool carryEditMode) const;
    bool _playChosen() const;
    void _openLevel();
};

} // namespace Zorrit
