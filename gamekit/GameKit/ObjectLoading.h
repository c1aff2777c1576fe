#pragma once

// What both games' objects do alike while they load: taking the buffer of a
// definition file's read, telling a usable definition path, reading the file
// into a definition (or into its default properties alone), giving a loaded
// sprite its true scale, and ending the load exactly once. Each game's
// object keeps its own lists and answers; these are the steps between.

#include "GameKit/DefaultPropertiesParameters.h"
#include "GameKit/DetachableCallback.h"
#include "GameKit/ObjectDefinition.h"

#include "Containers/SharedPtr.h"
#include "Graphics/Sprite.h"
#include "IO/FileManager.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace GameKit::ObjectLoading
{

// A read answered after its request was abandoned: the buffer is ours to
// free.
void freeAbandonedRead(void* params);

// Takes the buffer of a read record; null when the file was not found.
std::unique_ptr<char[]> takeBuffer(Kestovar::FileManager::ReadFileCallbackParameters& read);

// A definition path lies under `objectsRoot` and names a file: "<root>.hs"
// (an empty object name made into a path) is refused like a path outside
// the root.
bool isUsableDefinitionPath(const std::string& path, const char* objectsRoot);

// Reads the definition file of a read (the buffer is taken) by `rules`. On
// success the document stays open for the kind's own elements and the
// caller frees it; on failure `error` says why, naming the file
// (`refusedReason` where the definition reader refuses the root's
// contents), and nothing is left to free.
bool readDefinition(Kestovar::FileManager::ReadFileCallbackParameters& read, const ObjectDefinitionRules& rules,
                    const char* refusedReason, ObjectDefinition& definition, xmlDocPtr& document, xmlNodePtr& root,
                    std::string& error);

// Reads only the "DefaultProperties" of a definition file's read (the
// buffer is taken); false, logged, when it is not an object definition
// file.
bool readDefaultProperties(Kestovar::FileManager::ReadFileCallbackParameters& read, Kestovar::PropertyList& properties);

// Hands one waiting caller a definition file's default properties.
void answerWaitingCaller(const Kestovar::SharedPtr<Kestovar::Callback>& callback, const std::string& fileName,
                         const Kestovar::PropertyList& properties, bool success);

// Answers a default-properties read by `Answer(path, properties, success)`.
template <void (*Answer)(const std::string&, const Kestovar::PropertyList&, bool)>
void gotDefaultProperties(void* params)
{
    auto* read = static_cast<Kestovar::FileManager::ReadFileCallbackParameters*>(params);
    Kestovar::PropertyList properties;
    const bool success = readDefaultProperties(*read, properties);
    Answer(read->path, properties, success);
}

// Reads the default properties of the definition file `fileName`, which
// must lie under `objectsRoot`, for the callers waiting for them, whom
// `Answer(fileName, properties, success)` answers; another path is answered
// at once, unsuccessfully, with a log line.
template <void (*Answer)(const std::string&, const Kestovar::PropertyList&, bool)>
void readDefaultPropertiesFile(const std::string& fileName, const char* objectsRoot)
{
    if (!isUsableDefinitionPath(fileName, objectsRoot))
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "Default properties of \"%s\": not an object definition path under \"%s\"\n",
                                 fileName.c_str(), objectsRoot);
        Answer(fileName, Kestovar::PropertyList(), false);
        return;
    }
    Kestovar::FileManager::getInstancePtr()->readFile(
        fileName, Kestovar::SharedPtr<Kestovar::Callback>(new Kestovar::Callback(&gotDefaultProperties<Answer>)),
        Kestovar::PropertyList(), Kestovar::FileManager::PLATFORM_TAGGED);
}

// A sprite's scale holds its size in world units until its frame size is
// known; once loaded, the scale becomes the true one.
void scaleToFrame(Kestovar::Sprite* sprite);

// A polygon list of an object: its shapes in object space or in world space.
using ShapeList = std::vector<std::vector<Kestovar::Vector2>>;

// Ends an object's load, once: on success builds its world shapes and
// vacuum and runs the kind's _initFinished, on failure logs the error; then
// the object's init-finished callback hears it (last: the receiver may do
// anything with the object). Later calls do nothing.
template <class Object>
void finish(Object& object, bool success, const std::string& error)
{
    if (!object.endLoad(success))
    {
        return;
    }
    if (success)
    {
        object._updateGlobalShape(true);
        object._buildVaccuum();
        object._initFinished();
    }
    else
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error, "Object \"%s\" not loaded: %s\n", object.getName(),
                                 error.c_str());
    }
    const Kestovar::SharedPtr<Kestovar::Callback> callback = object.mInitFinishedCallback;
    if (callback)
    {
        typename Object::InitFinishedParameters finished;
        finished.mObject = &object;
        finished.mSuccess = success;
        finished.mError = error;
        callback->invoke(&finished);
    }
}

