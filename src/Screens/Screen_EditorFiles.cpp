// The level editor's file side: the companion file with the groups, the
// level objects file, the upload to the development content folder and the
// play-test.

#include "GameKit/LevelObjectsWriter.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Editor.h"

#include "Interactive/Fan.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "Interactive/YSwitch.h"
#include "Interactive/YSwitchPort.h"
#include "Progress/GameSettings.h"

#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Keys saved even when they hold their default.
const GameKit::SavedKeyRule& savedKeys()
{
    static const GameKit::SavedKeyRule rule{{"Type", "StarType"}, {"FluidType"}};
    return rule;
}

// A companion file answered after the editor went: its bytes are dropped.
void freeCompanionBuffer(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    delete[] answer->buffer;
    // Cleared after the release so that nobody reading the answer later uses or frees the same
    // bytes again.
    answer->buffer = nullptr;
}

} // namespace

void Screen_Editor::_readEditorData()
{
    SharedPtr<Callback> callback = guarded(&Screen_Editor::_loadedEditorData, &freeCompanionBuffer);
    // The companion sits beside the level under the same name, so "a.xml" is read with
    // "a.editordata". The result arrives in _loadedEditorData(), or goes to the function above if
    // the editor is gone.
    FileManager::getInstancePtr()->readFile(StringHelper::changeExtension(mLevelFile, ".editordata"), callback,
                                            PropertyList(), FileManager::PLATFORM_TAGGED);
}

// ---------------------------------------------------------------- companion

// ---------------------------------------------------------------- saving

PropertyList Screen_Editor::_savedProperties(ObjectData& record)
{
    InteractiveObject* object = record.mObject;
    // Angles are radians in the running level and degrees in the file: 1.5708 is stored as 90. It
    // is written into the record before the loop so that it goes through the same comparison with
    // the defaults as other keys.
    record.mProperties.setValueForKey("Angle", Property(object->getWorldAngle() * 57.295776f));

    PropertyList saved;
    for (const auto& [key, value] : record.mProperties)
    {
        // The first matching rule decides. Keys on the fixed list are written, keys with a default
        // only if they differ from it, and a platinum type without a default only if it is not
        // both. Anything else is written. An object whose file defaults to normal but is now both
        // therefore still gets its key saved.
        bool write = true;
        if (savedKeys().isAlwaysWritten(key))
        {
            write = true;
        }
        else if (record.mDefaultProperties.keyExists(key))
        {
            write = savedKeys().differsFromDefault(key, value, record.mDefaultProperties);
        }
        else if (key == "PlatinumType")
        {
            write = InteractiveObject::strToPlatinumType(value.asString()) != InteractiveObject::PLATINUM_BOTH;
        }
        if (write)
        {
            saved.setValueForKey(key, value);
        }
    }

    // The links, from the live state.
    for (std::size_t i = 0; i < record.mSpoutConnections.size(); ++i)
    {
        const World::WorldSpoutConnection& connection = record.mSpoutConnections[i];
        const int n = static_cast<int>(i);
        saved.setValueForKey(indexed("ConnectedSpout", n), Property(connection.mConnectedName));
        saved.setValueForKey(indexed("ConnectedSpoutProbability", n), Property(connection.mProbability));
        // Port 0 means the link has no port, so the key is left out.
        if (connection.mPort != 0)
        {
            saved.setValueForKey(indexed("ConnectedYSwitchPort", n),
                                 Property(ySwitchPortToStr(static_cast<YSwitchPort>(connection.mPort))));
        }
    }
    int b = 0;
    // The numbers run without gaps whatever has been removed before, since they are handed out
    // anew at each save.
    for (const std::string& name : record.mConnectedObjects)
    {
        saved.setValueForKey(indexed("ConnectedObject", b++), Property(name));
    }
    InteractiveObject* converter = nullptr;
    if (auto* ySwitch = dynamic_cast<YSwitch*>(object))
    {
        converter = ySwitch->mConverter;
        saved.setValueForKey("FirstRightSpout", Property(ySwitch->mFirstRightSpout));
        saved.setValueForKey("FirstLeftSpout", Property(ySwitch->mFirstLeftSpout));
    }
    else if (auto* spout = dynamic_cast<Spout*>(object))
    {
        converter = spout->mConverter;
    }
    // A converter is named only while the editor has a record of it, so the file does not refer to
    // an object the editor does not manage.
    if (converter != nullptr && _getObjectData(converter) != nullptr)
    {
        saved.setValueForKey("ConnectedConverter", Property(converter->getName()));
    }
    if (auto* balloon = dynamic_cast<WaterBalloon*>(object))
    {
        // Unlike the numbered spout links above, this key has no index: a balloon has a single
        // spout. Vacuum fans below use the same key for their drain.
        if (balloon->mSpout != nullptr && _getObjectData(balloon->mSpout) != nullptr)
        {
            saved.setValueForKey("ConnectedSpout", Property(balloon->mSpout->getName()));
        }
    }
    if (auto* fan = dynamic_cast<Fan*>(object))
    {
        if (fan->mIsVacuum && fan->mDrain != nullptr && _getObjectData(fan->mDrain) != nullptr)
        {
            saved.setValueForKey("ConnectedSpout", Property(fan->mDrain->getName()));
        }
    }
    return saved;
}

