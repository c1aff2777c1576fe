// Every file the shipped game names is in the content: the files the shipped
// player database's rows name, the files the layouts, objects files and
// sprites name, the atlases (each whole: its picture is there and holds every
// image) and every content path written out in the game's code and its
// shell's. A missing file is an error line at every start and, for a picture,
// the magenta checkerboard on screen. Files still to come are listed in
// KnownMissingContent.h.

#include "ContentScan.h"
#include "KnownMissingContent.h"
#include "Math/Curve.h"
#include "Math/CurveCollectionFile.h"
#include "World/GameConstants.h"
#include "support/engine/QuietLogs.h"

#include <gtest/gtest.h>

#include <SOIL/SOIL.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Ondrel::OndrelConstants::GreyscaleTextureTable;
using Ondrel::OndrelConstants::NumGreyscaleTextures;

namespace
{

const fs::path kSource = fs::path(ONDREL_SOURCE_DIR);
const fs::path kContent = kSource / "content";

bool exists(const std::string& contentPath)
{
    return fs::is_regular_file(kContent / contentPath.substr(1));
}

// Collects the files named, each with where it was named, and checks them all
// at the end against the content and the known-missing list.
class Named
{
public:
    void add(const std::string& path, const std::string& where) { mWhere.emplace(path, where); }

    void expectAllThere() const
    {
        std::set<std::string> seen;
        for (const auto& [path, where] : mWhere)
        {
            if (!seen.insert(path).second)
                continue;
            if (!exists(path))
            {
                EXPECT_EQ(1u, Kestovar::Testing::knownMissingContent().count(path))
                    << path << " is missing (named by " << where << ")";
            }
        }
        // Work that lands before the list is trimmed must not break the
        // check; the note says what to take off.
        for (const auto& [path, what] : Kestovar::Testing::knownMissingContent())
            if (exists(path))
                std::printf("note: %s (%s) is there now: take it off the known-missing list\n", path.c_str(),
                            what.c_str());
    }

    size_t size() const { return mWhere.size(); }

private:
    std::multimap<std::string, std::string> mWhere;
};

using Kestovar::Testing::ContentScan::attribute;
using Kestovar::Testing::ContentScan::filesIn;
using Kestovar::Testing::ContentScan::forEachElement;

// A content path: a top folder of the content, a name and an extension.
const std::regex kContentPath(
    "/(Textures|Sprites|Curves|Skeletons|Animations|Data|Audio|Fonts|Levels|Objects|Script|Zorrit)/[^\"\\s]*\\."
    "(png|jpg|pvr|xml|sprite|imagelist|bin|skeleton|hs|wav|ogg|txt|fnt|emitter|csv)");

// Every attribute of the element whose whole value is a content path.
void addPathAttributes(xmlNodePtr node, const std::string& where, Named& named)
{
    for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next)
    {
        const std::string value = attribute(node, reinterpret_cast<const char*>(a->name));
        if (std::regex_match(value, kContentPath))
            named.add(value, where);
    }
}

std::string contentPathOf(const fs::path& file)
{
    return Kestovar::Testing::ContentScan::contentPathOf(kContent, file);
}

// The texture settings of the grey look are kept by name without extension,
// so a row names a picture of any extension.
bool isGreyLookName(const std::string& path)
{
    for (const auto& row : GreyscaleTextureTable)
        if (path == row[0])
            return true;
    return false;
}

bool greyLookPictureThere(const std::string& path)
{
    const std::string base = path.substr(0, path.rfind('.'));
    for (const char* extension : {".png", ".jpg", ".pvr"})
        if (exists(base + extension))
            return true;
    return false;
}

// The content paths written out whole in the game's code and its shell's
// (outside comments); a level is named without its extension.
void addCodePaths(Named& named, std::set<std::string>& greyNames)
{
    const std::regex literal("\"(/(Textures|Sprites|Curves|Skeletons|Animations|Data|Audio|Fonts|Levels|Objects|"
                             "Script|Zorrit)/[^\"\\s]*)\"");
    std::vector<fs::path> files = filesIn(kSource / "src", {".cpp", ".h"});
    for (const fs::path& file : filesIn(kSource / "platforms/desktop/shell", {".cpp", ".h"}))
        files.push_back(file);
    Kestovar::Testing::ContentScan::forEachCodePath(
        files, literal, kSource, [&](std::string path, const std::string& where) {
            if (path.rfind("/Levels/", 0) == 0 && path.find('.') == std::string::npos)
                path += ".png";
            if (!std::regex_match(path, kContentPath))
                return;
            if (isGreyLookName(path))
                greyNames.insert(path);
            else
                named.add(path, where);
        });
}

