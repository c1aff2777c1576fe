/*
 * Starts the real program with different command lines and checks its exit code, its printed text
 * and the files it leaves behind. The fixture gives each test a fresh temporary folder, which
 * holds the data folders, scripts, recordings and screenshots, so no test sees what another one
 * saved. A test builds its arguments as one string, runs them through runProgram, checks the exit
 * code with the output as the failure text, and then searches that output or reads the files back.
 * The text it looks for is the program's own wording, so changing a message there means changing
 * it here too.
 */
#include "support/host/GameRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

using ProgramRun = Kestovar::Testing::CommandRun;

// Runs the program with `arguments` (a shell word list we write ourselves),
// after an optional command prefix such as "env -u DISPLAY"; standard output
// and errors together.
ProgramRun runProgram(const std::string& arguments, const std::string& prefix = "")
{
    return Kestovar::Testing::runCommand(Kestovar::Testing::programCommand(ONDREL_PROGRAM, arguments, "", prefix));
}

class OndrelProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and mData can only be taken from it after the call.
        std::string pattern = (fs::temp_directory_path() / "ondrel-program-XXXXXX").string();
        // A failure leaves SetUp with mData still empty, and remove_all in TearDown then finds
        // nothing to delete.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mData = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot turn a
        // passed test into a failed one.
        fs::remove_all(mData, ec);
    }

    // Names a subfolder that SetUp does not create, which leaves the making of it to the program.
    // The path goes into the shell words without quotes, so the temporary folder's path must not
    // contain spaces.
    std::string folders() const { return "--data-dir " + (mData / "data").string(); }

    fs::path mData;
};

TEST_F(OndrelProgramTest, PrintsThePlatformOfEachDeviceClass)
{
    // Each expected part is searched for on its own, so the order in a row does not matter.
    struct Case
    {
        const char* device;
        std::vector<const char*> expected;
    };
    // The flags are a sum of bits: 4096 + 8192 + 16 + 512 = 12816 for phone-hd. The file tag parts
    // run from the label to the line end, which pins the whole list and its order; without the
    // newline a longer list could match as well. The row with iPad2,1 shows that a model name is
    // accepted in place of a device name.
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
        // The five runs share one data folder, so all but the first start with a folder that is
        // already in use.
        ProgramRun run = runProgram(std::string("--headless --frames 1 --device ") + c.device + " " + folders());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const char* part : c.expected)
        {
            EXPECT_NE(run.output.find(part), std::string::npos) << "missing '" << part << "' in\n" << run.output;
        }
    }
}

