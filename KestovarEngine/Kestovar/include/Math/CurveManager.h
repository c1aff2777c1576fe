#pragma once

// Process-wide cache of curves by name. A curve is read from its own XML file
// on first request, or registered in bulk by loading a binary collection.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Math/Curve.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kestovar
{

class CurveManager
{
public:
    // What a curve request's callback receives. `success` is false when the
    // curve's file could not be read or held no curve; `curve` is then null.
    struct CurveLoadedCallbackParameters
    {
        std::string name;
        SharedPtr<Curve> curve;
        bool success;
    };

    struct CurveCollectionLoadedCallbackParameters
    {
        std::string path;
        bool success;
    };

    struct CurveMapEntry
    {
        SharedPtr<Curve> curve;
        // The collection the curve came from, or -1 for a curve read from its
        // own file.
        int32_t collectionIndex;
    };

    struct CurveCollection
    {
        std::string name;
        bool loaded;
        int32_t id;
    };

    struct PtrCurvePtrCallback
    {
        SharedPtr<Curve>* target;
        SharedPtr<Callback> callback;
    };

    static CurveManager* getManager();

    // Fills *target with the named curve, at once when it is known, otherwise
    // with an empty placeholder until the file named `name` has been read.
    // The requester keeps *target alive until then, or calls
    // cancelCurveRequests(target) first. The callback (may be null) is told
    // exactly once.
    void getCurve(SharedPtr<Curve>* target, const std::string& name, SharedPtr<Callback> callback);
    // Forgets every pending request that would write to `target`; its
    // callbacks will not run.
    void cancelCurveRequests(SharedPtr<Curve>* target);

    // Loads a collection file and registers its curves; the callback (may be
    // null) learns whether it succeeded.
    void loadCurveCollection(const std::string& path, SharedPtr<Callback> callback);
    // Forgets the first loaded collection of that path and the curves that are
    // still registered from it.
    void unloadCurveCollection(const std::string& path);

    // Queries for owners and tests.
    bool hasCurve(const std::string& name) const { return mCurves.count(name) != 0; }
    const std::vector<CurveCollection>& getCollections() const { return mCollections; }
    const SharedPtr<Curve>& getPlaceholderCurve() const { return mPlaceholderCurve; }
    size_t getPendingRequestCount() const { return mPendingCurves.size() + mPendingCollections.size(); }

    // File manager callbacks: they own the buffer they receive.
    void _initCurveFileLoaded(void* parameters);
    void _initCurveCollectionLoaded(void* parameters);
    bool _loadV1Collection(const std::string& path, const uint8_t* buffer, size_t length);
    bool _loadV2Collection(const std::string& path, const uint8_t* buffer, size_t length);

private:
    CurveManager();
    CurveManager(const CurveManager&) = delete;
    CurveManager& operator=(const CurveManager&) = delete;

    bool registerCollection(const std::string& path, const uint8_t* buffer, size_t length, bool v1);

    SharedPtr<Curve> mPlaceholderCurve;
    std::map<std::string, CurveMapEntry> mCurves;
    std::vector<CurveCollection> mCollections;
    std::multimap<std::string, PtrCurvePtrCallback> mPendingCurves;
    std::multimap<std::string, SharedPtr<Callback>> mPendingCollections;
    SharedPtr<Callback> mCurveFileCallback;
    SharedPtr<Callback> mCollectionFileCallback;
    int32_t mNextCollectionId = 0;
};

} // namespace Kestovar
