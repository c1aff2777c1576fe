// The level browser of the sibling level editor: listing, list and icon
// views, folders, and opening a level in the editor or the play screen.

#include "Screens/Screen_EditorLevelSelect.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/ZorritPlatformMessages.h"
#include "World/ZC.h"

#include "GameKit/EditorKit.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_IconList.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdio>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// A folder name of the launch properties: one plain name.
bool isPlainFolder(const std::string& name)
{
    // The name becomes one part of the folder path asked of the shell, so a separator, "." or ".."
    // in it could lead the listing somewhere else.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

void stopMusic()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    if (sound != nullptr && sound->isMusicPlaying())
    {
        sound->stopMusic();
    }
}

} // namespace

Screen_EditorLevelSelect::Screen_EditorLevelSelect() : OndrelScreen(SID_EditorLevelSelect), MessageReceiver(16) {}

Screen_EditorLevelSelect::~Screen_EditorLevelSelect()
{
    mFolders.clear();
    mSubFolders.clear();
}

// The name is filled in even when the answer is false, so callers must go by the return value. The
// zero character is refused because C functions would end the text there.
bool Screen_EditorLevelSelect::isListableEntry(const std::string& entry, std::string& name)
{
    name = StringHelper::removePath(entry);
    // Only plain names of the listed folder: nothing with a path, absolute
    // or relative, and never "." or "..".
    return !entry.empty() && entry != "." && entry != ".." && entry.find('/') == std::string::npos &&
           entry.find('\\') == std::string::npos && entry.find('\0') == std::string::npos;
}

void Screen_EditorLevelSelect::loadPropertyList(const PropertyList& properties)
{
    mFolders.clear();
    for (const std::string& folder : GameKit::readLaunchFolders(properties, "the level browser's launch properties"))
    {
        if (!isPlainFolder(folder))
        {
            // The listing must stay below the levels folder: back to its top.
            Logger::printf(LOG_CHANNEL, Logger::Error, "The level browser refuses the folder \"%s\"\n", folder.c_str());
            // One bad name drops the whole chain, not just itself, because the names after it
            // would then mean another folder: "A", "..", "B" gives the top of the levels folder,
            // not "A/B".
            mFolders.clear();
            break;
        }
        mFolders.push_back(folder);
    }
    // Just the presence of the key counts, not its value; _folderProperties therefore leaves the
    // key out when the mode is off.
    mEditMode = properties.keyExists("EditMode");
}

// The listing is not asked for here but in the layout's callback, because _buildList puts its rows
// into the layout's list group and icon list.
void Screen_EditorLevelSelect::enter()
{
    PropertyList event;
    event.setValueForKey("Event", Property("page_view"));
    event.setValueForKey("location", Property("screen_editor_level_select"));
    sendPlatformMessage(MID_AnalyticsEvent, event);
    loadLayout(LAYOUT, &Screen_EditorLevelSelect::_finishedLoadingWidgets);
}

// A null or false result ends here with no listing asked for; mAwaitingListing then stays false
// and messageRx turns down whatever list arrives.
void Screen_EditorLevelSelect::_finishedLoadingWidgets(void* params)
{
    const bool* loaded = static_cast<const bool*>(params);
    if (loaded == nullptr || !*loaded)
    {
        return;
    }
    mLayoutLoaded = true;
    if (auto* background = widgetAs<Widget_Label>(W_BACKGROUND))
    {
        background->setTileAnimation(ZC::LINES_TILE_SPEED);
    }
    // Two texts grow side by side: with the folders "A" and "B", dir becomes
    // "/Content/Zorrit/Levels/A/B" for the shell and path becomes "A/B/" for the label.
    std::string dir = LEVELS_DIR;
    std::string path;
    for (const std::string& folder : mFolders)
    {
        dir += "/" + folder;
        path += folder + "/";
    }
    PropertyList request;
    request.setValueForKey("dir", Property(dir));
    request.setValueForKey("extension", Property("png"));
    // Set first: a shell may answer inside the send.
    mAwaitingListing = true;
    sendPlatformMessage(MID_ListDevFiles, request);
    if (mEditMode)
    {
        // EditMode carries the toggle's off state over to the new browser that a step into a
        // folder or back makes. Without the key the toggle stays as the layout set it.
        if (auto* toggle = widgetAs<Widget_Toggle>(W_PLAY_TOGGLE))
        {
            toggle->mOn = false;
        }
    }
    if (!path.empty())
    {
        if (auto* label = widgetAs<Widget_Label>(W_PATH))
        {
            label->setText(path);
        }
    }
}