// The files of the layouts (pictures by name under the layout's texture
// folder, other layouts by path), and those every other content file names
// by path: objects files, the levels' object lists, sprites, skeletons and
// their animations.
void addContentFilePaths(Named& named)
{
    for (const fs::path& file : filesIn(kContent / "Data", {".xml"}))
    {
        const std::string where = contentPathOf(file);
        std::string texturePath = "/Textures/";
        ASSERT_TRUE(forEachElement(file, [&](xmlNodePtr node) {
            if (xmlStrcmp(node->name, BAD_CAST "Widgets") == 0 && !attribute(node, "texturePath").empty())
                texturePath = attribute(node, "texturePath");
            for (const char* key : {"texBGName", "texNormalName", "texHilightName", "texHandleName", "texDisabledName"})
            {
                const std::string name = attribute(node, key);
                if (!name.empty())
                    named.add(name[0] == '/' ? name : texturePath + name, where);
            }
            addPathAttributes(node, where, named);
        })) << where;
    }
    for (const fs::path& file : filesIn(kContent, {".hs", ".sprite", ".skeleton", ".xml"}))
    {
        const std::string where = contentPathOf(file);
        if (where.rfind("/Data/", 0) == 0)
            continue; // the layouts, above
        EXPECT_TRUE(forEachElement(file, [&](xmlNodePtr node) { addPathAttributes(node, where, named); })) << where;
    }
}

// One column of every row of a table of the shipped database.
std::vector<std::string> column(sqlite3* db, const std::string& select)
{
    bool ok = false;
    std::vector<std::string> values = Kestovar::Testing::ContentScan::column(db, select, &ok);
    EXPECT_TRUE(ok) << select;
    return values;
}

// How the game turns a row's text into a file.
void addDatabasePaths(Named& named)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(ONDREL_PLAYER_DATABASE, &db, SQLITE_OPEN_READONLY, nullptr));
    struct Use
    {
        const char* select;
        const char* before;
        const char* after;
    };
    const Use uses[] = {
        {"SELECT TileTexture FROM LevelPackInfo", "/Textures/", ".jpg"},
        {"SELECT TileTexture FROM LevelPackInfo", "/Textures/", "_lighting.png"},
        {"SELECT PackIcon FROM LevelPackInfo", "/Textures/", ".png"},
        {"SELECT CurtainTexture FROM LevelPackInfo", "/Textures/", ".png"},
        {"SELECT Filename FROM LevelInfo", "", ".png"},
        {"SELECT LevelName FROM VexleyChallengeInfo", "", ".png"},
        {"SELECT LevelName FROM MysteryChallengeInfo", "", ".png"},
        {"SELECT Image FROM Achievements", "/Textures/", ""},
        {"SELECT Basename FROM CollectibleInfo", "/Textures/", ".png"},
        {"SELECT Basename FROM FoodInfo", "/Textures/", ".png"},
        {"SELECT ObjectName FROM FoodInfo", "/Objects/", ".hs"},
        {"SELECT TitleTexture FROM HubInfo", "/Textures/", ""},
        {"SELECT MainTexture FROM HubInfo", "/Textures/", ""},
        {"SELECT FrameTexture FROM HubInfo", "/Textures/", ""},
    };
    for (const Use& use : uses)
        for (const std::string& value : column(db, use.select))
            named.add(use.before + value + use.after, std::string("the database: ") + use.select);
    sqlite3_close(db);
}

// The atlas's picture is there, has the size the list gives, and holds every
// image's rectangle.
void expectWholeAtlas(const std::string& list)
{
    SCOPED_TRACE(list);
    xmlDocPtr doc = xmlReadFile((kContent / list.substr(1)).c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(nullptr, doc) << "missing or not XML";
    xmlNodePtr root = xmlDocGetRootElement(doc);
    const std::string picture = attribute(root, "file");
    int listWidth = 0;
    int listHeight = 0;
    std::istringstream(attribute(root, "imgSize")) >> listWidth >> listHeight;
    std::vector<std::vector<int>> rects;
    for (xmlNodePtr image = root->children; image != nullptr; image = image->next)
    {
        if (image->type != XML_ELEMENT_NODE)
            continue;
        std::vector<int> rect(4, -1);
        std::istringstream(attribute(image, "rect")) >> rect[0] >> rect[1] >> rect[2] >> rect[3];
        rects.push_back(rect);
    }
    xmlFreeDoc(doc);
    EXPECT_FALSE(rects.empty()) << "no images";
    ASSERT_FALSE(picture.empty());
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels =
        SOIL_load_image((kContent / picture.substr(1)).c_str(), &width, &height, &channels, SOIL_LOAD_RGBA);
    ASSERT_NE(nullptr, pixels) << picture << " missing or does not decode";
    SOIL_free_image_data(pixels);
    EXPECT_EQ(listWidth, width) << picture;
    EXPECT_EQ(listHeight, height) << picture;
    for (const std::vector<int>& r : rects)
        EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 && r[0] + r[2] <= width && r[1] + r[3] <= height)
            << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
}

