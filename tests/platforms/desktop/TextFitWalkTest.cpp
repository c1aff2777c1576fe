// Every text the main game draws fits its widget, in each of the five
// languages of its text table: the real program, started headless from a
// fresh user folder in the language (LANGUAGE), walks its screens and, on
// each, prints the texts that do not fit (the script's "fit" line: a text
// drawn wider or taller than its widget's room, off the screen, or too small
// to read). One walk goes from the hub (the development entry) through the
// main menu, the pack select and its galleries, the title with its settings,
// profile, reset and credits pages, the test screens (--dev-buttons) and the
// pause overlay to a level list; another from the challenges through the
// second storyline's pack select to the food pyramid.

#include "support/host/CommandRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Screens by the numbers the program prints.
constexpr int kLevelSelect = 2, kTitle = 3, kMainMenu = 4, kPackSelect = 5, kPause = 6, kSettings = 7, kDialogue = 13,
              kCollectibles = 14, kCredits = 16, kAnimationTest = 17, kAchievements = 18, kAchievementsTest = 19,
              kAlert = 23, kChallenges = 24, kProfile = 26, kReset = 27, kFoodPyramid = 28, kHub = 29, kAgeGate = 35;

// One step of a walk: a tap (in the phone's 320 x 480 points), the back key,
// a wait for a screen (then the fit of its texts is printed, under the
// stop's name) or for a level, or a pause.
struct Step
{
    enum Kind
    {
        Tap,
        Back,
        Stop,
        Level,
        Pause,
        Texts,
    };
    Step(Kind kind_, int a_ = 0, int b_ = 0, const char* name_ = "") : kind(kind_), a(a_), b(b_), name(name_) {}

    Kind kind;
    int a; // x, a screen, or frames
    int b; // y
    const char* name;
};

Step tap(int x, int y)
{
    return Step(Step::Tap, x, y);
}
Step back()
{
    return Step(Step::Back);
}
Step stop(int screen, const char* name)
{
    return Step(Step::Stop, screen, 0, name);
}
Step level(const char* name)
{
    return Step(Step::Level, 0, 0, name);
}
Step pause(int frames)
{
    return Step(Step::Pause, frames);
}
Step texts()
{
    return Step(Step::Texts);
}

class Walk
{
public:
    void line(long gap, const std::string& event)
    {
        mFrame += gap;
        mText << mFrame << " " << event << "\n";
    }
    void run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps)
        {
            switch (s.kind)
            {
                case Step::Tap:
                    line(40, "down 1 " + std::to_string(s.a) + " " + std::to_string(s.b));
                    line(2, "up 1 " + std::to_string(s.a) + " " + std::to_string(s.b));
                    break;
                case Step::Back: line(40, "key back"); break;
                case Step::Stop:
                    line(1, "wait screen " + std::to_string(s.a));
                    // Texts are fitted as the screen is built; some slide in.
                    line(60, "fit");
                    mStops.emplace_back(s.name);
                    break;
                case Step::Level: line(1, std::string("wait level ") + s.name); break;
                case Step::Pause: mFrame += s.a; break;
                case Step::Texts: line(1, "texts"); break;
            }
        }
    }
    // The age gate of a first start: the wheel turned to 5, continue twice.
    void ageGate()
    {
        run({stop(kAgeGate, "age gate")});
        line(30, "down 1 122 290");
        for (int y = 270; y >= 190; y -= 20)
            line(2, "move 1 122 " + std::to_string(y));
        line(2, "up 1 122 190");
        run({pause(28), tap(160, 378), pause(38), tap(160, 378)});
    }
    std::string text() const { return "points 320 480\n" + mText.str() + std::to_string(mFrame + 30) + " quit\n"; }
    const std::vector<std::string>& stops() const { return mStops; }

private:
    long mFrame = 0;
    std::ostringstream mText;
    std::vector<std::string> mStops;
};

