// The sibling level editor's files: the level objects file and the
// companion file with the groups, their upload to the development folder,
// and the play-test from a temporary copy.

#include "Screens/Screen_Editor.h"

#include "Interactive/Door.h"
#include "Interactive/Fan.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ZorritPlatformMessages.h"

#include "GameKit/LevelObjectsWriter.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>
#include <filesystem>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Keys written even when they hold their default.
const GameKit::SavedKeyRule& savedKeys()
{
    static const GameKit::SavedKeyRule rule{{"Type", "StarType"}, {"FluidType", "NumberParticles"}};
    return rule;
}

// Records never saved: the shower heads, the food, the portals' parts and
// the tracks the world lays itself.
const GameKit::UnsavedRecordRule& unsavedRecords()
{
    static const GameKit::UnsavedRecordRule rule{{"tobbel_shower_head.hs", "shower_head_vexley.hs"},
                                                 {"VEXLEY_FOOD"},
                                                 {"PORTAL_DOOR_", "PORTAL_BOTTOM_", "_autotrack"}};
    return rule;
}

// One name of a path below the levels folder: no separator, not "." or "..".
bool isPlainName(const std::string& name)
{
    // Both kinds of slash are refused, so the rule is the same on each platform. A null character
    // is refused because it would end the name early wherever it is passed as a C string. "world1"
    // passes, while "a/b", ".." and an empty name do not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Only broadcasts a request with the two paths. No result comes back, so the caller cannot tell
// from here whether the file arrived.
void upload(const std::string& source, const std::string& destination)
{
    Message message(PLATFORM_MESSAGE_CATEGORY, MID_UploadDevFile);
    message.mProperties.setValueForKey("src", Property(source));
    message.mProperties.setValueForKey("dest", Property(destination));
    BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace

// ---------------------------------------------------------------- saving

PropertyList Screen_Editor::_savedProperties(ObjectData& record)
{
    // The factor turns radians into degrees: a world angle of 1.5708 is stored as about 90.
    InteractiveObject* object = record.mObject;
    // Kept in the record, so that the next save writes the same angle.
    record.mProperties.setValueForKey("Angle", Property(object->getWorldAngle() * 57.295776f));

    PropertyList saved;
    for (const auto& [key, value] : record.mProperties)
    {
        // A value equal to the object's default is left out, unless its key is one that is always
        // written. This keeps the file to what was really set on the object.
        if (savedKeys().isAlwaysWritten(key) || savedKeys().differsFromDefault(key, value, record.mDefaultProperties))
        {
            saved.setValueForKey(key, value);
        }
    }
    for (std::size_t i = 0; i < record.mSpoutConnections.size(); ++i)
    {
        const SpoutConnection& connection = record.mSpoutConnections[i];
        const int n = static_cast<int>(i);
        // The two keys share a number, which ties a share to its spout: ConnectedSpout0 goes with
        // ConnectedSpoutProbability0. Numbers run from 0 without gaps.
        saved.setValueForKey(indexed("ConnectedSpout", n), Property(connection.mConnectedName));
        saved.setValueForKey(indexed("ConnectedSpoutProbability", n), Property(connection.mProbability));
    }
    int b = 0;
    for (const std::string& name : record.mConnectedObjects)
    {
        saved.setValueForKey(indexed("ConnectedObject", b++), Property(name));
    }

    // The links the objects hold themselves: spout-generator links from the
    // spout's side, door-generator links from the generator's.
    if (auto* balloon = dynamic_cast<WaterBalloon*>(object))
    {
        // The spout is named only if it has a record in the editor. The key has no number here,
        // unlike the numbered spout links above, so the two do not overwrite each other.
        if (balloon->mSpout != nullptr && _getObjectData(balloon->mSpout) != nullptr)
        {
            saved.setValueForKey("ConnectedSpout", Property(balloon->mSpout->getName()));
        }
    }
    if (auto* spout = dynamic_cast<Spout*>(object))
    {
        if (spout->mFluidConverter != nullptr && _getObjectData(spout->mFluidConverter) != nullptr)
        {
            saved.setValueForKey("ConnectedConverter", Property(spout->mFluidConverter->getName()));
        }
        for (std::size_t j = 0; j < spout->mGenerators.size(); ++j)
        {
            saved.setValueForKey(indexed("ConnectedGenerator", static_cast<int>(j)),
                                 Property(spout->mGenerators[j]->getName()));
        }
    }
    if (auto* fan = dynamic_cast<Fan*>(object))
    {
        // Only a vacuum fan writes its drain, under the same unnumbered key that a balloon uses
        // for its spout; a fan of another kind writes none.
        if (fan->mIsVacuum && fan->mDrain != nullptr && _getObjectData(fan->mDrain) != nullptr)
        {
            saved.setValueForKey("ConnectedSpout", Property(fan->mDrain->getName()));
        }
    }
    if (auto* generator = dynamic_cast<Generator*>(object))
    {
        for (std::size_t j = 0; j < generator->mDoors.size(); ++j)
        {
            saved.setValueForKey(indexed("ConnectedDoor", static_cast<int>(j)),
                                 Property(generator->mDoors[j]->getName()));
        }
    }

    // A path is saved in one of two forms: as a single comma-joined PathPoints string, or as one
    // key per point, PathPos0, PathPos1 and so on. An empty path writes no key in either form.
    if (record.mPathIsPointList)
    {
        if (!record.mPath.empty())
        {
            std::string points;
            for (const Vector2& point : record.mPath)
            {
                points += (points.empty() ? "" : ",") + StringHelper::vector2ToStr(point);
            }
            saved.setValueForKey("PathPoints", Property(points));
        }
    }
    else
    {
        for (std::size_t i = 0; i < record.mPath.size(); ++i)
        {
            saved.setValueForKey(indexed("PathPos", static_cast<int>(i)), Property(record.mPath[i]));
        }
    }
    return saved;
}

// Walks the records in order, so the file keeps the drawing order that reordering has set. It is
// not const because _savedProperties stores the current angle in each record. Without a world the
// document has objects but no level properties or regions.
std::string Screen_Editor::_levelDocument()
{
    GameKit::SavedLevelObjects level;
    for (ObjectData& record : mObjectData)
    {
        InteractiveObject* object = record.mObject;
        // The null test comes first because the rule needs the object's name.
        if (object == nullptr || unsavedRecords().leavesOut(record.mFilename, object->getName()))
        {
            continue;
        }
        level.objects.push_back({object->getName(), object->getWorldPosition(), _savedProperties(record)});
    }
    if (mWorld)
    {
        level.levelProperties = mWorld->mLevelProperties;
        for (const World::RegionInfo& region : mWorld->mRegions)
        {
            level.regions.push_back({region.mTopLeft, region.mBottomRight, region.mProperties});
        }
    }
    return GameKit::levelObjectsDocument(level);
}

// The objects file decides the result. If it fails, the companion is not attempted, so no new
// groups file is left beside an old objects file. A companion that was not written does not make
// the save fail; callers learn of it through wroteCompanion.
bool Screen_Editor::saveLevel(const std::string& path, bool& wroteCompanion)
{
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "saveLevel saving to: %s\n", path.c_str());
    wroteCompanion = false;
    std::string error;
    if (!GameKit::writeEditorFile(path, _levelDocument(), error))
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "The level was not saved: %s\n", error.c_str());
        return false;
    }
    // The companion differs only in its extension: metaTemp.xml gets metaTemp.editordata in the
    // same folder.
    wroteCompanion = _saveGroupsFile(StringHelper::changeExtension(path, ".editordata"), LOG_CHANNEL);
    return true;
}

