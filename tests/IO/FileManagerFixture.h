/*
 * The handlers here follow the protocol between FileManager and a file handler. On a hit they
 * report success to the manager and then invoke the caller's callback with a parameter record; on
 * a miss they hand name, callback and user data back through a fail call, and the manager carries
 * the search on. Capture stands at the other end and turns each record into an Answer that
 * outlives the call. FileManagerTest works on the one shared manager, so what SetUp changes there
 * TearDown has to put back.
 */
#pragma once

// Shared pieces of the file-manager tests: a scripted handler that records what
// it is asked, a capture of callback records, and a fixture that gives each test
// the manager without its default handler and with a chosen device.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

namespace KestovarTest
{

using Kestovar::Callback;
using Kestovar::FileManager;
using Kestovar::PropertyList;
using Kestovar::SharedPtr;

// Every handler of a test appends "handler:name" here when asked.
inline std::vector<std::string>& askedLog()
{
    // One list for all handlers, so that it shows the order of questions across them and not just
    // within one. It outlives a single test and has to be cleared before a new sequence is
    // checked.
    static std::vector<std::string> log;
    return log;
}

// Answers at once from a fixed table of names.
class ScriptedHandler : public FileManager::FileHandler
{
public:
    explicit ScriptedHandler(std::string name) : mName(std::move(name)) {}

    void fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override
    {
        askedLog().push_back(mName + ":" + name);
        auto it = mFiles.find(name);
        if (it == mFiles.end())
        {
            // A miss does not invoke the callback. The manager gets everything it needs to ask the
            // next name or handler, and it alone decides when the search is over.
            FileManager::getInstancePtr()->_existFail(name, this, callback, userData);
            return;
        }
        // Success is reported before the callback runs, so the manager is done with the request by
        // the time the caller hears of it. The callback goes along because the name alone does not
        // identify a request when two ask for the same file.
        FileManager::getInstancePtr()->_existSuccess(name, this, callback);
        // The record lives on the stack and is gone once invoke returns, so a receiver must copy
        // what it wants to keep.
        FileManager::FileExistsCallbackParameters params{name, true, "at:" + name, mName, userData};
        callback->invoke(&params);
    }

    void readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override
    {
        askedLog().push_back(mName + ":" + name);
        auto it = mFiles.find(name);
        if (it == mFiles.end())
        {
            FileManager::getInstancePtr()->_readFail(name, this, callback, userData);
            return;
        }
        // Ownership of the buffer passes to the callback, which frees it with delete[]. The
        // additional byte is not filled in, so the contents end at the given length and not at a
        // terminator. An empty file still yields a buffer, with length 0, which tells it apart
        // from a miss.
        char* buffer = new char[it->second.size() + 1];
        it->second.copy(buffer, it->second.size());
        FileManager::getInstancePtr()->_readSuccess(name, this, callback);
        FileManager::ReadFileCallbackParameters params{name, buffer, it->second.size(), "at:" + name, mName, userData};
        callback->invoke(&params);
    }

    std::string getName() override { return mName; }

    // Keyed by the full name as asked, platform tag included: an entry for "/t-HD.png" does not
    // answer "/t.png".
    std::map<std::string, std::string> mFiles;

private:
    std::string mName;
};

// Holds every request and answers only when told to, as a handler that works in
// the background would.
class DeferredHandler : public FileManager::FileHandler
{
public:
    struct Pending
    {
        // True for an existence query, false for a read; fail and succeed choose the matching
        // manager call by it.
        bool exists;
        std::string name;
        SharedPtr<Callback> callback;
        PropertyList userData;
    };

    void fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override
    {
        askedLog().push_back("DEFERRED:" + name);
        mPending.push_back({true, name, callback, userData});
    }
    void readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override
    {
        askedLog().push_back("DEFERRED:" + name);
        mPending.push_back({false, name, callback, userData});
    }
    std::string getName() override { return "DEFERRED"; }

    // Reports the i-th held request as not found here.
    void fail(std::size_t i)
    {
        // The request is copied and taken off the list before the manager hears of it, because the
        // manager may put its next question to this same handler during the call and so add to the
        // list. Later requests move down by one: after fail(0) the former request 1 is request 0.
        // An index past the end throws std::out_of_range.
        Pending p = mPending.at(i);
        mPending.erase(mPending.begin() + static_cast<long>(i));
        if (p.exists)
            FileManager::getInstancePtr()->_existFail(p.name, this, p.callback, p.userData);
        else
            FileManager::getInstancePtr()->_readFail(p.name, this, p.callback, p.userData);
    }

    // Reports the i-th held request as found here, with `bytes` as its contents.
    void succeed(std::size_t i, const std::string& bytes)
    {
        // Taken off the list first, as in fail, so the remaining requests move down in the same
        // way. For an existence query the bytes are ignored.
        Pending p = mPending.at(i);
        mPending.erase(mPending.begin() + static_cast<long>(i));
        FileManager* manager = FileManager::getInstancePtr();
        if (p.exists)
        {
            manager->_existSuccess(p.name, this, p.callback);
            FileManager::FileExistsCallbackParameters params{p.name, true, "deferred:" + p.name, getName(), p.userData};
            p.callback->invoke(&params);
            return;
        }
        char* buffer = new char[bytes.size() + 1];
        bytes.copy(buffer, bytes.size());
        manager->_readSuccess(p.name, this, p.callback);
        FileManager::ReadFileCallbackParameters params{p.name,    buffer,    bytes.size(), "deferred:" + p.name,
                                                       getName(), p.userData};
        p.callback->invoke(&params);
    }

