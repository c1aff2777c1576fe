/*
 * Tests the zip archive reader and the file handler that serves archive members, using real
 * archives written with minizip into a temporary folder. The helpers build an archive, load and
 * rewrite its raw bytes so that a test can damage it, and read one member through the reader. Some
 * tests use the reader alone; others put the handler behind the file manager and ask for content
 * by name. The member size limit is a static that affects both routes, so the test that lowers it
 * has to restore it.
 */
#include <fstream>
#include <iterator>
#include <utility>

#include <minizip/zip.h>

#include "FileManagerFixture.h"
#include "IO/FH_ZipFileSystem.h"
#include "IO/ZipArchiveReader.h"
#include "support/TempFolder.h"

namespace KestovarTest
{
namespace
{

using Kestovar::ZipArchiveReader;

// Writes a zip with the members in the order given (names may repeat).
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
              int method = Z_DEFLATED)
{
    // The ASSERT macros return only from this helper, so a failure here is recorded but the
    // calling test still carries on.
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, bytes] : members)
    {
        zip_fileinfo info{};
        // The final 0 keeps the member out of zip64 form, so its sizes sit in the ordinary 32-bit
        // header fields, which the size limit test overwrites.
        ASSERT_EQ(zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                        method ? Z_DEFAULT_COMPRESSION : 0, 0),
                  ZIP_OK);
        // An empty member is opened and closed without a write and still gets its entry.
        if (!bytes.empty())
        {
            ASSERT_EQ(zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // The central directory is written on closing, so the archive cannot be read before this
    // succeeds.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns a buffer of the size recorded in the archive, whatever the read itself reports, so
// callers must look at result too. It stays at -999 if the member cannot be opened; otherwise it
// is the value of readCurrentFile, the byte count on success and negative on failure.
std::string readMember(ZipArchiveReader& reader, const std::string& name, int& result)
{
    result = -999;
    if (!reader.openFile(name))
        return std::string();
    std::string bytes(reader.getCurrentFileSize(), '\0');
    result = reader.readCurrentFile(bytes.data());
    return bytes;
}

class ZipTest : public FileManagerTest
{
protected:
    TempFolder mFolder;
};

TEST_F(ZipTest, ReaderListsAndReadsMembersLaterDuplicateWins)
{
    const std::string big(100000, 'x');
    const std::string archive = mFolder.file("content.zip");
    // Members are written out of name order and dup.txt twice; the listing must come back sorted,
    // with dup.txt once.
    writeZip(archive, {{"Data/b.xml", "<b/>"},
                       {"Data/a.xml", "<a/>"},
                       {"dup.txt", "first"},
                       {"big.txt", big},
                       {"empty.txt", ""},
                       {"dup.txt", "second"}});
    ZipArchiveReader reader(archive);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.getFilenames(),
              (std::vector<std::string>{"Data/a.xml", "Data/b.xml", "big.txt", "dup.txt", "empty.txt"}));

    // This order matches neither the listing nor the archive, so each open has to find its member
    // by name and not by stepping on from the last one.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Data/a.xml", "<a/>"}, {"dup.txt", "second"}, {"big.txt", big}, {"empty.txt", ""}, {"Data/b.xml", "<b/>"}};
    for (const auto& [name, bytes] : expected)
    {
        SCOPED_TRACE(name);
        int result = 0;
        EXPECT_EQ(readMember(reader, name, result), bytes);
        EXPECT_EQ(result, static_cast<int>(bytes.size()));
    }
    int result = 0;
    EXPECT_EQ(readMember(reader, "missing.txt", result), "");
    EXPECT_EQ(result, -999);
}

TEST_F(ZipTest, ReaderRefusesUnsafeMemberNames)
{
    const std::string archive = mFolder.file("unsafe.zip");
    // Names that climb upwards, an absolute name and one of 300 characters must be left out of the
    // listing. Data/ok..txt stays, because its two dots are inside a file name and are not a path
    // part of their own.
    writeZip(archive, {{"../evil.txt", "e"},
                       {"/abs.txt", "a"},
                       {"Data/../../up.txt", "u"},
                       {"Data/ok..txt", "ok"},
                       {std::string(300, 'n'), "long"},
                       {"fine.txt", "f"}});
    ZipArchiveReader reader(archive);
    EXPECT_EQ(reader.getFilenames(), (std::vector<std::string>{"Data/ok..txt", "fine.txt"}));
}

TEST_F(ZipTest, BrokenArchivesGiveNoMembersOrFailedReads)
{
    const std::string good = mFolder.file("good.zip");
    writeZip(good, {{"a.txt", std::string(5000, 'a')}}, 0); // stored, so the bytes sit in the file as is
    const std::string bytes = readAll(good);

    const std::string truncated = mFolder.file("truncated.zip");
    // The lost half includes the central directory, which a zip keeps at its end and which lists
    // the members.
    writeAll(truncated, bytes.substr(0, bytes.size() / 2));
    const std::string garbage = mFolder.file("garbage.zip");
    writeAll(garbage, "this is not a zip archive at all");
    const std::string empty = mFolder.file("empty.zip");
    writeAll(empty, "");

    for (const std::string& path : {truncated, garbage, empty, mFolder.file("missing.zip")})
    {
        SCOPED_TRACE(path);
        // The reader must stay usable after a failed open: it lists nothing and finds nothing.
        ZipArchiveReader reader(path);
        EXPECT_TRUE(reader.getFilenames().empty());
        EXPECT_FALSE(reader.openFile("a.txt"));
    }

    // Damaged member data: the checksum no longer matches.
    std::string damaged = bytes;
    // A run of 100 letters skips the single one in the member name a.txt and lands in the stored
    // data.
    const std::size_t at = damaged.find(std::string(100, 'a'));
    ASSERT_NE(at, std::string::npos);
    // The headers are left as they were, so the damage lies in the data alone and has to show as a
    // negative result from the read.
    damaged[at + 50] = 'b';
    const std::string damagedPath = mFolder.file("damaged.zip");
    writeAll(damagedPath, damaged);
    ZipArchiveReader reader(damagedPath);
    int result = 0;
    readMember(reader, "a.txt", result);
    EXPECT_LT(result, 0);
}

// The archive handler at 51 behind the file system at 50.
TEST_F(ZipTest, HandlerServesMembersBehindTheFileSystem)
{
    useDevice(Device::PhoneHD);
    const std::string archive = mFolder.file("zorrit.zip");
    writeZip(archive, {{"Data/a.xml", "<a/>"}, {"Zorrit/Data/b.xml", "<b/>"}, {"Data/c-HD.xml", "<c hd/>"}});
    // The second argument is a prefix that is also tried inside the archive: /Data/b.xml is found
    // as Zorrit/Data/b.xml, while /Data/a.xml is found without it.
    FileManager::FH_ZipFileSystem zip(archive, "Zorrit/");
    ScriptedHandler fs("FS");
    fs.mFiles["/Data/c.xml"] = "fs plain";
    add(50, &fs);
    add(51, &zip);

    // In an answer, path keeps the form of the request and actualPath is the handler's own name
    // for the file. When nothing is found, both repeat the request.
    struct Case
    {
        std::string request;
        std::string handler;
        std::string path;
        std::string actualPath;
        std::string bytes;
    };
    // The archive stores names without a leading slash, so both spellings of Data/a.xml reach the
    // same member. The request with two dots would lead to that member if it were folded, but it
    // must not be found.
    const std::vector<Case> cases = {
        {"/Data/a.xml", "ZIP", "/Data/a.xml", "Data/a.xml", "<a/>"},
        {"Data/a.xml", "ZIP", "Data/a.xml", "Data/a.xml", "<a/>"},
        {"/Data/b.xml", "ZIP", "/Data/b.xml", "Zorrit/Data/b.xml", "<b/>"},
        // Every tag at the file system first: its plain file beats the archive's tagged one.
        {"/Data/c.xml", "FS", "/Data/c.xml", "at:/Data/c.xml", "fs plain"},
        {"/Data/../Data/a.xml", "NOT_FOUND", "/Data/../Data/a.xml", "/Data/../Data/a.xml", ""},
        {"/Data/none.xml", "NOT_FOUND", "/Data/none.xml", "/Data/none.xml", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        // The log carries over from one request to the next, so it is emptied before each.
        askedLog().clear();
        Capture read;
        mManager->readFile(c.request, read.readCallback(), PropertyList());
        ASSERT_EQ(read.mAnswers.size(), 1u);
        EXPECT_EQ(read.mAnswers[0].handlerName, c.handler);
        EXPECT_EQ(read.mAnswers[0].path, c.path);
        EXPECT_EQ(read.mAnswers[0].actualPath, c.actualPath);
        EXPECT_EQ(read.mAnswers[0].bytes, c.bytes);

        Capture exists;
        mManager->fileExists(c.request, exists.existsCallback(), PropertyList());
        ASSERT_EQ(exists.mAnswers.size(), 1u);
        EXPECT_EQ(exists.mAnswers[0].exists, c.handler != "NOT_FOUND");
        EXPECT_EQ(exists.mAnswers[0].handlerName, c.handler);
    }

    askedLog().clear();
    Capture read;
    mManager->readFile("/Data/a.xml", read.readCallback(), PropertyList());
    // Only the scripted handler writes to this log. It is asked for the tagged name and then the
    // plain one before the archive gets its turn.
    EXPECT_EQ(askedLog(), (std::vector<std::string>{"FS:/Data/a-HD.xml", "FS:/Data/a.xml"}));
}

TEST_F(ZipTest, DamagedMemberEndsTheSearchNotFound)
{
    useDevice(Device::Phone);
    const std::string good = mFolder.file("good.zip");
    writeZip(good, {{"a.txt", std::string(5000, 'a')}}, 0);
    std::string bytes = readAll(good);
    bytes[bytes.find(std::string(100, 'a')) + 10] = 'z';
    writeAll(good, bytes);

    // Created only after the damaged bytes are on disk, so the handler never sees the good
    // archive.
    FileManager::FH_ZipFileSystem zip(good, "");
    add(51, &zip);
    Capture read;
    mManager->readFile("/a.txt", read.readCallback(), PropertyList());
    ASSERT_EQ(read.mAnswers.size(), 1u);
    // The member is in the archive, but its data no longer matches its checksum. The answer must
    // be a plain miss without a buffer, not partly read bytes.
    EXPECT_EQ(read.mAnswers[0].handlerName, "NOT_FOUND");
    EXPECT_FALSE(read.mAnswers[0].hasBuffer);
}

// Sets a 32-bit little-endian field at `at`.
void put32(std::string& bytes, std::size_t at, uint32_t value)
{
    // The low byte goes first: 1000 is 0x3E8 and is written as E8 03 00 00. Four bytes are
    // overwritten in place, so they must already exist from that position on.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Members are read into memory only up to the size setting (64 MB unless
// changed); a larger one is refused before anything is inflated, and a member
// whose recorded size is smaller than its data is never inflated past it.
TEST_F(ZipTest, MembersLargerThanTheSettingAreRefusedAndNeverInflatedWhole)
{
    EXPECT_EQ(ZipArchiveReader::mMaxMemberSize, 64ul * 1024 * 1024);
    // The destructor puts the limit back even when a failed ASSERT leaves the test early.
    struct RestoreLimit
    {
        unsigned long saved = ZipArchiveReader::mMaxMemberSize;
        ~RestoreLimit() { ZipArchiveReader::mMaxMemberSize = saved; }
    } restore;
    // This is exactly the size of fits.bin, so the limit is inclusive: 100000 bytes pass and
    // 1000000 do not.
    ZipArchiveReader::mMaxMemberSize = 100000;

    useDevice(Device::Phone);
    const std::string archive = mFolder.file("bomb.zip");
    // A million zero bytes deflate to about a kilobyte.
    writeZip(archive, {{"fits.bin", std::string(100000, '\0')},
                       {"bomb.bin", std::string(1000000, '\0')},
                       {"liar.bin", std::string(1000000, '\0')}});
    // "liar.bin" claims 1000 bytes in both of its headers.
    std::string bytes = readAll(archive);
    // Searching from the end finds the headers of liar.bin, because it was written last. The
    // uncompressed size lies 22 bytes into a local header and 24 bytes into a central one.
    const std::size_t local = bytes.rfind("PK\x03\x04");
    const std::size_t central = bytes.rfind("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    put32(bytes, local + 22, 1000);
    put32(bytes, central + 24, 1000);
    writeAll(archive, bytes);

    {
        ZipArchiveReader reader(archive);
        int result = 0;
        EXPECT_EQ(readMember(reader, "fits.bin", result).size(), 100000u);
        EXPECT_EQ(result, 100000);
        readMember(reader, "bomb.bin", result);
        EXPECT_LT(result, 0);
        // The claimed 1000 bytes pass the limit and set the buffer size, but the data goes on
        // beyond them. The read must then fail, not report the first 1000 bytes as the whole
        // member.
        EXPECT_EQ(readMember(reader, "liar.bin", result).size(), 1000u);
        EXPECT_LT(result, 0) << "the data does not end where its header says";
    }

    FileManager::FH_ZipFileSystem zip(archive, "");
    add(51, &zip);
    for (const char* name : {"/fits.bin", "/bomb.bin", "/liar.bin"})
    {
        SCOPED_TRACE(name);
        Capture read;
        mManager->readFile(name, read.readCallback(), PropertyList());
        ASSERT_EQ(read.mAnswers.size(), 1u);
        EXPECT_EQ(read.mAnswers[0].handlerName, std::string(name) == "/fits.bin" ? "ZIP" : "NOT_FOUND");
    }
}

} // namespace
} // namespace KestovarTest
