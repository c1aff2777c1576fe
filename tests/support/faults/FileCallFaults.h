#pragma once

// Stand-ins for the C library's renameat, renameat2, linkat and readdir, and
// for openat2 through syscall(), for the test programs that link them (the
// object library kestovar_file_call_faults: never the shared test support,
// since they take the C library's place in the whole program). Each passes
// every call on until a test arms a hook for it; the hook sees the call first
// and answers 0 to let it go on, or an errno value to fail it with. It may
// also wait for something, or end the process as a kill would.

#include <cstddef>
#include <functional>
#include <string>

namespace Kestovar::Testing
{

// A rename (renameat, renameat2 with its flags) or a link (linkat), with the
// descriptors of its two folders and its two names.
struct FileCall
{
    enum Kind
    {
        Rename,
        Link,
    };
    Kind kind = Rename;
    unsigned flags = 0;
    int fromFolder = -1;
    std::string from;
    int toFolder = -1;
    std::string to;

    // The path of the folder behind a descriptor ("" when it has none).
    static std::string folderPath(int folder);
};

// What a hook answers to have the call made and the process killed at once
// after it, as a kill just after the call would.
inline constexpr int kKillAfterTheCall = -1;

// Kills the process as a power cut or the system would (SIGKILL).
[[noreturn]] void killThisProcess();

// Arms `hook` for every rename and link while it lives.
class ScopedFileCallHook
{
public:
    explicit ScopedFileCallHook(std::function<int(const FileCall&)> hook);
    ~ScopedFileCallHook();
    ScopedFileCallHook(const ScopedFileCallHook&) = delete;
    ScopedFileCallHook& operator=(const ScopedFileCallHook&) = delete;
};

// Arms `hook` for every readdir while it lives: it sees the descriptor of the
// folder being listed.
class ScopedListingHook
{
public:
    explicit ScopedListingHook(std::function<int(int folder)> hook);
    ~ScopedListingHook();
    ScopedListingHook(const ScopedListingHook&) = delete;
    ScopedListingHook& operator=(const ScopedListingHook&) = delete;
};

// Arms `hook` for every openat2 made through syscall() while it lives.
class ScopedOpenat2Hook
{
public:
    explicit ScopedOpenat2Hook(std::function<int()> hook);
    ~ScopedOpenat2Hook();
    ScopedOpenat2Hook(const ScopedOpenat2Hook&) = delete;
    ScopedOpenat2Hook& operator=(const ScopedOpenat2Hook&) = delete;
};

} // namespace Kestovar::Testing
