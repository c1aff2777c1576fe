// The storyline hub shown by the real program headless from a first start,
// reached through the development entry (--screen 29)
// (tests/fixtures/Scripts/hub_screenshot.txt): its ribbons carry the stories'
// names, its counters show their icons in the icons' own colours, no picture
// covers a text at rest; and the same with a development content folder
// (--dev-content), which reads the icon pictures on a later frame.

#include "ProgramRun.h"
#include "support/host/PngReader.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Testing;

// The part of the run's output after "<kind>: " on its script line.
std::string report(const std::string& output, const std::string& kind)
{
    const std::string mark = ": " + kind + ": ";
    const size_t at = output.find(mark);
    return at == std::string::npos ? "(none)"
                                   : output.substr(at + mark.size(), output.find('\n', at) - at - mark.size());
}

class HubRun : public ::testing::TestWithParam<bool>
{
};

TEST_P(HubRun, TheHubNamesItsStoriesAndShowsItsCounters)
{
    TempFolder folder;
    std::string options = "--headless --fixed-step --fill-every 30 --frames 1000 --data-dir data --screen 29";
    if (GetParam())
    {
        fs::create_directories(folder.file("dev/Content"));
        options += " --dev-content dev";
    }
    const std::string output =
        runProgramIn(folder.path(), options + " --script " + copyScript("hub_screenshot.txt", folder.path()));
    EXPECT_NE(output.find("waited for screen 29"), std::string::npos) << output;
    EXPECT_EQ(report(output, "covered"), "ok");
    EXPECT_EQ(report(output, "fit"), "ok");

    RgbaImage hub;
    ASSERT_TRUE(readPng(folder.file("hub.png"), hub)) << output;
    const int w = hub.width;
    const int h = hub.height;
    // The first story's ribbon: its name in white letters over the blue.
    const int letters = hub.countNear(w * 35 / 100, h * 15 / 100, w * 65 / 100, h * 19 / 100, 255, 255, 255, 20);
    EXPECT_GT(letters, w * h / 2000) << "no name on the ribbon";
    // Its duck counter's icon in the duck's own yellow, not black.
    const int duck = hub.countNear(w * 55 / 100, h * 30 / 100, w * 65 / 100, h * 36 / 100, 250, 210, 60, 50);
    EXPECT_GT(duck, w * h / 20000) << "no duck beside the counter";
}

INSTANTIATE_TEST_SUITE_P(ContentFolders, HubRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithDevelopmentContent" : "Shipped");
                         });

} // namespace
