/*
 * Tests how an archive description, an XML file that comes with content, is carried out: reloading
 * sounds, textures, atlases and tracks, deleting files and running SQL scripts. The fixture puts a
 * download folder ahead of a shipped one behind the file manager, opens a small SQLite database
 * and installs targets that record reload requests as text. The tests write a description, often
 * through apply(), and then compare the recorded calls, the files left on disk or the rows of the
 * table. Targets and open databases are static state, so teardown has to undo them.
 */
#include <algorithm>
#include <filesystem>

#include <sqlite3.h>

#include "Database/DatabaseManager.h"
#include "FileManagerFixture.h"
#include "IO/ZipUtilities.h"
#include "support/host/TempFolder.h"

namespace Kestovar::Testing
{
namespace
{

using Kestovar::DatabaseManager;
using Kestovar::ZipUtilities;

// Turns each request into one line of text, so that a test can compare order and arguments in a
// single list. A sound with load set and group -1 becomes: sound /Audio/a.wav load -1.
class RecordingTargets : public ZipUtilities::ArchiveTargets
{
public:
    void refreshSound(const std::string& path, bool load, int group) override
    {
        calls.push_back("sound " + path + (load ? " load " : " noload ") + std::to_string(group));
    }
    void reloadTextureFromDisk(const std::string& path) override { calls.push_back("texture " + path); }
    void reloadTextureAtlas(const std::string& path) override { calls.push_back("atlas " + path); }
    void refreshStreamedTrack(const std::string& path, int group) override
    {
        calls.push_back("track " + path + " " + std::to_string(group));
    }
    std::vector<std::string> calls;
};

// Asks the disk and not the file manager, which could answer with a file of the same name from the
// other folder.
bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Downloads (key 0) and shipped content (key 1) as real folders behind the
// file-system handler, a player database under key 0 and recording targets.
class ZipUtilitiesTest : public FileManagerTest
{
protected:
    void SetUp() override
    {
        FileManagerTest::SetUp();
        useDevice(Device::Phone);
        mHandler.addBasePath(mDownloads.path(), 0);
        mHandler.addBasePath(mBundle.path(), 1);
        add(FileManager::DEFAULT_HANDLER_PRIORITY, &mHandler);
        // This hands over the address of a fixture member, so TearDown must clear it before the
        // member is destroyed.
        ZipUtilities::setArchiveTargets(&mTargets);

        mDatabasePath = mData.file("player.db");
        // The table is made through a separate connection, closed again before the manager opens
        // the file. Its single row 0 is the baseline that rows() shows while no script has taken
        // effect.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(mDatabasePath.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x INTEGER); INSERT INTO t VALUES(0);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(DatabaseManager::openDatabase(mDatabasePath, DatabaseManager::MAIN_GAME_DATABASE_KEY));
    }

    void TearDown() override
    {
        DatabaseManager::closeDatabase(DatabaseManager::MAIN_GAME_DATABASE_KEY);
        // Only the script test opens key 5. Closing it here covers an early exit from that test,
        // and means that closing a key that is not open has to be harmless.
        DatabaseManager::closeDatabase(5);
        ZipUtilities::setArchiveTargets(nullptr);
        FileManagerTest::TearDown();
    }

    // Writes the description into the download folder and carries it out with that folder as the
    // download root. The last argument of LoadArchiveDescription is left at its default, under
    // which scripts do run.
    void apply(const std::string& description, bool deleteDescription = false)
    {
        mDownloads.write("/desc.xml", description);
        ZipUtilities::LoadArchiveDescription("/desc.xml", mDownloads.path(), deleteDescription);
    }

    std::string rows()
    {
        sqlite3* db = DatabaseManager::getConnection(DatabaseManager::MAIN_GAME_DATABASE_KEY);
        sqlite3_stmt* st = nullptr;
        // Gives the whole table as one string, such as 0,1,2. The subquery sorts first, because
        // group_concat joins rows in the order they reach it. An empty table gives SQL NULL, which
        // leaves the result empty.
        sqlite3_prepare_v2(db, "SELECT group_concat(x, ',') FROM (SELECT x FROM t ORDER BY x)", -1, &st, nullptr);
        std::string out;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    }

