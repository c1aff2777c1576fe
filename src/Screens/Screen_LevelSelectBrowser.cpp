// The level select without a pack: a browser of level files for level
// makers. It asks the shell for the files of one folder below the levels
// root, lists the sub-folders and files as a scrolling column of text
// buttons, opens a sub-folder by pushing itself with the longer path and
// plays a chosen file.

#include "Screens/Screen_LevelSelect.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_IconList.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_ICON_LIST = 0;
constexpr int W_EDIT_MODE_TOGGLE = 99;
constexpr int W_SCROLLER = 699;
constexpr int W_VIEW = 700;
constexpr int W_LIST_GROUP = 701;
// Distance between neighbouring rows as a fraction of the screen height. A row is 0.05 high, so a
// gap of 0.025 remains. _gotFileList uses the same step for the group's height, so rows and group
// stay in proportion.
constexpr float ROW_STEP = 0.075f;

// The name without folder and extension: a file button's caption.
std::string caption(const std::string& name)
{
    // Only the last dot counts, so "Cave.2.png" becomes "Cave.2". A name whose only dot comes
    // first, such as ".png", is kept whole, as cutting there would leave an empty caption.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Builds one row of the column, for folders and files alike. The row number sets the height: row 4
// lies at 4 * 0.075 = 0.3 of the screen height. The button starts invisible and stays so until
// _gotFileList has placed the whole list.
Widget_PushButton* rowButton(int id, float row, const std::string& text)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    SharedPtr<Texture> clear = TextureManager::getManager()->getTexture("/Textures/clear.png", SharedPtr<Callback>(),
                                                                        FileManager::PLATFORM_TAGGED, false);
    auto* button = new Widget_PushButton(id, Vector2(0.5f * screen.x, ROW_STEP * row * screen.y),
                                         Vector2(0.8f * screen.x, 0.05f * screen.y), clear, false, text, "normal");
    button->_resizeFont();
    button->setLayer(5);
    button->mVisible = false;
    return button;
}

} // namespace

bool Screen_LevelSelect::isListableName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
    {
        return false;
    }
    // Explicit ranges make the answer independent of the locale and refuse bytes outside ASCII. A
    // slash or backslash fails here too, which holds the name to one path component.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
               c == '.' || c == '-';
    });
}

void Screen_LevelSelect::_requestFileList()
{
    for (int id : {W_EDIT_MODE_TOGGLE, W_VIEW})
    {
        if (Widget* shown = widget(id))
        {
            shown->mVisible = true;
        }
    }
    // The request names the folder as "/Content/Levels/Cave" for the path {"Cave"}, while
    // _gotFileList stores the files under "/Levels/Cave/". Both walk mFolderPath in order,
    // outermost folder first.
    std::string dir = "/Content/Levels";
    for (const std::string& folder : mFolderPath)
    {
        dir += "/" + folder;
    }
    PropertyList request;
    request.setValueForKey("extension", Property("png"));
    request.setValueForKey("dir", Property(dir));
    // Only the answer to this request builds the list.
    mFileListToken = mRequests.stamp(request);
    sendMessage(MID_DevListFiles, request);
}

