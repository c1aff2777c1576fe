// The cloud key-value store's stand-in: one JSON file in a folder shared by
// several stores, which stand for several devices.

#include "CloudKeyValueStore.h"
#include "HostLog.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Kestovar::Host::CloudKeyValueStore;
using Kestovar::Host::LogLevel;

namespace
{

// A store that records what its change callback hears.
struct Device
{
    // The callback holds this device's address, so a Device has to stay where it was built: a copy
    // or move would leave the store reporting to the old one. It is set after the store has
    // opened, so whatever the store loads while opening is not in heard.
    explicit Device(const std::string& folder) : store(folder)
    {
        store.mChangeCallback = [this](const std::vector<std::string>& keys) { heard.push_back(keys); };
    }

    std::string get(const std::string& key)
    {
        std::string value = "<none>";
        store.getString(key, value);
        return value;
    }

    CloudKeyValueStore store;
    // One entry for each call of the callback, holding the keys of that call, so its size counts
    // notifications and not keys.
    std::vector<std::vector<std::string>> heard;
};

using Keys = std::vector<std::string>;

// A value moves in steps the test drives by hand: setString changes a alone, synchronize puts it
// in the file, and b takes it in when it polls. Nothing has to be waited for.
TEST(CloudKeyValueStore, AnotherDeviceSeesSynchronizedValuesThroughItsNotification)
{
    Kestovar::Testing::TempFolder folder;
    Device a(folder.file("cloud"));
    Device b(folder.file("cloud"));
    ASSERT_TRUE(a.store.isAvailable());

    a.store.setString("LevelInfo", "LN_VOLCANO:3,U,4,12500,-1;");
    EXPECT_EQ(a.get("LevelInfo"), "LN_VOLCANO:3,U,4,12500,-1;");
    b.store.poll();
    EXPECT_TRUE(b.heard.empty()) << "nothing reaches the others before synchronize";
    EXPECT_EQ(b.get("LevelInfo"), "<none>");

    ASSERT_TRUE(a.store.synchronize());
    b.store.poll();
    ASSERT_EQ(b.heard.size(), 1u);
    EXPECT_EQ(b.heard[0], Keys{"LevelInfo"});
    EXPECT_EQ(b.get("LevelInfo"), "LN_VOLCANO:3,U,4,12500,-1;");
    // With nothing new in the file a further poll must not repeat the notification, so the count
    // stays at one.
    b.store.poll();
    EXPECT_EQ(b.heard.size(), 1u);

    // A store does not hear of its own writes.
    a.store.poll();
    EXPECT_TRUE(a.heard.empty());

    // A store opened later starts with the file's values.
    Device c(folder.file("cloud"));
    EXPECT_EQ(c.get("LevelInfo"), "LN_VOLCANO:3,U,4,12500,-1;");
}

// Both devices set LevelInfo, and neither has a merge function, so the order of the two
// synchronize calls decides: b writes second and "from b" stays. Keys that just one of them set
// must survive both writes.
TEST(CloudKeyValueStore, WritersKeepEachOthersKeysAndTheLaterWriteOfAKeyWins)
{
    Kestovar::Testing::TempFolder folder;
    Device a(folder.file("cloud"));
    Device b(folder.file("cloud"));
    a.store.setString("LevelPackInfo", "LP_ONE:UP;");
    a.store.setString("LevelInfo", "from a");
    b.store.setString("CollectibleInfo", "3:UV;");
    b.store.setString("LevelInfo", "from b");
    ASSERT_TRUE(a.store.synchronize());
    ASSERT_TRUE(b.store.synchronize());

    // b took a's other key while writing; it hears of it at its next poll.
    b.store.poll();
    // LevelInfo and CollectibleInfo are missing from the list because b wrote them itself;
    // LevelPackInfo alone came from elsewhere.
    ASSERT_EQ(b.heard.size(), 1u);
    EXPECT_EQ(b.heard[0], Keys{"LevelPackInfo"});
    a.store.poll();
    ASSERT_EQ(a.heard.size(), 1u);
    // Both changes arrive in one call, and since vectors are compared, the order of the keys
    // counts too.
    EXPECT_EQ(a.heard[0], (Keys{"CollectibleInfo", "LevelInfo"}));
    for (Device* device : {&a, &b})
    {
        EXPECT_EQ(device->get("LevelPackInfo"), "LP_ONE:UP;");
        EXPECT_EQ(device->get("CollectibleInfo"), "3:UV;");
        EXPECT_EQ(device->get("LevelInfo"), "from b");
    }
}

// A value that is set but not yet written shields its key from poll: "theirs" is in the file, yet
// a keeps "mine" and hears nothing. Its own synchronize then writes over "theirs".
TEST(CloudKeyValueStore, AValueSetLocallyIsKeptUntilItIsWritten)
{
    Kestovar::Testing::TempFolder folder;
    Device a(folder.file("cloud"));
    Device b(folder.file("cloud"));
    a.store.setString("LevelInfo", "mine");
    b.store.setString("LevelInfo", "theirs");
    ASSERT_TRUE(b.store.synchronize());
    a.store.poll();
    EXPECT_EQ(a.get("LevelInfo"), "mine");
    EXPECT_TRUE(a.heard.empty());
    ASSERT_TRUE(a.store.synchronize());
    // A fresh store reads the file, which shows what was written and not just what a holds in
    // memory.
    Device c(folder.file("cloud"));
    EXPECT_EQ(c.get("LevelInfo"), "mine");
}

TEST(CloudKeyValueStore, FileIsAlwaysWholeAndABrokenOneReadsAsEmpty)
{
    Kestovar::Testing::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    {
        // The store is closed before the folder is listed, so something it left behind on closing
        // would be found as well.
        Device a(cloud);
        a.store.setString("LevelInfo", "x");
        ASSERT_TRUE(a.store.synchronize());
    }
    for (const auto& entry : std::filesystem::directory_iterator(cloud))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == CloudKeyValueStore::FILE_NAME || name == CloudKeyValueStore::LOCK_NAME) << name;
    }

    for (const char* broken : {"", "{\"values\": ", "[1, 2]", "{\"values\": {\"LevelInfo\": 5, \"A\": [\"x\"]}}"})
    {
        // Opening the stream empties the file first, so each round starts from the broken text
        // alone and not from the good file the round before has written.
        std::ofstream(cloud + "/" + CloudKeyValueStore::FILE_NAME) << broken;
        Device b(cloud);
        EXPECT_EQ(b.get("LevelInfo"), "<none>") << broken;
        b.store.setString("VexleyFoodInfo", "1:Uv;");
        ASSERT_TRUE(b.store.synchronize());
        Device c(cloud);
        EXPECT_EQ(c.get("VexleyFoodInfo"), "1:Uv;") << broken;
    }
}

