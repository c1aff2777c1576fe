/*
 * Checks in which order BroadcastManager offers a message to its receivers, and how that walk
 * copes with receivers coming and going while it runs. A receiver registers when constructed and
 * unregisters when destroyed, so the order in which probes are created is the order of delivery. A
 * message goes to receivers whose mask shares a bit with its category until one returns true. The
 * probes write each offer to mJournal, which the tests compare with the expected list. The manager
 * is one shared instance, so a test must leave no receiver behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Messages/BroadcastManager.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Logger.h"

using namespace Kestovar;

namespace
{

// A receiver that records each offer in a shared journal and answers with a
// fixed result, optionally running an action first.
class Probe : public MessageReceiver
{
public:
    Probe(std::string name, MessageCategory mask, std::vector<std::string>& journal, bool handles = false)
        : MessageReceiver(mask), mName(std::move(name)), mJournal(journal), mHandles(handles)
    {
    }

    bool messageRx(const Message& message) override
    {
        mJournal.push_back(mName + ":" + std::to_string(message.mId));
        // The action may destroy this receiver: read everything first.
        bool handles = mHandles;
        // Copied because the action may destroy the member it is stored in, and its captures with
        // it, while it still runs; after the call no member may be touched.
        std::function<void(const Message&)> action = mAction;
        if (action)
        {
            action(message);
        }
        return handles;
    }

    std::string mName;
    std::vector<std::string>& mJournal;
    bool mHandles;
    std::function<void(const Message&)> mAction;
};

class BroadcastManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Error;
        // A receiver left over from an earlier test would take offers and throw off the counts
        // below.
        ASSERT_EQ(0u, BroadcastManager::getInstancePtr()->getReceiverCount());
    }
    void TearDown() override { Logger::mMinimalSeverityToLog = mSavedSeverity; }

    void send(MessageCategory category, int id)
    {
        Message message(category, id);
        BroadcastManager::getInstancePtr()->messageTx(message);
    }

    std::vector<std::string> mJournal;
    int mSavedSeverity = 0;
};

TEST_F(BroadcastManagerTest, RegistrationOrderMaskAndStopRule)
{
    struct Case
    {
        const char* what;
        bool firstHandles;
        bool secondHandles;
        MessageCategory category;
        std::vector<std::string> offered;
    };
    // Masks are bits: 16 is in 63 and 16, 1 is in 63 and 1, 64 is in none of them and 0 shares no
    // bit with anything. A receiver that returns true ends the delivery, so in the second row the
    // screen hears nothing.
    const Case cases[] = {
        {"first declines", false, false, 16, {"forwarder:5", "screen:5"}},
        {"first handles", true, false, 16, {"forwarder:5"}},
        {"second handles", false, true, 16, {"forwarder:5", "screen:5"}},
        {"category 1 skips the screen", false, false, 1, {"forwarder:5", "low:5"}},
        {"category 0 reaches nobody", false, false, 0, {}},
        {"category 64 reaches nobody", false, false, 64, {}},
    };
    for (const Case& c : cases)
    {
        mJournal.clear();
        Probe forwarder("forwarder", 63, mJournal, c.firstHandles);
        Probe screen("screen", 16, mJournal, c.secondHandles);
        Probe low("low", 1, mJournal);
        send(c.category, 5);
        EXPECT_EQ(c.offered, mJournal) << c.what;
    }
}

TEST_F(BroadcastManagerTest, AReceiverNamedFirstHearsBeforeTheOthersAndOnlyOnce)
{
    struct Case
    {
        const char* what;
        int first; // index of the receiver offered first, -1 for none
        bool lateHandles;
        MessageCategory category;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {"the asker takes its answer", 2, true, 16, {"late:3"}},
        {"the asker declines, the rest follow once", 2, false, 16, {"late:3", "early:3", "middle:3"}},
        {"an asker deaf to the category is passed over", 1, false, 16, {"early:3", "late:3"}},
        {"no asker: registration order", -1, true, 16, {"early:3", "middle:3", "late:3"}},
    };
    for (const Case& c : cases)
    {
        mJournal.clear();
        Probe early("early", 16, mJournal);
        // In the third row the asker is middle itself, and mask 1 does not contain category 16, so
        // being named first gives it no offer.
        Probe middle("middle", c.first == 1 ? 1 : 16, mJournal);
        Probe late("late", 16, mJournal, c.lateHandles);
        Probe* receivers[] = {&early, &middle, &late};
        Message message(c.category, 3);
        BroadcastManager::getInstancePtr()->messageTx(message, c.first < 0 ? nullptr : receivers[c.first]);
        EXPECT_EQ(c.offered, mJournal) << c.what;
    }
}

TEST_F(BroadcastManagerTest, ReceiverCreatedDuringDeliveryIsOfferedTheSameMessage)
{
    std::unique_ptr<Probe> late;
    Probe first("first", 16, mJournal);
    first.mAction = [&](const Message&) {
        // Without this test message 2 would replace late with a new receiver in mid-delivery.
        if (!late)
        {
            late = std::make_unique<Probe>("late", 16, mJournal);
        }
    };
    Probe second("second", 16, mJournal);
    send(16, 1);
    // late registers while first is being served and stands at the end, so the walk has to follow
    // the list as it grows rather than a length taken at the start.
    EXPECT_EQ((std::vector<std::string>{"first:1", "second:1", "late:1"}), mJournal);

    // From now on it simply stands last.
    mJournal.clear();
    send(16, 2);
    EXPECT_EQ((std::vector<std::string>{"first:2", "second:2", "late:2"}), mJournal);
}

TEST_F(BroadcastManagerTest, RemovalDuringDeliveryNeitherSkipsNorRepeats)
{
    struct Case
    {
        const char* what;
        int removerIndex; // which receiver runs the removal
        int removedIndex; // which receiver it destroys
        std::vector<std::string> offered;
    };
    // Removing a receiver at or before the walk's place moves the later ones up by one. If r1
    // destroys itself, r2 takes its index, and a walk that simply went on would pass over r2.
    // Removing r2 from r1 just means r2 is never offered the message.
    const Case cases[] = {
        {"receiver destroys itself", 1, 1, {"r0:9", "r1:9", "r2:9", "r3:9"}},
        {"destroys an earlier one", 2, 0, {"r0:9", "r1:9", "r2:9", "r3:9"}},
        {"destroys the next one", 1, 2, {"r0:9", "r1:9", "r3:9"}},
        {"first destroys itself", 0, 0, {"r0:9", "r1:9", "r2:9", "r3:9"}},
        {"last destroys the first", 3, 0, {"r0:9", "r1:9", "r2:9", "r3:9"}},
    };
    for (const Case& c : cases)
    {
        mJournal.clear();
        std::vector<std::unique_ptr<Probe>> probes;
        for (int i = 0; i < 4; ++i)
        {
            probes.push_back(std::make_unique<Probe>("r" + std::to_string(i), 16, mJournal));
        }
        int removed = c.removedIndex;
        probes[c.removerIndex]->mAction = [&probes, removed](const Message&) { probes[removed].reset(); };
        send(16, 9);
        EXPECT_EQ(c.offered, mJournal) << c.what;
        EXPECT_EQ(3u, BroadcastManager::getInstancePtr()->getReceiverCount()) << c.what;
    }
}

TEST_F(BroadcastManagerTest, NestedDeliveryRemovalKeepsTheOuterWalkInStep)
{
    std::unique_ptr<Probe> a = std::make_unique<Probe>("a", 16, mJournal);
    std::unique_ptr<Probe> b = std::make_unique<Probe>("b", 16, mJournal);
    std::unique_ptr<Probe> c = std::make_unique<Probe>("c", 16, mJournal);
    std::unique_ptr<Probe> d = std::make_unique<Probe>("d", 16, mJournal);
    // b answers message 1 by sending message 2; c drops a while seeing message 2.
    b->mAction = [&](const Message& m) {
        // Without this test b would answer message 2 with another message 2, without end.
        if (m.mId == 1)
        {
            send(16, 2);
        }
    };
    c->mAction = [&](const Message& m) {
        if (m.mId == 2)
        {
            a.reset();
        }
    };
    send(16, 1);
    // While c handles message 2, the outer walk still stands on b. Losing a moves b from index 1
    // to 0, so both walks have to be corrected: an outer walk left at 1 would go on to index 2,
    // which is now d, and c would miss message 1.
    EXPECT_EQ((std::vector<std::string>{"a:1", "b:1", "a:2", "b:2", "c:2", "d:2", "c:1", "d:1"}), mJournal);
}

TEST_F(BroadcastManagerTest, UnregisteringLogsCountsAndKeepsOrder)
{
    Logger::mMinimalSeverityToLog = 0;
    Probe first("first", 16, mJournal);
    auto middle = std::make_unique<Probe>("middle", 16, mJournal);
    Probe last("last", 16, mJournal);

    char expected[200];
    // Built before the reset, while the address can still be taken from middle. The cast gives the
    // base address, which is what the manager prints.
    std::snprintf(expected, sizeof(expected),
                  "[Kestovar] DEBUG:MessageReceiver::~MessageReceiver()\n"
                  "[Kestovar] DEBUG:BroadcastManager::_removeReceiver( %p )...\n"
                  "[Kestovar] DEBUG:found.  new count 2\n",
                  static_cast<void*>(static_cast<MessageReceiver*>(middle.get())));
    ::testing::internal::CaptureStderr();
    middle.reset();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(expected, log);

    send(16, 3);
    EXPECT_EQ((std::vector<std::string>{"first:3", "last:3"}), mJournal);

    // An address that was never registered changes nothing and does not stop.
    ::testing::internal::CaptureStderr();
    // This is no receiver at all, so the manager may compare the address but must not read through
    // it.
    BroadcastManager::getInstancePtr()->_removeReceiver(reinterpret_cast<MessageReceiver*>(&mJournal));
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("[Kestovar] FATAL:not found!  new count 2\n")) << log;
    EXPECT_EQ(2u, BroadcastManager::getInstancePtr()->getReceiverCount());
}

TEST_F(BroadcastManagerTest, RegistrationLogsTheCountBeforeAdding)
{
    Logger::mMinimalSeverityToLog = 0;
    Probe first("first", 16, mJournal);
    ::testing::internal::CaptureStderr();
    auto second = std::make_unique<Probe>("second", 16, mJournal);
    std::string log = ::testing::internal::GetCapturedStderr();
    char expected[120];
    // Count 1 is first alone; capturing starts after its creation, so its own line does not
    // appear.
    std::snprintf(expected, sizeof(expected), "[Kestovar] DEBUG:BroadcastManager::_addReceiver( %p ) count 1\n",
                  static_cast<void*>(static_cast<MessageReceiver*>(second.get())));
    EXPECT_EQ(expected, log);
    second.reset();
}

} // namespace