std::string Screen_Editor::_levelDocument()
{
    static const GameKit::UnsavedRecordRule unsaved{
        {"tobbel_shower_head.hs", "shower_head_vexley.hs"}, {"VEXLEY_FOOD"}, {}};
    GameKit::SavedLevelObjects level;
    for (ObjectData& record : mObjectData)
    {
        InteractiveObject* object = record.mObject;
        // The null test must come first, because the rule needs the object's name. Records
        // matching the rule stay in the editor but are missing from the written level.
        if (object == nullptr || unsaved.leavesOut(record.mFilename, object->getName()))
        {
            continue;
        }
        // _savedProperties() also refreshes the angle in the record, which is why the loop takes
        // records by mutable reference.
        level.objects.push_back({object->getName(), object->getWorldPosition(), _savedProperties(record)});
    }
    level.hasRoom = true;
    // The document has a room even without a world; its position is then a default Vector2.
    level.roomPosition = mWorld ? mWorld->mRoomPosition : Vector2();
    if (mWorld)
    {
        level.levelProperties = mWorld->mLevelProperties;
        for (const World::RegionInfo& region : mWorld->mRegions)
        {
            level.regions.push_back({region.mTopLeftCell, region.mBottomRightCell, region.mRegionProperties});
        }
    }
    return GameKit::levelObjectsDocument(level);
}

// Returns whether the level itself was written. A companion that fails does not turn this into a
// failure; it is reported through wroteCompanion, which is reset first so that an early return
// leaves it false.
bool Screen_Editor::saveLevel(const std::string& path, bool& wroteCompanion)
{
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "saveLevel saving to: %s\n", path.c_str());
    wroteCompanion = false;
    std::string error;
    if (!GameKit::writeEditorFile(path, _levelDocument(), error))
    {
        Logger::printf("QJX", Logger::Error, "The level was not saved: %s\n", error.c_str());
        return false;
    }
    wroteCompanion = _saveGroupsFile(StringHelper::changeExtension(path, ".editordata"), "QJX");
    return true;
}

std::string Screen_Editor::_userLevelPath() const
{
    // Folders are dropped and the extension is forced, so "/Levels/a/b.dat" becomes
    // "/Levels/b.xml" under the user store.
    return GameSettings::UserStoreBasePath + "/Levels/" +
           StringHelper::changeExtension(StringHelper::removePath(mLevelFile), ".xml");
}

void Screen_Editor::_saveAndUpload()
{
    if (mReadOnly.refuses("Save", widget(W_STATUS)))
    {
        return;
    }
    const std::string local = _userLevelPath();
    bool wroteCompanion = false;
    if (!saveLevel(local, wroteCompanion))
    {
        // Nothing new to send: the development folder keeps its copy.
        return;
    }
    // The local path has lost its folders, so they are put back from mFolders: with "a" and "b"
    // the file c.xml goes to "Content/Levels/a/b/c.xml".
    std::string dest = "Content/Levels/";
    for (const std::string& folder : mFolders)
    {
        dest += folder + "/";
    }
    dest += StringHelper::removePath(local);
    PropertyList upload;
    upload.setValueForKey("src", Property(local));
    upload.setValueForKey("dest", Property(dest));
    sendMessage(MID_DevUploadFile, upload);
    // The companion is sent only if this save wrote it; otherwise an older file, or none, would be
    // uploaded beside the new level. The same list is reused with both paths replaced.
    if (wroteCompanion)
    {
        upload.setValueForKey("src", Property(StringHelper::changeExtension(local, ".editordata")));
        upload.setValueForKey("dest", Property(StringHelper::changeExtension(dest, ".editordata")));
        sendMessage(MID_DevUploadFile, upload);
    }
}

void Screen_Editor::_playTest()
{
    if (mReadOnly.refuses("Play-test", widget(W_STATUS)))
    {
        return;
    }
    // The test runs from a temporary file, so trying out a level does not overwrite the copy that
    // _saveAndUpload() writes.
    const std::string metaFile = GameSettings::UserStoreBasePath + "/metaTemp.xml";
    bool wroteCompanion = false;
    if (!saveLevel(metaFile, wroteCompanion))
    {
        return;
    }
    PropertyList properties;
    // "Level" still names the level being edited, while "MetaFile" points to the temporary file
    // with the current edits.
    properties.setValueForKey("Level", Property(mLevelFile));
    properties.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    properties.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    properties.setValueForKey("PackName", Property(""));
    properties.setValueForKey("Name", Property("WIP"));
    properties.setValueForKey("CameFromEditor", Property(1));
    properties.setValueForKey("MetaFile", Property(metaFile));
    // The run follows the view filter: it is a platinum run only while the editor shows platinum
    // objects alone.
    properties.setValueForKey("PlatinumRun", Property(mPlatinumFilter == 2 ? 1 : 0));
    ScreenManager::pushScreen(ST_WaterTest, properties);
    ScreenManager::commitScreenChanges();
    selectObject(nullptr, true);
}

} // namespace Ondrel