TEST(CloudKeyValueStore, ARewriteIsNoticedEvenWhenTheFileLooksTheSame)
{
    Kestovar::Testing::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    const std::string file = cloud + "/" + CloudKeyValueStore::FILE_NAME;
    Device a(cloud);
    a.store.setString("LevelInfo", "aaaa");
    ASSERT_TRUE(a.store.synchronize());
    Device b(cloud);

    // Same file, same size, same modification time: only the content's
    // version tells.
    struct stat before;
    // The times are noted before the edit so that they can be put back after it.
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t value = text.find("aaaa");
    const size_t version = text.find("\"version\"");
    ASSERT_NE(value, std::string::npos);
    ASSERT_NE(version, std::string::npos);
    // Four letters for four: the text keeps its length, and with it the file its size.
    text.replace(value, 4, "bbbb");
    // Finds the first hex digit of the version's value, past the colon and the character after it.
    // A '0' becomes '1' and any other digit becomes '0', so the version differs in each case while
    // its length stays.
    const size_t digit = text.find_first_of("0123456789abcdef", text.find(':', version) + 2);
    text[digit] = text[digit] == '0' ? '1' : '0';
    // Written in place, without truncating or renaming, so that the file keeps its inode as well
    // as its size.
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);

    // Not every poll has to look at the version, so up to a whole interval of polls is allowed;
    // the loop ends at the first notification.
    for (int i = 0; i < CloudKeyValueStore::VERSION_CHECK_INTERVAL && b.heard.empty(); ++i)
    {
        b.store.poll();
    }
    ASSERT_EQ(b.heard.size(), 1u);
    EXPECT_EQ(b.get("LevelInfo"), "bbbb");
}