TEST_F(OndrelProgramTest, HeadlessRunOpensAnES11ContextOfTheDeviceSizeAndMakesTheFolders)
{
    ProgramRun run = runProgram("--headless --frames 1 --device phone " + folders());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("graphics:   OpenGL ES-CM 1.1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("egl-surfaceless, 320x480"), std::string::npos) << run.output;
    // The comparison needs the normal form of the built-in path, without parts such as "..".
    // lexically_normal works on the text alone and does not touch the disk.
    EXPECT_NE(run.output.find("content:    " + fs::path(ONDREL_CONTENT_DIR).lexically_normal().string()),
              std::string::npos)
        << run.output;
    // SetUp made only the parent of "data", so finding these two proves that the program created
    // the whole chain.
    EXPECT_TRUE(fs::is_directory(mData / "data" / "Library"));
    EXPECT_TRUE(fs::is_directory(mData / "data" / "Documents"));
}

TEST_F(OndrelProgramTest, WindowedRunWithoutADisplayFallsBackQuietly)
{
    // The README's run command on a machine with no display server.
    ProgramRun run = runProgram("--frames 3 --device tablet-hd " + folders(),
                                "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR ");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("tablet-hd (model iPad3,1), high-resolution tablet"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("graphics:   OpenGL ES-CM 1.1"), std::string::npos) << run.output;
    // Without --headless the run still goes through SDL, so the surface is SDL's offscreen one and
    // not egl-surfaceless, and it keeps the tablet's full pixel size.
    EXPECT_NE(run.output.find("sdl2/offscreen, 1536x2048"), std::string::npos) << run.output;
    // A run can end with 0 and still have complained on the way; the fallback counts as quiet only
    // without this text.
    EXPECT_EQ(run.output.find("no OpenGL ES"), std::string::npos) << run.output;
}

TEST_F(OndrelProgramTest, InformationOptionsAndMistakes)
{
    // The strings are owned here because some rows are put together from mData at run time, where
    // plain pointers would outlive their text.
    struct Case
    {
        std::string arguments;
        int exitCode;
        std::vector<std::string> expected;
    };
    // Requests for information end with 0 and mistakes on the command line with 2. The two bad
    // frame counts differ in kind: 0 is a number out of range, while 1x begins with a valid digit
    // and must not be read as 1.
    const Case cases[] = {
        {"--help",
         0,
         {"Usage: ondrel", "--device NAME", "--headless", "tablet-hd", "player-2g",
          "Exit codes:", "  3  a headless run ended because no frame was drawn for 10 seconds"}},
        {"--version", 0, {"ondrel " KESTOVAR_VERSION}},
        {"--devcie tablet", 2, {"unknown option '--devcie'", "did you mean '--device'?", "ondrel --help"}},
        {"--device nokia", 2, {"unknown device 'nokia'"}},
        {"stray", 2, {"unexpected argument 'stray'"}},
        {"--headless --frames 1 --data-dir " + (mData / "content" / "x").string() + " --content " +
             (mData / "missing").string(),
         2,
         {"ondrel: content folder (--content) '" + (mData / "missing").string() + "' does not exist"}},
        {"--frames 0", 2, {"'--frames' needs a whole number"}},
        {"--frames 1x", 2, {"'--frames' needs a whole number"}},
        {"--headless --frames 1 --script " + (mData / "no-such-script").string() + " " + folders(), 2, {"cannot read"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const std::string& part : c.expected)
        {
            EXPECT_NE(run.output.find(part), std::string::npos) << "missing '" << part << "' in\n" << run.output;
        }
    }
}

// Width and height from a PNG file's header; (0, 0) when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& file)
{
    // A file that cannot be opened gives an empty string, which the size check below turns into
    // (0, 0).
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type, 4 of width and
    // 4 of height. The size is tested first, so the later reads stay inside the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
    {
        return {0, 0};
    }
    // PNG stores numbers with the highest byte first: 00 00 02 80 is 2 * 256 + 128 = 640. The
    // casts matter where char is signed, since a byte of 0x80 or more would otherwise spread its
    // sign over the higher bits.
    auto u32 = [&](size_t at) {
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    return {u32(16), u32(20)};
}

TEST_F(OndrelProgramTest, HeadlessRunWritesAScreenshotOfTheLastFrameAtTheDevicesPixelSize)
{
    struct Case
    {
        const char* device;
        std::pair<int, int> size;
    };
    for (const Case& c : {Case{"phone-hd", {640, 960}}, Case{"tablet", {768, 1024}}})
    {
        SCOPED_TRACE(c.device);
        const fs::path shot = mData / (std::string(c.device) + ".png");
        ProgramRun run = runProgram(std::string("--headless --frames 120 --fixed-step --device ") + c.device +
                                    " --screenshot " + shot.string() + " " + folders());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(pngSize(shot), c.size);
    }
}

// Filling one frame in a thousand changes nothing the run does: a scripted
// screenshot and the last frame's come out as every frame filled makes them.
TEST_F(OndrelProgramTest, FillingFewFramesStillFillsTheScreenshots)
{
    // Index 0 is the run that fills every frame, index 1 the one that fills few. The keys leave
    // out the run's tag, so the two maps can be compared directly.
    std::map<std::string, std::string> images[2];
    for (int run = 0; run < 2; ++run)
    {
        // The tag keeps the runs' files and data folders apart, so the second does not start from
        // what the first one saved.
        const std::string tag = run == 0 ? "all" : "few";
        const fs::path script = mData / (tag + ".txt");
        // The script's screenshot goes beside the script.
        std::ofstream(script) << "points 320 480\n50 screenshot " << tag << "-50.png\n";
        // With one frame in 1000 filled, neither frame 50 nor the last of 120 falls due by the
        // count, so both pictures depend on the screenshot itself asking for a filled frame.
        ProgramRun result =
            runProgram("--headless --fixed-step --frames 120 --device phone --script " + script.string() +
                       " --screenshot " + (mData / (tag + "-last.png")).string() + " --data-dir " +
                       (mData / tag).string() + (run == 0 ? "" : " --fill-every 1000"));
        ASSERT_EQ(result.exitCode, 0) << result.output;
        for (const char* shot : {"-50.png", "-last.png"})
        {
            std::ifstream in(mData / (tag + shot), std::ios::binary);
            images[run][shot] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_FALSE(images[run][shot].empty()) << tag << shot;
        }
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of whole PNG files.
    EXPECT_TRUE(images[0] == images[1]) << "the screenshots differ";
    // Two equal sets would prove little if the picture never changed, so the two moments must
    // differ.
    EXPECT_NE(images[0]["-50.png"], images[0]["-last.png"]) << "the title moves on between the two";
}

TEST_F(OndrelProgramTest, RecordingAScriptedRunWritesTheSameScriptBack)
{
    const fs::path script = mData / "in.txt";
    const fs::path recorded = mData / "out.txt";
    {
        // The inner block closes the stream, so the script is complete on disk before the program
        // reads it.
        std::ofstream out(script);
        // The script gives its positions on a screen of 160 x 240 points. Several lines share a
        // frame, which also checks that their order within the frame survives, and the second
        // touch ends by a cancel instead of an up.
        out << "# a little of everything\n"
               "points 160 240\n"
               "0 tilt 0.5 -0.866025388 0\n"
               "2 down 1 80 120\n"
               "3 move 1 90 130\n"
               "3 down 2 10 20\n"
               "5 up 1 90 130\n"
               "5 cancel 2 10 20\n"
               "6 key back\n"
               "8 background\n"
               "8 foreground\n";
    }
    // Twelve frames reach past the script's last line at frame 8, so every event is played.
    ProgramRun run = runProgram("--headless --fixed-step --frames 12 --device phone --script " + script.string() +
                                " --record " + recorded.string() + " " + folders());
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::ifstream in(recorded);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The phone's screen is 320 x 480 points: the positions come back doubled.
    const char* expected = "points 320 480\n"
                           "0 tilt 0.5 -0.866025388 0\n"
                           "2 down 1 160 240\n"
                           "3 move 1 180 260\n"
                           "3 down 2 20 40\n"
                           "5 up 1 180 260\n"
                           "5 cancel 2 20 40\n"
                           "6 key back\n"
                           "8 background\n"
                           "8 foreground\n";
    // Whatever the recorder writes ahead of the points line is skipped; from there on the text
    // must match to its end, so an extra event fails too.
    const size_t body = text.find("points");
    ASSERT_NE(body, std::string::npos) << text;
    EXPECT_EQ(text.substr(body), expected);
}

// A wait holds the script until its screen is on top, and the lines after
// it keep their distance from it; a wait that never holds says so at the
// end of the run.
TEST_F(OndrelProgramTest, ScriptWaitsForAScreenAndCountsOnFromThere)
{
    const fs::path script = mData / "wait.txt";
    const fs::path recorded = mData / "out.txt";
    std::ofstream(script) << "points 320 480\n"
                             "0 wait screen 35\n" // the age gate of a first start
                             "10 key back\n"
                             "10 wait screen 99\n" // no such screen
                             "11 key back\n";
    // The data folder is new, which is what makes the program show the first start's screen 35.
    ProgramRun run = runProgram("--headless --fixed-step --frames 400 --device phone --script " + script.string() +
                                " --record " + recorded.string() + " --data-dir " + (mData / "data").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string waited = "script: frame ";
    const size_t at = run.output.find(waited);
    ASSERT_NE(at, std::string::npos) << run.output;
    // atoi stops at the colon after the number. The frame is read from the output because the test
    // cannot know it beforehand; the next check puts the full message together from it.
    const int gate = std::atoi(run.output.c_str() + at + waited.size());
    EXPECT_GT(gate, 0) << "the gate comes after the boot's first frames";
    EXPECT_NE(run.output.find("script: frame " + std::to_string(gate) + ": waited for screen 35"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("script: frame 400: still waiting for screen 99 (screens: 3 35"), std::string::npos)
        << run.output;

    std::ifstream in(recorded);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Frames count on from the wait: were it over at frame 90, the key would be recorded at 100.
    // The leading newline keeps the number from matching the tail of a longer one.
    EXPECT_NE(text.find("\n" + std::to_string(gate + 10) + " key back\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("wait"), std::string::npos) << "waits are not recorded";
    EXPECT_EQ(text.find(std::to_string(gate + 11) + " key back"), std::string::npos) << "held by the second wait";
}

TEST_F(OndrelProgramTest, UnusableDataFolderFailsTheRun)
{
    // An ordinary file takes the place where the data folder should be.
    std::FILE* blocker = std::fopen((mData / "blocker").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    // No frame limit is given, as the run has to end by itself at start-up.
    ProgramRun run = runProgram("--headless --data-dir " + (mData / "blocker").string());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("not a folder"), std::string::npos) << run.output;
}

// A level whose spout pours at 2^31 units a second (each step's catch of
// fast particles walked two billion cells for each of them): the speed is
// refused with a line naming the object's file and the property, and the
// level plays at the spout's usual speed to the end of the run.
TEST_F(OndrelProgramTest, ASpoutSpeedNoLevelCanHoldIsRefusedNamingTheFile)
{
    const fs::path levels = mData / "Levels";
    fs::create_directories(levels);
    fs::copy_file(fs::path(ONDREL_CONTENT_DIR) / "Levels" / "first_pour.png", levels / "fast_spout.png");
    std::ifstream in(fs::path(ONDREL_CONTENT_DIR) / "Levels" / "first_pour.xml");
    std::string objects((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string file = "<Property name=\"Filename\" value=\"/Objects/spout.hs\"/>";
    // This must hold before the insert: npos plus the length would wrap round to a small offset,
    // and the property would land near the start of the file.
    ASSERT_NE(objects.find(file), std::string::npos);
    // Placed right behind the Filename property, the speed belongs to the same object. 2147483648
    // is one more than a signed 32-bit number can hold.
    objects.insert(objects.find(file) + file.size(), "<Property name=\"ParticleSpeed\" value=\"2147483648\"/>");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // run. It shares the picture's base name, and only the picture is named on the command line.
    std::ofstream(levels / "fast_spout.xml") << objects;

    const ProgramRun run = runProgram("--headless --fixed-step --frames 600 --fill-every 60 --data-dir " +
                                      (mData / "data").string() + " --level " + (levels / "fast_spout.png").string());
    // A refused property must not end the run, so the exit code stays 0 although a complaint is
    // printed.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("/Objects/spout.hs (spout"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"ParticleSpeed\" must be from -1000 to 1000"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level fast_spout: "), std::string::npos) << run.output;
}

} // namespace
