// The storyline hub shown by the real program headless from a first start,
// reached through the development entry (--screen 29): the run ends with a
// screenshot of the hub (tests/fixtures/Scripts/hub_screenshot.txt).

#include "ProgramRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing;

TEST(HubRun, TheHubShowsThroughTheDevelopmentEntry)
{
    TempFolder folder;
    const std::string output =
        runProgramIn(folder.path(), "--headless --fixed-step --fill-every 30 --frames 1000 --data-dir data "
                                    "--screen 29 --script " +
                                        copyScript("hub_screenshot.txt", folder.path()));
    EXPECT_NE(output.find("waited for screen 29"), std::string::npos) << output;
    EXPECT_GT(fs::exists(folder.file("hub.png")) ? fs::file_size(folder.file("hub.png")) : 0u, 1000u) << output;
}

} // namespace
