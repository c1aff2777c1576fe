// The collection galleries opened by the real program headless from a first
// start, through the development entry (--screen): each script passes the
// age gate, waits for its gallery and saves a screenshot of it. The scripts
// are
// tests/fixtures/Scripts/gallery_*.txt.

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

namespace fs = std::filesystem;

std::string runProgram(const std::string& arguments, const fs::path& folder)
{
    const std::string command =
        "cd '" + folder.string() + "' && " + std::string(ONDREL_PROGRAM) + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    pclose(pipe);
    return output;
}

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
    fs::copy_file(fs::path(GALLERY_SCRIPTS_DIR) / script, fs::path(folder.path()) / script);
    const std::string output = runProgram("--headless --fixed-step --fill-every 30 --frames 2000 --data-dir data "
                                          "--screen " +
                                              std::to_string(gallery.screen) + " --script " + script,
                                          folder.path());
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
