#pragma once

// What both games' objects do alike while they load: taking the buffer of a
// definition file's read, telling a usable definition path, reading the file
// into a definition (or into its default properties alone), giving a loaded
// sprite its true scale, and ending the load exactly once. Each game's
// object keeps its own lists and answers; these are the steps between.

#include "GameKit/ObjectDefinition.h"

#include "Containers/SharedPtr.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

#include <libxml/tree.h>

#include <memory>
#include <string>

namespace Kestovar
{
class Sprite;
} // namespace Kestovar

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

// A sprite's scale holds its size in world units until its frame size is
// known; once loaded, the scale becomes the true one.
void scaleToFrame(Kestovar::Sprite* sprite);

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

} // namespace GameKit::ObjectLoading
