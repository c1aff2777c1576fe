#include "ArchiveInstall.h"

#include "AssetsCommon.h"

#include "AtomicFile.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Ondrel::Assets
{

using Kestovar::Host::ConfinedFolder;

namespace
{

// How deep the unpacked folders may nest.
constexpr int kDeepestMerge = 64;

std::string pathOf(const ConfinedFolder& folder, const std::string& name)
{
    return (folder.path() / name).string();
}

// The names in a folder, sorted; false when it cannot be listed.
bool namesIn(const ConfinedFolder& folder, std::vector<std::string>& names)
{
    if (!Kestovar::Host::entryNamesAt(folder.descriptor(), names))
        return false;
    std::sort(names.begin(), names.end());
    return true;
}

// Renames `name` of `from` to `name` of `to` where nothing is; false with
// errno when something is there now or the rename fails.
bool renameWhereNothingIs(const ConfinedFolder& from, const ConfinedFolder& to, const std::string& name)
{
    if (::renameat2(from.descriptor(), name.c_str(), to.descriptor(), name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot promise it: the look just made must do.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::renameat(from.descriptor(), name.c_str(), to.descriptor(), name.c_str()) == 0;
}

} // namespace

ArchiveInstall::~ArchiveInstall()
{
    if (!mMoves.empty())
        undo();
}

bool ArchiveInstall::merge(const ConfinedFolder& from, const ConfinedFolder& to, std::string& error)
{
    return mergeAt(from, to, 0, error);
}

bool ArchiveInstall::mergeAt(const ConfinedFolder& from, const ConfinedFolder& to, int depth, std::string& error)
{
    std::vector<std::string> names;
    if (!namesIn(from, names))
    {
        error = "cannot list " + from.path().string() + ": " + std::strerror(errno);
        return false;
    }
    for (const std::string& name : names)
    {
        struct stat source;
        if (::fstatat(from.descriptor(), name.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0 ||
            (!S_ISREG(source.st_mode) && !S_ISDIR(source.st_mode)))
        {
            error = pathOf(from, name) + " is not a file or folder of the archive";
            return false;
        }
        struct stat there;
        if (::fstatat(to.descriptor(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno != ENOENT)
            {
                error = "cannot look at " + pathOf(to, name) + ": " + std::strerror(errno);
                return false;
            }
            if (!moveInto(from, to, name, false, error))
                return false;
            continue;
        }
        if (S_ISLNK(there.st_mode))
        {
            error = pathOf(to, name) + " is a symbolic link; nothing is put in its place";
            return false;
        }
        if (S_ISDIR(there.st_mode))
        {
            if (!S_ISDIR(source.st_mode))
            {
                // A folder that is installed is left to its children.
                Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                         "[KVQ Unzip Handler] %s is an installed folder; the archive's file of that "
                                         "name is left out\n",
                                         pathOf(to, name).c_str());
                continue;
            }
            if (depth + 1 >= kDeepestMerge)
            {
                error = pathOf(from, name) + " is nested too deep";
                return false;
            }
            const ConfinedFolder innerFrom = from.folder(name, error);
            const ConfinedFolder innerTo = innerFrom.isOpen() ? to.folder(name, error) : ConfinedFolder();
            if (!innerTo.isOpen() || !mergeAt(innerFrom, innerTo, depth + 1, error))
                return false;
            continue;
        }
        if (!moveInto(from, to, name, true, error))
            return false;
    }
    return true;
}

bool ArchiveInstall::moveInto(const ConfinedFolder& from, const ConfinedFolder& to, const std::string& name,
                              bool replacing, std::string& error)
{
    const auto failed = [&](const char* what) {
        error = std::string(what) + " " + pathOf(to, name) + ": " + std::strerror(errno);
        return false;
    };
    if (!replacing)
    {
        if (!renameWhereNothingIs(from, to, name))
            return failed("cannot move the archive's file to");
        mMoves.push_back({to, name, std::string()});
        return true;
    }
    struct stat source;
    const bool file =
        ::fstatat(from.descriptor(), name.c_str(), &source, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(source.st_mode);
    const std::string aside = Kestovar::Host::temporaryNameFor(name);
    // A file over a file: the installed one gets a second name first and the
    // new one replaces it in one step, so the path always holds one of them.
    if (file && ::linkat(to.descriptor(), name.c_str(), to.descriptor(), aside.c_str(), 0) == 0)
    {
        if (::renameat(from.descriptor(), name.c_str(), to.descriptor(), name.c_str()) != 0)
        {
            const int reason = errno;
            ::unlinkat(to.descriptor(), aside.c_str(), 0);
            errno = reason;
            return failed("cannot replace");
        }
        mMoves.push_back({to, name, aside});
        return true;
    }
    // Otherwise (a folder over a file, or a file system without a second
    // name) the installed one is renamed aside and the new one takes its
    // place; when that fails, the installed one comes back.
    if (::renameat(to.descriptor(), name.c_str(), to.descriptor(), aside.c_str()) != 0)
        return failed("cannot set aside");
    if (::renameat(from.descriptor(), name.c_str(), to.descriptor(), name.c_str()) != 0)
    {
        const int reason = errno;
        ::renameat(to.descriptor(), aside.c_str(), to.descriptor(), name.c_str());
        errno = reason;
        return failed("cannot replace");
    }
    mMoves.push_back({to, name, aside});
    return true;
}

void ArchiveInstall::commit()
{
    std::set<int> touched;
    for (const Move& move : mMoves)
    {
        std::string error;
        if (!move.aside.empty() && !Kestovar::Host::removeTreeAt(move.folder.descriptor(), move.aside, error))
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Warn,
                                     "[KVQ Unzip Handler] Error removing old file %s, err=%s\n",
                                     pathOf(move.folder, move.aside).c_str(), error.c_str());
        if (touched.insert(move.folder.descriptor()).second)
            move.folder.sync();
    }
    mMoves.clear();
}

void ArchiveInstall::undo()
{
    for (auto move = mMoves.rbegin(); move != mMoves.rend(); ++move)
    {
        const int folder = move->folder.descriptor();
        std::string error;
        bool ok = true;
        if (move->aside.empty())
            ok = Kestovar::Host::removeTreeAt(folder, move->name, error);
        else if (::renameat(folder, move->aside.c_str(), folder, move->name.c_str()) != 0)
        {
            // A folder and a file do not replace each other: the new one goes
            // first.
            ok = Kestovar::Host::removeTreeAt(folder, move->name, error) &&
                 ::renameat(folder, move->aside.c_str(), folder, move->name.c_str()) == 0;
            if (!ok && error.empty())
                error = std::strerror(errno);
        }
        if (!ok)
            Kestovar::Logger::printf(kKvqChannel, Kestovar::Logger::Error,
                                     "[KVQ Unzip Handler] cannot put back %s: %s\n",
                                     pathOf(move->folder, move->name).c_str(), error.c_str());
        move->folder.sync();
    }
    mMoves.clear();
}

} // namespace Ondrel::Assets
