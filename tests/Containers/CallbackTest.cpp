/*
 * Checks callbacks that wrap either a free function or an object paired with a member function
 * pointer. Each test passes a Record as the untyped argument, and the number left in mValue tells
 * which target ran: 10 for the free function, 1 for the base method, 2 for the override. Call
 * counters reveal a call that should not have happened.
 */
#include <gtest/gtest.h>

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

using namespace Kestovar;

namespace
{

struct Record
{
    int mValue = 0;
};

int gStaticCalls = 0;
void staticTarget(void* data)
{
    ++gStaticCalls;
    static_cast<Record*>(data)->mValue += 10;
}

class Listener
{
public:
    virtual ~Listener() = default;
    virtual void onDone(void* data) { static_cast<Record*>(data)->mValue = 1; }
    int mCalls = 0;
};

class LoudListener : public Listener
{
public:
    void onDone(void* data) override
    {
        ++mCalls;
        static_cast<Record*>(data)->mValue = 2;
    }
};

TEST(CallbackTest, PlainFunctionIsCalledWithTheRecord)
{
    // The counter is global, so it starts from zero here even if the test repeats in one process.
    gStaticCalls = 0;
    Callback callback(&staticTarget);
    Record record;
    callback.invoke(&record);
    EXPECT_EQ(1, gStaticCalls);
    EXPECT_EQ(10, record.mValue);

    Callback empty;
    empty.invoke(&record);
    EXPECT_EQ(1, gStaticCalls);
}

TEST(CallbackTest, MemberCallbackDispatchesVirtuallyAndIgnoresNulls)
{
    LoudListener listener;
    Record record;

    MemberCallback<Listener> bound(&listener, &Listener::onDone);
    Callback& asBase = bound;
    asBase.invoke(&record);
    EXPECT_EQ(2, record.mValue);
    EXPECT_EQ(1, listener.mCalls);

    // Cleared so that a stray call would show up as 2.
    record.mValue = 0;
    MemberCallback<Listener> noObject(nullptr, &Listener::onDone);
    noObject.invoke(&record);
    MemberCallback<Listener> noMethod(&listener, nullptr);
    noMethod.invoke(&record);
    EXPECT_EQ(0, record.mValue);
    EXPECT_EQ(1, listener.mCalls);
}

// The idiom every service uses: wrap, cast to Callback, hand over, drop the
// requester's copy; the service's copy alone keeps it alive and deleting it
// leaves the bound object alone.
TEST(CallbackTest, SharedCallbackOutlivesTheRequestersCopy)
{
    LoudListener listener;
    SharedPtr<Callback> held;
    {
        SharedPtr<MemberCallback<Listener>> made(new MemberCallback<Listener>(&listener, &Listener::onDone));
        held = static_pointer_cast<Callback>(made);
    }
    // The inner scope has destroyed made, so held is the only owner left.
    EXPECT_EQ(1, held.getReferenceCount());
    Record record;
    held->invoke(&record);
    EXPECT_EQ(2, record.mValue);
    held = SharedPtr<Callback>();
    EXPECT_EQ(1, listener.mCalls);
}

} // namespace