// Rebuilds both lists from the shell's answer, then the widgets from the lists.
// GameSettings::mLevelList is shared state that outlives this browser, so it is emptied first.
bool Screen_EditorLevelSelect::messageRx(const Message& message)
{
    // One listing per browser: a later one (asked by another screen) would
    // add its rows a second time under the same ids.
    if (message.getId() != MID_DevFileList || !mAwaitingListing)
    {
        return false;
    }
    mAwaitingListing = false;
    GameSettings::mLevelList.clear();
    mSubFolders.clear();
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug,
                             "Screen_LevelSelect::messageRx - got level file list...\n");
    // This prefix lacks the "/Content" of the request: a level "x.png" in folder "A" is kept as
    // "/Zorrit/Levels/A/x.png", the form used for its icon and for the "Level" property.
    std::string prefix = "/Zorrit/Levels/";
    for (const std::string& folder : mFolders)
    {
        prefix += folder + "/";
    }
    const PropertyList& listing = message.mProperties;
    const int count = listing.keyExists("count") ? listing["count"].asInt() : 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string key = std::to_string(i);
        if (!listing.keyExists(key))
        {
            continue;
        }
        const std::string entry = listing[key].asString();
        std::string name;
        if (!isListableEntry(entry, name))
        {
            Logger::printf(LOG_CHANNEL, Logger::Warn, "The level browser skips \"%s\"\n", entry.c_str());
            continue;
        }
        const std::string extension = StringHelper::getExtension(name);
        Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, " --> extension getted: %s\n", extension.c_str());
        // The listing does not mark folders. An entry whose extension comes back equal to its
        // whole name is taken as a folder; the rest are levels.
        if (extension != name)
        {
            GameSettings::mLevelList.push_back(prefix + name);
            Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, " --> %s\n",
                                     GameSettings::mLevelList.back().c_str());
            continue;
        }
        Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, " --> DIRECTORY: %s\n", name.c_str());
        // Entries named like the root or like a folder already on the way down get no row: inside
        // "A/B" that is "Levels", "A" and "B".
        bool shown = name != "Levels";
        for (const std::string& folder : mFolders)
        {
            shown = shown && folder != name;
        }
        if (shown)
        {
            mSubFolders.push_back(name);
        }
    }
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "------- end of list.\n");
    _buildList();
    return true;
}