TEST(CloudKeyValueStore, AnUnusableFolderMakesAnUnavailableStore)
{
    Kestovar::Testing::TempFolder folder;
    // A plain file stands where the parent folder would be, so no folder can be made below it,
    // whatever rights the test runs with.
    const std::string blocker = folder.write("not-a-folder", "x");
    CloudKeyValueStore store(blocker + "/cloud");
    EXPECT_FALSE(store.isAvailable());
    // Calls on an unavailable store must come back normally: synchronize returns false, and the
    // reason is left in lastError.
    store.setString("LevelInfo", "x");
    EXPECT_FALSE(store.synchronize());
    store.poll();
    EXPECT_FALSE(store.lastError().empty());
}

// Collects the host's log lines while it lives.
struct LogLines
{
    LogLines()
    {
        Kestovar::Host::setLogSink([this](LogLevel level, const std::string& line) { lines.push_back({level, line}); });
    }
    // The sink points at this object, so it is taken out before lines is destroyed; a line logged
    // later would otherwise go to a dead vector.
    ~LogLines() { Kestovar::Host::setLogSink({}); }
    // The lines at the level holding the text.
    size_t count(LogLevel level, const std::string& text) const
    {
        size_t n = 0;
        for (const auto& [lineLevel, line] : lines)
        {
            // The comparison adds 1 for a line that matches in both level and text, and 0
            // otherwise.
            n += lineLevel == level && line.find(text) != std::string::npos;
        }
        return n;
    }
    std::vector<std::pair<LogLevel, std::string>> lines;
};

std::string fileText(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no failure of its own.
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in a folder that start with the prefix.
std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name, so a prefix
        // found further in does not count.
        if (name.rfind(prefix, 0) == 0)
        {
            names.push_back(name);
        }
    }
    return names;
}

