// The atomic writer in folders that others can reach: whatever was planted
// there (links at the target, at names a temporary file might take, hard
// links to files elsewhere), a save lands in the folder or is refused, and
// nothing outside the folder changes.

#include "AtomicFile.h"
#include "HostLog.h"

#include "support/host/PlantedLinks.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using namespace Kestovar::Host;
using Kestovar::Testing::folderTree;
using Kestovar::Testing::plantLinksAtTemporaryNames;

std::string slurp(const fs::path& file)
{
    std::string bytes;
    readWholeFile(file, bytes);
    return bytes;
}

// An inside folder where the saves go and an outside folder that the links
// planted inside point at.
class AtomicFileTest : public ::testing::Test
{
public:
    AtomicFileTest()
    {
        scratch.write("outside/victim.xml", "outside bytes");
        scratch.write("outside/folder/kept.txt", "kept");
        scratch.write("inside/source.xml", "new level");
        fs::create_directories(scratch.file("inside/Levels"));
    }

    fs::path inside(const std::string& name) const { return scratch.file("inside/" + name); }
    fs::path outside(const std::string& name) const { return scratch.file("outside/" + name); }

    // Names in the folder that a writer's temporary file would have.
    std::vector<std::string> temporariesIn(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos && !fs::is_symlink(entry.symlink_status()))
                names.push_back(name);
        }
        return names;
    }

    Kestovar::Testing::TempFolder scratch;
};

TEST_F(AtomicFileTest, SavesLandInsideTheFolderOrAreRefusedWhateverWasPlanted)
{
    struct Case
    {
        const char* what;
        std::function<void(AtomicFileTest&, const fs::path& target)> plant;
        bool saved;
    };
    const Case cases[] = {
        {"nothing there", [](AtomicFileTest&, const fs::path&) {}, true},
        {"a plain older file", [](AtomicFileTest&, const fs::path& target) { std::ofstream(target) << "older"; }, true},
        {"a link at the target to a file outside",
         [](AtomicFileTest& t, const fs::path& target) { fs::create_symlink(t.outside("victim.xml"), target); }, false},
        {"a dangling link at the target",
         [](AtomicFileTest& t, const fs::path& target) { fs::create_symlink(t.outside("made.xml"), target); }, false},
        {"a link at the target to a folder outside",
         [](AtomicFileTest& t, const fs::path& target) { fs::create_directory_symlink(t.outside("folder"), target); },
         false},
        {"a folder at the target",
         [](AtomicFileTest&, const fs::path& target) { fs::create_directories(target / "inner"); }, false},
        {"a hard link at the target to a file outside",
         [](AtomicFileTest& t, const fs::path& target) { fs::create_hard_link(t.outside("victim.xml"), target); },
         true},
        {"links at every name a temporary file could be given by count or process",
         [](AtomicFileTest& t, const fs::path& target) {
             plantLinksAtTemporaryNames(target.parent_path(), target.filename().string(), t.outside("victim.xml"),
                                        t.outside(""));
         },
         true},
    };
    struct Operation
    {
        const char* name;
        std::function<bool(AtomicFileTest&, const fs::path& target, std::string& error)> run;
    };
    const Operation operations[] = {
        {"write", [](AtomicFileTest&, const fs::path& target,
                     std::string& error) { return writeFileAtomically(target, "new level", error); }},
        {"copy", [](AtomicFileTest& t, const fs::path& target,
                    std::string& error) { return copyFileAtomically(t.inside("source.xml"), target, error); }},
        {"pieces",
         [](AtomicFileTest&, const fs::path& target, std::string& error) {
             AtomicFileWriter writer;
             return writer.open(target, error) && writer.write("new ") && writer.write("level") && writer.commit(error);
         }},
        {"rename",
         [](AtomicFileTest& t, const fs::path& target, std::string& error) {
             const fs::path made = t.inside("Levels/made.xml");
             std::ofstream(made) << "new level";
             const bool replaced = replaceFile(made, target, error);
             fs::remove(made);
             return replaced;
         }},
    };
    for (const Case& c : cases)
        for (const Operation& operation : operations)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + operation.name);
            const fs::path target = inside("Levels/one_01.xml");
            c.plant(*this, target);
            const auto outsideBefore = folderTree(scratch.file("outside"));
            const bool wasLink = fs::is_symlink(fs::symlink_status(target));
            const fs::path linkTarget = wasLink ? fs::read_symlink(target) : fs::path();

            std::string error;
            const bool saved = operation.run(*this, target, error);

            EXPECT_EQ(saved, c.saved) << error;
            EXPECT_EQ(folderTree(scratch.file("outside")), outsideBefore) << "nothing outside changes";
            if (c.saved)
            {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
                EXPECT_EQ(slurp(target), "new level");
            }
            else
            {
                EXPECT_FALSE(error.empty());
                if (wasLink)
                {
                    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(target)));
                    EXPECT_EQ(fs::read_symlink(target), linkTarget) << "the refused link stays as it was";
                }
            }
            EXPECT_TRUE(temporariesIn(inside("Levels")).empty()) << "no temporary file is left";
            fs::remove_all(inside("Levels"));
            fs::remove_all(scratch.file("outside"));
            scratch.write("outside/victim.xml", "outside bytes");
            scratch.write("outside/folder/kept.txt", "kept");
            fs::create_directories(inside("Levels"));
        }
}

