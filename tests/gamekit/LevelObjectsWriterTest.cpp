// What both games' editors write alike: locations, the documents read back
// by the objects-file reader, which keys and records are saved, a write that
// fails leaving the older file as it was, and the groups' companion file,
// which a save never removes or writes over when it could not be read.

#include "GameKit/LevelObjectsWriter.h"
#include "GameKit/EditorKit.h"
#include "GameKit/LevelObjectsFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

using Kestovar::Property;
using Kestovar::PropertyList;
using Kestovar::Vector2;
namespace fs = std::filesystem;

TEST(LevelObjectsWriter, LocationsHaveSixDecimalsAndAtMost29Characters)
{
    // Each number has six decimals. In the last case the float nearest to 123456789 is 123456792;
    // the first number takes 17 characters and the space one, which leaves 11 for the second and
    // cuts it right after its point.
    const struct
    {
        Vector2 position;
        const char* text;
    } cases[] = {
        {{1.5f, -2.25f}, "1.500000 -2.250000"},
        {{0.0f, 0.0f}, "0.000000 0.000000"},
        {{-12345.5f, 3.0f}, "-12345.500000 3.000000"},
        // Cut to the 29 characters that fit the buffer.
        {{-123456789.0f, -123456789.0f}, "-123456792.000000 -123456792."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameKit::locationText(c.position), c.text);
    }
    // Numbers of 39 digits before the point must not get past the limit either.
    EXPECT_LE(GameKit::locationText(Vector2(3.0e38f, -3.0e38f)).size(), 29u);
}

// The objects document and the companion document read back into what was
// written, in order.
TEST(LevelObjectsWriter, DocumentsReadBackIntoWhatWasWritten)
{
    GameKit::SavedLevelObjects level;
    // Zeta goes in before Alpha, so the ascending order checked below cannot come from the order
    // of insertion.
    PropertyList b;
    b.setValueForKey("Zeta", Property("1"));
    b.setValueForKey("Alpha", Property("two words"));
    level.objects.push_back({"first", Vector2(1.0f, 2.0f), PropertyList()});
    level.objects.push_back({"second", Vector2(-3.5f, 0.25f), b});
    level.levelProperties.setValueForKey("Music", Property("calm"));
    level.regions.push_back({{1, 2}, {5, 6}, b});
    const std::string bytes = GameKit::levelObjectsDocument(level);
    // rfind with position 0 tests only the start of the text, so this is a prefix check.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\"?>\n<Objects>", 0), 0u) << bytes;
    EXPECT_LT(bytes.find("name=\"Alpha\""), bytes.find("name=\"Zeta\"")) << "keys in ascending order";
    EXPECT_EQ(bytes.find("<Room"), std::string::npos);

    GameKit::LevelObjectsDocument read;
    // If the reader refuses the bytes, nothing below has a meaning, so the test stops here.
    ASSERT_TRUE(GameKit::readLevelObjectsFile(bytes.data(), bytes.size(), "saved.xml", read));
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[0].name, "first");
    EXPECT_EQ(read.objects[1].name, "second");
    EXPECT_EQ(read.objects[1].position, Vector2(-3.5f, 0.25f));
    EXPECT_EQ(read.objects[1].properties["Alpha"].asString(), "two words");
    EXPECT_EQ(read.properties["Music"].asString(), "calm");
    ASSERT_EQ(read.regions.size(), 1u);
    EXPECT_EQ(read.regions[0].topLeft.mX, 1);
    EXPECT_EQ(read.regions[0].bottomRight.mY, 6);

    // The names are out of alphabetical order and the middle group is empty: reading back must
    // neither sort the names nor drop the empty group.
    const std::vector<std::vector<std::string>> groups = {{"b", "a"}, {}, {"c"}};
    const std::string companion = GameKit::editorGroupsDocument(groups);
    EXPECT_EQ(GameKit::readEditorGroups(companion.data(), companion.size()), groups);
}

