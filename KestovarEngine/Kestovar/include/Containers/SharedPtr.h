#pragma once

#include "Utilities/Assert.h"

// GCC 12 cannot see that a count cell is only freed by its last holder and
// warns about a use after free wherever two holders of one cell are inlined
// into the same function. The address sanitizer build checks this for real.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#define KESTOVAR_SHAREDPTR_POP_DIAGNOSTIC
#endif

namespace Kestovar
{

// Reference-counted owning pointer. Every SharedPtr holding one object shares
// one heap-allocated plain int; the last holder to let go deletes the object.
// Counts are not atomic: main thread only.
template <class T>
class SharedPtr
{
public:
    SharedPtr() : mResource(nullptr), mRefCount(nullptr) {}

    explicit SharedPtr(T* resource) : mResource(resource), mRefCount(resource ? new int(1) : nullptr) {}

    SharedPtr(const SharedPtr& other) : mResource(other.mResource), mRefCount(other.mRefCount) { retain(); }

    ~SharedPtr() { release(); }

    SharedPtr& operator=(const SharedPtr& other)
    {
        if (mResource == other.mResource)
        {
            return *this;
        }
        // Take the new reference first: releasing the old one may delete an
        // object that owns the only other copy of `other`.
        T* resource = other.mResource;
        int* refCount = other.mRefCount;
        if (resource)
        {
            ++*refCount;
        }
        release();
        mResource = resource;
        mRefCount = refCount;
        return *this;
    }

    T& operator*() const
    {
        KESTOVAR_ASSERT(mResource != 0, "dereferencing a null SharedPtr");
        return *mResource;
    }

    T* operator->() const
    {
        KESTOVAR_ASSERT(mResource != 0, "dereferencing a null SharedPtr");
        return mResource;
    }

    T* get() const { return mResource; }
    bool isNull() const { return mResource == nullptr; }
    explicit operator bool() const { return mResource != nullptr; }

    // Number of SharedPtr values holding the object; 0 when null.
    int getReferenceCount() const { return mRefCount ? *mRefCount : 0; }

    template <class U>
    bool operator==(const SharedPtr<U>& other) const
    {
        return mResource == other.get();
    }
    template <class U>
    bool operator!=(const SharedPtr<U>& other) const
    {
        return mResource != other.get();
    }
    template <class U>
    bool operator<(const SharedPtr<U>& other) const
    {
        return mResource < other.get();
    }

private:
    template <class U, class V>
    friend SharedPtr<U> static_pointer_cast(const SharedPtr<V>& source);

    // Shares an existing count cell; takes one more reference.
    SharedPtr(T* resource, int* refCount) : mResource(resource), mRefCount(resource ? refCount : nullptr) { retain(); }

    void retain()
    {
        if (mResource)
        {
            ++*mRefCount;
        }
    }

    void release()
    {
        if (!mResource)
        {
            return;
        }
        T* resource = mResource;
        int* refCount = mRefCount;
        mResource = nullptr;
        mRefCount = nullptr;
        if (--*refCount == 0)
        {
            delete resource;
            delete refCount;
        }
    }

    T* mResource;
    int* mRefCount;
};

// The same object seen as another related type, sharing the count cell.
template <class U, class T>
SharedPtr<U> static_pointer_cast(const SharedPtr<T>& source)
{
    return SharedPtr<U>(static_cast<U*>(source.mResource), source.mRefCount);
}

} // namespace Kestovar

#ifdef KESTOVAR_SHAREDPTR_POP_DIAGNOSTIC
#pragma GCC diagnostic pop
#undef KESTOVAR_SHAREDPTR_POP_DIAGNOSTIC
#endif