// A link that appears at the target while a long write runs, or that takes
// the temporary file's place, stops the write at its commit: the target stays,
// nothing outside changes.
TEST_F(AtomicFileTest, ALinkThatAppearsDuringAWriteStopsItsCommit)
{
    const fs::path target = inside("Levels/pack.bin");
    std::ofstream(target) << "installed";
    {
        AtomicFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(target, error)) << error;
        ASSERT_TRUE(writer.write("half of the new"));
        fs::remove(target);
        fs::create_symlink(outside("victim.xml"), target);
        EXPECT_FALSE(writer.commit(error));
        EXPECT_NE(error.find("link"), std::string::npos) << error;
        EXPECT_EQ(fs::read_symlink(target), outside("victim.xml"));
    }
    fs::remove(target);
    std::ofstream(target) << "installed";
    {
        AtomicFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(target, error)) << error;
        const fs::path temporary = writer.temporaryPath();
        EXPECT_EQ(temporary.parent_path(), target.parent_path()) << "the temporary file is made beside the target";
        fs::remove(temporary);
        fs::create_symlink(outside("victim.xml"), temporary);
        EXPECT_FALSE(writer.commit(error));
        EXPECT_EQ(slurp(target), "installed");
        fs::remove(temporary);
    }
    EXPECT_EQ(slurp(outside("victim.xml")), "outside bytes");
    // A writer dropped without a commit takes its temporary file with it.
    {
        AtomicFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(target, error)) << error;
        ASSERT_TRUE(writer.write("never finished"));
    }
    EXPECT_EQ(slurp(target), "installed");
    EXPECT_TRUE(temporariesIn(inside("Levels")).empty());
}