// The curve reader's notes are not wanted here.
class ShippedFiles : public Kestovar::Testing::QuietLogs
{
};

TEST_F(ShippedFiles, EveryFileTheGameNamesIsThere)
{
    Named named;
    std::set<std::string> greyNames;
    addCodePaths(named, greyNames);
    addContentFilePaths(named);
    addDatabasePaths(named);
    EXPECT_GT(named.size(), 300u) << "the scan found next to nothing";
    named.expectAllThere();
    EXPECT_EQ(static_cast<size_t>(NumGreyscaleTextures), greyNames.size());
    for (const std::string& path : greyNames)
        EXPECT_TRUE(greyLookPictureThere(path)) << path << " (grey look) has no picture of any kind";
}

// The hub's tile widgets take the ids prototype + row ID, with prototypes
// 2000 to 3400, 100 apart; the hub gathers the ids from 1999 to 3500 into
// its scrolling list. Every copy of every shipped row must land there and
// name no prototype and no other copy.
TEST_F(ShippedFiles, EveryHubTileWidgetHasAnIdOfItsOwnInTheList)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(ONDREL_PLAYER_DATABASE, &db, SQLITE_OPEN_READONLY, nullptr));
    const std::vector<std::string> rows = column(db, "SELECT ID FROM HubInfo");
    sqlite3_close(db);
    ASSERT_FALSE(rows.empty());
    const int prototypes[] = {2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 3000, 3300, 3400};
    std::set<int> taken(std::begin(prototypes), std::end(prototypes));
    for (const std::string& row : rows)
    {
        const int n = std::stoi(row);
        for (int p : prototypes)
        {
            const int id = p + n;
            EXPECT_TRUE(id >= 1999 && id <= 3500) << "row " << n << ": copy " << id << " is outside the list";
            EXPECT_TRUE(taken.insert(id).second) << "row " << n << ": copy " << id << " is taken";
        }
    }
}

// The boot list, the title's and the main menu's own atlases and every other
// atlas the code or a sprite names.
TEST_F(ShippedFiles, EveryAtlasIsWhole)
{
    Named named;
    std::set<std::string> greyNames;
    addCodePaths(named, greyNames);
    addContentFilePaths(named);
    std::set<std::string> lists;
    for (const fs::path& file : filesIn(kContent, {".imagelist"}))
        lists.insert(contentPathOf(file));
    for (const char* list : {"/Textures/new_particle_atlas.imagelist", "/Textures/tobbel.imagelist",
                             "/Textures/boltwick_out_of_game_atlas.imagelist", "/Textures/ui_atlas.imagelist",
                             "/Zorrit/Textures/ui_atlas_ingame.imagelist"})
        EXPECT_EQ(1u, lists.count(list)) << list;
    for (const std::string& list : lists)
        expectWholeAtlas(list);
}

std::vector<uint8_t> readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The boot chain registers the shared curves from GameCurves.bin under the
// names the screens ask for; each must run exactly as its own file, so that
// a screen gets the same motion whichever was read first.
TEST_F(ShippedFiles, SharedCurveCollectionMatchesTheCurveFiles)
{
    const std::vector<uint8_t> bytes = readBytes(kContent / "Curves" / "GameCurves.bin");
    std::vector<Kestovar::CurveCollectionFile::NamedCurve> curves;
    ASSERT_TRUE(Kestovar::CurveCollectionFile::read("/Curves/GameCurves.bin", bytes.data(), bytes.size(), curves));
    std::set<std::string> names;
    for (const auto& packed : curves)
    {
        SCOPED_TRACE(packed.name);
        names.insert(packed.name);
        ASSERT_TRUE(exists(packed.name)) << "no file of that name";
        xmlDocPtr doc = xmlReadFile((kContent / packed.name.substr(1)).c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(nullptr, doc);
        std::unique_ptr<Kestovar::Curve> own(Kestovar::Curve::loadFromXml(xmlDocGetRootElement(doc)));
        xmlFreeDoc(doc);
        ASSERT_NE(nullptr, own);
        for (int i = -10; i <= 40; ++i)
        {
            const float t = 0.05f * static_cast<float>(i);
            EXPECT_EQ(own->evaluate(t), packed.curve->evaluate(t)) << "at " << t;
        }
    }
    for (const char* asked : {"/Curves/ease_in_out.xml", "/Curves/one_to_one_bounce_fade.xml",
                              "/Curves/zero_to_one_with_bounce.xml", "/Curves/Notifications/SlideInBottomPosY.xml"})
        EXPECT_EQ(1u, names.count(asked)) << asked;

    const std::vector<uint8_t> rig = readBytes(kContent / "Curves" / "plunkrig.bin");
    curves.clear();
    EXPECT_TRUE(Kestovar::CurveCollectionFile::read("/Curves/plunkrig.bin", rig.data(), rig.size(), curves));
    EXPECT_FALSE(curves.empty());
}

} // namespace
