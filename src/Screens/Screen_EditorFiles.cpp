// The level editor's file side: the companion file with the groups, the
// level objects file, the upload to the development content folder and the
// play-test.

#include "Screens/EditorFileWriter.h"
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

#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

const xmlChar* text(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

std::string formatted(const char* format, float x, float y)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, static_cast<double>(x), static_cast<double>(y));
    return buffer;
}

std::string cellText(int x, int y)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d,%d", x, y);
    return buffer;
}

void addLocation(xmlNodePtr parent, const Vector2& position)
{
    xmlNodePtr location = xmlNewChild(parent, nullptr, text("AbsoluteLocation"), nullptr);
    xmlNewProp(location, text("value"), text(formatted("%f %f", position.x, position.y).c_str()));
}

std::string dump(xmlDocPtr doc)
{
    xmlChar* bytes = nullptr;
    int length = 0;
    xmlDocDumpFormatMemory(doc, &bytes, &length, 1);
    std::string out(reinterpret_cast<const char*>(bytes), bytes != nullptr ? static_cast<std::size_t>(length) : 0u);
    xmlFree(bytes);
    return out;
}

std::string indexed(const char* key, int n)
{
    return key + std::to_string(n);
}

// A companion file answered after the editor went: its bytes are dropped.
void freeCompanionBuffer(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    delete[] answer->buffer;
    answer->buffer = nullptr;
}

} // namespace

void Screen_Editor::_readEditorData()
{
    SharedPtr<Callback> callback = guarded(&Screen_Editor::_loadedEditorData, &freeCompanionBuffer);
    FileManager::getInstancePtr()->readFile(StringHelper::changeExtension(mLevelFile, ".editordata"), callback,
                                            PropertyList(), FileManager::PLATFORM_TAGGED);
}

// ---------------------------------------------------------------- companion

void Screen_Editor::_loadedEditorData(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    if (answer == nullptr || answer->buffer == nullptr)
    {
        return;
    }
    // The buffer is the editor's: parsed, then released.
    std::unique_ptr<char[]> bytes(answer->buffer);
    answer->buffer = nullptr;
    XMLDocument document(bytes.get(), answer->length, "LevelData");
    bytes.reset();
    if (!document.isLoaded())
    {
        return;
    }
    xmlNodePtr groups = XML::getNode(document.getRootNode(), "Groups");
    if (groups == nullptr)
    {
        return;
    }
    for (xmlNodePtr group = groups->children; group != nullptr; group = group->next)
    {
        if (group->type != XML_ELEMENT_NODE || xmlStrcmp(group->name, text("Group")) != 0)
        {
            continue;
        }
        std::set<InteractiveObject*> members;
        for (xmlNodePtr member = group->children; member != nullptr; member = member->next)
        {
            std::string name;
            if (member->type != XML_ELEMENT_NODE || xmlStrcmp(member->name, text("Object")) != 0 ||
                !XML::getAttributeText(member, "name", name))
            {
                continue;
            }
            if (ObjectData* record = _getObject(name))
            {
                members.insert(record->mObject);
            }
        }
        mGroups.push_back(members);
    }
}

// ---------------------------------------------------------------- saving

