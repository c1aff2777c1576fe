#pragma once

// Fixtures for the title screen and the age gate: the game-screen fixture
// with a copy of the menus' test player database open as the main game's
// database (the test rows plus the seasonal pack, the secret levels and the
// birthday level), a stand-in for the shell that answers the messages the
// title relies on as the shell would, the silent audio output, and helpers
// to boot the title and read its widgets.

#include "ScreenTestSupport.h"

#include "Screens/Screen_AgeSelectPopup.h"
#include "Screens/Screen_TitleMenu.h"
#include "support/ScopedEnv.h"
#include "support/TempDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace OndrelTest
{

// The text of a file read through the file manager; "(none)" when no handler
// has it.
std::string readThroughFileManager(const std::string& path);

class TitleScreenTest : public GameScreenTest
{
protected:
    TitleScreenTest(int width = 320, int height = 480) : GameScreenTest(width, height) {}

    void SetUp() override;
    void TearDown() override;

    // What the shell stand-in answers.
    struct Shell
    {
        // Message 26 is answered with 27 carrying this count; -1: not at all.
        int updateSteps = 0;
        bool connected = true;
        std::string version = "v1.2.3 BUILD 45 (Jan 1 2030)";
    };

    // Pushes the title screen (with "FirstLoad" when booting) and applies the
    // push.
    Ondrel::Screen_TitleMenu* pushTitle(bool firstLoad);
    // Frames until the boot chain has finished (false after `maxFrames`).
    bool runBoot(int maxFrames = 400);
    // Boots and waits until the layout has slid into the menu.
    Ondrel::Screen_TitleMenu* bootToMenu();
    Ondrel::Screen_TitleMenu* title() const;
    Kestovar::Widget* titleWidget(int id) const;

    // The ids of the category-16 messages sent by the game since the last
    // clear (the shell stand-in's own replies left out).
    std::vector<int> sentIds() const;
    // Runs SQL on the database copy.
    bool sql(const std::string& statement) const { return mDatabase->exec(statement); }
    std::string scalar(const std::string& query) const { return mDatabase->scalar(query); }

    Shell mShell;

private:
    bool answer(const Kestovar::Message& message);

    KestovarTest::ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
    std::unique_ptr<KestovarTest::TempDatabase> mDatabase;
};

} // namespace OndrelTest