bool Screen_Editor::_uploadPaths(std::string& local, std::string& destination) const
{
    // mLevelFile names the level's image, and the objects file takes its base name. An image
    // "lake.png" with the folder "world1" gives the destination
    // "Content/Zorrit/Levels/world1/lake.xml", while the local path holds just "lake.xml" below
    // the user's levels folder.
    const std::string name = StringHelper::removePath(StringHelper::changeExtension(mLevelFile, ".xml"));
    if (!isPlainName(name))
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "Refused to save the level as \"%s\"\n", name.c_str());
        return false;
    }
    destination = "Content/Zorrit/Levels/";
    // Each folder is checked before it is appended. On a refusal the destination may be partly
    // filled, so the outputs count only when the result is true.
    for (const std::string& folder : mFolders)
    {
        if (!isPlainName(folder))
        {
            Logger::printf(LOG_CHANNEL, Logger::Error, "Refused to upload into the folder \"%s\"\n", folder.c_str());
            return false;
        }
        destination += folder + "/";
    }
    destination += name;
    local = GameSettings::UserStoreBasePath + "/Zorrit/Levels/" + name;
    return true;
}

// The steps run from check to effect: read only, then the paths, then the files, and the requests
// last. Nothing is written before the paths are accepted. True means that the requests were
// broadcast, not that the uploads have finished.
bool Screen_Editor::saveAndUpload()
{
    if (mReadOnly.refuses("Save", widget(W_STATUS)))
    {
        return false;
    }
    std::string local;
    std::string destination;
    if (!_uploadPaths(local, destination))
    {
        return false;
    }
    bool wroteCompanion = false;
    if (!saveLevel(local, wroteCompanion))
    {
        // The development folder keeps its copy; nothing is sent.
        return false;
    }
    upload(local, destination);
    // The companion is sent only if this save wrote it.
    if (wroteCompanion)
    {
        upload(StringHelper::changeExtension(local, ".editordata"),
               StringHelper::changeExtension(destination, ".editordata"));
    }
    return true;
}

// Plays the level as it stands in the editor without writing to the level's own files. Each
// play-test uses the same temporary path, so it replaces the copy from the previous one.
bool Screen_Editor::playTest()
{
    if (mReadOnly.refuses("Play-test", widget(W_STATUS)))
    {
        return false;
    }
    const std::string metaFile = GameSettings::UserStoreBasePath + "/metaTemp.xml";
    bool wroteCompanion = false;
    if (!saveLevel(metaFile, wroteCompanion))
    {
        return false;
    }
    // Level still names the image, while MetaFile points the game at the temporary objects file.
    // The camera starts from a fixed size and position, not from the editor's present view.
    PropertyList properties;
    properties.setValueForKey("Level", Property(mLevelFile));
    properties.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    properties.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    properties.setValueForKey("PackName", Property(""));
    properties.setValueForKey("Name", Property("WIP"));
    properties.setValueForKey("CameFromEditor", Property(1));
    properties.setValueForKey("MetaFile", Property(metaFile));
    mHideWhenCovered = true;
    ScreenManager::pushScreen(SID_Game, properties);
    ScreenManager::commitScreenChanges();
    // Comes after the save and the push, so a play-test that is refused or cannot be written
    // leaves the selection as it was.
    selectObject(nullptr, true);
    return true;
}

} // namespace Zorrit