TEST_F(AtomicFileTest, AppendingAddsToAPlainFileOfItsOwnOnly)
{
    struct Case
    {
        const char* what;
        std::function<void(AtomicFileTest&, const fs::path& target)> plant;
        const char* expected; // the file's bytes after the append; nullptr: refused
    };
    const Case cases[] = {
        {"missing", [](AtomicFileTest&, const fs::path&) {}, "line\n"},
        {"a plain file", [](AtomicFileTest&, const fs::path& target) { std::ofstream(target) << "first\n"; },
         "first\nline\n"},
        {"a link to a file outside",
         [](AtomicFileTest& t, const fs::path& target) { fs::create_symlink(t.outside("victim.xml"), target); },
         nullptr},
        {"a dangling link",
         [](AtomicFileTest& t, const fs::path& target) { fs::create_symlink(t.outside("made.log"), target); }, nullptr},
        {"a hard link to a file outside",
         [](AtomicFileTest& t, const fs::path& target) { fs::create_hard_link(t.outside("victim.xml"), target); },
         nullptr},
        {"a folder", [](AtomicFileTest&, const fs::path& target) { fs::create_directories(target); }, nullptr},
        // Refused at once rather than waiting for a reader.
        {"a named pipe that no one reads",
         [](AtomicFileTest&, const fs::path& target) { ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path target = inside("Levels/events.jsonl");
        c.plant(*this, target);
        const auto outsideBefore = folderTree(scratch.file("outside"));
        std::string error;
        const bool appended = appendToFile(target, "line\n", error);
        EXPECT_EQ(appended, c.expected != nullptr) << error;
        if (c.expected)
        {
            EXPECT_EQ(slurp(target), c.expected);
        }
        EXPECT_EQ(folderTree(scratch.file("outside")), outsideBefore);
        fs::remove_all(inside("Levels"));
        fs::create_directories(inside("Levels"));
    }
}

// What a killed download left behind goes at its next start; links and other
// names stay.
TEST_F(AtomicFileTest, LeftoverTemporariesOfOneTargetAreRemoved)
{
    const fs::path target = inside("Levels/pack.bin");
    std::string error;
    {
        AtomicFileWriter left;
        ASSERT_TRUE(left.open(target, error)) << error;
        // As a kill would leave it: a copy of the temporary stays behind.
        fs::copy_file(left.temporaryPath(), inside("Levels") / (".pack.bin.tmp-" + std::string(12, 'x')));
        fs::create_symlink(outside("victim.xml"), inside("Levels") / (".pack.bin.tmp-" + std::string(12, 'y')));
        std::ofstream(inside("Levels/.other.bin.tmp-" + std::string(12, 'z'))) << "another file's";
        std::ofstream(inside("Levels/pack.bin")) << "installed";
    }
    removeLeftoverTemporaries(target);
    const auto left = folderTree(inside("Levels"));
    EXPECT_EQ(left, (std::map<std::string, std::string>{
                        {".other.bin.tmp-zzzzzzzzzzzz", "another file's"},
                        {".pack.bin.tmp-yyyyyyyyyyyy", "-> " + outside("victim.xml").string()},
                        {"pack.bin", "installed"},
                    }));
}

// A reader takes regular files only and never waits on what it finds at a
// name: a named pipe that no one writes, a folder, a device, a link where
// links are refused and a file over the reader's limit are each refused at
// once, with the reason naming them. A link is followed where links are
// allowed, to a regular file only; below a confined folder, never.
TEST_F(AtomicFileTest, ReadersTakeRegularFilesOnlyAndNeverWait)
{
    ASSERT_EQ(::mkfifo(outside("pipe").c_str(), 0644), 0);
    struct Case
    {
        const char* what;
        std::function<fs::path(AtomicFileTest&, const fs::path& name)> plant; // the path read
        ReadOptions options;
        const char* read;   // the bytes read; nullptr: refused
        const char* reason; // part of the refusal
        bool copied;        // a copy from it, which follows links and has no limit, goes through
        bool missing = false;
    };
    const Case cases[] = {
        {"a regular file",
         [](AtomicFileTest&, const fs::path& name) {
             std::ofstream(name) << "settings";
             return name;
         },
         {},
         "settings",
         "",
         true},
        {"a named pipe that no one writes",
         [](AtomicFileTest&, const fs::path& name) {
             ::mkfifo(name.c_str(), 0644);
             return name;
         },
         {},
         nullptr,
         "is a named pipe, not a regular file",
         false},
        {"a folder",
         [](AtomicFileTest&, const fs::path& name) {
             fs::create_directories(name / "inner");
             return name;
         },
         {},
         nullptr,
         "is a folder, not a regular file",
         false},
        {"a device",
         [](AtomicFileTest&, const fs::path&) { return fs::path("/dev/zero"); },
         {},
         nullptr,
         "is a device, not a regular file",
         false},
        {"a link to a file, followed",
         [](AtomicFileTest& t, const fs::path& name) {
             fs::create_symlink(t.outside("victim.xml"), name);
             return name;
         },
         {},
         "outside bytes",
         "",
         true},
        {"a link to a file where links are refused",
         [](AtomicFileTest& t, const fs::path& name) {
             fs::create_symlink(t.outside("victim.xml"), name);
             return name;
         },
         {.followLinks = false},
         nullptr,
         "is a symbolic link",
         true},
        {"a link to a named pipe",
         [](AtomicFileTest& t, const fs::path& name) {
             fs::create_symlink(t.outside("pipe"), name);
             return name;
         },
         {},
         nullptr,
         "is a named pipe",
         false},
        {"a file over the limit",
         [](AtomicFileTest&, const fs::path& name) {
             std::ofstream(name) << "twelve bytes";
             return name;
         },
         {.maxBytes = 11},
         nullptr,
         "is larger than 11 bytes",
         true},
        {"a file at the limit",
         [](AtomicFileTest&, const fs::path& name) {
             std::ofstream(name) << "twelve bytes";
             return name;
         },
         {.maxBytes = 12},
         "twelve bytes",
         "",
         true},
        {"nothing",
         [](AtomicFileTest&, const fs::path& name) { return name; },
         {},
         nullptr,
         "No such file",
         false,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path path = c.plant(*this, inside("Levels/services.json"));
        std::string bytes = "left over", error;
        const bool read = readWholeFile(path, bytes, &error, c.options);
        EXPECT_EQ(read, c.read != nullptr) << error;
        EXPECT_EQ(bytes, c.read ? c.read : "");
        if (!c.read)
        {
            EXPECT_NE(error.find("'" + path.string() + "'"), std::string::npos) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }

        // The descriptor a reader gets is a blocking one of the same file;
        // only a missing file says it is missing.
        bool missing = true;
        const int fd = openFileForReading(path, error, c.options, &missing);
        EXPECT_EQ(fd >= 0, c.read != nullptr);
        EXPECT_EQ(missing, c.missing) << error;
        if (fd >= 0)
        {
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }

        // Through a confined folder the same, but a link is never followed.
        if (path == inside("Levels/services.json"))
        {
            const bool link = fs::is_symlink(fs::symlink_status(path));
            const ConfinedFolder folder = ConfinedFolder::open(inside(""), error);
            std::string confined = "left over";
            const bool readThere = readWholeFile(folder, "Levels/services.json", confined, &error, c.options);
            EXPECT_EQ(readThere, c.read != nullptr && !link) << error;
            EXPECT_EQ(confined, readThere ? c.read : "");
            if (!readThere)
            {
                EXPECT_NE(error.find("'" + path.string() + "'"), std::string::npos) << error;
                EXPECT_NE(error.find(link ? "is a symbolic link" : c.reason), std::string::npos) << error;
            }
            missing = true;
            const int there = openFileForReading(folder, "Levels/services.json", error, c.options, &missing);
            EXPECT_EQ(missing, c.missing) << error;
            if (there >= 0)
            {
                EXPECT_EQ(::fcntl(there, F_GETFL) & O_NONBLOCK, 0);
                ::close(there);
            }
        }

        // A copy reads its source the same way.
        const bool copied = copyFileAtomically(path, inside("copy.json"), error);
        EXPECT_EQ(copied, c.copied) << error;
        fs::remove_all(inside("Levels"));
        fs::remove(inside("copy.json"));
        fs::create_directories(inside("Levels"));
    }
}

// A reader with no report of its own says in one line why a file that is
// there was not read; a missing file is no news.
TEST_F(AtomicFileTest, AFileThatIsThereButNotReadIsNamedInOneLine)
{
    std::vector<std::string> lines;
    setLogSink([&lines](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error)
            lines.push_back(line);
    });
    const fs::path pipe = inside("Levels/catalog.plist");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::string bytes;
    EXPECT_FALSE(readWholeFileOrSay(pipe, bytes, "asset catalog"));
    EXPECT_FALSE(readWholeFileOrSay(inside("Levels/absent.plist"), bytes, "asset catalog"));
    setLogSink({});
    EXPECT_EQ(lines,
              std::vector<std::string>{"asset catalog: '" + pipe.string() + "' is a named pipe, not a regular file"});
}

// What killed writers left below a folder of this program's own goes at the
// next start, whatever their names and however deep; links named like them,
// other names, the folders others write (skipped) and whatever a link leads
// to stay as they are.
TEST_F(AtomicFileTest, LeftoverTemporariesBelowTheProgramsOwnFolderAreRemoved)
{
    const std::string letters(12, 'Q');
    scratch.write("inside/.services.json.tmp-" + letters, "killed");
    scratch.write("inside/Levels/.one_01.xml.tmp-" + letters, "killed");
    scratch.write("inside/analytics/2024/01/02/.1704150000.plist.tmp-" + letters, "killed");
    scratch.write("inside/cloud/.cloud-store.json.tmp-" + letters, "another program's write");
    scratch.write("inside/Levels/notes.tmp-" + letters, "no leading dot");
    scratch.write("inside/Levels/.short.tmp-QQQ", "too short");
    scratch.write("outside/folder/.kept.txt.tmp-" + letters, "outside");
    fs::create_symlink(outside("victim.xml"), inside("Levels/.two.xml.tmp-" + letters));
    fs::create_directory_symlink(outside("folder"), inside("linked"));
    const auto outsideBefore = folderTree(scratch.file("outside"));

    EXPECT_EQ(removeLeftoverTemporariesBelow(inside(""), {inside("cloud/")}), 3u);
    EXPECT_EQ(folderTree(scratch.file("inside")),
              (std::map<std::string, std::string>{
                  {"Levels", "<folder>"},
                  {"Levels/.short.tmp-QQQ", "too short"},
                  {"Levels/.two.xml.tmp-" + letters, "-> " + outside("victim.xml").string()},
                  {"Levels/notes.tmp-" + letters, "no leading dot"},
                  {"analytics", "<folder>"},
                  {"analytics/2024", "<folder>"},
                  {"analytics/2024/01", "<folder>"},
                  {"analytics/2024/01/02", "<folder>"},
                  {"cloud", "<folder>"},
                  {"cloud/.cloud-store.json.tmp-" + letters, "another program's write"},
                  {"linked", "-> " + outside("folder").string()},
                  {"source.xml", "new level"},
              }));
    EXPECT_EQ(folderTree(scratch.file("outside")), outsideBefore);
    // A folder that lies in a skipped one is skipped whole.
    EXPECT_EQ(removeLeftoverTemporariesBelow(inside("cloud"), {inside("")}), 0u);
    EXPECT_TRUE(fs::exists(inside("cloud/.cloud-store.json.tmp-" + letters)));
}

// A file put in place as new goes only where nothing is: whatever is at the
// name stays as it was, and the temporary file goes.
TEST_F(AtomicFileTest, AFilePutInPlaceAsNewReplacesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> plant;
        bool placed;
        bool taken;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, true, false},
        {"a file", [](const fs::path& at) { std::ofstream(at) << "another's"; }, false, true},
        {"a link", [this](const fs::path& at) { fs::create_symlink(outside("victim.xml"), at); }, false, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path target = inside("Levels/new-" + std::to_string(n++) + ".bin");
        AtomicFileWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(target, error)) << error;
        ASSERT_TRUE(writer.write("mine"));
        c.plant(target);
        bool taken = !c.taken;
        EXPECT_EQ(writer.commitAsNew(error, &taken), c.placed) << error;
        EXPECT_EQ(taken, c.taken);
        if (c.placed)
        {
            EXPECT_EQ(slurp(target), "mine");
        }
        else if (c.taken)
        {
            EXPECT_EQ(slurp(target), "another's");
        }
        else
        {
            EXPECT_EQ(fs::read_symlink(target), outside("victim.xml"));
        }
    }
    EXPECT_TRUE(temporariesIn(inside("Levels")).empty());
    EXPECT_EQ(slurp(outside("victim.xml")), "outside bytes");
}

} // namespace
