#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

struct ProgramRun
{
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs the program with `arguments` (a shell word list we write ourselves),
// after an optional command prefix such as "env -u DISPLAY".
ProgramRun runProgram(const std::string& arguments, const std::string& prefix = "")
{
    ProgramRun run;
    std::string command = prefix + std::string(ONDREL_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    {
        run.output.append(buffer.data(), got);
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class OndrelProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ondrel-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mData = pattern;
        fs::create_directories(mData / "content");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(mData, ec);
    }

    std::string folders() const
    {
        return "--data-dir " + (mData / "data").string() + " --content " + (mData / "content").string();
    }

    fs::path mData;
};

TEST_F(OndrelProgramTest, PrintsThePlatformOfEachDeviceClass)
{
    struct Case
    {
        const char* device;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"phone-hd",
         {"phone-hd (model iPhone3,1), high-resolution phone", "640x960 pixels",
          "flags 12816 = resolution 4096 | device 8192 | performance 16 | memory 512", "scale 2, simulator 0",
          "file tags:  \"-HD\", \"\"\n", "60 fps (frame interval 1)"}},
        {"iPad2,1", {"tablet (model iPad2,1)", "flags 19488", "file tags:  \"-Tab\", \"-HD\", \"\"\n"}},
        {"tablet-hd", {"flags 21536", "file tags:  \"-TabHD\", \"-Tab\", \"-HD\", \"\"\n", "1536x2048"}},
        {"player-2g", {"flags 10372", "30 fps (frame interval 2)", "file tags:  \"\"\n", "scale 1,"}},
        {"simulator", {"simulator 1", "memory 1024"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.device);
        ProgramRun run = runProgram(std::string("--headless --device ") + c.device + " " + folders());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const char* part : c.expected)
        {
            EXPECT_NE(run.output.find(part), std::string::npos) << "missing '" << part << "' in\n" << run.output;
        }
    }
}

TEST_F(OndrelProgramTest, HeadlessRunOpensAnES11ContextOfTheDeviceSizeAndMakesTheFolders)
{
    ProgramRun run = runProgram("--headless --device phone " + folders());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("graphics:   OpenGL ES-CM 1.1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("egl-surfaceless, 320x480"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("content:    " + (mData / "content").string()), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_directory(mData / "data" / "Library"));
    EXPECT_TRUE(fs::is_directory(mData / "data" / "Documents"));
}

TEST_F(OndrelProgramTest, WindowedRunWithoutADisplayFallsBackQuietly)
{
    // The README's run command on a machine with no display server.
    ProgramRun run = runProgram("--device tablet-hd " + folders(),
                                "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR ");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("tablet-hd (model iPad3,1), high-resolution tablet"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("graphics:   OpenGL ES-CM 1.1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("sdl2/offscreen, 1536x2048"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
}

TEST_F(OndrelProgramTest, InformationOptionsAndMistakes)
{
    struct Case
    {
        std::string arguments;
        int exitCode;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"--help", 0, {"Usage: ondrel", "--device NAME", "--headless", "tablet-hd", "player-2g"}},
        {"--version", 0, {"ondrel " KESTOVAR_VERSION}},
        {"--devcie tablet", 2, {"unknown option '--devcie'", "did you mean '--device'?", "ondrel --help"}},
        {"--device nokia", 2, {"unknown device 'nokia'"}},
        {"stray", 2, {"unexpected argument 'stray'"}},
        {"--headless --data-dir " + (mData / "content" / "x").string() + " --content " + (mData / "missing").string(),
         0,
         {"content:    (none)", "--content"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const char* part : c.expected)
        {
            EXPECT_NE(run.output.find(part), std::string::npos) << "missing '" << part << "' in\n" << run.output;
        }
    }
}

TEST_F(OndrelProgramTest, UnusableDataFolderFailsTheRun)
{
    std::FILE* blocker = std::fopen((mData / "blocker").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    ProgramRun run = runProgram("--headless --data-dir " + (mData / "blocker").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("not a folder"), std::string::npos) << run.output;
}

} // namespace
