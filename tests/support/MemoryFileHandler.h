#pragma once

#include <deque>
#include <map>
#include <string>

#include "IO/FileManager.h"

namespace KestovarTest
{

// A file handler that serves files from memory, registered with the file
// manager for its lifetime. With `deferred` set it answers nothing until
// answerPending() is called, like a handler that fetches over the network, so
// tests can see what callers do while a read is pending.
class MemoryFileHandler : public Kestovar::FileManager::FileHandler
{
public:
    explicit MemoryFileHandler(int priority = 10);
    ~MemoryFileHandler() override;

    void setFile(const std::string& name, const std::string& contents) { mFiles[name] = contents; }
    void removeFile(const std::string& name) { mFiles.erase(name); }
    void setDeferred(bool deferred) { mDeferred = deferred; }
    // Answers every request held so far, oldest first.
    void answerPending();
    // Answers the oldest request held, if any; requests it leads to stay held.
    void answerNext();
    size_t pendingCount() const { return mPending.size(); }
    // Number of read requests seen, per tried name.
    int readCount(const std::string& name) const;

    void fileExists(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                    const Kestovar::PropertyList& userData) override;
    void readFile(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                  const Kestovar::PropertyList& userData) override;
    std::string getName() override { return "MEMORY"; }

private:
    struct Request
    {
        bool exists;
        std::string name;
        Kestovar::SharedPtr<Kestovar::Callback> callback;
        Kestovar::PropertyList userData;
    };

    void _answer(const Request& request);

    std::map<std::string, std::string> mFiles;
    std::map<std::string, int> mReadCounts;
    std::deque<Request> mPending;
    bool mDeferred;
};

} // namespace KestovarTest
