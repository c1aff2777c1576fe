/*
 * Holds the non-template steps of an object's load. Each reader first moves the file buffer out of
 * the read record into a unique_ptr, so every return path frees it, then parses it and takes
 * either the whole definition or only its default properties. The load templates call these steps
 * in order: path check, read, definition, and failures come back as a false result with a text or
 * a log line.
 */
#include "GameKit/ObjectLoading.h"

#include "GameKit/ContentRoots.h"

#include "Graphics/Sprite.h"
#include "IO/ContentReader.h"
#include "IO/XML.h"

namespace GameKit::ObjectLoading
{

using Kestovar::FileManager;
using Kestovar::Vector2;

void freeAbandonedRead(void* params)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    delete[] read->buffer;
    read->buffer = nullptr;
}

std::unique_ptr<char[]> takeBuffer(FileManager::ReadFileCallbackParameters& read)
{
    std::unique_ptr<char[]> buffer(read.buffer);
    // Clearing the record's pointer leaves exactly one owner, so the buffer cannot be deleted
    // twice.
    read.buffer = nullptr;
    return buffer;
}

bool isUsableDefinitionPath(const std::string& path, const char* objectsRoot)
{
    if (!ContentRoots::isInRoots(path, {objectsRoot}))
    {
        return false;
    }
    const size_t slash = path.rfind('/');
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the name is checked from the
    // start. "a/" fails the size test and "a/.hs" the dot test.
    return slash + 1 < path.size() && path[slash + 1] != '.';
}

bool readDefinition(FileManager::ReadFileCallbackParameters& read, const ObjectDefinitionRules& rules,
                    const char* refusedReason, ObjectDefinition& definition, xmlDocPtr& document, xmlNodePtr& root,
                    std::string& error)
{
    const std::unique_ptr<char[]> buffer = takeBuffer(read);
    document = nullptr;
    root = nullptr;
    if (!buffer)
    {
        error = "\"" + read.path + "\" was not found";
        return false;
    }
    const std::string& path = read.actualPath.empty() ? read.path : read.actualPath;
    root = Kestovar::XML::loadDocMemory(buffer.get(), read.length, "InteractiveObject", document, path);
    if (root == nullptr)
    {
        error = "\"" + path + "\" is not an object definition (XML with root \"InteractiveObject\")";
        return false;
    }
    // ObjectDefinition::read appends to its lists, so a definition used before must be emptied
    // first.
    definition = ObjectDefinition::defaults();
    if (!ObjectDefinition::read(path, root, definition, rules))
    {
        // The caller frees the document only on success, so a refused one is released here and
        // both pointers are cleared.
        xmlFreeDoc(document);
        document = nullptr;
        root = nullptr;
        error = "\"" + path + "\" " + refusedReason;
        return false;
    }
    return true;
}

bool readDefaultProperties(FileManager::ReadFileCallbackParameters& read, Kestovar::PropertyList& properties)
{
    const std::unique_ptr<char[]> buffer = takeBuffer(read);
    xmlDocPtr document = nullptr;
    xmlNodePtr root =
        buffer ? Kestovar::XML::loadDocMemory(buffer.get(), read.length, "InteractiveObject", document, read.actualPath)
               : nullptr;
    // A file that was not found and one that did not parse both arrive here as a null root.
    if (root == nullptr)
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "Default properties of \"%s\": not an object definition file\n", read.path.c_str());
        return false;
    }
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next)
    {
        if (Kestovar::ContentReader::isElement(child, "DefaultProperties"))
        {
            Kestovar::XML::parsePropertyList(child, properties);
        }
    }
    xmlFreeDoc(document);
    return true;
}

void answerWaitingCaller(const Kestovar::SharedPtr<Kestovar::Callback>& callback, const std::string& fileName,
                         const Kestovar::PropertyList& properties, bool success)
{
    // The answer lives on this stack frame, so the receiver must copy what it wants to keep. The
    // callback must not be null.
    DefaultPropertiesParameters answer;
    answer.mFileName = fileName;
    answer.mProperties = properties;
    answer.mSuccess = success;
    callback->invoke(&answer);
}

void scaleToFrame(Kestovar::Sprite* sprite)
{
    const Vector2 frame = sprite->getCurrentSize();
    // A zero frame side would divide by zero, so the scale then stays as it is. Otherwise a scale
    // of (2, 1) with a frame of (0.5, 0.25) becomes (4, 4).
    if (frame.x != 0.0f && frame.y != 0.0f)
    {
        const Vector2 size = sprite->getLocalScale();
        sprite->setLocalScale(Vector2(size.x / frame.x, size.y / frame.y));
    }
}

} // namespace GameKit::ObjectLoading
