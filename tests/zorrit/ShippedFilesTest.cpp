// Everything the sibling game names is shipped: the files its code, its
// layouts, its other content files and its database's rows name (pictures,
// levels, sounds, sprites, curves), its folder's placeholder picture, every
// sound group its screens play, and a text in each of the table's five
// languages for every key its layouts, code and rows ask for. A missing
// picture is the magenta checkerboard on screen; a missing text shows its key
// with "*S*" after it; a missing level is a black play screen.

#include "Screens/CollectiblesGallery.h"
#include "Screens/Screen_SettingsPages.h"

#include "content/ContentScan.h"

#include <gtest/gtest.h>

#include <SOIL/SOIL.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Kestovar::Testing::ContentScan;

namespace ZorritShippedFilesTest
{
namespace
{

const fs::path kSource = fs::path(ZORRIT_SOURCE_DIR);
const fs::path kContent = kSource / "content";
// What the build makes (the database, the texture archive and settings).
const fs::path kBuiltContent = fs::path(ZORRIT_BUILT_CONTENT_DIR);
constexpr const char* kTextures = "/Zorrit/Textures/";

bool exists(const std::string& contentPath)
{
    return contentPath.size() > 1 && (fs::is_regular_file(kContent / contentPath.substr(1)) ||
                                      fs::is_regular_file(kBuiltContent / contentPath.substr(1)));
}

// Names the code holds that are no files it reads: the development folder's
// refusals of the placeholder's tagged names, and the level object file a
// poisoned level's stars are swapped from (no shipped level names it).
bool namesNoFile(const std::string& path)
{
    static const std::regex tagged(".*-(TabHD|Tab|HD)\\.[a-z]+");
    return std::regex_match(path, tagged) || path == "/Zorrit/Objects/star.hs" ||
           path == "/Zorrit/Objects/star_poison.hs";
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the game names, each with where it was named first.
using Named = std::map<std::string, std::string>;

void expectAllThere(const Named& named)
{
    for (const auto& [path, where] : named)
        EXPECT_TRUE(exists(path) || namesNoFile(path)) << path << " is missing (named by " << where << ")";
}

// A content path in the code: a top folder of the content, a name and an
// extension (a level is named without its extension).
const std::regex kCodePath("\"(/(Zorrit|Textures|Sprites|Curves|Skeletons|Animations|Data|Audio|Fonts|Levels|Objects|"
                           "Script|Emitters|PuppetShows)/[^\"\\s]*)\"");
const std::regex kFilePath(".*\\.(png|jpg|pvr|xml|sprite|imagelist|bin|skeleton|hs|wav|ogg|txt|fnt|emitter|csv|ps)");

std::vector<fs::path> siblingSources()
{
    std::vector<fs::path> files = filesIn(kSource / "zorrit", {".cpp", ".h"});
    return files;
}

// The content paths written out whole in the sibling's code and shells
// (outside comments).
void addCodePaths(Named& named)
{
    forEachCodePath(siblingSources(), kCodePath, kSource, [&](const std::string& path, const std::string& where) {
        if (path.find("/Levels/") != std::string::npos && path.find('.') == std::string::npos)
        {
            named.emplace(path + ".png", where);
            named.emplace(path + ".xml", where);
        }
        else if (std::regex_match(path, kFilePath))
        {
            named.emplace(path, where);
        }
    });
}

// Every attribute of the element whose whole value is a content path.
void addPathAttributes(xmlNodePtr node, const std::string& where, Named& named)
{
    for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next)
    {
        const std::string value = attribute(node, reinterpret_cast<const char*>(a->name));
        if (!value.empty() && value[0] == '/' && std::regex_match(value, kFilePath) &&
            value.find(' ') == std::string::npos)
            named.emplace(value, where);
    }
}

// The layouts' pictures (by name under their texture folder) and every path
// the sibling's other content files name.
void addContentFilePaths(Named& named)
{
    for (const fs::path& file : filesIn(kContent / "Zorrit", {".xml", ".hs", ".sprite", ".skeleton", ".emitter"}))
    {
        const std::string where = contentPathOf(kContent, file);
        std::string texturePath = kTextures;
        EXPECT_TRUE(forEachElement(file, [&](xmlNodePtr node) {
            if (xmlStrcmp(node->name, BAD_CAST "Widgets") == 0 && !attribute(node, "texturePath").empty())
                texturePath = attribute(node, "texturePath");
            if (where.rfind("/Zorrit/Data/", 0) == 0)
            {
                for (const char* key : {"texBGName", "texNormalName", "texHilightName", "texHandleName",
                                        "texDisabledName", "texName0", "texName1"})
                {
                    const std::string name = attribute(node, key);
                    if (!name.empty())
                        named.emplace(name[0] == '/' ? name : texturePath + name, where);
                }
            }
            addPathAttributes(node, where, named);
        })) << where;
    }
}

sqlite3* openShippedDatabase()
{
    sqlite3* db = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(ZORRIT_PLAYER_DATABASE, &db, SQLITE_OPEN_READONLY, nullptr));
    return db;
}

// How the sibling turns a row's text into a file.
void addDatabasePaths(Named& named)
{
    sqlite3* db = openShippedDatabase();
    const struct
    {
        const char* select;
        const char* before;
        const char* after;
    } uses[] = {
        {"SELECT MainTexture FROM LevelPackInfo", kTextures, ""},
        {"SELECT FrameTexture FROM LevelPackInfo", kTextures, ""},
        {"SELECT LockedTexture FROM LevelPackInfo", kTextures, ""},
        {"SELECT Filename FROM LevelInfo", "", ".png"},
        {"SELECT Filename FROM LevelInfo", "", ".xml"},
        {"SELECT Image FROM Achievements", "/Zorrit/Textures/Achievements/", ""},
        {"SELECT IconTexture FROM CollectibleInfo", kTextures, ""},
        {"SELECT FullTexture FROM CollectibleInfo", kTextures, ""},
        {"SELECT LevelFile FROM CollectibleInfo", "", ".png"},
        {"SELECT TitleTexture FROM HubInfo", kTextures, ""},
        {"SELECT MainTexture FROM HubInfo", kTextures, ""},
        {"SELECT FrameTexture FROM HubInfo", kTextures, ""},
    };
    for (const auto& use : uses)
    {
        bool ok = false;
        for (const std::string& value : column(db, use.select, &ok))
            named.emplace(use.before + value + use.after, std::string("the database: ") + use.select);
        EXPECT_TRUE(ok) << use.select;
    }
    sqlite3_close(db);
}

TEST(ZorritShippedFiles, EveryFileTheSiblingNamesIsThere)
{
    Named named;
    addCodePaths(named);
    addContentFilePaths(named);
    addDatabasePaths(named);
    EXPECT_GT(named.size(), 300u) << "the scan found next to nothing";
    expectAllThere(named);
}

// A missing, broken or oversized picture shows its folder's placeholder; the
// sibling's pictures have a folder of their own.
TEST(ZorritShippedFiles, ThePictureFolderHasItsPlaceholder)
{
    for (const char* placeholder : {"/Zorrit/Textures/NO_TEX.png", "/Textures/NO_TEX.png"})
    {
        SCOPED_TRACE(placeholder);
        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* pixels =
            SOIL_load_image((kContent / (placeholder + 1)).c_str(), &width, &height, &channels, SOIL_LOAD_RGBA);
        ASSERT_NE(pixels, nullptr);
        SOIL_free_image_data(pixels);
        EXPECT_GT(width, 0);
    }
}

// A button or a switch of the sibling's layouts shows a picture made for
// a button: none shows one of the pictures made to tile a backdrop band or
// to be tinted into a panel (the main menu's links and decoration, the
// credits' links, the dialogues' and the alert's buttons, the hub's alert
// and the reset keys all did).
TEST(ZorritShippedPictures, EveryButtonShowsAPictureMadeForIt)
{
    const std::set<std::string> backdrops = {
        "menu_water.png", "menu_bubbles.png",      "menu_ripples.png",    "menu_rail.png",   "menu_rail_up.png",
        "menu_deep.png",  "menu_deep_bubbles.png", "menu_deep_light.png", "panel_white.png", "clear.png",
        "white.png",      "scroll_bar.png",        "tube_segment.png"};
    int buttons = 0;
    for (const fs::path& file : filesIn(kContent / "Zorrit" / "Data", {".xml"}))
    {
        const std::string where = contentPathOf(kContent, file);
        EXPECT_TRUE(forEachElement(file, [&](xmlNodePtr node) {
            const std::string type = attribute(node, "type");
            if (type != "WT_PUSH_BUTTON" && type != "WT_TOGGLE")
                return;
            ++buttons;
            for (const char* key : {"texNormalName", "texHilightName", "texOnName", "texOffName"})
            {
                const std::string name = attribute(node, key);
                EXPECT_EQ(backdrops.count(fs::path(name).filename().string()), 0u)
                    << where << ": widget " << attribute(node, "id") << attribute(node, "name") << " shows " << name;
            }
        })) << where;
    }
    EXPECT_GT(buttons, 100) << "the scan found next to no buttons";
}

// The main menu's pictures, and those of the backdrop under the other menus
// (which no walk's "pictures" line reaches: it is never the top screen), are
// made at least as large as the high-resolution phone (640 x 960 pixels)
// draws them: a widget's size is a share of the screen (its height the width
// over "forceAspect" when it has one), each of its tiles a share of that.
TEST(ZorritShippedPictures, TheMainMenusAndTheBackdropsPicturesAreMadeAtTheHighResolutionPhonesSize)
{
    const float screenWidth = 640.0f, screenHeight = 960.0f;
    const auto pair = [](const std::string& text) {
        std::istringstream in(text);
        float a = 0.0f, b = 0.0f;
        in >> a >> b;
        return std::pair{a, b};
    };
    const struct
    {
        const char* layout;
        int fewest; // pictures it holds at least
    } layouts[] = {{"SN_MainMenu.xml", 16}, {"SN_MenuBackground.xml", 3}};
    for (const auto& [layout, fewest] : layouts)
    {
        SCOPED_TRACE(layout);
        int pictures = 0;
        EXPECT_TRUE(forEachElement(kContent / "Zorrit/Data" / layout, [&](xmlNodePtr node) {
            if (attribute(node, "size").empty())
                return;
            auto [width, height] = pair(attribute(node, "size"));
            width *= screenWidth;
            height *= screenHeight;
            if (!attribute(node, "forceAspect").empty())
                height = width / std::stof(attribute(node, "forceAspect"));
            if (!attribute(node, "numTiles").empty())
            {
                const auto [across, down] = pair(attribute(node, "numTiles"));
                width /= across;
                height /= down;
            }
            for (const char* key : {"texBGName", "texNormalName", "texHilightName", "texName0", "texName1"})
            {
                const std::string name = attribute(node, key);
                if (name.empty())
                    continue;
                ++pictures;
                int w = 0, h = 0, channels = 0;
                unsigned char* pixels =
                    SOIL_load_image((kContent / "Zorrit/Textures" / name).c_str(), &w, &h, &channels, SOIL_LOAD_AUTO);
                ASSERT_NE(pixels, nullptr) << name;
                SOIL_free_image_data(pixels);
                EXPECT_GE(float(w) + 1.0f, width) << name << " on widget " << attribute(node, "id");
                EXPECT_GE(float(h) + 1.0f, height) << name << " on widget " << attribute(node, "id");
            }
        }));
        EXPECT_GE(pictures, fewest);
    }
}

// A picture that a widget repeats (its "numTiles" above one) or scrolls (a
// locked pack's wall, LevelPackInfo's LockedTexture) repeats on the screen
// only when it is a power of two on each side (the game pads it to one) and
// the texture settings let it repeat along that side: otherwise each tile
// after the first shows the picture's last row or column smeared across (the
// menus' backdrop was a patchwork of such bands). Checked on the menu
// backdrop, the pack and level selects and the collectibles.
TEST(ZorritShippedPictures, ThePicturesTheMenusRepeatRepeat)
{
    std::map<std::string, std::pair<bool, bool>> repeats; // by texture name: across, down
    ASSERT_TRUE(forEachElement(kContent / "Data/textureSettings.xml", [&](xmlNodePtr node) {
        if (xmlStrcmp(node->name, BAD_CAST "Texture") == 0)
            repeats[attribute(node, "name")] = {attribute(node, "wrapU") == "repeat",
                                                attribute(node, "wrapV") == "repeat"};
    }));
    const auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    // Each picture that must repeat, with the sides it repeats along and where it does.
    struct Repeated
    {
        std::string name;
        bool across;
        bool down;
        std::string where;
    };
    std::vector<Repeated> repeated;
    for (const char* layout :
         {"SN_MenuBackground.xml", "SN_WorldSelect.xml", "SN_LevelSelect.xml", "SN_Collectibles.xml"})
    {
        EXPECT_TRUE(forEachElement(kContent / "Zorrit/Data" / layout, [&](xmlNodePtr node) {
            const std::string tiles = attribute(node, "numTiles");
            if (tiles.empty())
                return;
            float across = 1.0f, down = 1.0f;
            std::istringstream(tiles) >> across >> down;
            for (const char* key : {"texBGName", "texNormalName"})
                if (!attribute(node, key).empty() && (across != 1.0f || down != 1.0f))
                    repeated.push_back({attribute(node, key), across != 1.0f, down != 1.0f,
                                        std::string(layout) + " widget " + attribute(node, "id")});
        }));
    }
    sqlite3* db = openShippedDatabase();
    bool ok = false;
    for (const std::string& name : column(db, "SELECT LockedTexture FROM LevelPackInfo", &ok))
        repeated.push_back({name, true, true, "a locked pack's scrolling wall"});
    EXPECT_TRUE(ok);
    sqlite3_close(db);
    EXPECT_GT(repeated.size(), 5u) << "the scan found next to nothing";

    for (const Repeated& picture : repeated)
    {
        SCOPED_TRACE(picture.where + ": " + picture.name);
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels =
            SOIL_load_image((kContent / "Zorrit/Textures" / picture.name).c_str(), &w, &h, &channels, SOIL_LOAD_AUTO);
        ASSERT_NE(pixels, nullptr);
        SOIL_free_image_data(pixels);
        const auto settings = repeats.find("/Zorrit/Textures/" + picture.name);
        const std::pair<bool, bool> wraps = settings == repeats.end() ? std::pair{false, false} : settings->second;
        if (picture.across)
        {
            EXPECT_TRUE(powerOfTwo(w)) << w << " pixels wide";
            EXPECT_TRUE(wraps.first) << "does not repeat across";
        }
        if (picture.down)
        {
            EXPECT_TRUE(powerOfTwo(h)) << h << " pixels high";
            EXPECT_TRUE(wraps.second) << "does not repeat down";
        }
    }
}

// The sound groups the sibling's screens, objects and world play (by number
// or through their constants), each in "/Zorrit/Audio/sounds.xml" with a
// sound whose file is there.
TEST(ZorritShippedFiles, EverySoundGroupTheSiblingPlaysIsThere)
{
    std::map<int, std::vector<std::string>> groups;
    bool music = false;
    ASSERT_TRUE(forEachElement(kContent / "Zorrit/Audio/sounds.xml", [&](xmlNodePtr node) {
        if (xmlStrcmp(node->name, BAD_CAST "Music") == 0)
            music = true;
        if (xmlStrcmp(node->name, BAD_CAST "Group") == 0)
            groups[std::stoi(attribute(node, "id")) + (music ? 100000 : 0)];
        if (xmlStrcmp(node->name, BAD_CAST "Sound") == 0 || xmlStrcmp(node->name, BAD_CAST "Track") == 0)
            groups[std::stoi(attribute(node->parent, "id")) + (music ? 100000 : 0)].push_back(
                attribute(node, "filename"));
    }));
    const struct
    {
        int group;
        const char* where;
    } uses[] = {
        {10, "settings switches, reset page taps"},
        {12, "reset page wrong tap, level select network error"},
        {130, "one star"},
        {131, "two stars, world select unlock"},
        {132, "three stars, main menu play"},
        {140, "buttons pressed"},
        {141, "buttons released"},
        {211, "level select gifts opened"},
        {300, "cold ray on"},
        {301, "hot ray on"},
        {310, "cold ray fired"},
        {311, "hot ray fired"},
        {370, "main menu ambient loop"},
        {371, "main menu leaves"},
        {372, "gnome up"},
        {373, "gnome down"},
        {374, "gnome out of the tree"},
        {375, "gnome into the tree"},
        {390, "result popup voice"},
        {400, "intro show soundtrack"},
        {100000, "menu music"},
        {100001, "first level music"},
        {100002, "level music"},
    };
    for (const auto& use : uses)
    {
        SCOPED_TRACE(use.where);
        const auto group = groups.find(use.group);
        ASSERT_NE(group, groups.end()) << "no group " << use.group % 100000;
        ASSERT_FALSE(group->second.empty()) << "group " << use.group % 100000 << " is empty";
        for (const std::string& file : group->second)
            EXPECT_TRUE(exists(file)) << file;
    }
    EXPECT_TRUE(exists("/Zorrit/Audio/Liquids/JAWWDP01.wav")) << "the main menu's faucet";
}

// The text table: a key and five cells (English, French, Italian, German,
// Spanish) a row.
std::map<std::string, std::vector<std::string>> textTable()
{
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream lines(readFile(kContent / "Script/Ondrel.txt"));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
    {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start))
        {
            cells.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        cells.push_back(line.substr(start));
        if (!cells.empty() && !cells[0].empty())
            rows[cells[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
    }
    return rows;
}

void expectTexts(const std::map<std::string, std::string>& keys)
{
    static const std::map<std::string, std::vector<std::string>> table = textTable();
    const char* languages[] = {"English", "French", "Italian", "German", "Spanish"};
    for (const auto& [key, where] : keys)
    {
        const auto row = table.find(key);
        if (row == table.end())
        {
            ADD_FAILURE() << "no text row for \"" << key << "\" (named in " << where << ")";
            continue;
        }
        for (size_t i = 0; i < 5; ++i)
            EXPECT_TRUE(i < row->second.size() && !row->second[i].empty())
                << "no " << languages[i] << " text for \"" << key << "\" (named in " << where << ")";
    }
}

// Every "text" attribute of the sibling's layouts is a key ("textNT" holds a
// literal text).
TEST(ZorritShippedTexts, EveryLayoutKeyHasATextInEveryLanguage)
{
    std::map<std::string, std::string> keys;
    for (const fs::path& file : filesIn(kContent / "Zorrit/Data", {".xml"}))
    {
        ASSERT_TRUE(forEachElement(file, [&](xmlNodePtr node) {
            const std::string key = attribute(node, "text");
            if (!key.empty())
                keys.emplace(key, contentPathOf(kContent, file));
        })) << file;
    }
    EXPECT_GT(keys.size(), 20u);
    expectTexts(keys);
}

// The literal keys the sibling's code hands to getString and to its helpers
// that look texts up (dialogues, the voice-over line), and the keys it
// passes on through tables, listed by hand.
TEST(ZorritShippedTexts, EveryKeyTheCodeUsesHasATextInEveryLanguage)
{
    std::map<std::string, std::string> keys;
    const std::regex calls(R"((getString|_setVOResult)\(\s*"([A-Za-z0-9_]+)\"\s*\))");
    const std::regex dialogues(R"((_dialogue|pushDialogue)\(\s*[0-9]+,\s*"([A-Za-z0-9_]+)\",\s*"([A-Za-z0-9_]+)\")");
    std::vector<fs::path> files = siblingSources();
    for (const fs::path& file : filesIn(kSource / "gamekit", {".cpp", ".h"}))
        files.push_back(file);
    for (const fs::path& file : files)
    {
        const std::string code = readFile(file);
        const std::string where = fs::relative(file, kSource).string();
        for (std::sregex_iterator it(code.begin(), code.end(), calls), end; it != end; ++it)
            keys.emplace((*it)[2].str(), where);
        for (std::sregex_iterator it(code.begin(), code.end(), dialogues), end; it != end; ++it)
        {
            keys.emplace((*it)[2].str(), where);
            keys.emplace((*it)[3].str(), where);
        }
    }
    EXPECT_GT(keys.size(), 40u);
    const struct
    {
        const char* where;
        std::vector<const char*> keys;
    } passedOn[] = {
        {"dialogue buttons", {"YES", "NO", "RATE_LATER", "OK"}},
        {"result popup titles", {"ZERO_STAR_WIN", "ONE_STAR_WIN", "TWO_STAR_WIN", "THREE_STAR_WIN"}},
        {"settings switches", {"ON", "OFF"}},
        {"frame-rate probe", {"FRAMERATE_CHECK_1", "FRAMERATE_CHECK_2"}},
        {"reset page order", {"ZORRIT_RESET_ORDER_HINT"}},
    };
    for (const auto& group : passedOn)
        for (const char* key : group.keys)
            keys.emplace(key, group.where);
    for (const char* tab : Zorrit::CollectiblesGallery::TAB_NAMES)
        keys.emplace(tab, "collectibles tabs");
    expectTexts(keys);
}

// The database names texts by key: level and pack names, the achievements'
// names and descriptions, the hub tile's lines and the collectibles' names
// and descriptions.
TEST(ZorritShippedTexts, EveryKeyOfTheShippedDatabaseHasATextInEveryLanguage)
{
    sqlite3* db = openShippedDatabase();
    const struct
    {
        const char* select;
        const char* where;
    } queries[] = {
        {"SELECT Name FROM LevelInfo", "LevelInfo.Name"},
        {"SELECT TitleText FROM LevelPackInfo UNION SELECT SubtitleText FROM LevelPackInfo UNION "
         "SELECT LockedText FROM LevelPackInfo",
         "LevelPackInfo texts"},
        {"SELECT ID FROM Achievements UNION SELECT PreEarnedDescription FROM Achievements UNION "
         "SELECT EarnedDescription FROM Achievements UNION SELECT FacebookDescription FROM Achievements",
         "Achievements"},
        {"SELECT TextLine1 FROM HubInfo UNION SELECT TextLine2 FROM HubInfo UNION SELECT TextButton FROM HubInfo "
         "UNION SELECT AlertText FROM HubInfo",
         "HubInfo"},
        {"SELECT 'NAME_' || BaseName FROM CollectibleInfo UNION SELECT CASE Type WHEN 0 THEN 'PERSONALITY_' "
         "WHEN 1 THEN 'PURPOSE_' ELSE '' END || BaseName FROM CollectibleInfo",
         "CollectibleInfo"},
    };
    std::map<std::string, std::string> keys;
    for (const auto& query : queries)
    {
        bool ok = false;
        const std::vector<std::string> values = column(db, query.select, &ok);
        EXPECT_TRUE(ok) << query.select;
        EXPECT_FALSE(values.empty()) << query.select;
        for (const std::string& value : values)
            keys.emplace(value, query.where);
    }
    sqlite3_close(db);
    // Every achievement names its descriptions.
    EXPECT_EQ(keys.count(""), 0u);
    expectTexts(keys);
}

// The reset page's buttons show their numbers (index + 1), and its hint
// names the buttons of the order by them, in every language.
TEST(ZorritShippedTexts, TheResetHintNamesTheOrderThePageWants)
{
    std::map<int, std::string> captions;
    ASSERT_TRUE(forEachElement(kContent / "Zorrit/Data/SN_SettingsReset.xml", [&](xmlNodePtr node) {
        const std::string id = attribute(node, "id");
        if (!id.empty())
            captions[std::stoi(id)] = attribute(node, "textNT");
    }));
    for (int index = 0; index < 11; ++index)
        EXPECT_EQ(captions[110 + index], std::to_string(index + 1)) << "button " << 110 + index;

    const auto table = textTable();
    const auto row = table.find("ZORRIT_RESET_ORDER_HINT");
    ASSERT_NE(row, table.end());
    for (const std::string& text : row->second)
    {
        std::vector<int> numbers;
        const std::regex number("[0-9]+");
        for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
            numbers.push_back(std::stoi(it->str()));
        std::vector<int> wanted;
        for (int index : Zorrit::Screen_SettingsReset::RESET_ORDER)
            wanted.push_back(index + 1);
        EXPECT_EQ(numbers, wanted) << text;
    }
}

} // namespace
} // namespace ZorritShippedFilesTest