    TempFolder mDownloads, mBundle, mData;
    FileManager::FH_StandardFileSystem mHandler;
    RecordingTargets mTargets;
    std::string mDatabasePath;
};

TEST_F(ZipUtilitiesTest, ReloadListsFollowTheirAttributes)
{
    // The reload attribute works differently for each kind. A sound is refreshed in any case and
    // the attribute only sets its load flag; a texture is reloaded only if asked, and the value
    // true does not count; an atlas is reloaded unless the attribute says 0.
    apply("<ArchiveDescription><Content>\n"
          " <Files>\n"
          "  <Sounds><Sound path='/Audio/a.wav' reload='1'/><Sound path='/Audio/b.wav' reload='0'/>"
          "<Sound path='/Audio/c.wav'/><Sound reload='1'/><Other path='/x'/></Sounds>\n"
          "  <Textures><Texture path='/T/t1.png'/><Texture path='/T/t2.png' reload='1'/>"
          "<Texture path='/T/t3.png' reload='true'/><Texture reload='1'/></Textures>\n"
          "  <!-- comment -->\n"
          "  <Atlases><Atlas path='/T/a1.imagelist'/><Atlas path='/T/a2.imagelist' reload='0'/>"
          "<Atlas path='/T/a3.imagelist' reload='1'/></Atlases>\n"
          "  <StreamedTracks><Track path='/Music/m.ogg'/><Track path='/../../etc/passwd'/><Track/></StreamedTracks>\n"
          "  <Unknown><Sound path='/never.wav'/></Unknown>\n"
          " </Files></Content>\n"
          " <Files><Sounds><Sound path='/second-files.wav'/></Sounds></Files>\n"
          "</ArchiveDescription>");
    // Entries without a path, unknown elements and the second Files block add no calls. A track is
    // passed on as a full path in the download folder, and the one that climbs out of it is
    // dropped, while sounds, textures and atlases keep their content names.
    EXPECT_EQ(mTargets.calls, (std::vector<std::string>{
                                  "sound /Audio/a.wav load -1",
                                  "sound /Audio/b.wav noload -1",
                                  "sound /Audio/c.wav noload -1",
                                  "texture /T/t2.png",
                                  "atlas /T/a1.imagelist",
                                  "atlas /T/a3.imagelist",
                                  "track " + mDownloads.path() + "/Music/m.ogg -1",
                              }));
}

// Without installed targets, textures and atlases go to the texture manager.
TEST_F(ZipUtilitiesTest, EngineTargetsForwardToTheTextureManager)
{
    ZipUtilities::setArchiveTargets(nullptr);
    ScriptedHandler probe("PROBE");
    add(40, &probe);
    apply("<ArchiveDescription><Files><Textures><Texture path='/T/uncached.png' reload='1'/></Textures>"
          "<Atlases><Atlas path='/T/a1.imagelist'/></Atlases>"
          "<Sounds><Sound path='/Audio/a.wav'/></Sounds><StreamedTracks><Track path='/m.ogg'/></StreamedTracks>"
          "</Files></ArchiveDescription>");
    // The texture manager is observed indirectly: reloading the atlas makes it ask the file
    // manager for the image list, and the probe logs that name. The other entries only have to go
    // through without failing while no targets are installed.
    EXPECT_NE(std::find(askedLog().begin(), askedLog().end(), "PROBE:/T/a1.imagelist"), askedLog().end());
    EXPECT_TRUE(mTargets.calls.empty());
}

TEST_F(ZipUtilitiesTest, BadDescriptionsDoNothing)
{
    // The cases are empty text, unclosed elements, a good list under the wrong root, binary bytes
    // and a correct root with nothing in it. The binary text gives its length because it starts
    // with a zero byte.
    const std::vector<std::string> descriptions = {
        "", "<ArchiveDescription><Files>", "<Other><Files><Sounds><Sound path='/a.wav'/></Sounds></Files></Other>",
        std::string("\0\1\2", 3), "<ArchiveDescription/>"};
    for (const std::string& d : descriptions)
    {
        SCOPED_TRACE(d);
        apply(d);
        EXPECT_TRUE(mTargets.calls.empty());
    }
    // Missing altogether.
    ZipUtilities::LoadArchiveDescription("/none.xml", mDownloads.path(), true);
    EXPECT_TRUE(mTargets.calls.empty());
}

TEST_F(ZipUtilitiesTest, DeletesOnlyInsideTheDownloadFolderAndHonoursVersions)
{
    TempFolder outside;
    struct Entry
    {
        std::string file;        // written in the download folder unless absolute
        std::string versionFile; // ".ver" content, empty for none
        std::string element;
        bool expectDeleted;
    };
    const std::string outsideFile = outside.write("/victim.txt", "v");
    const std::string insideAbsolute = mDownloads.write("/abs.png", "a");
    // A file stays if its version file holds a number equal to or above the entry's: for version
    // 3, files at 3 and 4 stay and the one at 2 goes. A version file that is missing, malformed or
    // without a number protects nothing. The relative attribute counts by being present, even with
    // the value false; without it the path is a full host path, which must still lie inside the
    // download folder.
    const std::vector<Entry> entries = {
        {"/T/same.png", "<Version number='3'/>", "<DeleteFile path='/T/same.png' relative='' version='3'/>", false},
        {"/T/newer.png", "<Version number='4'/>", "<DeleteFile path='/T/newer.png' relative='' version='3'/>", false},
        {"/T/older.png", "<Version number='2'/>", "<DeleteFile path='/T/older.png' relative='' version='3'/>", true},
        {"/T/nover.png", "", "<DeleteFile path='/T/nover.png' relative='1' version='1'/>", true},
        {"/T/badver.png", "<Version number='9'", "<DeleteFile path='/T/badver.png' relative='' version='1'/>", true},
        {"/T/noattr.png", "<Version/>", "<DeleteFile path='/T/noattr.png' relative='' version='1'/>", true},
        {"/T/plain.png", "", "<DeleteFile path='/T/plain.png' relative='false'/>", true},
        {"/T/dotted.dir/file", "<Version number='5'/>",
         "<DeleteFile path='/T/dotted.dir/file' relative='' version='5'/>", false},
        {"", "", "<DeleteFile path='" + insideAbsolute + "'/>", true},
        {"", "", "<DeleteFile path='" + outsideFile + "'/>", false},
        {"", "",
         "<DeleteFile path='/../" + std::filesystem::relative(outsideFile, mDownloads.path()).string() +
             "' relative=''/>",
         false},
        {"", "", "<DeleteFile relative=''/>", false},
    };
    // DeleteFiles is wrapped in another element to show that it need not sit directly below the
    // root.
    std::string description = "<ArchiveDescription><X><DeleteFiles>";
    for (const Entry& e : entries)
    {
        if (!e.file.empty())
            mDownloads.write(e.file, "data");
        if (!e.versionFile.empty())
        {
            // The version file replaces the extension: /T/same.png has /T/same.ver. A dot counts
            // only after the last slash, so /T/dotted.dir/file has /T/dotted.dir/file.ver and not
            // /T/dotted.ver.
            const std::string f = e.file.find('.') != std::string::npos && e.file.rfind('.') > e.file.rfind('/')
                                      ? e.file.substr(0, e.file.rfind('.')) + ".ver"
                                      : e.file + ".ver";
            mDownloads.write(f, e.versionFile);
        }
        description += e.element;
    }
    description += "</DeleteFiles></X></ArchiveDescription>";
    // A shipped file shares its name with a download that will be deleted. It must survive, so
    // deletion has to act on the download folder and not on whatever the file manager would find
    // next.
    mBundle.write("/T/older.png", "shipped");

    apply(description);

    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.element);
        // Entries with an absolute path or none at all have no file name here; the two absolute
        // files are checked after the loop.
        if (!e.file.empty())
        {
            EXPECT_EQ(!exists(mDownloads.file(e.file)), e.expectDeleted);
        }
    }
    EXPECT_FALSE(exists(insideAbsolute));
    EXPECT_TRUE(exists(outsideFile));
    EXPECT_TRUE(exists(mBundle.file("/T/older.png")));
    EXPECT_TRUE(exists(mDownloads.file("/T/older.ver"))) << "version files stay";
}

