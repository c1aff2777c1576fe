/*
 * Answers the file manager's existence checks and reads from a map held in memory. A request is
 * answered at once, or queued in deferred mode until answerPending or answerNext is called; both
 * ways end in _answer, which reports to the manager and, on success, invokes the callback.
 */
#include "support/MemoryFileHandler.h"

#include <cstring>

namespace KestovarTest
{

using Kestovar::Callback;
using Kestovar::FileManager;
using Kestovar::PropertyList;
using Kestovar::SharedPtr;

MemoryFileHandler::MemoryFileHandler(int priority) : mDeferred(false)
{
    // The manager is given this raw pointer, so the destructor has to take it back.
    FileManager::getInstancePtr()->addFileHandler(priority, this);
}

MemoryFileHandler::~MemoryFileHandler()
{
    FileManager::getInstancePtr()->removeFileHandler(this);
}

int MemoryFileHandler::readCount(const std::string& name) const
{
    auto it = mReadCounts.find(name);
    return it == mReadCounts.end() ? 0 : it->second;
}

void MemoryFileHandler::fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    Request request{true, name, callback, userData};
    if (mDeferred)
    {
        mPending.push_back(request);
        return;
    }
    _answer(request);
}

void MemoryFileHandler::readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    // Counted on request, so reads still queued and reads of missing files are included; existence
    // checks are not.
    ++mReadCounts[name];
    Request request{false, name, callback, userData};
    if (mDeferred)
    {
        mPending.push_back(request);
        return;
    }
    _answer(request);
}

void MemoryFileHandler::answerPending()
{
    while (!mPending.empty())
    {
        // Copied and removed before answering, because a callback may queue further requests; this
        // loop then serves those too.
        Request request = mPending.front();
        mPending.pop_front();
        _answer(request);
    }
}

void MemoryFileHandler::answerNext()
{
    if (!mPending.empty())
    {
        Request request = mPending.front();
        mPending.pop_front();
        _answer(request);
    }
}

void MemoryFileHandler::_answer(const Request& request)
{
    FileManager* manager = FileManager::getInstancePtr();
    // Looked up when answering, so a queued request sees the files as they are now, not as they
    // were when it was made.
    auto file = mFiles.find(request.name);
    if (file == mFiles.end())
    {
        if (request.exists)
        {
            manager->_existFail(request.name, this, request.callback, request.userData);
        }
        else
        {
            manager->_readFail(request.name, this, request.callback, request.userData);
        }
        return;
    }
    const std::string where = "memory:" + request.name;
    if (request.exists)
    {
        manager->_existSuccess(request.name, this, request.callback);
        FileManager::FileExistsCallbackParameters result{request.name, true, where, getName(), request.userData};
        request.callback->invoke(&result);
        return;
    }
    // Each read gets its own copy, which is not freed here. It has no terminating zero, so the
    // receiver must go by the size.
    char* buffer = new char[file->second.size()];
    std::memcpy(buffer, file->second.data(), file->second.size());
    manager->_readSuccess(request.name, this, request.callback);
    // Lives on the stack: the pointer given to the callback is valid only during the call.
    FileManager::ReadFileCallbackParameters result{request.name, buffer,    file->second.size(),
                                                   where,        getName(), request.userData};
    request.callback->invoke(&result);
}

} // namespace KestovarTest
