/*
 * Tests how the curve manager answers requests for single curves and for whole collections, using
 * an in-memory file handler in place of a disk. Requests go in through getCurve and
 * loadCurveCollection, the handler answers at once or holds reads back until answerPending, and
 * Answers records what the callbacks deliver. The manager is shared by the whole process, so tests
 * keep apart by prefixing their paths and must leave no request pending.
 */
#include "Math/CurveManager.h"
#include "Containers/MemberCallback.h"
#include "IO/FileManager.h"
#include "Math/CurveCollectionFile.h"
#include "Math/LinearCurve.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include "support/engine/MemoryFileHandler.h"

#include <map>
#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

// Records what the manager's callbacks receive.
struct Answers
{
    // Hides Kestovar::Curve inside Answers, which is why the member below spells out the
    // namespace.
    struct Curve
    {
        std::string name;
        SharedPtr<Kestovar::Curve> curve;
        bool success;
    };
    std::vector<Curve> curves;
    std::vector<std::pair<std::string, bool>> collections;

    // Copies the fields out, so the record does not depend on how long the manager keeps its
    // parameter block.
    void onCurve(void* data)
    {
        auto* p = static_cast<CurveManager::CurveLoadedCallbackParameters*>(data);
        curves.push_back({p->name, p->curve, p->success});
    }
    void onCollection(void* data)
    {
        auto* p = static_cast<CurveManager::CurveCollectionLoadedCallbackParameters*>(data);
        collections.push_back({p->path, p->success});
    }
    // The callback holds a plain pointer to this object, so Answers must outlive every request
    // that carries one.
    SharedPtr<Callback> curveCallback()
    {
        return static_pointer_cast<Callback>(
            SharedPtr<MemberCallback<Answers>>(new MemberCallback<Answers>(this, &Answers::onCurve)));
    }
    SharedPtr<Callback> collectionCallback()
    {
        return static_pointer_cast<Callback>(
            SharedPtr<MemberCallback<Answers>>(new MemberCallback<Answers>(this, &Answers::onCollection)));
    }
};

// Rises from 0 to 8 over two time units, so the tests expect 4 at time 1 and 8 at time 2.
const char* const kRampXml = R"(<Curve type="linear"><Keys><Key position="0" value="0"/>
    <Key position="2" value="8"/></Keys></Curve>)";

// Packs one linear curve per name, each going from value at time 0 to value + 1 at time 1, so
// evaluating at 0 tells which collection a curve came from. The bytes may contain nuls, hence the
// string built from iterators.
std::string collectionBytes(const std::vector<std::string>& names, float value, uint32_t flags)
{
    std::vector<CurveCollectionFile::NamedCurve> curves;
    for (const std::string& n : names)
    {
        auto* c = new LinearCurve();
        c->addCurveKey(CurveKey(0.0f, value));
        c->addCurveKey(CurveKey(1.0f, value + 1.0f));
        curves.push_back({n, SharedPtr<Curve>(c)});
    }
    std::vector<uint8_t> bytes;
    CurveCollectionFile::writeV2(curves, flags, bytes);
    return std::string(bytes.begin(), bytes.end());
}

class CurveManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal;
        mManager = CurveManager::getManager();
        // Each test uses names of its own: the manager lives for the process.
        mPrefix = std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    }
    void TearDown() override
    {
        // Held-back reads are answered while mAnswers still exists, since their callbacks point to
        // it. Only then can the pending count be expected to reach 0.
        mHandler.answerPending();
        Logger::mMinimalSeverityToLog = mSaved;
        EXPECT_EQ(mManager->getPendingRequestCount(), 0u);
    }

    std::string path(const std::string& name) const { return mPrefix + name; }

    Kestovar::Testing::MemoryFileHandler mHandler;
    CurveManager* mManager = nullptr;
    Answers mAnswers;
    std::string mPrefix;
    int mSaved = 0;
};

TEST_F(CurveManagerTest, RequestsForOneUnreadFileShareOneRead)
{
    mHandler.setFile(path("ramp.xml"), kRampXml);
    // From here on reads are only queued, which leaves a window in which a second request can join
    // the first.
    mHandler.setDeferred(true);
    SharedPtr<Curve> a;
    SharedPtr<Curve> b;
    mManager->getCurve(&a, path("ramp.xml"), mAnswers.curveCallback());
    mManager->getCurve(&b, path("ramp.xml"), mAnswers.curveCallback());
    // The target is filled before the file is read, so a caller can evaluate it straight away and
    // gets 0.
    EXPECT_EQ(a, mManager->getPlaceholderCurve());
    EXPECT_EQ(a->evaluate(1.0f), 0.0f);
    EXPECT_TRUE(mAnswers.curves.empty());

    mHandler.answerPending();
    EXPECT_EQ(mHandler.readCount(path("ramp.xml")), 1);
    ASSERT_EQ(mAnswers.curves.size(), 2u);
    EXPECT_TRUE(mAnswers.curves[0].success);
    // Both requesters get the same object, not two curves parsed from one file.
    EXPECT_EQ(mAnswers.curves[0].curve, mAnswers.curves[1].curve);
    EXPECT_EQ(a, mAnswers.curves[0].curve);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a->evaluate(1.0f), 4.0f);

    // Known now: answered at once, no further read.
    SharedPtr<Curve> c;
    mManager->getCurve(&c, path("ramp.xml"), mAnswers.curveCallback());
    EXPECT_EQ(c, a);
    EXPECT_EQ(mAnswers.curves.size(), 3u);
    EXPECT_EQ(mHandler.readCount(path("ramp.xml")), 1);
}

