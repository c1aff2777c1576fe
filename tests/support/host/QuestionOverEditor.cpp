/*
 * Prepares a cloud folder, runs a game program on it with a timed script, then judges the screen
 * lists it printed and the frames it saved. The script's gaps add up, so the order of its lines is
 * the order of events in the run. A failed ASSERT leaves the function at once, as the later checks
 * need what it guards: the exit code comes before the output, and reading a frame before measuring
 * it.
 */
#include "support/host/QuestionOverEditor.h"

#include "CloudKeyValueStore.h"
#include "support/host/GameRun.h"
#include "support/host/QuestionFrames.h"
#include "support/host/ScriptWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Kestovar::Testing
{

void expectQuestionOverEditorInView(const QuestionOverEditor& run, const std::string& folder)
{
    namespace fs = std::filesystem;
    // Progress another device left in the cloud store.
    {
        // The block destroys the store before the program starts on the same folder.
        Kestovar::Host::CloudKeyValueStore cloud(fs::path(folder) / "cloud");
        cloud.setString("LevelInfo", "");
        ASSERT_TRUE(cloud.synchronize());
    }
    ScriptWriter script;
    script.waitScreen(run.editorScreen);
    script.line(60, "screenshot editor.png");
    // Coming back to the foreground brings up the question, so the picture of the editor alone is
    // taken before this.
    script.line(1, "background");
    script.line(1, "foreground");
    script.waitScreen(run.dialogueScreen);
    script.line(40, "screenshot question.png");
    script.line(0, "screens");
    script.line(0, "key back");
    // The gaps count from the back key: 1 frame, then 1 + 29 = 30.
    script.line(1, "screenshot answered-1.png");
    script.line(29, "screenshot answered-30.png");
    // The question has closed.
    script.line(15, "screens");
    GameRun game{.program = run.program, .device = "phone", .fillEvery = 60, .frames = 3000};
    game.dataDir = folder + "/data";
    game.script = writeScript(fs::path(folder) / "question.txt", script.textEndingAfter(30));
    game.arguments = "--cloud-dir " + shellQuoted(folder + "/cloud") + " --edit " + shellQuoted(run.level);
    const auto [exitCode, output] = game.run();
    ASSERT_EQ(exitCode, 0) << output;
    const std::string editor = std::to_string(run.editorScreen);
    // The newline ends the match at the dialogue's id, so nothing may be listed after it. The
    // check for the editor alone works the same way: the line with the question cannot satisfy it.
    EXPECT_NE(output.find("screens: " + editor + " " + std::to_string(run.dialogueScreen) + "\n"), std::string::npos)
        << "no question over the editor:\n"
        << scriptLines(output);
    EXPECT_NE(output.find("screens: " + editor + "\n"), std::string::npos) << scriptLines(output);

    RgbaImage alone;
    ASSERT_TRUE(readPng(fs::path(folder) / "editor.png", alone));
    for (const char* name : {"question.png", "answered-1.png", "answered-30.png"})
    {
        SCOPED_TRACE(name);
        RgbaImage frame;
        ASSERT_TRUE(readPng(fs::path(folder) / name, frame));
        EXPECT_EQ(blackWhereAScreenShouldBe(frame), "");
        if (std::string(name) == "question.png")
        {
            // Below 60 percent in whole numbers: with 1000 for the editor alone, 599 passes (5990
            // < 6000) and 600 fails.
            EXPECT_LT(edgeLight(frame) * 10, edgeLight(alone) * 6) << "the editor is not dimmed under the question";
        }
    }
}

} // namespace Kestovar::Testing
