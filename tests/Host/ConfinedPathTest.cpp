// Names from outside turned into paths inside one folder: what stays below
// the folder is given back, anything that names the folder itself, climbs
// out of it or leaves it through a link is refused.

#include "ConfinedPath.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;
using Kestovar::Host::pathInside;
using Kestovar::Host::relativePathInside;

// A download folder with content, a link to a folder inside it and a link to
// a folder outside it.
class ConfinedPathTest : public ::testing::Test
{
protected:
    ConfinedPathTest()
    {
        scratch.write("Orvex/Content/Data/a.xml", "<a/>");
        scratch.write("secret/key", "k");
        fs::create_directory_symlink(scratch.file("secret"), scratch.file("Orvex/out"));
        fs::create_directory_symlink("Content", scratch.file("Orvex/in"));
        fs::create_symlink(scratch.file("secret/key"), scratch.file("Orvex/key"));
    }

    std::string folder() const { return scratch.file("Orvex"); }

    Kestovar::Testing::TempFolder scratch;
};

TEST_F(ConfinedPathTest, RelativeNamesStayBelowTheFolderOrAreRefused)
{
    struct Case
    {
        std::string name;
        const char* inside; // relative to the folder; nullptr: refused
    };
    const Case cases[] = {
        {"pack.zip", "pack.zip"},
        {"Content/Data/a.xml", "Content/Data/a.xml"},
        {"Content/", "Content/"},
        {"a/./b/../c", "a/c"},
        {"in/Data/a.xml", "in/Data/a.xml"}, // a link that stays inside
        {".", nullptr},
        {"./", nullptr},
        {"", nullptr},
        {"a/..", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"/etc/passwd", nullptr},
        {"a\\..\\..\\x", nullptr},
        {std::string("a\0b", 3), nullptr},
        {"out/key", nullptr}, // through a link leading out
        {"out", nullptr},
        {"key", nullptr}, // a link to a file outside
    };
    for (const Case& c : cases)
    {
        const std::optional<fs::path> path = relativePathInside(folder(), c.name);
        if (c.inside)
        {
            ASSERT_TRUE(path) << c.name;
            EXPECT_EQ(path->string(), folder() + "/" + c.inside) << c.name;
        }
        else
        {
            EXPECT_FALSE(path) << c.name << " gave " << path.value_or("").string();
        }
    }
}

TEST_F(ConfinedPathTest, AbsolutePathsMustNameSomethingBelowTheFolder)
{
    EXPECT_EQ(pathInside(folder(), folder() + "/pack.zip").value_or(""), folder() + "/pack.zip");
    EXPECT_EQ(pathInside(folder(), "Content/Data/a.xml").value_or(""), folder() + "/Content/Data/a.xml");
    EXPECT_EQ(pathInside(folder(), folder() + "/in/Data/a.xml").value_or(""), folder() + "/Content/Data/a.xml")
        << "the folders on the way are followed";
    for (const std::string& path :
         {folder(), folder() + "/", folder() + "/.", folder() + "/../secret/key", folder() + "/out/key",
          folder() + "/key", scratch.file("secret/key"), std::string("/etc/passwd")})
        EXPECT_FALSE(pathInside(folder(), path)) << path;
}

TEST_F(ConfinedPathTest, TheFolderMayBeNamedInAnyFormAndNeedNotExistYet)
{
    const std::string roundabout = scratch.file("secret/../Orvex/");
    EXPECT_EQ(relativePathInside(roundabout, "pack.zip").value_or(""), folder() + "/pack.zip");
    EXPECT_EQ(relativePathInside(scratch.file("Later"), "a/b.zip").value_or(""), scratch.file("Later/a/b.zip"));
    EXPECT_FALSE(relativePathInside("", "pack.zip"));
}

// Names for a confined folder: the normal form below the folder, whatever a
// link at any part of it is (the confined folder refuses links); an
// absolute path counts below the folder as named or as its real path reads.
TEST_F(ConfinedPathTest, ConfinedNamesAreNormalFormsBelowTheFolderLinksLeftToTheFolder)
{
    const struct
    {
        std::string path;
        const char* name; // nullptr: refused
    } cases[] = {
        {"pack.zip", "pack.zip"},
        {"Content/Data/a.xml", "Content/Data/a.xml"},
        {"Content/", "Content"},
        {"a/./b/../c", "a/c"},
        {"in/Data/a.xml", "in/Data/a.xml"}, // a link stays a link: the folder refuses it
        {"out/key", "out/key"},
        {"", nullptr},
        {".", nullptr},
        {"a/..", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a\\b", nullptr},
        {std::string("a\0b", 3), nullptr},
        {folder() + "/pack.zip", "pack.zip"},
        {folder() + "/./Content/../in/Data/a.xml", "in/Data/a.xml"},
        {scratch.file("secret/../Orvex/Content/x"), "Content/x"},
        {folder(), nullptr},
        {folder() + "/", nullptr},
        {folder() + "/../secret/key", nullptr},
        {scratch.file("secret/key"), nullptr},
        {"/etc/passwd", nullptr},
    };
    for (const auto& c : cases)
    {
        const std::optional<std::string> name = Kestovar::Host::confinedNameBelow(folder(), c.path);
        EXPECT_EQ(name.value_or("<refused>"), c.name ? c.name : "<refused>") << c.path;
        if (!c.path.empty() && c.path.front() != '/')
        {
            EXPECT_EQ(Kestovar::Host::confinedName(c.path), name) << c.path;
        }
    }
    // The folder as named through a link, an absolute path through its real
    // path, and the other way round.
    fs::create_directory_symlink(folder(), scratch.file("alias"));
    EXPECT_EQ(Kestovar::Host::confinedNameBelow(scratch.file("alias"), folder() + "/a/b").value_or(""), "a/b");
    EXPECT_EQ(Kestovar::Host::confinedNameBelow(folder(), scratch.file("alias/a/b")).value_or("<refused>"), "<refused>")
        << "a path through a link is not the folder's";
}

} // namespace
