#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

namespace Kestovar
{

// A member callback that outlives its object safely: the object holds a
// SharedPtr<bool> alive flag and clears it in its destructor; a callback that
// arrives later (a file handler or an atlas that answers after the object was
// deleted) then calls `onDead` with the data instead of the method.
template <class T>
class GuardedMemberCallback : public Callback
{
public:
    typedef void (T::*Method)(void* data);

    GuardedMemberCallback(T* object, Method method, const SharedPtr<bool>& alive, Function onDead = nullptr)
        : Callback(onDead), mObject(object), mMethod(method), mAlive(alive)
    {
    }

    void invoke(void* data) override
    {
        if (*mAlive)
        {
            (mObject->*mMethod)(data);
        }
        else if (mFunction)
        {
            mFunction(data);
        }
    }

private:
    T* mObject;
    Method mMethod;
    SharedPtr<bool> mAlive;
};

} // namespace Kestovar