    std::deque<Pending> mPending;
};

// One delivered callback record, copied out of the callback.
struct Answer
{
    std::string path;
    bool hasBuffer = false;
    std::string bytes;
    unsigned long length = 0;
    bool exists = false;
    std::string actualPath;
    std::string handlerName;
    PropertyList userData;
};

// Its callbacks hold a pointer to this object, so a Capture must stay alive and in place until the
// requests made with them are answered. Answers are appended in the order they arrive, which lets
// a test check that there was exactly one.
class Capture
{
public:
    void onRead(void* data)
    {
        auto* p = static_cast<FileManager::ReadFileCallbackParameters*>(data);
        Answer a;
        a.path = p->path;
        a.hasBuffer = p->buffer != nullptr;
        // The length bounds the copy, so zero bytes within the contents are kept. A null buffer,
        // as in a "not found" answer, leaves the bytes empty.
        if (p->buffer)
            a.bytes.assign(p->buffer, p->length);
        a.length = p->length;
        // A read record has no flag of its own for this; deriving it from the buffer lets a test
        // check reads and existence queries alike.
        a.exists = p->buffer != nullptr;
        a.actualPath = p->actualPath;
        a.handlerName = p->handlerName;
        a.userData = p->userData;
        // The receiver owns the buffer, so it is freed here once its bytes are copied. For a null
        // buffer this does nothing.
        delete[] p->buffer;
        mAnswers.push_back(a);
    }

    void onExists(void* data)
    {
        auto* p = static_cast<FileManager::FileExistsCallbackParameters*>(data);
        Answer a;
        a.path = p->path;
        a.exists = p->exists;
        a.actualPath = p->actualPath;
        a.handlerName = p->handlerName;
        a.userData = p->userData;
        mAnswers.push_back(a);
    }

    SharedPtr<Callback> readCallback()
    {
        return Kestovar::static_pointer_cast<Callback>(SharedPtr<Kestovar::MemberCallback<Capture>>(
            new Kestovar::MemberCallback<Capture>(this, &Capture::onRead)));
    }
    SharedPtr<Callback> existsCallback()
    {
        return Kestovar::static_pointer_cast<Callback>(SharedPtr<Kestovar::MemberCallback<Capture>>(
            new Kestovar::MemberCallback<Capture>(this, &Capture::onExists)));
    }

    std::vector<Answer> mAnswers;
};

enum class Device
{
    Phone,
    PhoneHD,
    Tablet,
    TabletHD,
};

// Turns a device into the flag bits from which the manager derives its name tags. With no bits
// set, as for Phone, only the plain name is tried; PhoneHD tries "-HD" and then the plain name;
// TabletHD tries "-TabHD", "-Tab", "-HD" and then the plain name.
inline int flagsFor(Device device)
{
    using PM = Kestovar::PlatformManager;
    switch (device)
    {
        case Device::Phone: return 0;
        case Device::PhoneHD: return int(PM::ResolutionHigh) | int(PM::DevicePhone);
        case Device::Tablet: return int(PM::ResolutionStandard) | int(PM::DeviceTablet);
        case Device::TabletHD: return int(PM::ResolutionHigh) | int(PM::DeviceTablet);
    }
    // Reached only with a value outside the enumeration.
    return 0;
}

// Each test starts with no handler registered (the default one is put back
// afterwards), the chosen device's tags and an empty log of questions.
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = FileManager::getInstancePtr();
        // The threshold is global to the logger, so it is saved here and restored in TearDown.
        mSavedSeverity = Kestovar::Logger::mMinimalSeverityToLog;
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
        // Only the registration goes; the manager keeps its pointer in mDefaultHandler, from which
        // TearDown registers the handler again.
        mManager->removeFileHandler(mManager->mDefaultHandler);
        useDevice(Device::TabletHD);
        askedLog().clear();
    }

    void TearDown() override
    {
        for (FileManager::FileHandler* h : mAdded)
            mManager->removeFileHandler(h);
        mManager->addFileHandler(FileManager::DEFAULT_HANDLER_PRIORITY, mManager->mDefaultHandler);
        useDevice(Device::Phone);
        Kestovar::Logger::mMinimalSeverityToLog = mSavedSeverity;
        // Each request must have ended by now, answered or dropped, so a test that forgets one
        // held by a DeferredHandler fails here.
        EXPECT_EQ(mManager->getPendingCount(), 0u) << "a request was left pending";
    }

    void useDevice(Device device)
    {
        Kestovar::PlatformManager::getInstancePtr()->setPlatformFlags(flagsFor(device));
        // Has to follow the change of flags; without it the manager would go on with the tags of
        // the previous device.
        mManager->updatePlatformTags();
    }

    template <class H>
    H* add(int priority, H* handler)
    {
        // Registers the handler and notes it for removal in TearDown. A handler that must go
        // earlier, such as one local to a loop, is registered with the manager directly instead.
        mManager->addFileHandler(priority, handler);
        mAdded.push_back(handler);
        return handler;
    }

    FileManager* mManager = nullptr;
    std::vector<FileManager::FileHandler*> mAdded;
    int mSavedSeverity = 0;
};

} // namespace KestovarTest
