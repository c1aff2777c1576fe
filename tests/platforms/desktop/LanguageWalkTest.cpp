// A player switches the game to French on the settings page and back to
// English, played by the real program headless with the fixed step from a
// fresh user folder. The first run passes the age gate, opens the settings
// page from the title, reads it in English, taps the language button once and
// reads the page again in French. The second run starts in French, reads the
// settings page, and taps the language button on through every language the
// texts carry until English comes round again. What the page shows is read
// through the script's "texts" line: the texts of its shown labels and
// buttons.

#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The first column of the first row, or "" without one.
std::string firstValue(const std::string& file, const std::string& sql)
{
    std::string value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
        {
            if (const unsigned char* text = sqlite3_column_text(statement, 0))
                value = reinterpret_cast<const char*>(text);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// Screens by the numbers the program prints, and the taps of the walk in the
// phone's 320 x 480 points.
constexpr int kTitle = 3, kSettings = 7, kAgeGate = 35;
constexpr int kSettingsX = 32, kSettingsY = 430;  // the title's settings button
constexpr int kLanguageX = 160, kLanguageY = 197; // the settings page's language button

class Script
{
public:
    void line(long gap, const std::string& event)
    {
        mFrame += gap;
        mText << mFrame << " " << event << "\n";
    }
    void waitScreen(int screen) { line(1, "wait screen " + std::to_string(screen)); }
    void tap(long gap, int x, int y)
    {
        line(gap, "down 1 " + std::to_string(x) + " " + std::to_string(y));
        line(2, "up 1 " + std::to_string(x) + " " + std::to_string(y));
    }
    // From the title, once its menu has slid up into place (until then the
    // lead character stands where the settings button comes): the settings
    // page once it has slid in, and its texts.
    void openSettings()
    {
        waitScreen(kTitle);
        tap(600, kSettingsX, kSettingsY);
        waitScreen(kSettings);
        line(90, "texts");
    }
    // The language button; the page is built again at once in the next
    // language.
    void nextLanguage()
    {
        tap(10, kLanguageX, kLanguageY);
        line(30, "wait screen " + std::to_string(kSettings));
        line(30, "texts");
    }
    std::string text() const { return "points 320 480\n" + mText.str() + std::to_string(mFrame + 30) + " quit\n"; }

private:
    long mFrame = 0;
    std::ostringstream mText;
};

class LanguageWalkTest : public testing::Test
{
protected:
    // Runs the program on the script with the walk's user folder; returns the
    // settings page's texts, one entry per "texts" line.
    std::vector<std::string> run(const Script& script, const std::string& name)
    {
        Kestovar::Testing::GameRun game{.program = ONDREL_PROGRAM, .device = "phone", .fillEvery = 60, .frames = 20000};
        game.dataDir = mData.path() + "/data";
        game.script = Kestovar::Testing::writeScript(fs::path(mData.path()) / (name + ".txt"), script.text());
        const auto [exitCode, output] = game.run();
        EXPECT_EQ(exitCode, 0) << output;

        std::vector<std::string> pages;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line))
        {
            EXPECT_EQ(line.find("still waiting for"), std::string::npos) << line;
            if (const size_t at = line.find(": texts: "); line.rfind("script: ", 0) == 0 && at != std::string::npos)
                pages.push_back(line.substr(at + 9));
        }
        return pages;
    }

    std::string preferredLanguage() const
    {
        return firstValue(mData.path() + "/data/Library/ondrel-Lite.db",
                          "SELECT EventStringValue FROM PlayerData WHERE EventName='PreferredLanguage'");
    }

    Kestovar::Testing::TempFolder mData;
};

// What the settings page shows in a language: its heading, the back and
// profile buttons and the language button's name.
struct Page
{
    const char* language;
    std::vector<const char*> texts;
};

// (The globe before the language's name is an icon of the game's fonts.)
const Page kEnglish{"ENGLISH_NTSC", {"Settings", "Back", "✈ English", "Profile", "Credits"}};
const Page kFrench{"FRENCH_NTSC", {"Paramètres", "Retour", "✈ Français", "Profil", "Crédits"}};
const Page kItalian{"ITALIAN", {"Impostazioni", "Indietro", "✈ Italiano", "Profilo", "Crediti"}};
const Page kGerman{"GERMAN", {"Einstellungen", "Zurück", "✈ Deutsch", "Profil", "Mitwirkende"}};
const Page kSpanish{"SPANISH_NTSC", {"Ajustes", "Atrás", "✈ Español", "Perfil", "Créditos"}};

void expectPage(const std::string& shown, const Page& page)
{
    SCOPED_TRACE(page.language);
    for (const char* text : page.texts)
        EXPECT_NE(shown.find(std::string(" | ") + text + " | "), std::string::npos)
            << "\"" << text << "\" not among: " << shown;
    // No key without its text, in any form.
    EXPECT_EQ(shown.find("*L*"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("*S*"), std::string::npos) << shown;
}

TEST_F(LanguageWalkTest, FrenchShowsOnTheSettingsPageAndOnTheNextStartAndEnglishComesBack)
{
    // A new player: the age gate's wheel turned to 5, continue, and continue
    // again on the notice; then the settings page and the language button.
    Script first;
    first.waitScreen(kAgeGate);
    first.line(30, "down 1 122 290");
    for (int y = 270; y >= 190; y -= 20)
        first.line(2, "move 1 122 " + std::to_string(y));
    first.line(2, "up 1 122 190");
    first.tap(68, 160, 378);
    first.tap(78, 160, 378);
    first.openSettings();
    first.nextLanguage();
    std::vector<std::string> pages = run(first, "first");
    ASSERT_EQ(pages.size(), 2u);
    // Texts are read with a separator on both sides.
    expectPage(" | " + pages[0] + " | ", kEnglish);
    expectPage(" | " + pages[1] + " | ", kFrench);
    EXPECT_EQ(preferredLanguage(), "FRENCH_NTSC");

    // The next start is in French; the button goes on through the languages
    // the texts carry, in the offered order, and English comes round again.
    Script second;
    second.openSettings();
    const std::vector<const Page*> cycle{&kItalian, &kGerman, &kSpanish, &kEnglish};
    for (size_t i = 0; i < cycle.size(); ++i)
        second.nextLanguage();
    pages = run(second, "second");
    ASSERT_EQ(pages.size(), 1 + cycle.size());
    expectPage(" | " + pages[0] + " | ", kFrench);
    for (size_t i = 0; i < cycle.size(); ++i)
        expectPage(" | " + pages[i + 1] + " | ", *cycle[i]);
    EXPECT_EQ(preferredLanguage(), "ENGLISH_NTSC");
}

} // namespace
