#pragma once

namespace Kestovar
{

// The engine's way of being called back: a service keeps a SharedPtr of a
// Callback and calls invoke with the address of a parameter record it owns
// for the duration of the call.
class Callback
{
public:
    typedef void (*Function)(void* data);

    Callback() : mFunction(nullptr) {}
    explicit Callback(Function function) : mFunction(function) {}
    virtual ~Callback() {}

    // Calls the bound function when there is one; otherwise does nothing.
    virtual void invoke(void* data)
    {
        if (mFunction)
        {
            mFunction(data);
        }
    }

protected:
    Function mFunction;
};

// Calls a method of an object it does not own. Virtual methods dispatch to the
// most-derived override.
template <class T>
class MemberCallback : public Callback
{
public:
    typedef void (T::*Method)(void* data);

    MemberCallback(T* object, Method method) : Callback(), mObject(object), mMethod(method) {}
    ~MemberCallback() override {}

    void invoke(void* data) override
    {
        if (mMethod && mObject)
        {
            (mObject->*mMethod)(data);
        }
    }

private:
    T* mObject;
    Method mMethod;
};

} // namespace Kestovar
