/*
 * Tests a reference-counted pointer by counting how often the held objects are really destroyed.
 * Tracked keeps static totals of live and deleted instances, and Derived adds its own count to
 * show that deletion through a base pointer reaches the real type. The fixture zeroes these totals
 * before each of its tests, so every expected number is relative to that test alone.
 */
#include <gtest/gtest.h>

#include "Containers/SharedPtr.h"

using Kestovar::SharedPtr;
using Kestovar::static_pointer_cast;

namespace
{

// Counts live instances and destructions so deletion can be checked exactly.
struct Tracked
{
    static int sAlive;
    static int sDeleted;
    Tracked() { ++sAlive; }
    // Virtual, so that a Derived object released through SharedPtr<Tracked> also runs its own
    // destructor.
    virtual ~Tracked()
    {
        --sAlive;
        ++sDeleted;
    }
    static void reset()
    {
        sAlive = 0;
        sDeleted = 0;
    }
};
int Tracked::sAlive = 0;
int Tracked::sDeleted = 0;

struct Derived : Tracked
{
    static int sDerivedDeleted;
    int mValue = 7;
    ~Derived() override { ++sDerivedDeleted; }
};
int Derived::sDerivedDeleted = 0;

class SharedPtrTest : public ::testing::Test
{
protected:
    // The totals are static and would otherwise carry over from the preceding test.
    void SetUp() override
    {
        Tracked::reset();
        Derived::sDerivedDeleted = 0;
    }
};

TEST_F(SharedPtrTest, NullPointerHasNoCountThroughCopyAssignAndDestroy)
{
    SharedPtr<Tracked> empty;
    SharedPtr<Tracked> fromNull(nullptr);
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(fromNull.isNull());
    EXPECT_FALSE(static_cast<bool>(fromNull));
    // A null pointer reports 0, not 1: there is no object to own, and copying or assigning it must
    // not start a count.
    EXPECT_EQ(0, fromNull.getReferenceCount());
    {
        SharedPtr<Tracked> copy(fromNull);
        SharedPtr<Tracked> assigned;
        assigned = fromNull;
        EXPECT_EQ(0, copy.getReferenceCount());
        EXPECT_EQ(0, assigned.getReferenceCount());
    }
    EXPECT_TRUE(empty == fromNull);
    EXPECT_EQ(0, Tracked::sDeleted);
}

TEST_F(SharedPtrTest, ThreeCopiesDeleteExactlyOnceWhenTheLastGoes)
{
    // The pointers themselves live on the heap so that the test can destroy them in a chosen
    // order. The middle copy goes last, which shows that the first owner has no special role.
    auto* first = new SharedPtr<Tracked>(new Tracked);
    auto* second = new SharedPtr<Tracked>(*first);
    auto* third = new SharedPtr<Tracked>(*second);
    EXPECT_EQ(3, third->getReferenceCount());
    EXPECT_EQ(first->get(), third->get());

    delete first;
    delete third;
    EXPECT_EQ(1, second->getReferenceCount());
    EXPECT_EQ(1, Tracked::sAlive);
    EXPECT_EQ(0, Tracked::sDeleted);

    delete second;
    EXPECT_EQ(0, Tracked::sAlive);
    EXPECT_EQ(1, Tracked::sDeleted);
}

TEST_F(SharedPtrTest, AssignmentReleasesOldAndSharesNewCount)
{
    SharedPtr<Tracked> a(new Tracked);
    SharedPtr<Tracked> b(new Tracked);
    SharedPtr<Tracked> bCopy(b);

    // Self assignment and assignment of a holder of the same object change nothing.
    SharedPtr<Tracked>& alias = a;
    a = alias;
    EXPECT_EQ(1, a.getReferenceCount());
    bCopy = b;
    EXPECT_EQ(2, b.getReferenceCount());

    // a was the sole owner of its object, so that object dies here. The other one is now held by
    // b, bCopy and a, which makes 3.
    a = b;
    EXPECT_EQ(1, Tracked::sDeleted);
    EXPECT_EQ(3, b.getReferenceCount());
    EXPECT_TRUE(a == b);

    // Assigning null releases without touching any count of the null side.
    a = SharedPtr<Tracked>();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(2, b.getReferenceCount());
    EXPECT_EQ(1, Tracked::sDeleted);
}

// An object whose only pointer to itself lives inside an object it owns:
// assigning that pointer over its holder must not read freed memory.
struct Node
{
    SharedPtr<Node> mNext;
};

TEST_F(SharedPtrTest, AssigningFromAnObjectTheOldValueOwnsIsSafe)
{
    SharedPtr<Node> head(new Node);
    head->mNext = SharedPtr<Node>(new Node);
    // The second node has one owner, the mNext inside the first node. Assigning must take a share
    // of it (count 2) before releasing the first node, whose destruction drops mNext and brings
    // the count back to 1. In the reverse order the second node would be gone before head could
    // hold it.
    head = head->mNext;
    ASSERT_FALSE(head.isNull());
    EXPECT_EQ(1, head.getReferenceCount());
    EXPECT_TRUE(head->mNext.isNull());
}

TEST_F(SharedPtrTest, StaticPointerCastSharesTheCountBothWays)
{
    SharedPtr<Tracked> base;
    {
        SharedPtr<Derived> derived(new Derived);
        // The cast result joins the existing count. A separate count for the same object would
        // lead to it being deleted twice.
        base = static_pointer_cast<Tracked>(derived);
        EXPECT_EQ(2, derived.getReferenceCount());
        EXPECT_EQ(2, base.getReferenceCount());

        SharedPtr<Derived> back = static_pointer_cast<Derived>(base);
        EXPECT_EQ(3, base.getReferenceCount());
        EXPECT_EQ(7, back->mValue);
        // Pointers of different static types can be compared directly.
        EXPECT_TRUE(back == base);
    }
    // derived and back have left scope, so base alone keeps the object alive.
    EXPECT_EQ(1, base.getReferenceCount());
    EXPECT_EQ(0, Tracked::sDeleted);

    base = SharedPtr<Tracked>();
    // Deleted once, through the virtual destructor of the real type.
    EXPECT_EQ(1, Tracked::sDeleted);
    EXPECT_EQ(1, Derived::sDerivedDeleted);

    SharedPtr<Tracked> null;
    SharedPtr<Derived> castNull = static_pointer_cast<Derived>(null);
    EXPECT_TRUE(castNull.isNull());
    EXPECT_EQ(0, castNull.getReferenceCount());
}

TEST_F(SharedPtrTest, ComparesByHeldObject)
{
    SharedPtr<Tracked> a(new Tracked);
    SharedPtr<Tracked> b(new Tracked);
    SharedPtr<Tracked> a2(a);
    EXPECT_TRUE(a == a2);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // The order of two addresses is not predictable, so the test asks only that exactly one of the
    // two comparisons is true.
    EXPECT_NE(a < b, b < a);
}

TEST(SharedPtrDeathTest, DereferencingNullIsFatal)
{
    SharedPtr<Derived> empty;
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so the failed check must print this condition.
    EXPECT_DEATH((void)empty->mValue, "mResource != 0");
    EXPECT_DEATH((void)(*empty).mValue, "mResource != 0");
}

} // namespace
