#pragma once

// Putting an unpacked archive in place in the download folder as one install:
// every file and folder of the unpacked folder is moved to its place in the
// target folder, where folders that exist on both sides are left to their
// children. An installed file of the same path is replaced in one step (it is
// never removed first) and kept aside until every move has succeeded; when
// any move fails, every move made is undone, so the download folder holds
// what it held before. All of it happens relative to the folders'
// descriptors (the host's confined folders), through no link.

#include "ConfinedFolder.h"

#include <string>
#include <vector>

namespace Ondrel::Assets
{

class ArchiveInstall
{
public:
    ArchiveInstall() = default;
    // An install neither committed nor undone is undone.
    ~ArchiveInstall();
    ArchiveInstall(const ArchiveInstall&) = delete;
    ArchiveInstall& operator=(const ArchiveInstall&) = delete;

    // Moves the contents of `from` into `to`. False, with the reason, when
    // a move fails or something in the way is a link; the caller then
    // undoes the install.
    bool merge(const Kestovar::Host::ConfinedFolder& from, const Kestovar::Host::ConfinedFolder& to,
               std::string& error);

    // The install is whole: what was kept aside goes.
    void commit();
    // Puts back what was there before every move made so far.
    void undo();

private:
    bool mergeAt(const Kestovar::Host::ConfinedFolder& from, const Kestovar::Host::ConfinedFolder& to, int depth,
                 std::string& error);
    bool moveInto(const Kestovar::Host::ConfinedFolder& from, const Kestovar::Host::ConfinedFolder& to,
                  const std::string& name, bool replacing, std::string& error);

    // One move made: `name` in `folder` is new; what was there before is
    // kept as `aside` (empty: nothing was there).
    struct Move
    {
        Kestovar::Host::ConfinedFolder folder;
        std::string name;
        std::string aside;
    };
    std::vector<Move> mMoves;
};

} // namespace Ondrel::Assets
