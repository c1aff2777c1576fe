/*
 * Checks how the file-system handler turns content names into real files, by driving it through
 * the file manager over temporary folders. The fixture registers two base folders and the handler
 * with the manager; the tests write files, ask through read() or exists(), and compare the one
 * answer captured. The device is chosen before asking, because it decides which tagged names are
 * tried ahead of the plain one. The cases cover search order, exact bytes, folders against files,
 * names that climb out of the base folders, and entries that are not regular files.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "FileManagerFixture.h"
#include "support/host/TempFolder.h"

namespace Kestovar::Testing
{
namespace
{

// A file-system handler over two real folders: downloads (key 0) and the shipped
// content (key 1), added in the opposite order to show that keys decide.
class FileSystemHandlerTest : public FileManagerTest
{
protected:
    void SetUp() override
    {
        FileManagerTest::SetUp();
        // One folder is passed with a trailing slash and the other without; the path comparisons
        // in the tests must hold for both forms.
        mHandler.addBasePath(mBundle.path() + "/", 1);
        mHandler.addBasePath(mDownloads.path(), 0);
        add(FileManager::DEFAULT_HANDLER_PRIORITY, &mHandler);
    }

    Answer read(const std::string& path, FileManager::PlatformPolicy policy = FileManager::PLATFORM_TAGGED)
    {
        // The capture is local and counted right after the call, so the answer has to arrive
        // before readFile returns, and exactly once. If none came, an empty Answer goes back
        // instead of indexing an empty vector.
        Capture capture;
        mManager->readFile(path, capture.readCallback(), PropertyList(), policy);
        EXPECT_EQ(capture.mAnswers.size(), 1u);
        return capture.mAnswers.empty() ? Answer() : capture.mAnswers[0];
    }

    Answer exists(const std::string& path)
    {
        Capture capture;
        mManager->fileExists(path, capture.existsCallback(), PropertyList());
        EXPECT_EQ(capture.mAnswers.size(), 1u);
        return capture.mAnswers.empty() ? Answer() : capture.mAnswers[0];
    }

    TempFolder mBundle;
    TempFolder mDownloads;
    FileManager::FH_StandardFileSystem mHandler;
};

TEST_F(FileSystemHandlerTest, TriesEachTagUnderDownloadsThenBundle)
{
    useDevice(Device::PhoneHD);
    const std::string bundleFile = mBundle.write("/Textures/t.png", "bundle");
    // Candidates are listed whether or not the files exist: t-HD.png has not been written yet, but
    // both folders appear, lower key first.
    EXPECT_EQ(mHandler.candidatePaths("/Textures/t-HD.png"),
              (std::vector<std::string>{mDownloads.file("/Textures/t-HD.png"), mBundle.file("/Textures/t-HD.png")}));

    Answer a = read("/Textures/t.png");
    EXPECT_EQ(a.handlerName, "FILE_SYSTEM");
    EXPECT_EQ(a.path, "/Textures/t.png");
    EXPECT_EQ(a.actualPath, bundleFile);
    EXPECT_EQ(a.bytes, "bundle");

    const std::string downloaded = mDownloads.write("/Textures/t.png", "download");
    a = read("/Textures/t.png");
    EXPECT_EQ(a.actualPath, downloaded);
    EXPECT_EQ(a.bytes, "download");

    // The tag outranks the folder. t.png is in both folders and t-HD.png only in the bundle, yet
    // the bundle file wins, so both folders are tried for one name before the next name.
    const std::string tagged = mBundle.write("/Textures/t-HD.png", "hd");
    a = read("/Textures/t.png");
    EXPECT_EQ(a.path, "/Textures/t-HD.png");
    EXPECT_EQ(a.actualPath, tagged);
    EXPECT_EQ(a.bytes, "hd");
}

TEST_F(FileSystemHandlerTest, ReadsBytesExactlyIncludingEmptyAndBinaryFiles)
{
    useDevice(Device::Phone);
    // The length 6 must be given, because the first byte is zero and a C string would end there.
    const std::string binary("\x00\x01\xff\r\n\x00", 6);
    mBundle.write("/bin.dat", binary);
    mBundle.write("/empty.dat", "");
    Answer a = read("/bin.dat");
    EXPECT_EQ(a.length, 6u);
    EXPECT_EQ(a.bytes, binary);
    // An empty file still counts as found: it has a buffer of length 0, unlike a missing one.
    a = read("/empty.dat");
    EXPECT_EQ(a.handlerName, "FILE_SYSTEM");
    EXPECT_TRUE(a.hasBuffer);
    EXPECT_EQ(a.length, 0u);
}

TEST_F(FileSystemHandlerTest, ExistsCountsFilesAndFoldersButReadsOnlyFiles)
{
    useDevice(Device::Phone);
    mBundle.write("/Data/a.xml", "<a/>");
    EXPECT_TRUE(exists("/Data/a.xml").exists);
    EXPECT_EQ(exists("/Data/a.xml").actualPath, mBundle.file("/Data/a.xml"));
    EXPECT_TRUE(exists("/Data").exists);
    EXPECT_FALSE(exists("/Data/none.xml").exists);
    EXPECT_EQ(read("/Data").handlerName, "NOT_FOUND");
}

// Content names never reach outside the base folders.
TEST_F(FileSystemHandlerTest, ContentPathsStayInsideTheBaseFolders)
{
    useDevice(Device::Phone);
    TempFolder outside;
    const std::string secret = outside.write("/secret.txt", "secret");
    mDownloads.write("/inside.txt", "inside");

    // A file in the working folder must not be reachable by a relative name.
    const std::string cwdName = "kestovar-cwd-probe.txt";
    {
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before it is looked for.
        std::ofstream(cwdName) << "cwd";
    }

    const std::string relativeToBundle =
        std::filesystem::relative(secret, mBundle.path()).string(); // "../kestovar-test-XXXX/secret.txt"
    // The last name is 13 characters long: the 11 of /inside.txt, a zero byte and a slash. Cut at
    // the zero byte it would name a file that exists, so it must be refused as a whole.
    const std::vector<std::string> refused = {
        secret,         // absolute host path outside the roots
        "/.." + secret, // climbing out of a base folder
        "/" + relativeToBundle,
        relativeToBundle,
        "/Data/../../" + std::filesystem::path(outside.path()).filename().string() + "/secret.txt",
        cwdName,
        std::string("/inside.txt\0/x", 13),
    };
    for (const std::string& name : refused)
    {
        SCOPED_TRACE(name);
        Answer a = read(name, FileManager::EXACT_PATH);
        EXPECT_EQ(a.handlerName, "NOT_FOUND");
        EXPECT_FALSE(exists(name).exists);
        // Whatever candidates are listed for a refused name must start with a base folder; an
        // empty list passes as well.
        for (const std::string& candidate : mHandler.candidatePaths(name))
        {
            EXPECT_TRUE(candidate.rfind(mDownloads.path() + "/", 0) == 0 ||
                        candidate.rfind(mBundle.path() + "/", 0) == 0)
                << candidate;
        }
    }
    std::remove(cwdName.c_str());

    // A full path that already lies inside a base folder is taken as it stands.
    Answer inside = read(mDownloads.file("/inside.txt"), FileManager::EXACT_PATH);
    EXPECT_EQ(inside.handlerName, "FILE_SYSTEM");
    EXPECT_EQ(inside.bytes, "inside");
    EXPECT_EQ(inside.actualPath, mDownloads.file("/inside.txt"));
}

TEST_F(FileSystemHandlerTest, UnreadableEntriesAreSkippedWithoutBlocking)
{
    useDevice(Device::Phone);
    // A named pipe would block a plain open for reading until a writer appears.
    const std::string fifo = mDownloads.file("/pipe.xml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Downloads come first, so the pipe is met before the bundle's regular file and has to be
    // passed over.
    mBundle.write("/pipe.xml", "bundle copy");
    Answer a = read("/pipe.xml");
    EXPECT_EQ(a.bytes, "bundle copy");
}

} // namespace
} // namespace Kestovar::Testing
