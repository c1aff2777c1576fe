#include "ArchiveInstall.h"

#include "AssetsCommon.h"
#include "InstallPlan.h"

#include "AtomicFile.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Ondrel::Assets
{

using Kestovar::Host::ConfinedFolder;
using FileId = InstallFileId;
using Plan = InstallPlan;
using Step = InstallStep;

namespace
{

// How deep the unpacked folders may nest.
constexpr int kDeepestMerge = 64;
// How often a waiting install looks whether the lock is free, and whether it
// is still wanted.
constexpr auto kLockPoll = std::chrono::milliseconds(50);

// One line of the install's log.
void say(int severity, const std::string& line)
{
    Kestovar::Logger::printf(kKvqChannel, severity, "[KVQ Unzip Handler] %s\n", line.c_str());
}

std::string shown(const ConfinedFolder& downloads, const std::string& relative)
{
    return (downloads.path() / relative).string();
}

// What is at `name` in `folder`, a link itself; nothing with errno.
std::optional<struct stat> statAt(int folder, const std::string& name)
{
    struct stat info;
    if (folder < 0)
    {
        errno = EBADF;
        return std::nullopt;
    }
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return info;
}

FileId idOf(const struct stat& info)
{
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<FileId> idAt(int folder, const std::string& name)
{
    const std::optional<struct stat> info = statAt(folder, name);
    return info ? std::optional<FileId>(idOf(*info)) : std::nullopt;
}

// Renames where nothing is; false with errno (EEXIST when something is).
bool renameWhereNothingIs(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot promise it: the look just made must do.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (statAt(toFolder, to))
    {
        errno = EEXIST;
        return false;
    }
    return ::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0;
}

// The name an installed copy of the plan's step `index` is set aside under
// in the install folder.
std::string asideName(size_t index)
{
    return std::to_string(index + 1);
}

// The folder holding a name below the download folder, kept open for the
// names after it in the same folder.
class Places
{
public:
    explicit Places(const ConfinedFolder& downloads) : mDownloads(downloads) {}

    // The folder that holds `relative` and the name in it; nothing, with the
    // reason, when that folder cannot be reached.
    std::optional<ConfinedFolder::Place> at(const std::string& relative, std::string& error)
    {
        const size_t slash = relative.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
        if (!mFolder.isOpen() || folder != mFolderPath)
        {
            mFolder = mDownloads.folder(folder, error);
            mFolderPath = folder;
            if (!mFolder.isOpen())
                return std::nullopt;
        }
        return ConfinedFolder::Place{mFolder, relative.substr(slash == std::string::npos ? 0 : slash + 1)};
    }

private:
    const ConfinedFolder& mDownloads;
    ConfinedFolder mFolder;
    std::string mFolderPath;
};

// Removes what an install committed or undone set aside: the unpacked
// folder, then the install folder with the plan. False (logged) when
// something stays; the plan then stays too, so the next look finishes it.
bool removeSetAside(const ConfinedFolder& downloads, const Plan& plan)
{
    std::string error;
    for (const std::string& set : {plan.unpacked, std::string(kInstallFolder)})
    {
        if (!downloads.removeAll(set, error))
        {
            say(Kestovar::Logger::Warn, "Error removing old file " + shown(downloads, set) + ", err=" + error);
            return false;
        }
    }
    downloads.sync();
    return true;
}

// Where an installed copy set aside by a step waits, when it does: at the
// new copy's place in the unpacked folder (swapped), or in the install folder.
struct Aside
{
    int folder = -1;
    std::string name;
    std::string shown;
    bool swapped = false;
};

std::optional<Aside> findEarlier(const Step& step, const ConfinedFolder::Place* from,
                                 const ConfinedFolder& installFolder, size_t index)
{
    if (from && idAt(from->folder.descriptor(), from->name) == std::optional<FileId>(step.earlier))
        return Aside{from->folder.descriptor(), from->name, (from->folder.path() / from->name).string(), true};
    const std::string aside = asideName(index);
    if (idAt(installFolder.descriptor(), aside) == std::optional<FileId>(step.earlier))
        return Aside{installFolder.descriptor(), aside, (installFolder.path() / aside).string(), false};
    return std::nullopt;
}

// Puts the earlier copy at `aside` back at `to`, where the new copy is; false
// with the reason when it stays set aside (the new copy then stays too).
bool putBack(const Aside& aside, const ConfinedFolder::Place& to, const ConfinedFolder::Place* from, std::string& error)
{
    const int target = to.folder.descriptor();
    // Swapped back in one step: the new copy returns to the unpacked folder.
    if (aside.swapped)
    {
        if (::renameat2(aside.folder, aside.name.c_str(), target, to.name.c_str(), RENAME_EXCHANGE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
        {
            error = std::strerror(errno);
            return false;
        }
    }
    // Else the earlier copy replaces the new one in one step where it can.
    if (::renameat2(aside.folder, aside.name.c_str(), target, to.name.c_str(), 0) == 0)
        return true;
    if (errno != EISDIR && errno != ENOTDIR && errno != ENOTEMPTY && errno != EEXIST)
    {
        error = std::strerror(errno);
        return false;
    }
    // A folder and a file do not replace each other: the new copy makes room
    // (back in the unpacked folder where that is free, else removed), and
    // the earlier one moves in.
    const bool movedOut =
        !aside.swapped && from && renameWhereNothingIs(target, to.name, from->folder.descriptor(), from->name);
    if (!movedOut && !Kestovar::Host::removeTreeAt(target, to.name, error))
        return false;
    if (renameWhereNothingIs(aside.folder, aside.name, target, to.name))
        return true;
    error = std::strerror(errno);
    if (movedOut)
        renameWhereNothingIs(from->folder.descriptor(), from->name, target, to.name);
    return false;
}

// Puts back every move of `plan` that was made, last first, as far as the
// folder shows it (a move is made where its target holds the new copy).
// False when an earlier copy stays set aside (one line each).
bool rollBack(const ConfinedFolder& downloads, const ConfinedFolder& installFolder, const Plan& plan)
{
    Places sources(downloads), targets(downloads);
    bool whole = true;
    for (size_t i = plan.steps.size(); i-- > 0;)
    {
        const Step& step = plan.steps[i];
        std::string error;
        const std::optional<ConfinedFolder::Place> to = targets.at(step.target, error);
        std::string ignored;
        const std::optional<ConfinedFolder::Place> from = sources.at(step.source, ignored);
        errno = 0;
        const std::optional<FileId> there = to ? idAt(to->folder.descriptor(), to->name) : std::nullopt;
        const int looked = errno;
        const bool nothingThere = to && !there && looked == ENOENT;
        if (!step.replaces)
        {
            // A new copy goes back where it came from, or goes.
            if (there != std::optional<FileId>(step.added) ||
                (from &&
                 renameWhereNothingIs(to->folder.descriptor(), to->name, from->folder.descriptor(), from->name)) ||
                Kestovar::Host::removeTreeAt(to->folder.descriptor(), to->name, error))
                continue;
            say(Kestovar::Logger::Error, "cannot take back " + shown(downloads, step.target) + ": " + error);
            whole = false;
            continue;
        }
        const std::optional<Aside> aside = findEarlier(step, from ? &*from : nullptr, installFolder, i);
        if (there == std::optional<FileId>(step.earlier))
        {
            // Never replaced; a second name it was given goes.
            if (aside && !aside->swapped)
                ::unlinkat(aside->folder, aside->name.c_str(), 0);
            continue;
        }
        if (!aside)
        {
            if (there == std::optional<FileId>(step.added))
                say(Kestovar::Logger::Error,
                    "the earlier copy of " + shown(downloads, step.target) + " is gone; the new one stays");
            continue;
        }
        if (to && !nothingThere && there && there != std::optional<FileId>(step.added))
        {
            // Written over since by someone else: that stays, and the
            // earlier copy goes with what was set aside.
            say(Kestovar::Logger::Warn,
                shown(downloads, step.target) + " changed since it was replaced; its earlier copy is not put back");
            continue;
        }
        bool back = false;
        if (there == std::optional<FileId>(step.added))
            back = putBack(*aside, *to, from ? &*from : nullptr, error);
        else if (nothingThere)
        {
            back = renameWhereNothingIs(aside->folder, aside->name, to->folder.descriptor(), to->name);
            if (!back)
                error = std::strerror(errno);
        }
        else if (error.empty())
            error = to ? std::strerror(looked) : "its folder cannot be reached";
        if (!back)
        {
            say(Kestovar::Logger::Error, "cannot put back " + shown(downloads, step.target) + ": " + error +
                                             "; the earlier copy stays at " + aside->shown +
                                             " and the new one in its place");
            whole = false;
        }
    }
    return whole;
}

// With the lock held: finishes or undoes what an install killed earlier
// left. False, with the reason, when it cannot be undone (it stays).
bool finishLeftover(const ConfinedFolder& downloads, std::string& error)
{
    errno = 0;
    if (!downloads.status(kInstallFolder) && errno == ENOENT)
        return true;
    const ConfinedFolder installFolder = downloads.folder(kInstallFolder, error);
    if (!installFolder.isOpen())
        return false;
    Plan plan;
    switch (readInstallPlan(installFolder, kCommittedPlanName, plan, error))
    {
        case PlanFile::Read:
            say(Kestovar::Logger::Info,
                "finishing an install into " + downloads.path().string() + " that was interrupted");
            return removeSetAside(downloads, plan);
        case PlanFile::Broken: return false;
        case PlanFile::Missing: break;
    }
    switch (readInstallPlan(installFolder, kPlanName, plan, error))
    {
        case PlanFile::Read: break;
        case PlanFile::Broken: return false;
        case PlanFile::Missing:
            // Ended while it unpacked, or before its plan was whole, or after
            // its commit was done: nothing of it is wanted.
            switch (readInstallPlan(installFolder, kUnpackingName, plan, error))
            {
                case PlanFile::Read: return removeSetAside(downloads, plan);
                case PlanFile::Broken: return false;
                case PlanFile::Missing: break;
            }
            if (downloads.removeAll(kInstallFolder, error))
                return true;
            error = "cannot remove " + shown(downloads, kInstallFolder) + ": " + error;
            return false;
    }
    say(Kestovar::Logger::Info, "undoing an install into " + downloads.path().string() + " that was interrupted");
    if (!rollBack(downloads, installFolder, plan))
    {
        error = "an interrupted install into " + downloads.path().string() + " could not be undone; it is kept in " +
                installFolder.path().string();
        return false;
    }
    return removeSetAside(downloads, plan) ||
           (error = "what an interrupted install set aside could not be removed", false);
}

// A descriptor of its own for the download folder, to lock: the lock belongs
// to the open, so two installs of one process exclude each other as two
// processes do.
Kestovar::Host::FileDescriptor lockable(const ConfinedFolder& downloads)
{
    int fd;
    do
    {
        fd = ::openat(downloads.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return Kestovar::Host::FileDescriptor(fd);
}

} // namespace

ArchiveInstall::ArchiveInstall(ConfinedFolder downloads) : mDownloads(std::move(downloads)) {}

ArchiveInstall::~ArchiveInstall()
{
    undo();
}

bool ArchiveInstall::lock(const std::function<bool()>& stop, std::string& error)
{
    if (mLock.valid())
        return true;
    Kestovar::Host::FileDescriptor folder =
        mDownloads.isOpen() ? lockable(mDownloads) : Kestovar::Host::FileDescriptor();
    if (!folder.valid())
    {
        error = "cannot open the download folder " + mDownloads.path().string() + " to lock it";
        return false;
    }
    for (;;)
    {
        if (::flock(folder.get(), LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
        {
            error = "cannot lock " + mDownloads.path().string() + ": " + std::strerror(errno);
            return false;
        }
        if (stop && stop())
        {
            mStopped = true;
            error = "stopped while another install ran";
            return false;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    mLock = std::move(folder);
    return finishLeftover(mDownloads, error);
}

void ArchiveInstall::finishUnfinished(const ConfinedFolder& downloads)
{
    Kestovar::Host::FileDescriptor folder = downloads.isOpen() ? lockable(downloads) : Kestovar::Host::FileDescriptor();
    if (!folder.valid() || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    std::string error;
    if (!finishLeftover(downloads, error))
        say(Kestovar::Logger::Error, error);
}

bool ArchiveInstall::addStep(InstallStep step, std::string& error)
{
    mPlanBytes += 64 + 3 * (step.source.size() + step.target.size());
    if (mPlan.steps.size() >= kMostInstallSteps || mPlanBytes > kMostInstallPlanBytes)
    {
        error = "the archive holds more files than an install takes";
        return false;
    }
    mPlan.steps.push_back(std::move(step));
    return true;
}

bool ArchiveInstall::planMerge(const ConfinedFolder& from, const ConfinedFolder& to, const std::string& fromPath,
                               const std::string& toPath, int depth, const std::function<bool()>& stop,
                               std::string& error)
{
    std::vector<std::string> names;
    if (!Kestovar::Host::entryNamesAt(from.descriptor(), names))
    {
        error = "cannot list " + from.path().string() + ": " + std::strerror(errno);
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        if (stop && stop())
        {
            mStopped = true;
            error = "stopped";
            return false;
        }
        const std::string sourcePath = joined(fromPath, name);
        const std::string targetPath = joined(toPath, name);
        // Nothing goes into the unpacked folder itself, or the install's own.
        if (isWithin(targetPath, mPlan.unpacked) || isWithin(targetPath, kInstallFolder))
        {
            error = shown(mDownloads, targetPath) + " is the install's own; nothing of the archive goes there";
            return false;
        }
        const std::optional<struct stat> source = statAt(from.descriptor(), name);
        if (!source || (!S_ISREG(source->st_mode) && !S_ISDIR(source->st_mode)))
        {
            error = shown(mDownloads, sourcePath) + " is not a file or folder of the archive";
            return false;
        }
        const std::optional<struct stat> there = statAt(to.descriptor(), name);
        if (!there)
        {
            if (errno != ENOENT)
            {
                error = "cannot look at " + shown(mDownloads, targetPath) + ": " + std::strerror(errno);
                return false;
            }
            if (!addStep({false, sourcePath, targetPath, idOf(*source), {}}, error))
                return false;
            continue;
        }
        if (S_ISLNK(there->st_mode))
        {
            error = shown(mDownloads, targetPath) + " is a symbolic link; nothing is put in its place";
            return false;
        }
        if (!S_ISDIR(there->st_mode))
        {
            if (!addStep({true, sourcePath, targetPath, idOf(*source), idOf(*there)}, error))
                return false;
            continue;
        }
        // A folder that is installed is left to its children; a file of the
        // archive cannot take its place.
        if (!S_ISDIR(source->st_mode))
        {
            error = shown(mDownloads, targetPath) + " is an installed folder; the archive's file of that name " +
                    "cannot take its place";
            return false;
        }
        if (depth + 1 >= kDeepestMerge)
        {
            error = shown(mDownloads, sourcePath) + " is nested too deep";
            return false;
        }
        const ConfinedFolder innerFrom = from.folder(name, error);
        const ConfinedFolder innerTo = innerFrom.isOpen() ? to.folder(name, error) : ConfinedFolder();
        if (!innerTo.isOpen() || !planMerge(innerFrom, innerTo, sourcePath, targetPath, depth + 1, stop, error))
            return false;
    }
    return true;
}

ConfinedFolder ArchiveInstall::prepareUnpacked(const std::string& unpacked, std::string& error)
{
    if (!mLock.valid() || mState != State::Idle)
    {
        error = "an install runs only once, and with the folder's lock";
        return {};
    }
    mPlan = Plan{unpacked, {}};
    mState = State::Unplanned;
    if (!mDownloads.removeAll(unpacked, error) ||
        !Kestovar::Host::writeFileAtomically(mDownloads, std::string(kInstallFolder) + "/" + kUnpackingName,
                                             installPlanText(mPlan), error, 0644, true))
        return {};
    return mDownloads.folder(unpacked, error, true);
}

bool ArchiveInstall::install(const std::string& unpacked, const std::string& target, bool whole,
                             const std::function<bool()>& stop, std::string& error)
{
    if (!mLock.valid() || (mState != State::Idle && !(mState == State::Unplanned && mPlan.unpacked == unpacked)))
    {
        error = "an install runs only once, and with the folder's lock";
        return false;
    }
    mPlan = Plan{unpacked, {}};
    mPlanBytes = 0;
    mState = State::Unplanned;
    {
        const ConfinedFolder from = mDownloads.folder(unpacked, error);
        if (!from.isOpen())
            return false;
        if (whole)
        {
            struct stat info;
            if (::fstat(from.descriptor(), &info) != 0 || !addStep({false, unpacked, target, idOf(info), {}}, error))
                return false;
        }
        else
        {
            const ConfinedFolder to = mDownloads.folder(target, error);
            if (!to.isOpen() || !planMerge(from, to, unpacked, target, 0, stop, error))
                return false;
        }
    }
    // Without its plan in place nothing moves (and undo() only removes what
    // was unpacked).
    if (!Kestovar::Host::writeFileAtomically(mDownloads, std::string(kInstallFolder) + "/" + kPlanName,
                                             installPlanText(mPlan), error, 0644, true))
        return false;
    mState = State::Planned;
    return makeMoves(stop, error);
}

bool ArchiveInstall::makeMoves(const std::function<bool()>& stop, std::string& error)
{
    const ConfinedFolder installFolder = mDownloads.folder(kInstallFolder, error);
    if (!installFolder.isOpen())
        return false;
    Places sources(mDownloads), targets(mDownloads);
    for (size_t i = 0; i < mPlan.steps.size(); ++i)
    {
        if (stop && stop())
        {
            mStopped = true;
            error = "stopped";
            return false;
        }
        const Step& step = mPlan.steps[i];
        const std::optional<ConfinedFolder::Place> from = sources.at(step.source, error);
        const std::optional<ConfinedFolder::Place> to = from ? targets.at(step.target, error) : std::nullopt;
        if (!to)
            return false;
        const int source = from->folder.descriptor();
        const int target = to->folder.descriptor();
        const auto failed = [&](const char* what) {
            error = std::string(what) + " " + shown(mDownloads, step.target) + ": " + std::strerror(errno);
            return false;
        };
        const size_t slash = step.target.rfind('/');
        mTouched.insert(slash == std::string::npos ? std::string() : step.target.substr(0, slash));
        if (!step.replaces)
        {
            if (!renameWhereNothingIs(source, from->name, target, to->name))
                return failed("cannot move the archive's file to");
            continue;
        }
        // The two swap names in one step: the name always holds one of them,
        // and the installed copy waits at the new one's place.
        if (::renameat2(source, from->name.c_str(), target, to->name.c_str(), RENAME_EXCHANGE) == 0)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return failed("cannot replace");
        // A file system that cannot swap: a file over a file gets a second
        // name for the installed one first, and the new one replaces it in
        // one step; otherwise (a folder over a file, a file system without
        // second names) the installed one moves aside and the new one takes
        // its place.
        const std::string aside = asideName(i);
        const std::optional<struct stat> adding = statAt(source, from->name);
        const std::optional<struct stat> installed = statAt(target, to->name);
        if (adding && installed && S_ISREG(adding->st_mode) && S_ISREG(installed->st_mode) &&
            ::linkat(target, to->name.c_str(), installFolder.descriptor(), aside.c_str(), 0) == 0)
        {
            if (::renameat2(source, from->name.c_str(), target, to->name.c_str(), 0) != 0)
                return failed("cannot replace");
            continue;
        }
        if (!renameWhereNothingIs(target, to->name, installFolder.descriptor(), aside))
            return failed("cannot set aside");
        if (!renameWhereNothingIs(source, from->name, target, to->name))
            return failed("cannot replace");
    }
    return true;
}

bool ArchiveInstall::commit(std::string& error)
{
    if (mState != State::Planned)
    {
        error = "no install to commit";
        return false;
    }
    for (const std::string& folder : mTouched)
    {
        std::string ignored;
        mDownloads.folder(folder, ignored).sync();
    }
    const ConfinedFolder installFolder = mDownloads.folder(kInstallFolder, error);
    if (!installFolder.isOpen() ||
        !renameWhereNothingIs(installFolder.descriptor(), kPlanName, installFolder.descriptor(), kCommittedPlanName))
    {
        if (error.empty())
            error = "cannot mark the install whole: " + std::string(std::strerror(errno));
        undo();
        return false;
    }
    installFolder.sync();
    mState = State::Idle;
    removeSetAside(mDownloads, mPlan);
    return true;
}

bool ArchiveInstall::undo()
{
    std::string error;
    switch (mState)
    {
        case State::Idle: return true;
        case State::Unplanned:
            // Nothing installed changed: the unpacked files go, with the
            // note of them.
            mState = State::Idle;
            removeSetAside(mDownloads, mPlan);
            return true;
        case State::Planned: break;
    }
    mState = State::Idle;
    const ConfinedFolder installFolder = mDownloads.folder(kInstallFolder, error);
    if (!rollBack(mDownloads, installFolder, mPlan))
        return false;
    return removeSetAside(mDownloads, mPlan);
}

} // namespace Ondrel::Assets
