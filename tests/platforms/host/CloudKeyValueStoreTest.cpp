// The cloud key-value store's stand-in: one JSON file in a folder shared by
// several stores, which stand for several devices.

#include "host/CloudKeyValueStore.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using Kestovar::Host::CloudKeyValueStore;

namespace
{

// A store that records what its change callback hears.
struct Device
{
    // The callback captures this, so a Device must stay where it was built: a copy's callback
    // would still record into the original. It is set once the store is constructed, so values
    // loaded on opening are not recorded.
    explicit Device(const std::string& folder) : store(folder)
    {
        // One entry per notification, so heard.size() counts calls, not keys.
        store.mChangeCallback = [this](const std::vector<std::string>& keys) { heard.push_back(keys); };
    }

    std::string get(const std::string& key)
    {
        // getString leaves the value untouched for a missing key, so the marker tells a missing
        // key from one holding an empty text.
        std::string value = "<none>";
        store.getString(key, value);
        return value;
    }

    CloudKeyValueStore store;
    std::vector<std::vector<std::string>> heard;
};

using Keys = std::vector<std::string>;

TEST(CloudKeyValueStore, AnotherDeviceSeesSynchronizedValuesThroughItsNotification)
{
    KestovarTest::TempFolder folder;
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
    // A poll with nothing new in the file must not repeat the notification.
    b.store.poll();
    EXPECT_EQ(b.heard.size(), 1u);

    // A store does not hear of its own writes.
    a.store.poll();
    EXPECT_TRUE(a.heard.empty());

    // A store opened later starts with the file's values.
    Device c(folder.file("cloud"));
    EXPECT_EQ(c.get("LevelInfo"), "LN_VOLCANO:3,U,4,12500,-1;");
}

TEST(CloudKeyValueStore, WritersKeepEachOthersKeysAndTheLaterWriteOfAKeyWins)
{
    KestovarTest::TempFolder folder;
    Device a(folder.file("cloud"));
    Device b(folder.file("cloud"));
    a.store.setString("LevelPackInfo", "LP_ONE:UP;");
    a.store.setString("LevelInfo", "from a");
    b.store.setString("CollectibleInfo", "3:UV;");
    b.store.setString("LevelInfo", "from b");
    // The order of these two calls decides the result. a writes "from a" first; b then merges its
    // pending values over the file, so its LevelInfo replaces a's while a's LevelPackInfo
    // survives.
    ASSERT_TRUE(a.store.synchronize());
    ASSERT_TRUE(b.store.synchronize());

    // b took a's other key while writing; it hears of it at its next poll.
    b.store.poll();
    ASSERT_EQ(b.heard.size(), 1u);
    // LevelInfo is absent although a wrote it too: b's own pending value won, so nothing changed
    // for b.
    EXPECT_EQ(b.heard[0], Keys{"LevelPackInfo"});
    a.store.poll();
    ASSERT_EQ(a.heard.size(), 1u);
    // The extra parentheses keep the comma inside one macro argument. The vectors are compared in
    // order, so the order of the reported keys is checked too.
    EXPECT_EQ(a.heard[0], (Keys{"CollectibleInfo", "LevelInfo"}));
    for (Device* device : {&a, &b})
    {
        EXPECT_EQ(device->get("LevelPackInfo"), "LP_ONE:UP;");
        EXPECT_EQ(device->get("CollectibleInfo"), "3:UV;");
        EXPECT_EQ(device->get("LevelInfo"), "from b");
    }
}

TEST(CloudKeyValueStore, AValueSetLocallyIsKeptUntilItIsWritten)
{
    KestovarTest::TempFolder folder;
    Device a(folder.file("cloud"));
    Device b(folder.file("cloud"));
    a.store.setString("LevelInfo", "mine");
    b.store.setString("LevelInfo", "theirs");
    ASSERT_TRUE(b.store.synchronize());
    // The poll meets "theirs" in the file while "mine" is still unwritten. The pending value hides
    // it, and no change is reported.
    a.store.poll();
    EXPECT_EQ(a.get("LevelInfo"), "mine");
    EXPECT_TRUE(a.heard.empty());
    ASSERT_TRUE(a.store.synchronize());
    Device c(folder.file("cloud"));
    EXPECT_EQ(c.get("LevelInfo"), "mine");
}

TEST(CloudKeyValueStore, FileIsAlwaysWholeAndABrokenOneReadsAsEmpty)
{
    KestovarTest::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    {
        Device a(cloud);
        a.store.setString("LevelInfo", "x");
        ASSERT_TRUE(a.store.synchronize());
    }
    // Any other name here, such as a temporary file left behind by the write, fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(cloud))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == CloudKeyValueStore::FILE_NAME || name == CloudKeyValueStore::LOCK_NAME) << name;
    }

