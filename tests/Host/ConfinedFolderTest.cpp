// The atomic writer and the file operations relative to a confined folder: a
// link at any part of a name is refused (also one that stays inside), a
// folder swapped for a link after it was opened still takes the write, and
// whatever fails leaves the older file and no temporary file anywhere.

#include "ConfinedFolder.h"
#include "AtomicFile.h"

#include "support/faults/FileCallFaults.h"
#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ConfinedFolderTesting
{

namespace fs = std::filesystem;
using namespace Kestovar::Host;
using Kestovar::Testing::folderTree;

// A shared folder ("inside") with a level in "Content/Levels/pack" and a
// folder outside it that planted links lead to.
class ConfinedFolderTest : public ::testing::Test
{
public:
    ConfinedFolderTest() { reset(); }

    void reset()
    {
        fs::remove_all(scratch.file("inside"));
        fs::remove_all(scratch.file("outside"));
        scratch.write("inside/Content/Levels/pack/one.xml", "installed");
        scratch.write("inside/Content/Other/kept.xml", "other");
        scratch.write("outside/one.xml", "outside bytes");
        scratch.write("outside/pack/one.xml", "outside pack");
        scratch.write("source.xml", "new level");
    }

    fs::path inside(const std::string& name) const { return scratch.file("inside/" + name); }
    fs::path outside(const std::string& name) const { return scratch.file("outside/" + name); }

    // Replaces the folder or file at `name` (inside) by a link to `to`.
    void linkInPlaceOf(const std::string& name, const fs::path& to) const
    {
        fs::remove_all(inside(name));
        fs::create_symlink(to, inside(name));
    }

    // Every name under the shared folder that a writer's temporary has.
    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : folderTree(scratch.path()))
            if (name.find(".tmp-") != std::string::npos)
                names.push_back(name);
        return names;
    }

    Kestovar::Testing::TempFolder scratch;
};

TEST_F(ConfinedFolderTest, ALinkAtAnyPartOfTheNameRefusesTheWriteAndChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(ConfinedFolderTest&)> plant;
        bool saved;
    };
    const Case cases[] = {
        {"nothing planted", [](ConfinedFolderTest&) {}, true},
        {"no folders yet (they are made)", [](ConfinedFolderTest& t) { fs::remove_all(t.inside("Content/Levels")); },
         true},
        {"the first folder a link out",
         [](ConfinedFolderTest& t) { t.linkInPlaceOf("Content", t.scratch.file("outside")); }, false},
        {"a middle folder a link out",
         [](ConfinedFolderTest& t) { t.linkInPlaceOf("Content/Levels", t.scratch.file("outside")); }, false},
        {"the last folder a link out",
         [](ConfinedFolderTest& t) { t.linkInPlaceOf("Content/Levels/pack", t.outside("pack")); }, false},
        {"a folder a link that stays inside",
         [](ConfinedFolderTest& t) { t.linkInPlaceOf("Content/Levels/pack", t.inside("Content/Other")); }, false},
        {"a dangling link where a folder would be made",
         [](ConfinedFolderTest& t) { t.linkInPlaceOf("Content/Levels", t.outside("made")); }, false},
        {"the file itself a link out",
         [](ConfinedFolderTest& t) { t.linkInPlaceOf("Content/Levels/pack/one.xml", t.outside("one.xml")); }, false},
        {"a file where a folder should be",
         [](ConfinedFolderTest& t) {
             fs::remove_all(t.inside("Content/Levels"));
             t.scratch.write("inside/Content/Levels", "a file");
         },
         false},
        {"a folder where the file should be",
         [](ConfinedFolderTest& t) {
             fs::remove(t.inside("Content/Levels/pack/one.xml"));
             fs::create_directories(t.inside("Content/Levels/pack/one.xml/inner"));
         },
         false},
    };
    struct Operation
    {
        const char* name;
        std::function<bool(const ConfinedFolder&, std::string&)> run;
    };
    const std::string source = scratch.file("source.xml");
    const Operation operations[] = {
        {"write",
         [](const ConfinedFolder& folder, std::string& error) {
             return writeFileAtomically(folder, "Content/Levels/pack/one.xml", "new level", error, 0644, true);
         }},
        {"copy",
         [&source](const ConfinedFolder& folder, std::string& error) {
             return copyFileAtomically(source, folder, "Content/Levels/pack/one.xml", error, true);
         }},
        {"pieces",
         [](const ConfinedFolder& folder, std::string& error) {
             AtomicFileWriter writer;
             return writer.open(folder, "Content/Levels/pack/one.xml", error, 0644, true) && writer.write("new ") &&
                    writer.write("level") && writer.commit(error);
         }},
    };
    for (const Case& c : cases)
        for (const Operation& operation : operations)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + operation.name);
            c.plant(*this);
            const auto insideBefore = folderTree(scratch.file("inside"));
            const auto outsideBefore = folderTree(scratch.file("outside"));
            std::string error;
            const ConfinedFolder folder = ConfinedFolder::open(scratch.file("inside"), error);
            ASSERT_TRUE(folder.isOpen()) << error;

            error.clear();
            const bool saved = operation.run(folder, error);

            EXPECT_EQ(saved, c.saved) << error;
            EXPECT_EQ(folderTree(scratch.file("outside")), outsideBefore) << "nothing outside changes";
            if (c.saved)
            {
                EXPECT_EQ(folderTree(scratch.file("inside"))["Content/Levels/pack/one.xml"], "new level");
            }
            else
            {
                EXPECT_FALSE(error.empty());
                EXPECT_EQ(folderTree(scratch.file("inside")), insideBefore) << "the older files stay as they were";
            }
            EXPECT_EQ(temporaries(), std::vector<std::string>()) << "no temporary file is left";
            reset();
        }
}