// Version files are read inside the download folder itself, also when that
// folder is no base folder of any file handler; one that is there but cannot
// be read keeps its file.
TEST_F(ZipUtilitiesTest, VersionFilesAreReadInTheDownloadFolderAndAFailedReadKeepsTheFile)
{
    TempFolder store; // the handler knows only mDownloads and mBundle
    struct Entry
    {
        std::string name;
        std::string versionFile; // empty: none; "/": a folder, which cannot be read
        bool expectDeleted;
    };
    // Each entry is tested against version 3. Without a version file there is nothing to keep the
    // file, but with one that fails to read the version is unknown, and then the file is kept.
    const std::vector<Entry> entries = {
        {"current", "<Version number='3'/>", false},
        {"newer", "<Version number='4'/>", false},
        {"older", "<Version number='2'/>", true},
        {"unversioned", "", true},
        {"unreadable", "/", false},
    };
    std::string description = "<ArchiveDescription><DeleteFiles>";
    for (const Entry& e : entries)
    {
        store.write("/T/" + e.name + ".png", "data");
        if (e.versionFile == "/")
            std::filesystem::create_directories(store.file("/T/" + e.name + ".ver"));
        else if (!e.versionFile.empty())
            store.write("/T/" + e.name + ".ver", e.versionFile);
        description += "<DeleteFile path='/T/" + e.name + ".png' relative='' version='3'/>";
    }
    description += "</DeleteFiles></ArchiveDescription>";
    // The description goes into the bundle because the file manager has to find it, and it does
    // not know the store folder. The store is passed separately as the download folder.
    mBundle.write("/update.xml", description);

    ZipUtilities::LoadArchiveDescription("/update.xml", store.path(), false);

    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(!exists(store.file("/T/" + e.name + ".png")), e.expectDeleted);
    }
}

