// The main shell as the demo launcher's host: the sibling game's reset page
// (528) puts the sibling player database back to the shipped one.

#include "ShellTestSupport.h"

#include "ZorritDemoManager.h"

#include "Database/DatabaseIterator.h"
#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;

// Serves as the shipped database of both games. LevelInfo starts empty, so any row found there
// later is progress the test added.
constexpr const char* kSchema = "CREATE TABLE Settings (Name TEXT PRIMARY KEY, Value TEXT);"
                                "CREATE TABLE LevelInfo (Level INTEGER PRIMARY KEY, Stars INTEGER);"
                                "INSERT INTO Settings VALUES ('DatabaseVersion', '1');";

TEST(SiblingLauncherHost, TheResetPageResetsTheSiblingDatabase)
{
    const int saved = Logger::mMinimalSeverityToLog;
    // Puts the threshold one above Fatal to keep the log quiet. The harness lives in the inner
    // block, so its teardown is quiet too before the old threshold returns.
    Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    {
        ShellHarness shell;
        // The shipped files have to be in the content folder before the update calls below, which
        // take their paths as the source for the player's databases.
        runSql(shell.contentFile("Data/ondrel-Lite.db"), kSchema);
        runSql(shell.contentFile("Zorrit/Data/zorrit-Lite.db"), kSchema);
        shell.start();
        ScreenManager::reset();
        // The title's boot brings both databases up to date and opens them.
        OndrelViewController& host = *shell.controller;
        host.updateDatabaseAt(host.mainUserDatabasePath(), host.mainShippedDatabasePath(), PlayerDatabases::kMainKey);
        host.updateDatabaseAt(host.siblingUserDatabasePath(), host.siblingShippedDatabasePath(),
                              PlayerDatabases::kSiblingKey);
        host.openUserDatabases();
        const std::string sibling = shell.libraryFile("zorrit-Lite.db");
        ASSERT_EQ(storedVersion(sibling), "1");
        // The two games get different rows, 1 with 3 stars and 2 with 2, so a reset of the wrong
        // database would show.
        runSql(sibling, "INSERT INTO LevelInfo VALUES (1, 3);");
        runSql(shell.libraryFile("ondrel-Lite.db"), "INSERT INTO LevelInfo VALUES (2, 2);");

        ZorritDemoManager launcher(shell.controller->mainUserDatabasePath(),
                                   {shell.content(), std::string(), shell.library(), {"en"}});
        // The controller is the launcher's host here, so the message sent below reaches the real
        // shell's handling of the reset.
        launcher.setDelegate(shell.controller.get());
        // Served, and passed on to the sibling screens.
        EXPECT_FALSE(launcher.messageRx(Message(16, 528)));

        EXPECT_TRUE(queryRows(sibling, "SELECT * FROM LevelInfo").empty()) << "the sibling progress is gone";
        EXPECT_EQ(queryRows(shell.libraryFile("ondrel-Lite.db"), "SELECT * FROM LevelInfo"),
                  std::vector<std::string>{"2|2"})
            << "the main game's progress stays";
        // Looks the database up by key, not by path as the checks above do, so a row proves that a
        // connection is open under that key again and not merely that the file is there.
        DatabaseIterator rows(1000, "SELECT Value FROM Settings WHERE Name='DatabaseVersion'");
        ASSERT_TRUE(rows.next()) << "the sibling database is open again";
        EXPECT_EQ(rows.getIntAtIndex(0), 1);
    }
    Logger::mMinimalSeverityToLog = saved;
}

} // namespace
} // namespace Ondrel::Testing