// Rows hold the folders first and then the levels, with ids counting up from W_FIRST_ROW;
// handleEvent relies on this order to turn an id back into a folder or level. Both lists must be
// complete before the call.
void Screen_EditorLevelSelect::_buildList()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const int folders = static_cast<int>(mSubFolders.size());
    const int levels = static_cast<int>(GameSettings::mLevelList.size());
    // Rows past the last id are not made.
    const int rows = std::min(folders + levels, W_LAST_ROW - W_FIRST_ROW + 1);
    // m is the list's height in screen heights: 20 entries give 1.5, so the group is placed at 0.7
    // and made 1.8 screen heights tall.
    const float m = float(folders + levels) * ROW_STEP;
    auto* group = widgetAs<Widget_Group>(W_LIST_GROUP);
    if (group != nullptr)
    {
        group->setLocalPosition(Vector2(screen.x * 0.5f, screen.y * (m - 0.1f) * 0.5f));
        group->setBaseSize(Vector2(group->mBaseSize.x, screen.y * (m + 0.3f)));
    }
    auto* icons = widgetAs<Widget_IconList>(W_ICONS);
    const SharedPtr<Texture> clear = TextureManager::getManager()->getTexture(
        "/Zorrit/Textures/clear.png", SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
    for (int row = 0; row < rows; ++row)
    {
        const bool folder = row < folders;
        const int level = row - folders;
        std::string text;
        if (folder)
        {
            text = mSubFolders[std::size_t(row)];
        }
        else
        {
            const std::string& path = GameSettings::mLevelList[std::size_t(level)];
            if (icons != nullptr)
            {
                // The icon carries the level's index in mLevelList, the meaning handleEvent gives
                // to valInt1. Folders get no icon, so they are opened from the text view.
                icons->addIcon(path, level);
            }
            text = StringHelper::removePath(StringHelper::removePath(StringHelper::removeExtension(path)));
        }
        auto* button =
            new Widget_PushButton(W_FIRST_ROW + row, Vector2(screen.x * 0.5f, float(row) * ROW_STEP * screen.y),
                                  Vector2(screen.x * 0.8f, screen.y * 0.05f), clear, false, text, "normal");
        // The folder test must come first. With two folders, row 1 has the level number -1, which
        // equals a currentLevelIndex of -1, the value for no level.
        if (folder)
        {
            button->mTextColor = Color(173, 212, 243, 255);
        }
        else if (level == GameSettings::currentLevelIndex)
        {
            button->mTextColor = Color(243, 219, 173, 255);
        }
        button->_resizeFont();
        if (group != nullptr)
        {
            button->setLayer(group->getLayer());
        }
        button->mVisible = false;
        mWidgetMgr->addWidget(button, 2);
        if (group != nullptr)
        {
            group->addWidget(button);
        }
    }
    auto* scroller = new Widget_ScrollableGroup(W_SCROLLER, screen * 0.5f, screen);
    if (group != nullptr)
    {
        scroller->setGroup(group);
    }
    scroller->setDirectionMask(Vector2(0.0f, 1.0f));
    mWidgetMgr->addWidget(scroller, 2);
    scroller->snapTo(Vector2(0.0f, -1.0f));
    scroller->mVisible = false;
    const int index = GameSettings::currentLevelIndex;
    // A row may be missing for an index left from elsewhere or one past the last id, so the widget
    // is looked up before the scroller moves to it. With 2 folders and index 3 the id is 406.
    if (index != -1 && widget(W_FIRST_ROW + folders + index) != nullptr)
    {
        scroller->snapTo(W_FIRST_ROW + folders + index);
    }
    if (auto* view = widget(W_VIEW))
    {
        view->setEnabled(true);
    }
    _showTextView(true);
}

void Screen_EditorLevelSelect::_showTextView(bool text)
{
    if (Widget* icons = widget(W_ICONS))
    {
        icons->mVisible = !text;
    }
    if (auto* group = widgetAs<Widget_Group>(W_LIST_GROUP))
    {
        group->setVisible(text);
    }
    if (Widget* scroller = widget(W_SCROLLER))
    {
        scroller->mVisible = text;
    }
    // Missing widgets are passed over, so the loop can run over the whole id range whatever the
    // number of rows.
    for (int id = W_FIRST_ROW; id <= W_LAST_ROW; ++id)
    {
        if (Widget* row = widget(id))
        {
            row->mVisible = text;
        }
    }
    if (auto* view = widgetAs<Widget_PushButton>(W_VIEW))
    {
        view->mText = text ? "ICONS" : "TEXT";
        view->_resizeFont();
    }
    mTextView = text;
}

void Screen_EditorLevelSelect::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    // handleEvent just sets the flag, so the screen change runs here and not inside the widget's
    // own event. The flag is cleared first, giving one opening per press.
    if (mOpenPending)
    {
        mOpenPending = false;
        _openLevel();
    }
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_EditorLevelSelect::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
}

// Writes what loadPropertyList reads back: "A" and "B" become Folder0, Folder1 and a FolderSize of
// 2. The top folder gives a FolderSize of 0.
PropertyList Screen_EditorLevelSelect::_folderProperties(const std::vector<std::string>& folders,
                                                         bool carryEditMode) const
{
    PropertyList properties;
    for (std::size_t i = 0; i < folders.size(); ++i)
    {
        properties.setValueForKey("Folder" + std::to_string(i), Property(folders[i]));
    }
    properties.setValueForKey("FolderSize", Property(static_cast<int>(folders.size())));
    if (carryEditMode)
    {
        properties.setValueForKey("EditMode", Property(1));
    }
    return properties;
}

