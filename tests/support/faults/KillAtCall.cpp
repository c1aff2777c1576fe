// Loaded into a game program (LD_PRELOAD) by the tests that kill an archive
// install at each of its renames and links: it stands between the program
// and the C library's renameat2 and linkat, counts the calls made in a
// folder whose path holds KILL_AT_CALL_FOLDER, and kills the program with
// SIGKILL just before the one numbered KILL_AT_CALL (from 1), as a power cut
// or the system would; with KILL_AFTER_CALL set, just after it. With
// KILL_AT_CALL_LOG set it prints each counted call on standard error as
// "kill-at-call: call N: FROM -> TO", and "kill-at-call: killing" first.
// (The install's moves are the program's only renameat2 and linkat calls;
// the atomic writer renames with renameat.)

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

struct Settings
{
    long target = -1;
    bool after = false;
    const char* folder = nullptr;
    bool log = false;
};

const Settings& settings()
{
    static const Settings loaded = [] {
        Settings s;
        if (const char* target = std::getenv("KILL_AT_CALL"))
            s.target = std::strtol(target, nullptr, 10);
        s.after = std::getenv("KILL_AFTER_CALL") != nullptr;
        s.folder = std::getenv("KILL_AT_CALL_FOLDER");
        s.log = std::getenv("KILL_AT_CALL_LOG") != nullptr;
        return s;
    }();
    return loaded;
}

std::string folderPath(int folder)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

std::atomic<long> sCalls{0};

// Counts the call when it is made in the watched folder; true when the
// process is to be killed at it.
bool counted(int fromFolder, const char* from, int toFolder, const char* to)
{
    const Settings& s = settings();
    const std::string fromPath = folderPath(fromFolder) + "/" + from;
    const std::string toPath = folderPath(toFolder) + "/" + to;
    if (s.folder == nullptr ||
        (fromPath.find(s.folder) == std::string::npos && toPath.find(s.folder) == std::string::npos))
        return false;
    const long call = ++sCalls;
    if (s.log)
    {
        std::fprintf(stderr, "kill-at-call: call %ld: %s -> %s\n", call, fromPath.c_str(), toPath.c_str());
        std::fflush(stderr);
    }
    if (call != s.target)
        return false;
    if (s.log)
    {
        std::fprintf(stderr, "kill-at-call: killing %s call %ld\n", s.after ? "after" : "before", call);
        std::fflush(stderr);
    }
    return true;
}

long made(long result, bool kill)
{
    if (kill)
        ::kill(::getpid(), SIGKILL);
    return result;
}

} // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    const bool kill = counted(fromFolder, from, toFolder, to);
    if (kill && !settings().after)
        ::kill(::getpid(), SIGKILL);
    return static_cast<int>(made(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags), kill));
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    const bool kill = counted(fromFolder, from, toFolder, to);
    if (kill && !settings().after)
        ::kill(::getpid(), SIGKILL);
    return static_cast<int>(made(::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags), kill));
}