TEST(CloudKeyValueStore, ALockHeldElsewherePutsTheWriteOffUntilALaterPoll)
{
    Kestovar::Testing::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    // Declared before the devices and so destroyed after them: what they log while closing still
    // has a sink.
    LogLines log;
    Device a(cloud);
    Device b(cloud);
    a.store.setString("LevelInfo", "from a");

    // Another program holds the lock (flock locks belong to the open file,
    // so a second open of the same file stands for it).
    const int other = ::open((cloud + "/" + CloudKeyValueStore::LOCK_NAME).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // Run on a thread of its own so that a synchronize that blocks on the lock fails the test
    // after 20 seconds and does not hang it.
    auto attempt = std::async(std::launch::async, [&] { return a.store.synchronize(); });
    if (attempt.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        ::flock(other, LOCK_UN);
        // The lock is released first, or this wait would have no end; the thread must be done with
        // the store before the test returns.
        attempt.wait();
        ::close(other);
        FAIL() << "synchronize waited for the lock";
    }
    EXPECT_FALSE(attempt.get());
    // Tells a write that is merely waiting from one that failed, as synchronize returns false for
    // both.
    EXPECT_TRUE(a.store.isPutOff());
    EXPECT_EQ(log.count(LogLevel::Info, CloudKeyValueStore::LOCK_NAME), 1u);
    EXPECT_EQ(a.get("LevelInfo"), "from a") << "the value stays set";
    a.store.poll();
    a.store.poll();
    EXPECT_TRUE(a.store.isPutOff());
    EXPECT_EQ(log.count(LogLevel::Info, CloudKeyValueStore::LOCK_NAME), 1u) << "one line while it waits";
    b.store.poll();
    EXPECT_EQ(b.get("LevelInfo"), "<none>");

    ::flock(other, LOCK_UN);
    ::close(other);
    // The poll does the waiting write itself; synchronize is not called again.
    a.store.poll();
    EXPECT_FALSE(a.store.isPutOff());
    b.store.poll();
    EXPECT_EQ(b.get("LevelInfo"), "from a");
}

// Two devices that each set a key from what they last saw and write without
// polling in between: the second write merges with the first under the lock.
TEST(CloudKeyValueStore, AWriteMergesWithWhatTheFileHoldsUnderTheLock)
{
    Kestovar::Testing::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    // Records are "name;" items; a merge is their union, in order.
    auto unite = [](const std::string&, const std::string& local, const std::string& stored) {
        std::set<std::string> items;
        for (const std::string* text : {&local, &stored})
        {
            // Takes each item with its ';' and drops text after the last one. The set sorts and
            // removes doubles: "a0;b0;" and "a0;a1;" give "a0;a1;b0;".
            for (size_t start = 0, end; (end = text->find(';', start)) != std::string::npos; start = end + 1)
            {
                items.insert(text->substr(start, end - start + 1));
            }
        }
        std::string merged;
        for (const std::string& item : items)
        {
            merged += item;
        }
        return merged;
    };
    Device a(cloud);
    Device b(cloud);
    a.store.mMergeFunction = unite;
    b.store.mMergeFunction = unite;
    std::string aWins, bWins;
    // In round 1 a has not seen b0 and sets "a0;a1;", while the file holds "a0;b0;". The merge
    // writes "a0;a1;b0;"; without it b0 would be lost. Then b, which has not seen a1, sets
    // "a0;b0;b1;" and the file ends with all four.
    for (int i = 0; i < 5; ++i)
    {
        aWins += "a" + std::to_string(i) + ";";
        bWins += "b" + std::to_string(i) + ";";
        std::string seen;
        a.store.getString("Wins", seen);
        a.store.setString("Wins", unite("", seen, aWins));
        b.store.getString("Wins", seen);
        b.store.setString("Wins", unite("", seen, bWins));
        ASSERT_TRUE(a.store.synchronize());
        ASSERT_TRUE(b.store.synchronize());
    }
    const std::string all = unite("", aWins, bWins);
    Device c(cloud);
    EXPECT_EQ(c.get("Wins"), all);
    EXPECT_EQ(b.get("Wins"), all) << "the merged value is the writer's own";
    b.store.poll();
    // All the merges since b was opened are reported together, as this is its first poll.
    ASSERT_EQ(b.heard.size(), 1u) << "the writer hears that its value changed";
    EXPECT_EQ(b.heard[0], Keys{"Wins"});

    // A value replaced on purpose is not merged.
    a.store.poll();
    // A merge would unite the new value with the stored one and bring all ten items back.
    a.store.replaceString("Wins", "");
    ASSERT_TRUE(a.store.synchronize());
    Device d(cloud);
    EXPECT_EQ(d.get("Wins"), "");
}

TEST(CloudKeyValueStore, NothingIsWrittenWhenTheFileHoldsTheValuesAlready)
{
    Kestovar::Testing::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    const std::string file = cloud + "/" + CloudKeyValueStore::FILE_NAME;
    Device a(cloud);
    Device b(cloud);
    a.store.setString("LevelInfo", "x");
    ASSERT_TRUE(a.store.synchronize());
    b.store.poll();
    // Forgets the notification of the first write, so that heard shows just what the repeated
    // values cause.
    b.heard.clear();
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // The text is compared besides the inode, since a rewrite in place would keep the inode.
    const std::string text = fileText(file);

    // The two devices know the value in different ways: a wrote it itself, b took it in by
    // polling. Setting it again must cause no write for either.
    a.store.setString("LevelInfo", "x");
    b.store.setString("LevelInfo", "x");
    ASSERT_TRUE(a.store.synchronize());
    ASSERT_TRUE(b.store.synchronize());
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced";
    EXPECT_EQ(fileText(file), text);
    a.store.poll();
    b.store.poll();
    EXPECT_TRUE(a.heard.empty());
    EXPECT_TRUE(b.heard.empty());
}

// A file under the store's name that is not a store (broken JSON, values
// that are not text, a folder) reads as empty with one error line, and is
// kept aside before the next write replaces it.
TEST(CloudKeyValueStore, AMalformedFileIsReportedAndKeptAsideBeforeItIsReplaced)
{
    // The last entry is a marker for the loop below, which makes a folder at the file's path in
    // its place.
    const std::string broken[] = {"{\"values\": ", "[1, 2]", "{\"values\": {\"LevelInfo\": 5}}", "<folder>"};
    for (const std::string& contents : broken)
    {
        SCOPED_TRACE(contents);
        Kestovar::Testing::TempFolder folder;
        const std::string cloud = folder.file("cloud");
        const std::string file = cloud + "/" + CloudKeyValueStore::FILE_NAME;
        if (contents == "<folder>")
        {
            // The inner folder gives the test something to find again once the whole folder has
            // been moved aside.
            std::filesystem::create_directories(file + "/inside");
        }
        else
        {
            folder.write("cloud/" + std::string(CloudKeyValueStore::FILE_NAME), contents);
        }
        LogLines log;
        // An optional lets the device be built inside the no-throw check and used after it;
        // emplace builds it in place, as the callback's pointer to it requires.
        std::optional<Device> a;
        ASSERT_NO_THROW(a.emplace(cloud));
        EXPECT_EQ(a->get("LevelInfo"), "<none>");
        a->store.poll();
        // Enough polls to pass a whole version check interval, so that looking at the same bad
        // file again is covered and must add no second line.
        for (int i = 0; i < CloudKeyValueStore::VERSION_CHECK_INTERVAL; ++i)
        {
            a->store.poll();
        }
        // Counted before the write, because the name of the file kept aside begins with this one
        // and a line about it could match too.
        EXPECT_EQ(log.count(LogLevel::Error, file), 1u) << "one line naming the file";

        a->store.setString("VexleyFoodInfo", "1:Uv;");
        ASSERT_TRUE(a->store.synchronize()) << a->store.lastError();
        const std::vector<std::string> aside =
            namesStartingWith(cloud, std::string(CloudKeyValueStore::FILE_NAME) + ".malformed-");
        ASSERT_EQ(aside.size(), 1u);
        if (contents == "<folder>")
        {
            EXPECT_TRUE(std::filesystem::is_directory(cloud + "/" + aside[0] + "/inside"));
        }
        else
        {
            EXPECT_EQ(fileText(cloud + "/" + aside[0]), contents);
        }
        EXPECT_EQ(log.count(LogLevel::Error, aside[0]), 1u);
        Device c(cloud);
        EXPECT_EQ(c.get("VexleyFoodInfo"), "1:Uv;");
    }
}

// Another program swaps the cloud folder with another one, over and over,
// while this device writes: each write merges the file of the folder it
// locks and writes into, never the other folder's.
TEST(CloudKeyValueStore, AWriteMergesTheFileOfTheFolderItWritesIntoWhileTheFolderIsSwapped)
{
    Kestovar::Testing::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    const std::string other = folder.file("other");
    // Each folder's file holds its own name under "Here", and the folder a
    // file that says which it is.
    for (const std::string& name : {std::string("cloud"), std::string("other")})
    {
        CloudKeyValueStore store(folder.file(name));
        store.setString("Here", name);
        ASSERT_TRUE(store.synchronize());
        // This file moves along with its folder, so it tells which folder is at a path after any
        // number of swaps.
        std::ofstream(folder.file(name + "/which")) << name;
    }
    CloudKeyValueStore device(cloud);
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!done.load())
        {
            // The exchange is a single step, so both paths name a folder at every moment; two
            // plain renames would leave gaps. Only exchanges that succeed are counted.
            if (::renameat2(AT_FDCWD, cloud.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0)
            {
                ++swaps;
            }
        }
    });
    int written = 0;
    for (int i = 0; i < 150; ++i)
    {
        // A new value each round, as a value the file already holds would not be written and the
        // round would test nothing.
        device.setString("Count", std::to_string(i));
        // Single writes may fail while the folder moves under the store; the test asks only that
        // some succeed.
        written += device.synchronize();
    }
    // The swapping has to end before the folders are read, or a path could change folders between
    // the two reads below. No fatal assertion stands before the join, since leaving with the
    // thread still running would end the program.
    done = true;
    swapper.join();
    // Without a swap and a write that went through, the checks below would pass without having
    // tested anything.
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GT(written, 0);
    // After an odd number of swaps the path "cloud" holds the folder named "other", so "Here" is
    // compared with the folder's own "which" file and not with the path.
    for (const std::string& name : {cloud, other})
    {
        const std::string which = fileText(name + "/which");
        CloudKeyValueStore reader(name);
        std::string here;
        EXPECT_TRUE(reader.getString("Here", here));
        EXPECT_EQ(here, which) << "the other folder's file was merged into this one";
    }
}

} // namespace