TEST(LevelObjectsWriter, KeyAndRecordRules)
{
    // The first list holds whole keys, the second parts found anywhere in a key: "SecondFluidType"
    // and "NumberParticlesMax" match by a part, while "Types" does not match the whole key "Type".
    const GameKit::SavedKeyRule keys{{"Type", "StarType"}, {"FluidType", "NumberParticles"}};
    PropertyList defaults;
    defaults.setValueForKey("Colour", Property("grey"));
    const struct
    {
        const char* key;
        const char* value;
        bool always;
        bool differs;
    } keyCases[] = {
        {"Type", "spout", true, true},
        {"StarType", "normal", true, true},
        {"SecondFluidType", "water", true, true},
        {"NumberParticlesMax", "3", true, true},
        {"Types", "x", false, true},
        {"Colour", "grey", false, false},
        {"Colour", "red", false, true},
        {"Weight", "1", false, true},
    };
    // The two answers are independent: "Type" is always written and also differs, since a key
    // without a default counts as different. "Colour" differs only when its value is not "grey".
    for (const auto& c : keyCases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        EXPECT_EQ(keys.isAlwaysWritten(c.key), c.always);
        EXPECT_EQ(keys.differsFromDefault(c.key, Property(c.value), defaults), c.differs);
    }

    // Three ways to leave a record out: by object file, given without its folder; by the whole
    // name, so "FOOD2" is still saved; and by a part anywhere in the name, so "x_autotrack12" is
    // not.
    const GameKit::UnsavedRecordRule records{{"shower_head.hs"}, {"FOOD"}, {"PORTAL_DOOR_", "_autotrack"}};
    const struct
    {
        const char* file;
        const char* name;
        bool leftOut;
    } recordCases[] = {
        {"/Zorrit/Objects/shower_head.hs", "a", true},     {"/Zorrit/Objects/box.hs", "FOOD", true},
        {"/Zorrit/Objects/box.hs", "FOOD2", false},        {"/Zorrit/Objects/box.hs", "my_PORTAL_DOOR_3", true},
        {"/Zorrit/Objects/box.hs", "x_autotrack12", true}, {"/Zorrit/Objects/box.hs", "track", false},
    };
    for (const auto& c : recordCases)
    {
        EXPECT_EQ(records.leavesOut(c.file, c.name), c.leftOut) << c.file << " " << c.name;
    }
}

