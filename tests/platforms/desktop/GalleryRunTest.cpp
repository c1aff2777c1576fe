// The collection galleries opened by the real program headless from a first
// start, through the development entry (--screen): each script passes the
// age gate, waits for its gallery and saves a screenshot of it. The scripts
// are
// tests/fixtures/Scripts/gallery_*.txt.

#include "ProgramRun.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

namespace fs = std::filesystem;

struct Gallery
{
    int screen;
    const char* name;
};

class GalleryRun : public ::testing::TestWithParam<Gallery>
{
};

TEST_P(GalleryRun, TheScriptReachesTheGalleryAndSavesItsPicture)
{
    const Gallery& gallery = GetParam();
    Kestovar::Testing::TempFolder folder;
    const std::string script = std::string("gallery_") + gallery.name + ".txt";
    Kestovar::Testing::copyScript(script.c_str(), folder.path());
    const std::string output = Kestovar::Testing::runProgramIn(
        folder.path(), "--headless --fixed-step --fill-every 30 --frames 2000 --data-dir data --screen " +
                           std::to_string(gallery.screen) + " --script " + script);
    EXPECT_NE(output.find("waited for screen " + std::to_string(gallery.screen)), std::string::npos) << output;
    const std::string picture = folder.file(std::string("gallery_") + gallery.name + ".png");
    ASSERT_TRUE(fs::exists(picture)) << output;
    EXPECT_GT(fs::file_size(picture), 0u);
}

INSTANTIATE_TEST_SUITE_P(Galleries, GalleryRun,
                         ::testing::Values(Gallery{18, "achievements"}, Gallery{14, "collectibles"},
                                           Gallery{24, "challenges"}, Gallery{28, "food_pyramid"}),
                         [](const ::testing::TestParamInfo<Gallery>& info) { return std::string(info.param.name); });

} // namespace