PropertyList Screen_Editor::_savedProperties(ObjectData& record)
{
    InteractiveObject* object = record.mObject;
    record.mProperties.setValueForKey("Angle", Property(object->getWorldAngle() * 57.295776f));

    PropertyList saved;
    for (const auto& [key, value] : record.mProperties)
    {
        bool write = true;
        if (key == "Type" || key == "StarType" || key.find("FluidType") != std::string::npos)
        {
            write = true;
        }
        else if (record.mDefaultProperties.keyExists(key))
        {
            write = record.mDefaultProperties[key].asString() != value.asString();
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
        if (connection.mPort != 0)
        {
            saved.setValueForKey(indexed("ConnectedYSwitchPort", n),
                                 Property(ySwitchPortToStr(static_cast<YSwitchPort>(connection.mPort))));
        }
    }
    int b = 0;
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
    if (converter != nullptr && _getObjectData(converter) != nullptr)
    {
        saved.setValueForKey("ConnectedConverter", Property(converter->getName()));
    }
    if (auto* balloon = dynamic_cast<WaterBalloon*>(object))
    {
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
    xmlDocPtr doc = xmlNewDoc(text("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, text("Objects"));
    xmlDocSetRootElement(doc, root);
    for (ObjectData& record : mObjectData)
    {
        InteractiveObject* object = record.mObject;
        if (object == nullptr || StringHelper::stringContains(record.mFilename, "tobbel_shower_head.hs") ||
            StringHelper::stringContains(record.mFilename, "shower_head_vexley.hs") ||
            std::string(object->getName()) == "VEXLEY_FOOD")
        {
            continue;
        }
        const PropertyList saved = _savedProperties(record);
        xmlNodePtr element = xmlNewChild(root, nullptr, text("Object"), nullptr);
        xmlNewProp(element, text("name"), text(object->getName()));
        addLocation(element, object->getWorldPosition());
        XML::newPropertyList(element, saved, "Properties");
    }
    xmlNodePtr room = xmlNewChild(root, nullptr, text("Room"), nullptr);
    addLocation(room, mWorld ? mWorld->mRoomPosition : Vector2());
    if (mWorld)
    {
        if (!mWorld->mLevelProperties.empty())
        {
            XML::newPropertyList(root, mWorld->mLevelProperties, "Properties");
        }
        for (const World::RegionInfo& region : mWorld->mRegions)
        {
            xmlNodePtr element = xmlNewChild(root, nullptr, text("Region"), nullptr);
            xmlNewProp(element, text("tlCell"), text(cellText(region.mTopLeftCell.mX, region.mTopLeftCell.mY).c_str()));
            xmlNewProp(element, text("brCell"),
                       text(cellText(region.mBottomRightCell.mX, region.mBottomRightCell.mY).c_str()));
            XML::newPropertyList(element, region.mRegionProperties, "Properties");
        }
    }
    std::string bytes = dump(doc);
    xmlFreeDoc(doc);
    return bytes;
}

bool Screen_Editor::saveLevel(const std::string& path, bool& wroteCompanion)
{
    std::printf("saveLevel saving to: %s\n", path.c_str());
    wroteCompanion = false;
    std::string error;
    if (!writeEditorFile(path, _levelDocument(), error))
    {
        Logger::printf("QJX", Logger::Error, "The level was not saved: %s\n", error.c_str());
        return false;
    }
    wroteCompanion = saveEditorMetafile(StringHelper::changeExtension(path, ".editordata"));
    return true;
}

bool Screen_Editor::saveEditorMetafile(const std::string& path)
{
    if (mGroups.empty())
    {
        // A companion from an earlier save would bring dissolved groups back.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return false;
    }
    std::printf("saveEditorMetafile saving to: %s\n", path.c_str());
    xmlDocPtr doc = xmlNewDoc(text("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, text("LevelData"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr groups = xmlNewChild(root, nullptr, text("Groups"), nullptr);
    for (const std::set<InteractiveObject*>& group : mGroups)
    {
        xmlNodePtr element = xmlNewChild(groups, nullptr, text("Group"), nullptr);
        for (InteractiveObject* member : group)
        {
            xmlNodePtr object = xmlNewChild(element, nullptr, text("Object"), nullptr);
            xmlNewProp(object, text("name"), text(member->getName()));
        }
    }
    const std::string bytes = dump(doc);
    xmlFreeDoc(doc);
    std::string error;
    if (!writeEditorFile(path, bytes, error))
    {
        Logger::printf("QJX", Logger::Error, "The level's groups were not saved: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::string Screen_Editor::_userLevelPath() const
{
    return GameSettings::UserStoreBasePath + "/Levels/" +
           StringHelper::changeExtension(StringHelper::removePath(mLevelFile), ".xml");
}

void Screen_Editor::_saveAndUpload()
{
    const std::string local = _userLevelPath();
    bool wroteCompanion = false;
    if (!saveLevel(local, wroteCompanion))
    {
        // Nothing new to send: the development folder keeps its copy.
        return;
    }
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
    if (wroteCompanion)
    {
        upload.setValueForKey("src", Property(StringHelper::changeExtension(local, ".editordata")));
        upload.setValueForKey("dest", Property(StringHelper::changeExtension(dest, ".editordata")));
        sendMessage(MID_DevUploadFile, upload);
    }
}

void Screen_Editor::_playTest()
{
    const std::string metaFile = GameSettings::UserStoreBasePath + "/metaTemp.xml";
    bool wroteCompanion = false;
    if (!saveLevel(metaFile, wroteCompanion))
    {
        return;
    }
    PropertyList properties;
    properties.setValueForKey("Level", Property(mLevelFile));
    properties.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
    properties.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
    properties.setValueForKey("PackName", Property(""));
    properties.setValueForKey("Name", Property("WIP"));
    properties.setValueForKey("CameFromEditor", Property(1));
    properties.setValueForKey("MetaFile", Property(metaFile));
    properties.setValueForKey("PlatinumRun", Property(mPlatinumFilter == 2 ? 1 : 0));
    ScreenManager::pushScreen(ST_WaterTest, properties);
    ScreenManager::commitScreenChanges();
    selectObject(nullptr, true);
}

} // namespace Ondrel