TEST_F(CurveManagerTest, FilesWithoutACurve)
{
    struct Case
    {
        const char* name;
        const char* bytes; // null: no such file
        bool registered;
    };
    const Case cases[] = {
        {"missing.xml", nullptr, false},
        {"empty.xml", "", true},
        {"garbage.xml", "\x01\x02 not xml", true},
        {"sprite.xml", "<Sprite/>", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Tests the pointer and not the text: "" still creates a file, an empty one, while null
        // creates none.
        if (c.bytes)
        {
            mHandler.setFile(path(c.name), c.bytes);
        }
        mAnswers.curves.clear();
        SharedPtr<Curve> target;
        mManager->getCurve(&target, path(c.name), mAnswers.curveCallback());
        // Reads are not deferred here, so the answer has already arrived when getCurve returns.
        ASSERT_EQ(mAnswers.curves.size(), 1u);
        EXPECT_FALSE(mAnswers.curves[0].success);
        EXPECT_TRUE(mAnswers.curves[0].curve.isNull());
        EXPECT_EQ(mManager->hasCurve(path(c.name)), c.registered);
        // A missing file leaves the placeholder; a file without a curve gives null.
        EXPECT_EQ(target.get(), c.registered ? nullptr : mManager->getPlaceholderCurve().get());

        // A second request: a missing file is tried again; a bad one is known.
        mManager->getCurve(&target, path(c.name), mAnswers.curveCallback());
        ASSERT_EQ(mAnswers.curves.size(), 2u);
        EXPECT_FALSE(mAnswers.curves[1].success);
        // The handler counts attempts, including those that find nothing, so the missing file
        // reaches 2.
        EXPECT_EQ(mHandler.readCount(path(c.name)), c.registered ? 1 : 2);
    }
}

TEST_F(CurveManagerTest, CollectionsRegisterAndUnloadTheirOwnCurves)
{
    mHandler.setFile(path("a.bin"), collectionBytes({path("a1"), path("shared")}, 10.0f, 0));
    // Flags 5 store values as single bytes, which is why the shared value is compared with a
    // tolerance further down, while a1 from the unquantised file is compared exactly.
    mHandler.setFile(path("b.bin"), collectionBytes({path("b1"), path("shared")}, 20.0f, 5));
    mManager->loadCurveCollection(path("a.bin"), mAnswers.collectionCallback());
    mManager->loadCurveCollection(path("b.bin"), mAnswers.collectionCallback());
    ASSERT_EQ(mAnswers.collections.size(), 2u);
    EXPECT_TRUE(mAnswers.collections[0].second);
    EXPECT_TRUE(mAnswers.collections[1].second);

    SharedPtr<Curve> a1;
    SharedPtr<Curve> shared;
    mManager->getCurve(&a1, path("a1"), SharedPtr<Callback>());
    mManager->getCurve(&shared, path("shared"), SharedPtr<Callback>());
    EXPECT_EQ(a1->evaluate(0.0f), 10.0f);
    EXPECT_NEAR(shared->evaluate(0.0f), 20.0f, 0.01f); // the later collection wins
    // The name was registered by its collection, so it is never looked up as a file.
    EXPECT_EQ(mHandler.readCount(path("a1")), 0);

    // Unloading the earlier collection leaves the later one whole and removable.
    mManager->unloadCurveCollection(path("a.bin"));
    EXPECT_FALSE(mManager->hasCurve(path("a1")));
    EXPECT_TRUE(mManager->hasCurve(path("b1")));
    // Both collections list this name, but it now refers to the curve from b.bin. Unloading a.bin
    // may remove only names that still refer to its own curves.
    EXPECT_TRUE(mManager->hasCurve(path("shared")));
    EXPECT_EQ(a1->evaluate(0.0f), 10.0f); // holders keep their curves
    mManager->unloadCurveCollection(path("b.bin"));
    EXPECT_FALSE(mManager->hasCurve(path("b1")));
    EXPECT_FALSE(mManager->hasCurve(path("shared")));
    mManager->unloadCurveCollection(path("b.bin")); // nothing left: no effect
}

TEST_F(CurveManagerTest, LoadingACollectionTwiceRegistersItTwice)
{
    mHandler.setFile(path("c.bin"), collectionBytes({path("c1")}, 1.0f, 2));
    mManager->loadCurveCollection(path("c.bin"), SharedPtr<Callback>());
    mManager->loadCurveCollection(path("c.bin"), mAnswers.collectionCallback());
    // Unlike single curves, a collection already loaded is read again.
    EXPECT_EQ(mHandler.readCount(path("c.bin")), 2);
    int records = 0;
    for (const auto& c : mManager->getCollections())
    {
        // The comparison adds 1 for each record with this path.
        records += c.name == path("c.bin");
    }
    EXPECT_EQ(records, 2);
    // One call removes one of the two records. c1 refers to the second load's curve, so it goes
    // only with the second call.
    mManager->unloadCurveCollection(path("c.bin"));
    EXPECT_TRUE(mManager->hasCurve(path("c1"))); // registered by the second load
    mManager->unloadCurveCollection(path("c.bin"));
    EXPECT_FALSE(mManager->hasCurve(path("c1")));
}

TEST_F(CurveManagerTest, BadCollectionsFailAndLeaveNothing)
{
    std::string good = collectionBytes({path("x1")}, 1.0f, 0);
    struct Case
    {
        const char* name;
        std::string bytes;
        bool exists;
    };
    // Starting from a valid file, one case loses three bytes and another gains one. The magic case
    // differs from the V2 magic in its top byte only, and the tiny one is shorter than a magic.
    const Case cases[] = {
        {"missing.bin", "", false},     {"short.bin", good.substr(0, good.size() - 3), true},
        {"long.bin", good + "!", true}, {"magic.bin", "\x55\xec\x81\xc1rest", true},
        {"tiny.bin", "\x55", true},
    };
    // The manager outlives each test and may hold collections from others, so the count is
    // compared with this one and not with 0.
    const size_t before = mManager->getCollections().size();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.exists)
        {
            mHandler.setFile(path(c.name), c.bytes);
        }
        mAnswers.collections.clear();
        mManager->loadCurveCollection(path(c.name), mAnswers.collectionCallback());
        // The same failure without a callback must be harmless, and it must not add a second
        // answer to the list.
        mManager->loadCurveCollection(path(c.name), SharedPtr<Callback>());
        ASSERT_EQ(mAnswers.collections.size(), 1u);
        EXPECT_EQ(mAnswers.collections[0].first, path(c.name));
        EXPECT_FALSE(mAnswers.collections[0].second);
        EXPECT_FALSE(mManager->hasCurve(path("x1")));
        EXPECT_EQ(mManager->getCollections().size(), before);
    }
}