TEST_F(ZipUtilitiesTest, DescriptionIsDeletedOnlyFromTheDownloadFolder)
{
    apply("<ArchiveDescription/>", true);
    EXPECT_FALSE(exists(mDownloads.file("/desc.xml")));

    mBundle.write("/shipped.xml", "<ArchiveDescription/>");
    // The description is found and carried out, but it lies outside the download folder, so the
    // request to delete it must have no effect.
    ZipUtilities::LoadArchiveDescription("/shipped.xml", mDownloads.path(), true);
    EXPECT_TRUE(exists(mBundle.file("/shipped.xml")));

    apply("<ArchiveDescription/>", false);
    EXPECT_TRUE(exists(mDownloads.file("/desc.xml")));
}

// A description that came with downloaded content reloads what it names,
// but its scripts never reach the database.
TEST_F(ZipUtilitiesTest, ADescriptionWithoutScriptsReloadsButRunsNoSQL)
{
    mDownloads.write("/Scripts/update.sql", "INSERT INTO t VALUES(1);");
    mDownloads.write("/desc.xml", "<ArchiveDescription><Files><Textures><Texture path='/T/t.png' reload='1'/>"
                                  "</Textures><SQLScripts><Script databaseKey='0' path='/Scripts/update.sql'/>"
                                  "</SQLScripts></Files></ArchiveDescription>");
    // The last argument switches scripts off and nothing else: the texture is still reloaded and
    // the description still deleted, while the table keeps its single row and no script is left
    // pending.
    ZipUtilities::LoadArchiveDescription("/desc.xml", mDownloads.path(), true, false);
    EXPECT_EQ(mTargets.calls, (std::vector<std::string>{"texture /T/t.png"}));
    EXPECT_EQ(rows(), "0");
    EXPECT_FALSE(DatabaseManager::isScriptPending("/Scripts/update.sql"));
    EXPECT_FALSE(exists(mDownloads.file("/desc.xml")));
}

