#pragma once

// Fixtures for the menus' tests: a copy of the shipped player database opened
// as the main game's, a sound manager whose effect groups can be told apart
// by ear, stand-ins for the screens the menus lead to that are not built
// here, and a play screen stand-in that records what the pause overlay asks
// of it.

#include "support/game/GameScreenFixtures.h"

#include "Screens/OndrelScreen.h"
#include "Screens/PlayScreenControls.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/TempFolder.h"

#include <string>
#include <vector>

namespace Kestovar
{
class SkeletonActor;
}

namespace Kestovar::Testing
{

// A copy of the shipped "ondrel-Lite.db" as the player's file in a Library
// folder, open under database key 0.
class ShippedDatabaseCopy
{
public:
    ShippedDatabaseCopy();
    ~ShippedDatabaseCopy();

    const std::string& path() const { return mPath; }
    static std::string shippedPath();
    // Runs SQL on the file through a connection of its own.
    void exec(const std::string& sql) const;
    // Every row of a query on a file, columns joined by '|'.
    static std::vector<std::string> rows(const std::string& file, const std::string& sql);
    std::vector<std::string> rows(const std::string& sql) const { return rows(mPath, sql); }
    std::string scalar(const std::string& sql) const;

private:
    Kestovar::Testing::TempFolder mLibrary;
    std::string mPath;
};

// What the overlay and the result popup asked of the play screen.
struct PlayScreenCalls
{
    std::vector<bool> preloads;
    // {fade, skip} of each nextLevel.
    std::vector<std::pair<bool, bool>> nextLevels;
    std::vector<bool> replays;
    std::vector<bool> drawPauses;
    // What finishedLoading answers.
    bool loaded = true;
};

// The play screen's stand-in (screen 1).
class StandInPlayScreen : public Ondrel::OndrelScreen, public Ondrel::PlayScreenControls
{
public:
    explicit StandInPlayScreen(PlayScreenCalls& calls);
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void handleEvent(int, const Kestovar::Widget::WidgetActionRet&, Kestovar::Widget*) override {}
    void preloadLevel(bool commit) override { mCalls.preloads.push_back(commit); }
    void nextLevel(bool fade, bool skip) override { mCalls.nextLevels.push_back({fade, skip}); }
    void replayLevel(bool fade) override { mCalls.replays.push_back(fade); }
    bool finishedLoading() const override { return mCalls.loaded; }
    void setIsDrawPause(bool pause) override { mCalls.drawPauses.push_back(pause); }

private:
    PlayScreenCalls& mCalls;
};

// Builds the play screen's stand-in for 1 and recording screens for the other
// screens the menus lead to that the game does not build yet. The one that
// builds only the play screen's stand-in is asked before the game's own
// loader (which builds the real play screen); the other one after it.
class StandInLoader : public Kestovar::Callback
{
public:
    StandInLoader(PlayScreenCalls& calls, bool onlyPlayScreen) : mCalls(calls), mOnlyPlayScreen(onlyPlayScreen) {}
    void invoke(void* data) override;

    PlayScreenCalls& mCalls;
    bool mOnlyPlayScreen;
    Kestovar::Testing::Journal mJournal;
};

// A sound manager on the silent output. The effect groups the menus play are
// constant levels that add up to a number: group 10 (a tap, 4), sound 0 of
// group 11 (2) and sound 1 of group 11 (the failure, 1). The music groups 0
// and 1 are silent loops.
class MenuSounds
{
public:
    MenuSounds();
    ~MenuSounds();

    // The sum of the levels started since the last call (which lets them
    // finish).
    int heard();

private:
    Kestovar::Testing::ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
    // On disk: the music is streamed from files.
    Kestovar::Testing::TempFolder mFolder;
    Kestovar::FileManager::FH_StandardFileSystem mFiles;
};

// With DUMP_DIR set, writes the image there as <name>.png for a look.
void dumpIfAsked(const Kestovar::Testing::PixelImage& image, const std::string& name);

// The lead character's pixels in a frame: those that change when he is moved
// off the screen, sorted by his colours (the blue of his skin, the orange of
// his dungarees), with the mean height from the top of each.
struct CharacterPixels
{
    int changed = 0;
    int skin = 0;
    int cloth = 0;
    double skinY = 0.0;
    double clothY = 0.0;
};

class MenuTest : public GameScreenTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The queue of screen changes in short: "popAll", "pop", "push 1".
    static std::vector<std::string> queueSummary();
    // Pushes a screen over an empty stack and applies it.
    void open(unsigned int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());
    Kestovar::Widget* widgetOf(int id) const;
    bool shown(int id) const;
    void tapWidget(int id) { tap(widgetOf(id)); }
    // Loads a text table of "KEY\tText" rows for the current language.
    static void loadTexts(const std::string& rows);
    void backKey();
    // Draws the frame with the actor where it is and again with it far off
    // the screen (where it stays), and sorts the pixels that differ.
    CharacterPixels characterPixels(Kestovar::SkeletonActor* actor, const std::string& dumpName);

    std::unique_ptr<ShippedDatabaseCopy> mDb;
    std::unique_ptr<MenuSounds> mSounds;
    PlayScreenCalls mPlayCalls;
    Kestovar::SharedPtr<Kestovar::Callback> mStandIns;
    Kestovar::SharedPtr<Kestovar::Callback> mPlayStandIn;
};

} // namespace Kestovar::Testing
