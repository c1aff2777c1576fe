#include "support/MemoryFileHandler.h"

#include <cstring>

namespace KestovarTest
{

using Kestovar::FileManager;

MemoryFileHandler::MemoryFileHandler(int priority)
{
    FileManager::getInstancePtr()->addFileHandler(priority, this);
}

MemoryFileHandler::~MemoryFileHandler()
{
    FileManager::getInstancePtr()->removeFileHandler(this);
}

void MemoryFileHandler::setFile(const std::string& name, const std::string& bytes)
{
    mFiles[name] = bytes;
}

void MemoryFileHandler::setFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    mFiles[name] = std::string(bytes.begin(), bytes.end());
}

void MemoryFileHandler::removeFile(const std::string& name)
{
    mFiles.erase(name);
}

int MemoryFileHandler::readsServed(const std::string& name) const
{
    const auto it = mReadsServed.find(name);
    return it == mReadsServed.end() ? 0 : it->second;
}

int MemoryFileHandler::existsServed(const std::string& name) const
{
    const auto it = mExistsServed.find(name);
    return it == mExistsServed.end() ? 0 : it->second;
}

void MemoryFileHandler::fileExists(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                                   const Kestovar::PropertyList& userData)
{
    Request request{false, name, callback, userData};
    if (mDeferred)
    {
        mPending.push_back(request);
        return;
    }
    answer(request);
}

void MemoryFileHandler::readFile(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                                 const Kestovar::PropertyList& userData)
{
    Request request{true, name, callback, userData};
    if (mDeferred)
    {
        mPending.push_back(request);
        return;
    }
    answer(request);
}

void MemoryFileHandler::answerPending()
{
    while (!mPending.empty())
    {
        std::vector<Request> batch;
        batch.swap(mPending);
        for (const Request& request : batch)
        {
            answer(request);
        }
    }
}

void MemoryFileHandler::answer(const Request& request)
{
    FileManager* manager = FileManager::getInstancePtr();
    const auto it = mFiles.find(request.name);
    if (it == mFiles.end())
    {
        if (request.read)
        {
            manager->_readFail(request.name, this, request.callback, request.userData);
        }
        else
        {
            manager->_existFail(request.name, this, request.callback, request.userData);
        }
        return;
    }
    if (!request.read)
    {
        ++mExistsServed[request.name];
        manager->_existSuccess(request.name, this);
        FileManager::FileExistsCallbackParameters params{request.name, true, "memory:" + request.name, getName(),
                                                         request.userData};
        if (request.callback)
        {
            request.callback->invoke(&params);
        }
        return;
    }
    ++mReadsServed[request.name];
    manager->_readSuccess(request.name, this);
    char* buffer = new char[it->second.size()];
    std::memcpy(buffer, it->second.data(), it->second.size());
    FileManager::ReadFileCallbackParameters params{request.name, buffer, static_cast<unsigned long>(it->second.size()),
                                                   "memory:" + request.name, getName(), request.userData};
    if (request.callback)
    {
        request.callback->invoke(&params);
    }
    else
    {
        delete[] buffer;
    }
}

} // namespace KestovarTest
