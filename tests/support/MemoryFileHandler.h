#pragma once

#include "IO/FileManager.h"

#include <map>
#include <string>
#include <vector>

namespace KestovarTest
{

// A file handler serving files from memory, registered with the file manager
// for its lifetime. It counts what it was asked for and can hold its answers
// back until answerPending(), like a handler that answers later.
class MemoryFileHandler : public Kestovar::FileManager::FileHandler
{
public:
    explicit MemoryFileHandler(int priority = 10);
    ~MemoryFileHandler() override;
    MemoryFileHandler(const MemoryFileHandler&) = delete;
    MemoryFileHandler& operator=(const MemoryFileHandler&) = delete;

    void setFile(const std::string& name, const std::string& bytes);
    void setFile(const std::string& name, const std::vector<unsigned char>& bytes);
    void removeFile(const std::string& name);

    void setDeferred(bool deferred) { mDeferred = deferred; }
    // Answers every held request, and those their answers lead to.
    void answerPending();
    std::size_t pendingCount() const { return mPending.size(); }

    // Reads that found `name` and handed its bytes over.
    int readsServed(const std::string& name) const;
    int existsServed(const std::string& name) const;

    void fileExists(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                    const Kestovar::PropertyList& userData) override;
    void readFile(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                  const Kestovar::PropertyList& userData) override;
    std::string getName() override { return "MEMORY"; }

private:
    struct Request
    {
        bool read;
        std::string name;
        Kestovar::SharedPtr<Kestovar::Callback> callback;
        Kestovar::PropertyList userData;
    };

    void answer(const Request& request);

    std::map<std::string, std::string> mFiles;
    std::map<std::string, int> mReadsServed;
    std::map<std::string, int> mExistsServed;
    std::vector<Request> mPending;
    bool mDeferred = false;
};

} // namespace KestovarTest
