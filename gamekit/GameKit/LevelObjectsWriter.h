#pragma once

// Writing what the level editors save: the level objects file (the reader
// is LevelObjectsFile.h) and the editors' companion file with the object
// groups. Each game decides which of its records are saved and which of
// their keys; the documents themselves are written here alike for both.

#include "GameKit/LevelObjectsFile.h"

#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <cstddef>
#include <string>
#include <vector>

namespace GameKit
{

// One saved "Object" element.
struct SavedObjectElement
{
    std::string name;
    Kestovar::Vector2 position;
    // Written in ascending key order.
    Kestovar::PropertyList properties;
};

// Everything an objects file holds, in the order it is written: the
// objects, then the room's place (when `hasRoom`), the level properties
// (when there are any) and the regions.
struct SavedLevelObjects
{
    std::vector<SavedObjectElement> objects;
    bool hasRoom = false;
    Kestovar::Vector2 roomPosition;
    Kestovar::PropertyList levelProperties;
    std::vector<LevelRegionElement> regions;
};

// A world position as the files hold it: "%f %f" (six decimals), cut to 29
// characters.
std::string locationText(const Kestovar::Vector2& position);

// The objects file's bytes: an XML document of version "1.0", indented, with
// the root "Objects".
std::string levelObjectsDocument(const SavedLevelObjects& level);

// The companion file's bytes: the root "LevelData", one "Groups" and under it
// one "Group" per group holding one "Object" with a "name" per member, in the
// order given.
std::string editorGroupsDocument(const std::vector<std::vector<std::string>>& groups);

// Which of a record's keys an editor saves. A key equal to one of `always`,
// or containing one of `alwaysContaining`, is always written; any other key
// only when the record's defaults lack it or hold a different text.
struct SavedKeyRule
{
    std::vector<std::string> always;
    std::vector<std::string> alwaysContaining;

    bool isAlwaysWritten(const std::string& key) const;
    bool differsFromDefault(const std::string& key, const Kestovar::Property& value,
                            const Kestovar::PropertyList& defaults) const;
};

// Records an editor leaves out of the objects file: those whose object file
// name contains one of `fileContaining`, whose object name equals one of
// `nameEquals` or contains one of `nameContaining`.
struct UnsavedRecordRule
{
    std::vector<std::string> fileContaining;
    std::vector<std::string> nameEquals;
    std::vector<std::string> nameContaining;

    bool leavesOut(const std::string& fileName, const std::string& objectName) const;
};

// What a save did with the companion file of the groups.
struct CompanionSave
{
    // The file holds the groups now (it is to be uploaded with the level).
    bool written = false;
    // Why a file that was there was kept as it was, rather than written
    // over or removed: it could not be read as a companion file (a damaged
    // or unreadable file, or no file at all), and its groups would be lost.
    // Empty when it was not.
    std::string kept;
    // Why writing the groups failed; empty when it did not.
    std::string error;
};

// The companion file's largest size; a larger file is not read.
constexpr std::size_t MAX_COMPANION_BYTES = 4u << 20;

// Saves the groups' companion file at the host path `path`: the groups are
// written, or with none the file goes, so that dissolved groups do not come
// back. A file there that cannot be read as a companion file (not a regular
// file, larger than MAX_COMPANION_BYTES, unreadable, or not a "LevelData"
// document) is never removed or written over: it is kept as it was, with the
// reason in `kept` and one log line on `channel`.
CompanionSave saveEditorGroups(const std::string& path, const std::vector<std::vector<std::string>>& groups,
                               const char* channel);

// Writes `bytes` to the file at the host path `path`: into a temporary file
// beside it, then renamed over it, so a failed or interrupted write leaves the
// older file as it was. Missing folders are made. False, with the reason in
// `error`, when any step fails; the temporary file is then removed.
bool writeEditorFile(const std::string& path, const std::string& bytes, std::string& error);

} // namespace GameKit
