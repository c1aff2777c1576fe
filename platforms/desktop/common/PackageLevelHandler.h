#pragma once

// What the social network last said about the levels' photos, kept on the
// device: the level packs (the albums of the maker's page) and the levels
// (one photo each) with their like counts and whether the player likes
// them. It lets the game show a level's likes at once and turns a pack name
// and a level number into the photo id the network needs.
//
// One store per process ("Ondrel.sqlite" in the Documents folder), used on
// the main thread. Two tables, every value text as the network gave it
// (numbers and flags as decimal text):
//
//   LevelPackage(packageId, packageName)
//   Level(levelId, levelName, packageId, numberOfLikes, userLikes)
//
// Ids match by equality and pack names ignoring case; a level is found by
// its caption holding the name asked for (" 05 " for level 5), ignoring
// case. Among several matches the smallest id in text order answers.
//
// A store that cannot be opened logs that once, answers every lookup with
// nothing and ignores every write.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

struct sqlite3;

namespace Ondrel
{

class PackageLevelHandler
{
public:
    struct Level
    {
        std::string levelId;
        std::string levelName;
        std::string packageId;
        std::string numberOfLikes;
        std::string userLikes;
    };

    static constexpr const char* FILE_NAME = "Ondrel.sqlite";

    // Opens (making it when missing) the store file.
    explicit PackageLevelHandler(const std::string& file);
    ~PackageLevelHandler();
    PackageLevelHandler(const PackageLevelHandler&) = delete;
    PackageLevelHandler& operator=(const PackageLevelHandler&) = delete;

    // The process's store, in the Documents folder given once by the shell
    // before the first use; without one it is a store that cannot open.
    static void setDocumentsFolder(const std::string& folder);
    static PackageLevelHandler& getInstance();
    // Closes the process's store (the next getInstance opens it again).
    static void releaseInstance();

    bool isOpen() const { return mDb != nullptr; }

    // A non-empty album answer replaces every stored pack; an empty one
    // changes nothing. Records: "object_id", "name".
    void saveLevelPackages(const nlohmann::json& albums);
    void clearLevelPackages();
    // A photo ("object_id", "caption", "album_object_id", "like_info"): a
    // new one is stored whole, a known one takes only its likes.
    void saveLevel(const nlohmann::json& photo);
    // Like information ("like_count", "user_likes") for the photo with that id.
    void updateLevelInfo(const nlohmann::json& likeInfo, const std::string& levelId);
    // The player likes nothing any more; counts stay.
    void resetUserLikes();

    std::optional<std::string> getLevelPackageIDWithIdOrName(const std::string& idOrName) const;
    bool existLevelsWithLevelPackageId(const std::string& packageId) const;
    bool existLevelIDWithLevelId(const std::string& levelId) const;
    std::optional<std::string> getLevelIDWithLevelName(const std::string& levelName,
                                                       const std::string& packageId) const;
    std::optional<Level> getLevelObjectWithLevelName(const std::string& levelName, const std::string& packageId) const;

    // A value of the network as the store keeps it: text as it is, numbers
    // and flags as decimal text; anything else (null, lists) empty.
    static std::string text(const nlohmann::json& value);

private:
    bool execute(const char* sql, std::initializer_list<std::string> values, const char* failure) const;

    sqlite3* mDb = nullptr;
};

} // namespace Ondrel