TEST_F(CurveManagerTest, ANameAskedBeforeItsCollectionArrivesIsTakenAsAFile)
{
    // Only the read for the single curve is to be held back; switching this off later affects new
    // reads and leaves the queued one waiting.
    mHandler.setDeferred(true);
    mHandler.setFile(path("late.bin"), collectionBytes({path("late")}, 3.0f, 0));
    SharedPtr<Curve> target;
    mManager->getCurve(&target, path("late"), mAnswers.curveCallback());
    // The collection arrives while the curve's own read is out; that read then
    // finds the name registered and uses that curve instead of the file.
    mHandler.setDeferred(false);
    mManager->loadCurveCollection(path("late.bin"), SharedPtr<Callback>());
    EXPECT_TRUE(mManager->hasCurve(path("late")));
    // The file now exists but holds no curve. Success below therefore shows that its contents were
    // passed over in favour of the registered curve.
    mHandler.setFile(path("late"), "unused");
    mHandler.answerPending();
    EXPECT_EQ(mHandler.readCount(path("late")), 1);
    ASSERT_EQ(mAnswers.curves.size(), 1u);
    EXPECT_TRUE(mAnswers.curves[0].success);
    EXPECT_EQ(target->evaluate(0.0f), 3.0f);
}

TEST_F(CurveManagerTest, CancelledRequestsAreNotAnswered)
{
    mHandler.setDeferred(true);
    mHandler.setFile(path("ramp.xml"), kRampXml);
    // On the heap, so that it can be destroyed before the answer comes. A write to it after that
    // would touch freed memory.
    auto* target = new SharedPtr<Curve>();
    SharedPtr<Curve> kept;
    mManager->getCurve(target, path("ramp.xml"), mAnswers.curveCallback());
    mManager->getCurve(&kept, path("ramp.xml"), mAnswers.curveCallback());
    // Requests are found by the address of their target, so the other request for the same file
    // stays in place and still gets its curve.
    mManager->cancelCurveRequests(target);
    delete target; // the holder is gone before the answer
    mHandler.answerPending();
    // Two requests carried a callback; the single answer belongs to the one not cancelled.
    ASSERT_EQ(mAnswers.curves.size(), 1u);
    EXPECT_EQ(kept->evaluate(2.0f), 8.0f);
}

} // namespace