// From the hub, pushed over the title at the first start, through the menus.
std::vector<Step> menusWalk()
{
    return {
        stop(kHub, "hub"),
        back(),
        stop(kMainMenu, "main menu"),
        tap(160, 200),
        stop(kPackSelect, "pack select"),
        pause(400),
        tap(272, 440),
        stop(kAchievements, "achievements"),
        back(),
        stop(kPackSelect, "pack select again"),
        pause(400),
        tap(48, 440),
        stop(kCollectibles, "collectibles"),
        back(),
        stop(kPackSelect, "pack select once more"),
        pause(400),
        tap(47, 28),
        stop(kMainMenu, "main menu again"),
        tap(32, 437),
        stop(kTitle, "title"),
        pause(300),
        tap(160, 355),
        stop(kDialogue, "the show's question"),
        back(),
        stop(kTitle, "title again"),
        pause(300),
        tap(32, 428),
        stop(kSettings, "settings"),
        tap(160, 302),
        stop(kProfile, "profile"),
        tap(160, 115),
        stop(kReset, "reset"),
        back(),
        stop(kProfile, "profile again"),
        back(),
        stop(kSettings, "settings again"),
        tap(160, 355),
        stop(kCredits, "credits"),
        texts(),
        back(),
        stop(kSettings, "settings once more"),
        back(),
        stop(kTitle, "title once more"),
        pause(300),
        tap(211, 19),
        stop(kAnimationTest, "animation test"),
        back(),
        stop(kTitle, "title after the test"),
        pause(300),
        tap(253, 19),
        stop(kAchievementsTest, "achievements test"),
        back(),
        stop(kTitle, "title last"),
        pause(300),
        tap(70, 330),
        level("seasonal_01"),
        back(),
        stop(kPause, "pause overlay"),
        tap(160, 230),
        stop(kLevelSelect, "level select"),
        tap(125, 118),
        stop(kAlert, "a locked level's alert"),
    };
}

// From the challenges, pushed over the title, to the second storyline's
// packs and the food pyramid.
std::vector<Step> secondStorylineWalk()
{
    return {
        stop(kChallenges, "challenges"),
        back(),
        stop(kPackSelect, "second storyline's pack select"),
        pause(400),
        tap(198, 442),
        stop(kFoodPyramid, "food pyramid"),
    };
}

struct Language
{
    const char* code; // the value of LANGUAGE
    const char* name;
    const char* credit; // a line of the credits in the language
};

class TextFitWalk : public testing::TestWithParam<Language>
{
protected:
    // Runs the walk from a fresh user folder; expects every fit line "ok".
    // Returns the program's output.
    std::string walk(const std::vector<Step>& steps, const std::string& options)
    {
        Kestovar::Testing::TempFolder data;
        Walk walk;
        walk.ageGate();
        walk.run(steps);
        const fs::path file = fs::path(data.path()) / "walk.txt";
        std::ofstream(file) << walk.text();
        const std::string command = "LANGUAGE=" + std::string(GetParam().code) + " " + ONDREL_PROGRAM +
                                    " --device phone --headless --fixed-step --fill-every 60 --frames 20000 " +
                                    options + " --data-dir '" + data.path() + "/data' --script '" + file.string() +
                                    "' 2>&1";
        const auto [exitCode, output] = Kestovar::Testing::runCommand(command);
        EXPECT_EQ(exitCode, 0) << output;

        std::vector<std::string> fits;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
        {
            EXPECT_EQ(line.find("still waiting for"), std::string::npos) << line;
            if (const size_t at = line.find(": fit: "); line.rfind("script: ", 0) == 0 && at != std::string::npos)
                fits.push_back(line.substr(at + 7));
        }
        EXPECT_EQ(fits.size(), walk.stops().size()) << output;
        for (size_t i = 0; i < fits.size() && i < walk.stops().size(); ++i)
            EXPECT_EQ(fits[i], "ok") << "on the " << walk.stops()[i];
        return output;
    }
};

TEST_P(TextFitWalk, TheMenusTextsFitTheirWidgets)
{
    const std::string output = walk(menusWalk(), "--screen 29 --dev-buttons");
    // The credits are in the language too.
    const size_t at = output.find(": texts: ");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string credits = output.substr(at, output.find('\n', at) - at);
    EXPECT_NE(credits.find(GetParam().credit), std::string::npos) << credits;
}

TEST_P(TextFitWalk, TheSecondStorylinesTextsFitTheirWidgets)
{
    walk(secondStorylineWalk(), "--screen 24");
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitWalk,
                         testing::Values(Language{"en", "English", "Made with the Kestovar engine"},
                                         Language{"fr", "French", "Fait avec le moteur Kestovar"},
                                         Language{"it", "Italian", "Fatto con il motore Kestovar"},
                                         Language{"de", "German", "Gemacht mit der Kestovar-Engine"},
                                         Language{"es", "Spanish", "Hecho con el motor Kestovar"}),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

} // namespace