// The cases share one database and run in order, so expectedRows is the whole table after the case
// and not just what it added. Only the first script adds rows, which is why 0,1,2 stays the
// expected value to the end of the list.
struct ScriptCase
{
    const char* label;
    std::string script;
    int key;
    std::string expectedRows;
    bool expectScriptDeleted;
};

// Scripts run in one transaction: all of it or nothing.
TEST_F(ZipUtilitiesTest, ScriptsRunWhollyOrNotAtAll)
{
    const std::string attached = mData.file("attached.db");
    // Each failing script also inserts a number of its own, so a partial run would show in the
    // rows. If the early COMMIT took effect, the 4 would remain after the later statement failed.
    // A script that begins its own transaction or attaches another database must fail as a whole.
    const std::vector<ScriptCase> cases = {
        {"good script", "INSERT INTO t VALUES(1);\nINSERT INTO t VALUES(2);\n", 0, "0,1,2", true},
        {"failing statement", "INSERT INTO t VALUES(3);\nINSERT INTO missing VALUES(1);\n", 0, "0,1,2", false},
        {"script commits early", "INSERT INTO t VALUES(4);\nCOMMIT;\nINSERT INTO missing VALUES(1);\n", 0, "0,1,2",
         false},
        {"script opens its own transaction", "BEGIN TRANSACTION;\nINSERT INTO t VALUES(5);\nCOMMIT;\n", 0, "0,1,2",
         false},
        {"script attaches a file", "ATTACH DATABASE '" + attached + "' AS other;\nINSERT INTO t VALUES(6);\n", 0,
         "0,1,2", false},
        {"database the game does not own", "INSERT INTO t VALUES(7);\n", 5, "0,1,2", false},
        {"database not open", "INSERT INTO t VALUES(8);\n", 1000, "0,1,2", false},
    };
    // Key 5 opens the same database file as the main key. A script accepted under it would
    // therefore add a 7 to the rows seen through the main connection, and its refusal cannot be
    // put down to a database that is not open.
    ASSERT_TRUE(DatabaseManager::openDatabase(mDatabasePath, 5));
    for (const ScriptCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Written again for each case, since a script that succeeds is deleted.
        mDownloads.write("/Scripts/update.sql", c.script);
        apply("<ArchiveDescription><Files><SQLScripts><Script databaseKey='" + std::to_string(c.key) +
              "' path='/Scripts/update.sql'/></SQLScripts></Files></ArchiveDescription>");
        EXPECT_EQ(rows(), c.expectedRows);
        // The script file goes only after a successful run. A failed one stays on disk but must
        // not be left pending.
        EXPECT_EQ(!exists(mDownloads.file("/Scripts/update.sql")), c.expectScriptDeleted);
        EXPECT_FALSE(exists(attached));
        EXPECT_FALSE(DatabaseManager::isScriptPending("/Scripts/update.sql"));
        // SQLite switches autocommit off while a transaction is open, so a nonzero value shows
        // that the run ended in a commit or a rollback. One left open would also reach into the
        // next case.
        EXPECT_NE(sqlite3_get_autocommit(DatabaseManager::getConnection(0)), 0) << "transaction left open";
    }

    // A shipped script may run but is never deleted.
    mBundle.write("/Scripts/shipped.sql", "INSERT INTO t VALUES(9);");
    // The second entry names the same script but no database key and must be passed over; if it
    // ran too, the rows would be 0,1,2,9,9.
    apply("<ArchiveDescription><Files><SQLScripts><Script databaseKey='0' path='/Scripts/shipped.sql'/>"
          "<Script path='/Scripts/shipped.sql'/></SQLScripts></Files></ArchiveDescription>");
    EXPECT_EQ(rows(), "0,1,2,9");
    EXPECT_TRUE(exists(mBundle.file("/Scripts/shipped.sql")));

    // The database's own later work is not restricted.
    EXPECT_TRUE(DatabaseManager::queryDatabase(0, "BEGIN"));
    EXPECT_TRUE(DatabaseManager::queryDatabase(0, "COMMIT"));
}

} // namespace
} // namespace Kestovar::Testing
