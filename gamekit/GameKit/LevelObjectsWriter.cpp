/*
 * Builds the XML the level editors save and puts editor files on disk. The two document functions
 * each build a libxml tree, dump it to a string and free it. saveEditorGroups looks at the file
 * already in place before it removes or replaces it, and passes new bytes to writeEditorFile,
 * which makes the folders and leaves the replacing to an atomic write. The key and record rules
 * are plain string tests, and the callers decide what to do with the answers.
 */
#include "GameKit/LevelObjectsWriter.h"

#include "GameKit/EditorKit.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"

#include "AtomicFile.h"

#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace GameKit
{

namespace
{

const xmlChar* text(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

std::string cellText(const GridCell& cell)
{
    // Two 32-bit numbers need at most 23 characters with the comma, as in
    // "-2147483648,-2147483648", so 32 bytes hold any cell.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d,%d", cell.mX, cell.mY);
    return buffer;
}

void addLocation(xmlNodePtr parent, const Kestovar::Vector2& position)
{
    xmlNodePtr location = xmlNewChild(parent, nullptr, text("AbsoluteLocation"), nullptr);
    // xmlNewProp copies the value, so the temporary string may end with this statement.
    xmlNewProp(location, text("value"), text(locationText(position).c_str()));
}

std::string dump(xmlDocPtr doc)
{
    xmlChar* bytes = nullptr;
    int length = 0;
    xmlDocDumpFormatMemory(doc, &bytes, &length, 1);
    // A failed dump leaves `bytes` null; the length then counts as 0 and the result is empty.
    std::string out(reinterpret_cast<const char*>(bytes), bytes != nullptr ? static_cast<std::size_t>(length) : 0u);
    // The buffer was allocated by libxml, so it goes back through xmlFree, after the copy is made.
    xmlFree(bytes);
    return out;
}

// An empty list matches nothing, but an empty string in the list matches every text, since find
// returns 0 for it.
bool containsAny(const std::string& text, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
    {
        if (text.find(part) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

bool equalsAny(const std::string& text, const std::vector<std::string>& words)
{
    for (const std::string& word : words)
    {
        if (text == word)
        {
            return true;
        }
    }
    return false;
}

} // namespace

std::string locationText(const Kestovar::Vector2& position)
{
    // (-1234.5, 20) gives "-1234.500000 20.000000", 22 characters. (-12345678, -12345678) would
    // need 33, so snprintf drops the last four decimals of y and still ends the string.
    char buffer[30];
    std::snprintf(buffer, sizeof(buffer), "%f %f", static_cast<double>(position.x), static_cast<double>(position.y));
    return buffer;
}

std::string levelObjectsDocument(const SavedLevelObjects& level)
{
    xmlDocPtr doc = xmlNewDoc(text("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, text("Objects"));
    // From here the document owns the root and what is added below it, so one xmlFreeDoc releases
    // the whole tree.
    xmlDocSetRootElement(doc, root);
    for (const SavedObjectElement& object : level.objects)
    {
        xmlNodePtr element = xmlNewChild(root, nullptr, text("Object"), nullptr);
        xmlNewProp(element, text("name"), text(object.name.c_str()));
        addLocation(element, object.position);
        Kestovar::XML::newPropertyList(element, object.properties, "Properties");
    }
    if (level.hasRoom)
    {
        // readLevelObjectsFile has no branch for "Room" and passes over it.
        addLocation(xmlNewChild(root, nullptr, text("Room"), nullptr), level.roomPosition);
    }
    if (!level.levelProperties.empty())
    {
        Kestovar::XML::newPropertyList(root, level.levelProperties, "Properties");
    }
    for (const LevelRegionElement& region : level.regions)
    {
        xmlNodePtr element = xmlNewChild(root, nullptr, text("Region"), nullptr);
        // Written as "column,row" in plain decimal without leading zeros, which parseCellText
        // reads back as the same numbers.
        xmlNewProp(element, text("tlCell"), text(cellText(region.topLeft).c_str()));
        xmlNewProp(element, text("brCell"), text(cellText(region.bottomRight).c_str()));
        Kestovar::XML::newPropertyList(element, region.properties, "Properties");
    }
    std::string bytes = dump(doc);
    xmlFreeDoc(doc);
    return bytes;
}

// Names and groups are written as given: an empty group still makes a "Group" element, and
// repeated names are repeated.
std::string editorGroupsDocument(const std::vector<std::vector<std::string>>& groups)
{
    xmlDocPtr doc = xmlNewDoc(text("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, text("LevelData"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr parent = xmlNewChild(root, nullptr, text("Groups"), nullptr);
    for (const std::vector<std::string>& group : groups)
    {
        xmlNodePtr element = xmlNewChild(parent, nullptr, text("Group"), nullptr);
        for (const std::string& name : group)
        {
            xmlNewProp(xmlNewChild(element, nullptr, text("Object"), nullptr), text("name"), text(name.c_str()));
        }
    }
    std::string bytes = dump(doc);
    xmlFreeDoc(doc);
    return bytes;
}

bool SavedKeyRule::isAlwaysWritten(const std::string& key) const
{
    return equalsAny(key, always) || containsAny(key, alwaysContaining);
}

// Does not look at the always lists, so a caller has to ask isAlwaysWritten as well. Values are
// compared by their text: two of different types count as equal when their texts are equal. The
// key is looked up in the defaults only once it is known to be there.
bool SavedKeyRule::differsFromDefault(const std::string& key, const Kestovar::Property& value,
                                      const Kestovar::PropertyList& defaults) const
{
    return !defaults.keyExists(key) || defaults[key].asString() != value.asString();
}

// One match in any of the three lists is enough. The file name is tested by substring only, the
// object name both whole and by substring.
bool UnsavedRecordRule::leavesOut(const std::string& fileName, const std::string& objectName) const
{
    return containsAny(fileName, fileContaining) || equalsAny(objectName, nameEquals) ||
           containsAny(objectName, nameContaining);
}

namespace
{

// Why the companion file at `path` may not be replaced; empty when it may
// (it is missing, or a companion file that was read).
std::string unreplaceableCompanion(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status does not follow links, so a link is seen as a link and refused below as not
    // regular, even when its target is a good companion file.
    const fs::file_status status = fs::symlink_status(path, ec);
    // Tested before `ec`, because a missing file may set the error code too and is the ordinary
    // first save.
    if (status.type() == fs::file_type::not_found)
    {
        return std::string();
    }
    if (ec)
    {
        return "it cannot be looked at: " + ec.message();
    }
    if (status.type() != fs::file_type::regular)
    {
        return "it is not a regular file";
    }
    // The reader's own limit: a file that grows after a look at its size
    // is never read whole.
    std::string bytes;
    std::string error;
    if (!Kestovar::Host::readWholeFile(path, bytes, &error, {.followLinks = false, .maxBytes = MAX_COMPANION_BYTES}))
    {
        return "it cannot be read: " + error;
    }
    // The parsed groups are thrown away; parsing serves only to tell whether the file is a
    // companion file.
    if (!parseEditorGroups(bytes.data(), bytes.size()))
    {
        return "it is not a \"LevelData\" XML document";
    }
    return std::string();
}

} // namespace

CompanionSave saveEditorGroups(const std::string& path, const std::vector<std::vector<std::string>>& groups,
                               const char* channel)
{
    CompanionSave result;
    // Has to come before both the removal and the write below, since either would lose the groups
    // of a file that could not be read.
    result.kept = unreplaceableCompanion(path);
    if (!result.kept.empty())
    {
        Kestovar::Logger::printf(channel, Kestovar::Logger::Error,
                                 "The groups file \"%s\" was kept as it was and the level's groups were not saved: "
                                 "%s\n",
                                 path.c_str(), result.kept.c_str());
        return result;
    }
    if (groups.empty())
    {
        // A companion from an earlier save would bring dissolved groups back.
        std::error_code ec;
        // Removing a file that is not there is no error. `written` stays false, as there is no
        // file to upload.
        std::filesystem::remove(path, ec);
        return result;
    }
    if (!writeEditorFile(path, editorGroupsDocument(groups), result.error))
    {
        Kestovar::Logger::printf(channel, Kestovar::Logger::Error, "The level's groups were not saved: %s\n",
                                 result.error.c_str());
        return result;
    }
    // Set only after the write succeeded, so a caller never uploads a file that failed to be
    // written.
    result.written = true;
    return result;
}

bool writeEditorFile(const std::string& path, const std::string& bytes, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // A bare file name has no parent, and create_directories may report an error for an empty
    // path. Folders that already exist are not an error.
    if (target.has_parent_path())
    {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
        {
            error = "cannot make " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    return Kestovar::Host::writeFileAtomically(target, bytes, error);
}

} // namespace GameKit
