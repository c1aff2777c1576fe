/*
 * Checks how the game's data, library, documents and content folders are chosen, made or refused.
 * Each fixture test works in its own temporary root and hands the finders a lookup backed by a
 * map, so a test sets a variable by filling the map. Options and that lookup go in, and a result
 * comes back with either a path or an error text. The data finders create the folder they return,
 * while the content finder accepts only a folder that already exists.
 */
#include "UserFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace Kestovar::Host
{
namespace
{

namespace fs = std::filesystem;

class UserFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X characters in place, so it needs a mutable
        // string, and mRoot is set only after the call.
        std::string pattern = (fs::temp_directory_path() / "kestovar-folders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
    }
    void TearDown() override
    {
        // The error_code overload reports a failed delete through ec instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(mRoot, ec);
    }

    EnvironmentLookup environment() const
    {
        // Captures the fixture, not a copy of the map, so entries changed after this call are
        // still seen. An unset name comes back as an empty string, the same as a variable set to
        // nothing.
        return [this](const char* name) {
            auto found = mEnvironment.find(name);
            return found == mEnvironment.end() ? std::string() : found->second;
        };
    }

    FolderOptions options() const
    {
        FolderOptions result;
        result.gameName = "ondrel";
        return result;
    }

    fs::path mRoot;
    std::map<std::string, std::string> mEnvironment;
};

TEST_F(UserFoldersTest, DataFolderFollowsOptionThenEnvironmentThenXdgThenHome)
{
    struct Case
    {
        const char* label;
        const char* option;  // relative to the root, or null
        const char* dataEnv; // relative to the root, or null
        const char* xdg;     // relative to the root; "rel:" keeps it relative
        const char* home;
        const char* expected; // relative to the root
    };
    // HOME is set in every row, so a stronger source has something to beat. An option or
    // KESTOVAR_DATA_DIR is used as it stands, while XDG_DATA_HOME and HOME get the game name
    // added: xdg becomes xdg/ondrel.
    const Case cases[] = {
        {"option wins", "opt", "env", "xdg", "home", "opt"},
        {"environment next", nullptr, "env", "xdg", "home", "env"},
        {"XDG_DATA_HOME next", nullptr, nullptr, "xdg", "home", "xdg/ondrel"},
        {"HOME last", nullptr, nullptr, nullptr, "home", "home/.local/share/ondrel"},
        {"relative XDG_DATA_HOME is ignored", nullptr, nullptr, "rel:xdg", "home", "home/.local/share/ondrel"},
        {"nested option folder is made", "a/b/c", nullptr, nullptr, "home", "a/b/c"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without this, KESTOVAR_DATA_DIR from the second row would still win in the third.
        mEnvironment.clear();
        FolderOptions folders = options();
        if (c.option)
        {
            folders.dataOverride = mRoot / c.option;
        }
        if (c.dataEnv)
        {
            mEnvironment["KESTOVAR_DATA_DIR"] = (mRoot / c.dataEnv).string();
        }
        if (c.xdg)
        {
            std::string xdg = c.xdg;
            // "rel:xdg" loses its first four characters and stays the relative path xdg; other
            // values become absolute below the root.
            mEnvironment["XDG_DATA_HOME"] = xdg.starts_with("rel:") ? xdg.substr(4) : (mRoot / xdg).string();
        }
        mEnvironment["HOME"] = (mRoot / c.home).string();

        FolderResult data = findDataFolder(folders, environment());
        ASSERT_TRUE(data) << data.error;
        EXPECT_EQ(data.path, mRoot / c.expected);
        // The test makes none of these folders itself, so their presence shows that the finder
        // made them.
        EXPECT_TRUE(fs::is_directory(data.path));
    }
}

TEST_F(UserFoldersTest, LibraryAndDocumentsAreSeparateFoldersInsideTheDataFolder)
{
    FolderOptions folders = options();
    folders.dataOverride = mRoot / "data";
    FolderResult library = findUserFolder(UserFolder::Library, folders, environment());
    FolderResult documents = findUserFolder(UserFolder::Documents, folders, environment());
    ASSERT_TRUE(library) << library.error;
    ASSERT_TRUE(documents) << documents.error;
    EXPECT_EQ(library.path, mRoot / "data" / "Library");
    EXPECT_EQ(documents.path, mRoot / "data" / "Documents");
    EXPECT_TRUE(fs::is_directory(library.path));
    EXPECT_TRUE(fs::is_directory(documents.path));

    // Finding them again keeps what is inside.
    std::ofstream(library.path / "save.db") << "x";
    ASSERT_TRUE(findUserFolder(UserFolder::Library, folders, environment()));
    EXPECT_TRUE(fs::exists(library.path / "save.db"));
}

TEST_F(UserFoldersTest, UnusableDataFoldersAreErrorsNotCrashes)
{
    std::ofstream(mRoot / "file") << "keep me";
    fs::create_directories(mRoot / "data");
    // Blocks only the Library subfolder. data/Documents stays free, so the bad game names below
    // can fail for their name alone.
    std::ofstream(mRoot / "data" / "Library") << "not a folder";

    struct Case
    {
        const char* label;
        std::string gameName;
        fs::path dataOverride;
        std::string home;
        UserFolder which;
        const char* expected;
    };
    // An empty dataOverride means no option was given, which sends the search on to the variables.
    // The expected text is a fragment of the error, so the wording around it may change. The name
    // rows give a data folder, so the name is checked even when the path does not need it.
    const Case cases[] = {
        {"a file where the data folder goes", "ondrel", mRoot / "file", "", UserFolder::Library, "not a folder"},
        {"a file where Library goes", "ondrel", mRoot / "data", "", UserFolder::Library, "not a folder"},
        {"a folder below a file", "ondrel", mRoot / "file" / "sub", "", UserFolder::Documents, "cannot make"},
        {"no HOME and no XDG_DATA_HOME", "ondrel", {}, "", UserFolder::Library, "--data-dir"},
        {"relative HOME", "ondrel", {}, "relative/home", UserFolder::Library, "--data-dir"},
        {"game name with a slash", "../ondrel", mRoot / "data", "", UserFolder::Documents, "plain folder name"},
        {"empty game name", "", mRoot / "data", "", UserFolder::Documents, "plain folder name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        mEnvironment.clear();
        if (!c.home.empty())
        {
            mEnvironment["HOME"] = c.home;
        }
        FolderOptions folders = options();
        folders.gameName = c.gameName;
        folders.dataOverride = c.dataOverride;
        FolderResult result = findUserFolder(c.which, folders, environment());
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.path.empty());
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
    // The refused lookups must not replace or truncate the file in their way, so its text is read
    // back.
    std::ifstream kept(mRoot / "file");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

TEST_F(UserFoldersTest, ContentFolderFollowsOptionThenEnvironmentThenInstallTree)
{
    fs::create_directories(mRoot / "opt");
    fs::create_directories(mRoot / "env");
    fs::create_directories(mRoot / "prefix" / "bin");
    fs::create_directories(mRoot / "prefix" / "share" / "ondrel" / "content");

    FolderOptions folders = options();
    folders.executableDir = mRoot / "prefix" / "bin";
    // Sources are added from weakest to strongest and the earlier ones stay set. From prefix/bin
    // the install tree resolves to prefix/share/ondrel/content.
    FolderResult installed = findContentFolder(folders, environment());
    ASSERT_TRUE(installed) << installed.error;
    EXPECT_EQ(installed.path, mRoot / "prefix" / "share" / "ondrel" / "content");

    mEnvironment["KESTOVAR_CONTENT_DIR"] = (mRoot / "env").string();
    EXPECT_EQ(findContentFolder(folders, environment()).path, mRoot / "env");

    folders.contentOverride = mRoot / "opt";
    EXPECT_EQ(findContentFolder(folders, environment()).path, mRoot / "opt");
}

TEST_F(UserFoldersTest, ContentFolderThatIsNotThereIsAnErrorAndIsNotMade)
{
    std::ofstream(mRoot / "file") << "x";
    struct Case
    {
        const char* label;
        fs::path option;
        std::string environmentValue;
        const char* expected;
    };
    // The expected fragments name the source of the bad path, so the message tells a user whether
    // the option or the variable is wrong.
    const Case cases[] = {
        {"missing option folder", mRoot / "missing", "", "--content"},
        {"option names a file", mRoot / "file", "", "--content"},
        {"missing environment folder", {}, (mRoot / "missing").string(), "KESTOVAR_CONTENT_DIR"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        mEnvironment.clear();
        if (!c.environmentValue.empty())
        {
            mEnvironment["KESTOVAR_CONTENT_DIR"] = c.environmentValue;
        }
        FolderOptions folders = options();
        folders.contentOverride = c.option;
        FolderResult result = findContentFolder(folders, environment());
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
    EXPECT_FALSE(fs::exists(mRoot / "missing"));
}

TEST(CurrentExecutable, IsTheFolderOfThisTestProgram)
{
    // Where the build puts the program is not known here, so only the form of the answer is
    // checked.
    fs::path folder = currentExecutableDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(fs::is_directory(folder));
}

} // namespace
} // namespace Kestovar::Host
