/*
 * Hands out curves by name, reading files through the file manager and answering when the data
 * arrives. A request for an unknown curve is parked in mPendingCurves with its target set to a
 * placeholder; the file callback later fills the targets and invokes the callbacks. Collections
 * take a similar path and register many named curves at once, tagged with the collection's id so
 * that unloading can find them again. Curves from both sources share mCurves, so a name found
 * there is answered at once without a file read.
 */
#include "Math/CurveManager.h"

#include "Containers/MemberCallback.h"
#include "IO/FileManager.h"
#include "Math/CurveCollectionFile.h"
#include "Math/LinearCurve.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

#include <climits>
#include <cstdio>
#include <vector>

#include <libxml/parser.h>

namespace Kestovar
{

namespace
{

template <class T>
SharedPtr<Callback> memberCallback(T* object, void (T::*method)(void*))
{
    return static_pointer_cast<Callback>(SharedPtr<MemberCallback<T>>(new MemberCallback<T>(object, method)));
}

Curve* parseCurveFile(const char* buffer, unsigned long length, const std::string& path)
{
    // xmlReadMemory takes its size as an int, so a longer buffer has to be refused before the
    // cast.
    if (length > static_cast<unsigned long>(INT_MAX))
    {
        Logger::printf("Kestovar", Logger::Error, "CurveManager - curve file [%s] is too large\n", path.c_str());
        return nullptr;
    }
    // The path names the document, so that its readers name it in their log lines.
    xmlDocPtr doc = xmlReadMemory(buffer, static_cast<int>(length), path.c_str(), nullptr, 0);
    xmlNodePtr root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    Curve* curve = nullptr;
    if (root == nullptr)
    {
        Logger::printf("Kestovar", Logger::Warn, "ERROR! no root element in XML\n");
        Logger::printf("Kestovar", Logger::Error, "CurveManager - curve file [%s] holds no XML root element\n",
                       path.c_str());
    }
    else
    {
        curve = Curve::loadFromXml(root);
        if (curve == nullptr)
        {
            Logger::printf("Kestovar", Logger::Error, "CurveManager - curve file [%s] holds no curve\n", path.c_str());
        }
    }
    if (doc != nullptr)
    {
        // The root node belongs to the document, so it may be freed only after loadFromXml has
        // finished with the nodes.
        xmlFreeDoc(doc);
    }
    return curve;
}

} // namespace

CurveManager* CurveManager::getManager()
{
    // Created on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static CurveManager* manager = new CurveManager();
    return manager;
}

CurveManager::CurveManager() : mPlaceholderCurve(new LinearCurve())
{
    mCurveFileCallback = memberCallback(this, &CurveManager::_initCurveFileLoaded);
    mCollectionFileCallback = memberCallback(this, &CurveManager::_initCurveCollectionLoaded);
}

void CurveManager::getCurve(SharedPtr<Curve>* target, const std::string& name, SharedPtr<Callback> callback)
{
    auto known = mCurves.find(name);
    if (known != mCurves.end())
    {
        SharedPtr<Curve> curve = known->second.curve;
        if (target != nullptr)
        {
            *target = curve;
        }
        if (callback)
        {
            // A known name can hold a null curve, left by a file that did not parse. Such a
            // request is answered here with success false and without another read.
            CurveLoadedCallbackParameters params{name, curve, !curve.isNull()};
            callback->invoke(&params);
        }
        return;
    }
    // Must be taken before the insert, which would make the count nonzero and keep the file from
    // ever being read. Three requests for one name while it is loading cause one read and three
    // answers.
    const bool pending = mPendingCurves.count(name) != 0;
    mPendingCurves.insert({name, {target, callback}});
    if (target != nullptr)
    {
        *target = mPlaceholderCurve;
    }
    if (!pending)
    {
        FileManager::getInstancePtr()->readFile(name, mCurveFileCallback, PropertyList());
    }
}

// Requests are matched by the address of the target, whatever curve they ask for. Call this before
// a waiting target goes away, since the pending entry holds a plain pointer that is written
// through on arrival. Passing null drops the requests that have no target.
void CurveManager::cancelCurveRequests(SharedPtr<Curve>* target)
{
    for (auto it = mPendingCurves.begin(); it != mPendingCurves.end();)
    {
        if (it->second.target == target)
        {
            it = mPendingCurves.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void CurveManager::_initCurveFileLoaded(void* parameters)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    const std::string path = params->path;

    // Take the requests out first: callbacks may ask for curves again.
    std::vector<PtrCurvePtrCallback> requests;
    auto range = mPendingCurves.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
    {
        requests.push_back(it->second);
    }
    // Once the entries are gone, the next getCurve for an unregistered path finds nothing pending
    // and starts a new read.
    mPendingCurves.erase(range.first, range.second);

    if (params->buffer == nullptr)
    {
        // Nothing is registered, so a later request tries the file again;
        // targets keep the placeholder.
        Logger::printf("Kestovar", Logger::Error, "CurveManager - curve file [%s] not found\n", path.c_str());
        for (const PtrCurvePtrCallback& request : requests)
        {
            if (request.callback)
            {
                CurveLoadedCallbackParameters answer{path, SharedPtr<Curve>(), false};
                request.callback->invoke(&answer);
            }
        }
        return;
    }

    SharedPtr<Curve> curve;
    // A collection may have registered this name while the file was being read. That curve is kept
    // and the file's content is dropped unparsed.
    auto known = mCurves.find(path);
    if (known != mCurves.end())
    {
        curve = known->second.curve;
    }
    else
    {
        curve = SharedPtr<Curve>(parseCurveFile(params->buffer, params->length, path));
        // The index -1 marks a curve that came from no collection. A file without a usable curve
        // is registered as well, with a null curve.
        mCurves[path] = {curve, -1};
    }
    // This callback releases the buffer, so parsing has to be done by now; clearing the field
    // keeps params from pointing at freed memory.
    delete[] params->buffer;
    params->buffer = nullptr;

    // Targets are filled in a loop of their own before any callback runs. A callback thus sees all
    // targets of this file in place, and if it destroys one, nothing is written through it
    // afterwards.
    for (const PtrCurvePtrCallback& request : requests)
    {
        if (request.target != nullptr)
        {
            *request.target = curve;
        }
    }
    for (const PtrCurvePtrCallback& request : requests)
    {
        if (request.callback)
        {
            CurveLoadedCallbackParameters answer{path, curve, !curve.isNull()};
            request.callback->invoke(&answer);
        }
    }
}

void CurveManager::loadCurveCollection(const std::string& path, SharedPtr<Callback> callback)
{
    // Taken before the insert for the same reason as in getCurve: only the first of several
    // waiting requests starts the read.
    const bool pending = mPendingCollections.count(path) != 0;
    mPendingCollections.insert({path, callback});
    if (!pending)
    {
        FileManager::getInstancePtr()->readFile(path, mCollectionFileCallback, PropertyList());
    }
}

void CurveManager::_initCurveCollectionLoaded(void* parameters)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    const std::string path = params->path;
    bool success = false;
    if (params->buffer == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "CurveManager - curve collection [%s] not found\n", path.c_str());
    }
    else
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(params->buffer);
        const size_t length = params->length;
        // Stays 0 for a buffer under four bytes, which then ends in the branch for unknown files.
        uint32_t magic = 0;
        if (length >= 4)
        {
            magic = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                    (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        }
        if (magic == CurveCollectionFile::MAGIC_V1)
        {
            success = _loadV1Collection(path, bytes, length);
        }
        else if (magic == CurveCollectionFile::MAGIC_V2)
        {
            success = _loadV2Collection(path, bytes, length);
        }
        else
        {
            Logger::printf("Kestovar", Logger::Error, "CurveManager - [%s] is not a curve collection\n", path.c_str());
        }
        delete[] params->buffer;
        params->buffer = nullptr;
    }

    // Callbacks are copied out and their entries erased before the first one is invoked, so a
    // callback may call loadCurveCollection for the same path and start a new read. They are
    // invoked on failure too, with success false.
    std::vector<SharedPtr<Callback>> callbacks;
    auto range = mPendingCollections.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
    {
        callbacks.push_back(it->second);
    }
    mPendingCollections.erase(range.first, range.second);
    for (SharedPtr<Callback>& callback : callbacks)
    {
        if (callback)
        {
            CurveCollectionLoadedCallbackParameters answer{path, success};
            callback->invoke(&answer);
        }
    }
}

bool CurveManager::_loadV1Collection(const std::string& path, const uint8_t* buffer, size_t length)
{
    return registerCollection(path, buffer, length, true);
}

bool CurveManager::_loadV2Collection(const std::string& path, const uint8_t* buffer, size_t length)
{
    return registerCollection(path, buffer, length, false);
}

bool CurveManager::registerCollection(const std::string& path, const uint8_t* buffer, size_t length, bool v1)
{
    // The whole file is checked before anything is registered, so a bad file
    // leaves neither curves nor a collection record behind.
    std::vector<CurveCollectionFile::NamedCurve> curves;
    const bool ok = v1 ? CurveCollectionFile::readV1(path, buffer, length, curves)
                       : CurveCollectionFile::readV2(path, buffer, length, curves);
    if (!ok)
    {
        return false;
    }
    const int32_t id = mNextCollectionId++;
    mCollections.push_back({path, false, id});
    for (const CurveCollectionFile::NamedCurve& named : curves)
    {
        // A name already present is replaced and now belongs to this collection; within one file
        // the last duplicate wins. If collection 5 and then 6 both bring "x", unloading 5 leaves
        // "x" in place and unloading 6 removes it.
        mCurves[named.name] = {named.curve, id};
    }
    mCollections.back().loaded = true;
    return true;
}

// Removes one loaded record for the path, the oldest, together with the curves that still carry
// its id. A path loaded twice has two records and needs two calls. An unknown path does nothing.
void CurveManager::unloadCurveCollection(const std::string& path)
{
    for (auto collection = mCollections.begin(); collection != mCollections.end(); ++collection)
    {
        if (collection->name != path || !collection->loaded)
        {
            continue;
        }
        const int32_t id = collection->id;
        for (auto it = mCurves.begin(); it != mCurves.end();)
        {
            if (it->second.collectionIndex == id)
            {
                it = mCurves.erase(it);
            }
            else
            {
                ++it;
            }
        }
        // Erasing invalidates the loop's iterator, so the function has to return right after it.
        mCollections.erase(collection);
        return;
    }
}

} // namespace Kestovar