TEST(LevelObjectsWriter, FailedWritesReportFailureAndLeaveNoTemporaryFile)
{
    std::string pattern = (fs::temp_directory_path() / "level-writer-XXXXXX").string();
    // mkdtemp writes the real folder name over the X's in pattern, so root may only be made from
    // it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    std::string error;
    const fs::path target = root / "Levels" / "a.xml";
    // "Levels" does not exist yet, so the write has to create the folder too. The second write
    // then replaces a file that is already there.
    ASSERT_TRUE(GameKit::writeEditorFile(target.string(), "old", error)) << error;
    ASSERT_TRUE(GameKit::writeEditorFile(target.string(), "new", error)) << error;
    // A folder in the target's place cannot be replaced; a file in the place
    // of a folder cannot hold the target.
    fs::create_directories(root / "Blocked" / "b.xml");
    EXPECT_FALSE(GameKit::writeEditorFile((root / "Blocked" / "b.xml").string(), "new", error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "new");
    // The unnamed stream closes at the end of this statement, so the file is in place before the
    // next write tries to use it as a folder.
    std::ofstream(root / "NotAFolder") << "x";
    EXPECT_FALSE(GameKit::writeEditorFile((root / "NotAFolder" / "c.xml").string(), "new", error));
    // Only regular files count, so the folder named b.xml does not; a temporary file left by a
    // failed write would raise the number above 2.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2u) << "a.xml and NotAFolder only";
    fs::remove_all(root);
}

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string, just like an empty one.
std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What a save does with the companion file it finds: a companion file it can
// read is written over, or removed when no group is left; anything else there
// stays exactly as it was, whatever the groups, with the reason.
TEST(LevelObjectsWriter, ACompanionFileThatCannotBeReadIsNeverRemovedOrWrittenOver)
{
    // What lies at the companion path before the save.
    enum class Found
    {
        Nothing,
        Companion,
        Truncated,
        Empty,
        OtherRoot,
        Folder,
        Link,
        TooLarge,
    };
    const std::string companion = GameKit::editorGroupsDocument({{"A", "B"}});
    // Half a document has lost its closing tags, so it is no longer well-formed XML.
    const std::string truncated = companion.substr(0, companion.size() / 2);
    // These differ from the groups in the file found, so a file written over can be told from one
    // kept.
    const std::vector<std::vector<std::string>> groups = {{"C"}};
    const std::string written = GameKit::editorGroupsDocument(groups);
    // "written" stands for the new document and a null after for no file to compare. Other texts
    // are labels for an unchanged file, which is compared with the bytes put there, not with the
    // label.
    const struct
    {
        const char* name;
        Found found;
        bool withGroups;
        // The file afterwards; nullptr: none.
        const char* after;
        const char* kept; // part of the reason; nullptr: not kept
    } cases[] = {
        {"nothing, groups", Found::Nothing, true, "written", nullptr},
        {"nothing, no groups", Found::Nothing, false, nullptr, nullptr},
        {"a companion, groups", Found::Companion, true, "written", nullptr},
        {"a companion, groups dissolved", Found::Companion, false, nullptr, nullptr},
        {"cut short, groups", Found::Truncated, true, "truncated", "not a \"LevelData\" XML document"},
        {"cut short, no groups", Found::Truncated, false, "truncated", "not a \"LevelData\" XML document"},
        {"empty", Found::Empty, false, "", "not a \"LevelData\" XML document"},
        {"another root", Found::OtherRoot, true, "<Other/>", "not a \"LevelData\" XML document"},
        {"a folder", Found::Folder, false, nullptr, "not a regular file"},
        {"a link", Found::Link, false, nullptr, "not a regular file"},
        {"too large", Found::TooLarge, true, "large", "larger than"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string pattern = (fs::temp_directory_path() / "companion-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path root = pattern;
        const fs::path path = root / "Levels" / "a.editordata";
        fs::create_directories(path.parent_path());
        std::string before;
        switch (c.found)
        {
            case Found::Nothing: break;
            case Found::Companion: before = companion; break;
            case Found::Truncated: before = truncated; break;
            case Found::Empty: break;
            case Found::OtherRoot: before = "<Other/>"; break;
            case Found::Folder: fs::create_directory(path); break;
            // The link leads to a companion file that could be read, so only its being a link can
            // be the reason for keeping it.
            case Found::Link:
                std::ofstream(root / "elsewhere") << companion;
                fs::create_symlink(root / "elsewhere", path);
                break;
            // Spaces after the root element are still valid XML, so the size alone makes this file
            // unreadable.
            case Found::TooLarge: before = companion + std::string(GameKit::MAX_COMPANION_BYTES, ' '); break;
        }
        // An empty file is created here, with before still empty. The folder and the link must be
        // skipped: writing through the link would change the file it leads to.
        if (c.found != Found::Nothing && c.found != Found::Folder && c.found != Found::Link)
        {
            std::ofstream(path, std::ios::binary) << before;
        }

        const GameKit::CompanionSave saved =
            GameKit::saveEditorGroups(path.string(), c.withGroups ? groups : decltype(groups)(), "TEST");
        // The null test comes first because a std::string must not be made from a null pointer.
        // Removing the file does not count as writing.
        EXPECT_EQ(saved.written, c.after != nullptr && std::string(c.after) == "written");
        // Keeping a file is not an error; its reason is reported in kept.
        EXPECT_TRUE(saved.error.empty()) << saved.error;
        if (c.kept != nullptr)
        {
            EXPECT_NE(saved.kept.find(c.kept), std::string::npos) << saved.kept;
        }
        else
        {
            EXPECT_EQ(saved.kept, "");
        }
        switch (c.found)
        {
            // An empty folder is the telling case, since a plain fs::remove would delete it.
            case Found::Folder: EXPECT_TRUE(fs::is_directory(path) && fs::is_empty(path)); break;
            case Found::Link:
                // Both the link and the file behind it must be untouched.
                EXPECT_EQ(fs::read_symlink(path), root / "elsewhere");
                EXPECT_EQ(fileBytes(root / "elsewhere"), companion);
                break;
            default:
                if (c.after == nullptr)
                {
                    // symlink_status looks at the path itself, so even a link leading nowhere
                    // would count as something left behind.
                    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
                }
                else
                {
                    EXPECT_EQ(fileBytes(path), std::string(c.after) == "written" ? written : before);
                }
        }
        // Each case has its own folder, so nothing found or written carries over to the next.
        fs::remove_all(root);
    }
}

} // namespace