// Renames and removals take the same ways: through a link they do nothing;
// a removal of a tree takes the links in it, never what they lead to.
TEST_F(ConfinedFolderTest, RenamesAndRemovalsNeverGoThroughALink)
{
    struct Case
    {
        const char* what;
        std::function<bool(const ConfinedFolder&, std::string&)> run;
        bool done;
        std::map<std::string, std::string> changes; // inside, after; "" removed
    };
    const Case cases[] = {
        {"a rename within the folder",
         [](const ConfinedFolder& f, std::string& e) {
             return f.rename("Content/Levels/pack/one.xml", "Content/Other/kept.xml", e);
         },
         true,
         {{"Content/Levels/pack/one.xml", ""}, {"Content/Other/kept.xml", "installed"}}},
        {"a rename into a linked folder",
         [](const ConfinedFolder& f, std::string& e) {
             return f.rename("Content/Levels/pack/one.xml", "Content/Out/one.xml", e);
         },
         false,
         {}},
        {"a rename over a link",
         [](const ConfinedFolder& f, std::string& e) {
             return f.rename("Content/Levels/pack/one.xml", "Content/Other/victim", e);
         },
         false,
         {}},
        {"a rename over a folder",
         [](const ConfinedFolder& f, std::string& e) {
             return f.rename("Content/Other/kept.xml", "Content/Levels/pack", e);
         },
         false,
         {}},
        {"a removal through a linked folder",
         [](const ConfinedFolder& f, std::string& e) { return f.remove("Content/Out/one.xml", e); },
         false,
         {}},
        {"a removal of a link",
         [](const ConfinedFolder& f, std::string& e) { return f.remove("Content/Other/victim", e); },
         true,
         {{"Content/Other/victim", ""}}},
        {"a removal of a tree with links in it",
         [](const ConfinedFolder& f, std::string& e) { return f.removeAll("Content", e); },
         true,
         {{"Content", ""},
          {"Content/Levels", ""},
          {"Content/Levels/pack", ""},
          {"Content/Levels/pack/one.xml", ""},
          {"Content/Other", ""},
          {"Content/Other/kept.xml", ""},
          {"Content/Other/victim", ""},
          {"Content/Out", ""}}},
        {"a name that climbs out",
         [](const ConfinedFolder& f, std::string& e) { return f.removeAll("Content/../../outside", e); },
         false,
         {}},
        {"an absolute name",
         [this](const ConfinedFolder& f, std::string& e) { return f.remove(outside("one.xml").string(), e); },
         false,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::create_symlink(scratch.file("outside"), inside("Content/Out"));
        fs::create_symlink(outside("one.xml"), inside("Content/Other/victim"));
        auto expected = folderTree(scratch.file("inside"));
        for (const auto& [name, after] : c.changes)
            if (after.empty())
                expected.erase(name);
            else
                expected[name] = after;
        const auto outsideBefore = folderTree(scratch.file("outside"));
        std::string error;
        const ConfinedFolder folder = ConfinedFolder::open(scratch.file("inside"), error);
        ASSERT_TRUE(folder.isOpen()) << error;

        EXPECT_EQ(c.run(folder, error), c.done) << error;
        EXPECT_EQ(folderTree(scratch.file("inside")), expected);
        EXPECT_EQ(folderTree(scratch.file("outside")), outsideBefore);
        reset();
    }
}

// A folder on the way swapped for a link after the writer has opened it (as
// another program could at any moment): the write lands in the folder it
// opened, now under another name, and nothing outside changes; a write given
// up takes its temporary file from there too.
TEST_F(ConfinedFolderTest, AFolderSwappedForALinkDuringAWriteLeadsNothingOut)
{
    for (const bool commit : {true, false})
    {
        SCOPED_TRACE(commit ? "committed" : "given up");
        std::string error;
        const ConfinedFolder folder = ConfinedFolder::open(scratch.file("inside"), error);
        ASSERT_TRUE(folder.isOpen()) << error;
        const auto outsideBefore = folderTree(scratch.file("outside"));
        {
            AtomicFileWriter writer;
            ASSERT_TRUE(writer.open(folder, "Content/Levels/pack/one.xml", error)) << error;
            ASSERT_TRUE(writer.write("new level"));
            fs::rename(inside("Content/Levels"), inside("Content/Moved"));
            fs::create_symlink(scratch.file("outside"), inside("Content/Levels"));
            if (commit)
            {
                EXPECT_TRUE(writer.commit(error)) << error;
            }
        }
        EXPECT_EQ(folderTree(scratch.file("outside")), outsideBefore);
        EXPECT_EQ(folderTree(scratch.file("inside"))["Content/Moved/pack/one.xml"], commit ? "new level" : "installed");
        EXPECT_EQ(temporaries(), std::vector<std::string>());
        reset();
    }
}

// openat2 as the kernel answers it, asking for a retry (a rename elsewhere
// raced the look-up), or missing (refused by the kernel or a filter in front
// of it; from then on the process walks the parts, so it comes last): a
// folder that can be reached is reached every way, and one that cannot is
// refused every way in the same words, naming the part that stops it.
TEST_F(ConfinedFolderTest, EveryWayOfLookingUpReachesTheSameFolderOrGivesTheSameReason)
{
    fs::create_symlink(scratch.file("outside"), inside("Content/Linked"));
    fs::create_symlink(inside("Content/Levels"), inside("Content/Inside"));
    scratch.write("inside/Content/File", "a file");
    const std::pair<const char*, const char*> names[] = {
        {"Content/Levels/pack", nullptr},
        {"Content/Linked/pack", "Content/Linked' is a symbolic link"},
        {"Content/Inside/pack", "Content/Inside' is a symbolic link"},
        {"Content/File/pack", "Content/File' is not a folder"},
        {"Content/Missing/pack", "Content/Missing'"},
    };
    std::string error;
    const ConfinedFolder folder = ConfinedFolder::open(scratch.file("inside"), error);
    ASSERT_TRUE(folder.isOpen()) << error;
    std::map<std::string, std::string> first;
    for (const int answer : {0, EAGAIN, ENOSYS})
    {
        SCOPED_TRACE(answer == 0        ? "openat2 answering"
                     : answer == EAGAIN ? "openat2 asking for a retry"
                                        : "no openat2");
        const Kestovar::Testing::ScopedOpenat2Hook hook([answer] { return answer; });
        for (const auto& [name, refused] : names)
        {
            SCOPED_TRACE(name);
            error.clear();
            const ConfinedFolder found = folder.folder(name, error);
            EXPECT_EQ(found.isOpen(), refused == nullptr) << error;
            if (refused)
            {
                EXPECT_NE(error.find(refused), std::string::npos) << error;
            }
            const auto [earlier, added] = first.emplace(name, error);
            EXPECT_EQ(error, earlier->second) << "the same words every way";
        }
    }
}

} // namespace ConfinedFolderTesting