bool Screen_LevelSelect::_gotFileList(const Message& message)
{
    // An answer counts only while one is awaited and only if its token matches. claimAnswer stands
    // last, so it is not reached for an answer that belongs to another request.
    if (mFileListToken == 0 || RequestTokens::tokenOf(message) != mFileListToken || !claimAnswer(message))
    {
        return false;
    }
    // With the token back at 0, a repeat of the same answer fails the test above, so the rows are
    // not built a second time under the same ids.
    mFileListToken = 0;
    mListingShown = true;
    const PropertyList& listing = message.mProperties;
    GameSettings::mLevelList.clear();
    mSubFolders.clear();
    Logger::printf("QJX", Logger::Info, "Screen_LevelSelect::messageRx - got level file list...\n");
    std::string prefix = "/Levels/";
    for (const std::string& folder : mFolderPath)
    {
        prefix += folder + "/";
    }
    // Entries are keyed "0" to count - 1. Without a count the list is built empty, and a missing
    // key is passed over without ending the loop.
    const int count = listing.keyExists("count") ? listing["count"].asInt() : 0;
    int skipped = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string key = std::to_string(i);
        if (!listing.keyExists(key))
        {
            continue;
        }
        const std::string entry = listing[key].asString();
        // Keeps the last path component: "Levels/Cave/One.png" gives "One.png". An entry ending in
        // a slash gives an empty name, which isListableName refuses.
        const std::size_t slash = entry.find_last_of('/');
        const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
        if (!isListableName(name))
        {
            Logger::printf("QJX", Logger::Warn, "The level list skips \"%s\": not a plain file or folder name.\n",
                           entry.c_str());
            continue;
        }
        // The search starts at the second character, so "One.png" is a file, while "Cave" and
        // ".cave" count as folders.
        const bool file = name.find('.', 1) != std::string::npos;
        // Drops a folder that bears the name of the root or of a folder already on the path: below
        // {"Cave"}, another "Cave" gets no row.
        if (!file && (name == "Levels" || std::find(mFolderPath.begin(), mFolderPath.end(), name) != mFolderPath.end()))
        {
            continue;
        }
        // Folders and files share one limit because they share one id range: 1703 - 703 + 1 = 1001
        // rows. Past it the loop runs on only to count what the warning reports.
        if (static_cast<int>(mSubFolders.size() + GameSettings::mLevelList.size()) >= MAX_BROWSER_ROWS)
        {
            ++skipped;
            continue;
        }
        if (file)
        {
            GameSettings::mLevelList.push_back(prefix + name);
        }
        else
        {
            mSubFolders.push_back(name);
        }
    }
    if (skipped > 0)
    {
        Logger::printf("QJX", Logger::Warn, "The level list shows %d rows; %d more are left out.\n", MAX_BROWSER_ROWS,
                       skipped);
    }
    Logger::printf("QJX", Logger::Info, "------- end of list.\n");

    const Vector2 screen = ScreenCoord::sScreenSize;
    const int folders = static_cast<int>(mSubFolders.size());
    const int files = static_cast<int>(GameSettings::mLevelList.size());
    // Height of the column in screen heights: 20 rows give 20 * 0.075 = 1.5. The group is centred
    // at half of that, 0.75, and is made 0.3 higher than the rows need.
    const float c = float(folders + files) * ROW_STEP;
    auto* group = widgetAs<Widget_Group>(W_LIST_GROUP);
    if (group != nullptr)
    {
        group->setLocalPosition(Vector2(0.5f * screen.x, 0.5f * c * screen.y));
        group->setBaseSize(Vector2(group->mBaseSize.x, (c + 0.3f) * screen.y));
    }
    for (int k = 0; k < folders; ++k)
    {
        Widget_PushButton* button = rowButton(FIRST_BROWSER_BUTTON + k, float(k), mSubFolders[std::size_t(k)]);
        button->mNormalColor = Color(173, 212, 243, 255);
        mWidgetMgr->addWidget(button, 2);
        if (group != nullptr)
        {
            group->addWidget(button);
        }
    }
    auto* icons = widgetAs<Widget_IconList>(W_ICON_LIST);
    for (int k = 0; k < files; ++k)
    {
        const std::string& path = GameSettings::mLevelList[std::size_t(k)];
        if (icons != nullptr)
        {
            icons->addIcon(path, k);
        }
        // Files continue the ids and rows where the folders end: after 3 folders the first file
        // has id 706 and lies in row 3. _openBrowserRow relies on this order to tell the two
        // apart.
        Widget_PushButton* button = rowButton(FIRST_BROWSER_BUTTON + folders + k, float(folders + k),
                                              caption(path.substr(path.rfind('/') + 1)));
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
    if (index != -1 && widget(FIRST_BROWSER_BUTTON + index) != nullptr)
    {
        scroller->snapTo(FIRST_BROWSER_BUTTON + index);
    }

    if (Widget* list = widget(W_ICON_LIST))
    {
        list->mVisible = false;
    }
    if (Widget* view = widget(W_VIEW))
    {
        view->setEnabled(true);
    }
    if (group != nullptr)
    {
        group->setVisible(true);
    }
    scroller->mVisible = true;
    // Covers exactly the ids given out above and shows the rows only now that the scroller holds
    // its position.
    for (int id = FIRST_BROWSER_BUTTON; id < FIRST_BROWSER_BUTTON + folders + files; ++id)
    {
        if (Widget* row = widget(id))
        {
            row->mVisible = true;
        }
    }
    if (auto* view = widgetAs<Widget_PushButton>(W_VIEW))
    {
        view->mText = "ICONS";
        view->_resizeFont();
    }
    return true;
}

// The index counts the folders first, then the files, as the rows were built. Nothing happens
// while a pack is chosen or for an index outside the list.
void Screen_LevelSelect::_openBrowserRow(int index)
{
    const int folders = static_cast<int>(mSubFolders.size());
    const int files = static_cast<int>(GameSettings::mLevelList.size());
    if (!GameSettings::currentLevelPackName.empty() || index < 0 || index >= folders + files)
    {
        return;
    }
    if (index < folders)
    {
        // backKeyPressed sets and tests the same flag, so a second tap or the back key cannot
        // queue another change of screens after this one.
        if (mLeaving)
        {
            return;
        }
        mLeaving = true;
        // Clears the level chosen before; with -1 the next listing stays where its scroller first
        // snaps to.
        GameSettings::currentLevelIndex = -1;
        mFolderPath.push_back(mSubFolders[std::size_t(index)]);
        PropertyList properties;
        // Hands the whole path on, since the new screen starts with none of its own. Opening
        // "Deep" below {"Cave"} sends Folder0 = "Cave", Folder1 = "Deep" and FolderSize = 2.
        for (std::size_t i = 0; i < mFolderPath.size(); ++i)
        {
            properties.setValueForKey("Folder" + std::to_string(i), Property(mFolderPath[i]));
        }
        properties.setValueForKey("FolderSize", Property(static_cast<int>(mFolderPath.size())));
        const auto* toggle = widgetAs<Widget_Toggle>(W_EDIT_MODE_TOGGLE);
        if (toggle == nullptr || !toggle->mOn)
        {
            properties.setValueForKey("EditMode", Property(1));
        }
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(ST_LevelSelect, properties);
        ScreenManager::commitScreenChanges();
        return;
    }
    SoundManager* sound = SoundManager::getInstancePtr();
    if (sound->isMusicPlaying())
    {
        sound->stopMusic();
    }
    // Turns the row back into an index of mLevelList: with 3 folders, row 5 is file 2. The level
    // is only requested here, not started.
    GameSettings::currentLevelIndex = index - folders;
    mPlayRequested = true;
}

} // namespace Ondrel
