#pragma once

#include "Containers/Callback.h"

namespace GameKit
{

// A member callback that its owner can cut loose: after detach() an answer
// that arrives late (a file read, a sound) no longer reaches the object; it
// goes to `onDetached` when one is given (to free what the answer hands
// over). Owners keep the shared pointer of every request they may not live
// to see answered and detach them when they go.
template <class T>
class DetachableCallback : public Kestovar::Callback
{
public:
    using Method = void (T::*)(void* data);

    DetachableCallback(T* object, Method method, Function onDetached = nullptr)
        : Kestovar::Callback(onDetached), mObject(object), mMethod(method)
    {
    }

    void invoke(void* data) override
    {
        if (mObject != nullptr)
        {
            (mObject->*mMethod)(data);
        }
        else if (mFunction != nullptr)
        {
            mFunction(data);
        }
    }

    void detach() { mObject = nullptr; }
    bool isAttached() const { return mObject != nullptr; }

private:
    T* mObject;
    Method mMethod;
};

} // namespace GameKit
