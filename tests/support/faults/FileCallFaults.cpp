/*
 * Takes the place of several C library calls so that a test can watch them, fail them or kill the
 * process around them. Each replacement asks the hook armed for its kind, then either sets errno
 * and reports failure or goes on to the real call. Renames and links share one hook, while
 * listings and openat2 have one each. The scoped classes arm a hook on construction and clear it
 * on destruction, and the hooks are global to the process, so calls from other threads meet them
 * too.
 */
#include "FileCallFaults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <memory>
#include <mutex>

namespace Kestovar::Testing
{

namespace
{

using SyscallFunction = long (*)(long, ...);
using ReaddirFunction = dirent* (*)(DIR*);

// The C library's own, found once without a guard of its own (a static's
// guard could wait on a futex, which is a syscall()).
SyscallFunction realSyscall()
{
    static std::atomic<SyscallFunction> found{nullptr};
    SyscallFunction function = found.load();
    if (!function)
    {
        // RTLD_NEXT looks past this definition to the next one; a plain lookup could find the
        // replacement itself and recurse without end. Two threads may both get here, but they
        // store the same address.
        function = reinterpret_cast<SyscallFunction>(::dlsym(RTLD_NEXT, "syscall"));
        found.store(function);
    }
    return function;
}

ReaddirFunction realReaddir()
{
    static std::atomic<ReaddirFunction> found{nullptr};
    ReaddirFunction function = found.load();
    if (!function)
    {
        function = reinterpret_cast<ReaddirFunction>(::dlsym(RTLD_NEXT, "readdir"));
        found.store(function);
    }
    return function;
}

// A hook as armed: copied out under the lock and called outside it, so a
// hook may wait while other threads' calls go on.
template <typename Hook>
class Armed
{
public:
    // An empty function is stored as null, so set(nullptr) disarms.
    void set(Hook hook)
    {
        std::lock_guard lock(mMutex);
        mHook = hook ? std::make_shared<Hook>(std::move(hook)) : nullptr;
        mArmed = mHook != nullptr;
    }
    std::shared_ptr<Hook> get()
    {
        // Spares unarmed calls the lock. The hook may be cleared between this test and the lock,
        // so callers check the returned pointer even after the flag was seen set.
        if (!mArmed.load())
            return nullptr;
        std::lock_guard lock(mMutex);
        // The shared pointer keeps the hook alive for a call already under way when another thread
        // disarms it. What the hook captures by reference must therefore outlive such calls, not
        // just the scope that armed it.
        return mHook;
    }

private:
    std::mutex mMutex;
    std::shared_ptr<Hook> mHook;
    std::atomic<bool> mArmed{false};
};

Armed<std::function<int(const FileCall&)>>& fileCalls()
{
    static Armed<std::function<int(const FileCall&)>> armed;
    return armed;
}

Armed<std::function<int(int)>>& listings()
{
    static Armed<std::function<int(int)>> armed;
    return armed;
}

Armed<std::function<int()>>& openat2s()
{
    static Armed<std::function<int()>> armed;
    return armed;
}

// Runs a rename or link past the hook: -1 with errno when the hook fails it.
long throughTheHook(FileCall call, long number, long a, long b, long c, long d, long e)
{
    const auto hook = fileCalls().get();
    const int answer = hook ? (*hook)(call) : 0;
    if (answer > 0)
    {
        errno = answer;
        return -1;
    }
    const long result = realSyscall()(number, a, b, c, d, e);
    if (answer == kKillAfterTheCall)
        killThisProcess();
    return result;
}

long asLong(const void* pointer)
{
    return reinterpret_cast<long>(pointer);
}

} // namespace

std::string FileCall::folderPath(int folder)
{
    if (folder == AT_FDCWD)
        return ".";
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. A failed
    // read gives -1 and so an empty path.
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

void killThisProcess()
{
    ::kill(::getpid(), SIGKILL);
    // The function must not return, so it waits here should kill come back before the signal takes
    // effect.
    for (;;)
        ::pause();
}

ScopedFileCallHook::ScopedFileCallHook(std::function<int(const FileCall&)> hook)
{
    fileCalls().set(std::move(hook));
}

ScopedFileCallHook::~ScopedFileCallHook()
{
    // Clears the slot and does not restore an earlier hook, so only one hook of a kind can be in
    // use at a time: the end of an inner scope would disarm the outer one too.
    fileCalls().set(nullptr);
}

ScopedListingHook::ScopedListingHook(std::function<int(int)> hook)
{
    listings().set(std::move(hook));
}

ScopedListingHook::~ScopedListingHook()
{
    listings().set(nullptr);
}

ScopedOpenat2Hook::ScopedOpenat2Hook(std::function<int()> hook)
{
    openat2s().set(std::move(hook));
}

ScopedOpenat2Hook::~ScopedOpenat2Hook()
{
    openat2s().set(nullptr);
}

} // namespace Kestovar::Testing

using Kestovar::Testing::FileCall;

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    return static_cast<int>(Kestovar::Testing::throughTheHook(
        {FileCall::Rename, flags, fromFolder, from, toFolder, to}, SYS_renameat2, fromFolder,
        Kestovar::Testing::asLong(from), toFolder, Kestovar::Testing::asLong(to), flags));
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    // Goes through renameat2 with no flags, so the hook sees both kinds of rename in the same
    // form.
    return renameat2(fromFolder, from, toFolder, to, 0);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return static_cast<int>(Kestovar::Testing::throughTheHook(
        {FileCall::Link, static_cast<unsigned>(flags), fromFolder, from, toFolder, to}, SYS_linkat, fromFolder,
        Kestovar::Testing::asLong(from), toFolder, Kestovar::Testing::asLong(to), flags));
}

extern "C" dirent* readdir(DIR* folder)
{
    const auto hook = Kestovar::Testing::listings().get();
    // A null return also marks the end of a folder, so errno is what tells a failed listing from a
    // finished one. Only positive answers count here; kKillAfterTheCall just lets the listing go
    // on.
    if (const int answer = hook ? (*hook)(::dirfd(folder)) : 0; answer > 0)
    {
        errno = answer;
        return nullptr;
    }
    return Kestovar::Testing::realReaddir()(folder);
}

// Six words are passed on, whatever the call takes (as the C library's own
// does): reading past the caller's arguments is no fault of the caller's, so
// the sanitizers leave the reads alone.
extern "C" __attribute__((no_sanitize("address", "undefined"))) long syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (long& argument : a)
        argument = va_arg(arguments, long);
    va_end(arguments);
    // The number is tested before the hook is looked up, so other calls, futex waits among them,
    // never touch the hook's lock or its static's guard.
    if (number == SYS_openat2)
    {
        const auto hook = Kestovar::Testing::openat2s().get();
        if (const int answer = hook ? (*hook)() : 0; answer > 0)
        {
            errno = answer;
            return -1;
        }
    }
    return Kestovar::Testing::realSyscall()(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