// Ends a load whose definition file cannot be used. The level's own keys
// stay with the object, so an editor saves them back as they were even
// though the definition never loaded.
template <class Object>
void failDefinition(Object& object, const Kestovar::PropertyList& levelProperties, const std::string& error)
{
    object.mProperties = levelProperties;
    finish(object, false, error);
}

// Starts an object's load from the definition file `fileName`, which must
// lie under `objectsRoot`; the level's properties travel with the request
// and are applied over the definition's defaults. The load holds the
// definition file's own count until then, so that sprites answering at
// once cannot end it early.
template <class Object>
void start(Object& object, const std::string& fileName, const Kestovar::PropertyList& levelProperties,
           Kestovar::SharedPtr<Kestovar::Callback> initFinished, const char* objectsRoot)
{
    KESTOVAR_ASSERT(object.mLoadState != Object::LOAD_PENDING, "an object is initialised once");
    object.mInitFinishedCallback = initFinished;
    object.mFileName = fileName;
    object.beginLoad();
    if (!isUsableDefinitionPath(fileName, objectsRoot))
    {
        failDefinition(object, levelProperties,
                       "\"" + fileName + "\" is not an object definition path under \"" + objectsRoot + "\"");
        return;
    }
    object.mFileReadCallback = Kestovar::SharedPtr<DetachableCallback<Object>>(
        new DetachableCallback<Object>(&object, &Object::_initFileLoaded, &freeAbandonedRead));
    Kestovar::FileManager::getInstancePtr()->readFile(
        fileName, Kestovar::static_pointer_cast<Kestovar::Callback>(object.mFileReadCallback), levelProperties,
        Kestovar::FileManager::PLATFORM_TAGGED);
}

// Applies a definition read from the file: its shapes (in object space and,
// until the object is placed, the same in world space), its sprites, each
// counted before the first is asked for and placed by
// `placeSprite(sprite, entry)`, and its default properties.
template <class Object, class PlaceSprite>
void applyDefinition(Object& object, const ObjectDefinition& definition, ShapeList& localShapes, ShapeList& worldShapes,
                     PlaceSprite placeSprite)
{
    for (const std::vector<Kestovar::Vector2>& shape : definition.mShapes)
    {
        localShapes.push_back(shape);
        worldShapes.push_back(shape);
        object._updateGlobalShape(false);
    }
    object.addLoads(int(definition.mSprites.size()));
    if (!object.mSpriteLoadedCallback)
    {
        object.mSpriteLoadedCallback = Kestovar::SharedPtr<DetachableCallback<Object>>(
            new DetachableCallback<Object>(&object, &Object::_spriteLoaded));
    }
    for (const ObjectSpriteDefinition& entry : definition.mSprites)
    {
        auto* sprite = new Kestovar::Sprite("IO_Sprite", Kestovar::Vector2::Zero, 0.0f, Kestovar::Vector2::One, 0);
        placeSprite(sprite, entry);
        if (entry.mHasVisible)
        {
            sprite->setVisible(entry.mVisible);
        }
        sprite->loadFromXML(entry.mFileName,
                            Kestovar::static_pointer_cast<Kestovar::Callback>(object.mSpriteLoadedCallback));
    }
    if (!definition.mDefaultProperties.empty())
    {
        object.setProperties(definition.mDefaultProperties);
    }
}

// The definition file of a started load was read: reads it by `rules`
// (`refusedReason` where the reader refuses the root's contents), applies it
// by the object's _applyDefinition and its kind's own elements by
// _initFromXML, then the level's properties; the load ends when the file
// was the last thing it waited for, or at once when the file is unusable.
template <class Object>
void definitionRead(Object& object, void* params, const ObjectDefinitionRules& rules, const char* refusedReason)
{
    auto* read = static_cast<Kestovar::FileManager::ReadFileCallbackParameters*>(params);
    ObjectDefinition definition;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
    std::string error;
    if (!readDefinition(*read, rules, refusedReason, definition, document, root, error))
    {
        failDefinition(object, read->userData, error);
        return;
    }
    object._applyDefinition(definition);
    object._initFromXML(document, root);
    xmlFreeDoc(document);
    object.setProperties(read->userData);
    if (object.loadAnswered())
    {
        finish(object, true, std::string());
    }
}

} // namespace GameKit::ObjectLoading