bool Screen_EditorLevelSelect::_playChosen() const
{
    const auto* toggle = widgetAs<Widget_Toggle>(W_PLAY_TOGGLE);
    return toggle != nullptr && toggle->mOn;
}

void Screen_EditorLevelSelect::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    (void)source;
    if (widgetId == W_VIEW)
    {
        _showTextView(!mTextView);
        return;
    }
    if (widgetId == W_ICONS)
    {
        if (result.valInt1 < 0 || result.valInt1 >= static_cast<int>(GameSettings::mLevelList.size()))
        {
            return;
        }
        stopMusic();
        GameSettings::currentLevelIndex = result.valInt1;
        mOpenPending = true;
        return;
    }
    if (widgetId == W_BACK)
    {
        backKeyPressed();
        return;
    }
    // W_SCROLLER, 400, lies just below the rows and is dropped here.
    if (widgetId < W_FIRST_ROW || widgetId > W_LAST_ROW)
    {
        return;
    }
    const int k = widgetId - W_FIRST_ROW;
    const int folders = static_cast<int>(mSubFolders.size());
    if (k < folders)
    {
        // mLeaving is shared with backKeyPressed: the first press starts the change of screen and
        // later ones are ignored.
        if (mLeaving)
        {
            return;
        }
        mLeaving = true;
        // The index belongs to this folder's list; kept, it would highlight and scroll to an
        // unrelated level in the next one.
        GameSettings::currentLevelIndex = -1;
        std::vector<std::string> deeper = mFolders;
        deeper.push_back(mSubFolders[std::size_t(k)]);
        ScreenSettings::goEditorLevelSelect(_folderProperties(deeper, !_playChosen()));
        return;
    }
    // With 2 folders and 3 levels, id 404 gives k = 3 and so level 1, while id 406 gives k = 5 and
    // is past the end.
    if (k - folders >= static_cast<int>(GameSettings::mLevelList.size()))
    {
        return;
    }
    stopMusic();
    GameSettings::currentLevelIndex = k - folders;
    mOpenPending = true;
}

void Screen_EditorLevelSelect::_openLevel()
{
    const int index = GameSettings::currentLevelIndex;
    if (index < 0 || index >= static_cast<int>(GameSettings::mLevelList.size()))
    {
        return;
    }
    PropertyList properties = _folderProperties(mFolders, false);
    properties.setValueForKey("Level", Property(GameSettings::mLevelList[std::size_t(index)]));
    properties.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    properties.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    GameSettings::currentLevelIsBonus = false;
    GameSettings::currentLevelIsSecret = false;
    GameSettings::currentLevelName = "NULL";
    // The play toggle is still read after the pop, and update goes on to use the widget manager
    // afterwards, so this screen has to live through the call.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(_playChosen() ? SID_Game : SID_Editor, properties);
    PropertyList transition;
    transition.setValueForKey(Transition::tk_pauseLength, Property(ZC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    transition.setValueForKey(Transition::tk_irisTextureName, Property(ScreenSettings::IRIS_TEXTURE));
    ScreenManager::commitScreenChanges(ScreenSettings::TRANSITION_IRIS, ZC::DEFAULT_TRANSITION_FADE_LENGTH, transition);
}

void Screen_EditorLevelSelect::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    GameSettings::currentLevelIndex = -1;
    // Going up from "A/B" leads to "A", from "A" to the levels folder, and from there to the
    // chapter select. The empty case must return first, as end() - 1 needs at least one folder.
    if (mFolders.empty())
    {
        ScreenSettings::goChapterSelect(false, PropertyList());
        return;
    }
    std::vector<std::string> higher(mFolders.begin(), mFolders.end() - 1);
    ScreenSettings::goEditorLevelSelect(_folderProperties(higher, !_playChosen()));
}

} // namespace Zorrit