    // The cases include JSON cut short, a top-level array where an object is expected, and an
    // object whose values are a number and an array instead of strings.
    for (const char* broken : {"", "{\"values\": ", "[1, 2]", "{\"values\": {\"LevelInfo\": 5, \"A\": [\"x\"]}}"})
    {
        // Opening truncates what the previous round's synchronize wrote, so each round starts from
        // its own broken content.
        std::ofstream(cloud + "/" + CloudKeyValueStore::FILE_NAME) << broken;
        Device b(cloud);
        EXPECT_EQ(b.get("LevelInfo"), "<none>") << broken;
        // A broken file must not block writing either: the next synchronize replaces it with one
        // that c can read.
        b.store.setString("VexleyFoodInfo", "1:Uv;");
        ASSERT_TRUE(b.store.synchronize());
        Device c(cloud);
        EXPECT_EQ(c.get("VexleyFoodInfo"), "1:Uv;") << broken;
    }
}

TEST(CloudKeyValueStore, ARewriteIsNoticedEvenWhenTheFileLooksTheSame)
{
    KestovarTest::TempFolder folder;
    const std::string cloud = folder.file("cloud");
    const std::string file = cloud + "/" + CloudKeyValueStore::FILE_NAME;
    Device a(cloud);
    a.store.setString("LevelInfo", "aaaa");
    ASSERT_TRUE(a.store.synchronize());
    // b has to open before the rewrite, so that it holds "aaaa" and has a change to notice.
    Device b(cloud);

    // Same file, same size, same modification time: only the content's
    // version tells.
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t value = text.find("aaaa");
    const size_t version = text.find("\"version\"");
    ASSERT_NE(value, std::string::npos);
    ASSERT_NE(version, std::string::npos);
    text.replace(value, 4, "bbbb");
    // The search starts past the colon because the "e" in "version" would itself count as a hex
    // digit. The digit found is always changed to a different one: 0 becomes 1, and any other, say
    // 7, becomes 0. The length stays the same.
    const size_t digit = text.find_first_of("0123456789abcdef", text.find(':', version) + 2);
    text[digit] = text[digit] == '0' ? '1' : '0';
    // Opened without O_TRUNC and overwritten in place, so it remains the same file with the same
    // size.
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // This has to follow the write, which would otherwise leave a new modification time.
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);

    // Not every poll need compare the version, so the change may take up to VERSION_CHECK_INTERVAL
    // polls to be heard. The loop ends at the first notification.
    for (int i = 0; i < CloudKeyValueStore::VERSION_CHECK_INTERVAL && b.heard.empty(); ++i)
    {
        b.store.poll();
    }
    ASSERT_EQ(b.heard.size(), 1u);
    EXPECT_EQ(b.get("LevelInfo"), "bbbb");
}

TEST(CloudKeyValueStore, AnUnusableFolderMakesAnUnavailableStore)
{
    KestovarTest::TempFolder folder;
    // A regular file stands where a parent folder is needed, so the cloud folder cannot be created
    // whatever the user's permissions.
    const std::string blocker = folder.write("not-a-folder", "x");
    CloudKeyValueStore store(blocker + "/cloud");
    EXPECT_FALSE(store.isAvailable());
    // Setting and polling must remain harmless on an unavailable store; only synchronize reports
    // the failure, by returning false.
    store.setString("LevelInfo", "x");
    EXPECT_FALSE(store.synchronize());
    store.poll();
    EXPECT_FALSE(store.lastError().empty());
}

} // namespace
