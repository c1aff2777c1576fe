/*
 * Loads subtitle tables, where each row holds a sound file name, a speaker and one text per
 * language, and checks what lookups by name and language return. One test goes through the file
 * loader, the other hands a table straight to the parser. Results land in static tables, which the
 * fixture empties around each test.
 */
#include "TextFixture.h"

using namespace Kestovar;

namespace
{

using SubtitleTableTest = TextFixture;

TEST_F(SubtitleTableTest, SpeakerColumnAndLanguages)
{
    mFiles.setFile("/Script/Subtitles.txt", "\xEF\xBB\xBFSOUND_FILE_REFERENCE\tCharacter_Name\tENGLISH\tFRENCH\r\n"
                                            "vo_01.wav\tMira\tHello\tBonjour\t\r\n"
                                            "vo_02.wav\tOtto\tBye\tSalut\t\r\n");
    // An empty list means no filter, so every language column is kept.
    std::vector<Language> all;
    TextManager::loadSubtitlesFromTSV("/Script/Subtitles.txt", all);

    struct Case
    {
        std::string key;
        Language language;
        std::string text;
        std::string speaker;
        bool exists;
    };
    // "*S*" marks a name missing from a loaded language, "*L*" a language that was not loaded. The
    // empty name gives empty text without a marker.
    const Case cases[] = {
        {"vo_01.wav", ENGLISH_NTSC, "Hello", "Mira", true},
        {"vo_01.wav", FRENCH_NTSC, "Bonjour", "Mira", true},
        {"vo_02.wav", FRENCH_NTSC, "Salut", "Otto", true},
        {"vo_03.wav", ENGLISH_NTSC, "vo_03.wav*S*", "ERR *S*", false},
        {"vo_01.wav", GERMAN, "vo_01.wav*L*", "ERR *L*", false},
        {"", ENGLISH_NTSC, "", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const TextManager::SubtitleInfo info = TextManager::getSubtitle(c.key, c.language);
        EXPECT_EQ(info.text, c.text);
        EXPECT_EQ(info.speaker, c.speaker);
        EXPECT_EQ(TextManager::subtitleExists(c.key, c.language), c.exists);
    }
    EXPECT_EQ(TextManager::mSubtitles.count(UNKNOWN_LANGUAGE), 0u) << "the speaker column has no language";
    EXPECT_TRUE(TextManager::mDictionary.empty()) << "subtitles are kept apart from texts";
}

TEST_F(SubtitleTableTest, FilterAndDefaultSpeakerColumn)
{
    // Without a "character_name" header, column 1 holds the speaker.
    const std::string table = "SOUND_FILE_REFERENCE\tWho\tENGLISH\tGERMAN\n"
                              "a.wav\tMira\tHi\tHallo\t\n"
                              "b.wav\tOtto\tYes\tJa\n";
    // The parser takes its filter from this static list. With a single language in it, that
    // language also becomes current, so the lookups below can leave the language out.
    TextManager::mLanguagesToLoad = {GERMAN};
    ASSERT_TRUE(TextManager::parseSubtitleTable(table.data(), table.size()));
    EXPECT_EQ(TextManager::mCurrentLanguage, GERMAN);
    EXPECT_EQ(TextManager::getSubtitle("a.wav").text, "Hallo");
    EXPECT_EQ(TextManager::getSubtitle("b.wav").text, "Ja");
    EXPECT_EQ(TextManager::getSubtitle("b.wav").speaker, "Otto");
    EXPECT_TRUE(TextManager::subtitleExists("a.wav"));
    EXPECT_FALSE(TextManager::subtitleExists("a.wav", ENGLISH_NTSC));

    const std::string wrong = "TEXT_ID\tENGLISH\nPLAY\tPlay\t\n";
    EXPECT_FALSE(TextManager::parseSubtitleTable(wrong.data(), wrong.size()));
    // The rejected table leaves the German subtitles loaded before as they were.
    EXPECT_EQ(TextManager::mSubtitles.size(), 1u);
}

} // namespace
