#pragma once

// Putting an unpacked archive in place in the download folder as one install:
// whole or not at all, across a kill at any moment, and beside other installs
// into the same folder (of this process or another).
//
// An install holds the folder's install lock (a lock on the folder itself,
// so that two processes take turns as two downloads of one process do) from
// before the archive is unpacked until it is committed or undone. Before it
// changes anything installed it writes its plan (InstallPlan.h) into
// ".unfinished-install" in the download folder: each file and folder of the
// unpacked folder that goes in, with its place and the identity (device and
// inode) of the new copy and of the installed copy it replaces. Folders that
// exist on both sides are left to their children; a file of the archive
// whose place is an installed folder, a link in the way, or a listing that
// breaks off fails the install before anything moves.
//
// An installed copy and its replacement swap names in one step where the
// file system can (the installed copy then waits in the unpacked folder at
// the new one's name); elsewhere the installed copy gets a second name in
// ".unfinished-install" (a file) or moves there (a folder, or a file system
// without second names), and the new copy takes its place. Once every move is
// made, the plan is renamed "committed" in one step, and what was set aside
// goes with the unpacked folder.
//
// Whoever takes the lock next, the next install or the next start, finishes
// what a killed install left: a committed plan by removing what was set
// aside, a plan not committed by putting back every move that was made
// (found by the identities), and an unpacking without a plan by removing
// the unpacked folder. None of these names has the form of the atomic
// writer's temporary files, so the start's sweep of those leaves them.
//
// Undoing never removes a new copy before the earlier one can take its
// place: an earlier copy that cannot be put back stays set aside with the new
// one at its name, the plan stays for the next try, and one line says so.
// Everything happens relative to the download folder's descriptor through no
// link (the host's confined folders), with a few descriptors open at a time
// whatever the archive's shape.

#include "ConfinedFolder.h"
#include "InstallPlan.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Ondrel::Assets
{

class ArchiveInstall
{
public:
    explicit ArchiveInstall(Kestovar::Host::ConfinedFolder downloads);
    // An install neither committed nor undone is undone; the lock goes.
    ~ArchiveInstall();
    ArchiveInstall(const ArchiveInstall&) = delete;
    ArchiveInstall& operator=(const ArchiveInstall&) = delete;

    // Takes the download folder's install lock, waiting while another install
    // holds it and asking `stop` (true: give up) between tries; with it, what
    // an install killed earlier left is finished or undone. False, with the
    // reason, when stopped (stopped() then holds), when the lock cannot be
    // had, or when what was left cannot be undone (it then stays as it is).
    bool lock(const std::function<bool()>& stop, std::string& error);

    // Makes the folder `unpacked` (below the download folder) anew for the
    // archive's files, what an earlier unpack left there going first, and
    // notes it in the install's folder, so that a kill before the install's
    // plan leaves nothing the next start does not remove. Not open, with the
    // reason, when it cannot be made or noted.
    Kestovar::Host::ConfinedFolder prepareUnpacked(const std::string& unpacked, std::string& error);

    // Installs the unpacked folder `unpacked` at `target`, both below the
    // download folder ("" is the download folder itself): merged into the
    // folder there, or with `whole` renamed to `target`, where nothing may
    // be. `stop` is asked between moves. False, with the reason, when
    // something of the archive cannot be put in place, a move fails or
    // `stop` answers true (stopped() then holds); the caller then undoes.
    bool install(const std::string& unpacked, const std::string& target, bool whole, const std::function<bool()>& stop,
                 std::string& error);
    bool stopped() const { return mStopped; }

    // Marks the install whole (from then on a kill finishes it) and removes
    // what was set aside with the unpacked folder. False, with the reason,
    // when it cannot be marked: it is then undone.
    bool commit(std::string& error);
    // Puts back what every move made replaced and removes the unpacked folder
    // and the plan. False when an earlier copy could not be put back (one
    // line each): it stays set aside, with the plan, for the next try.
    bool undo();

    // At a start: finishes or undoes what an install killed in `downloads`
    // left, unless an install running now holds the folder (it does that).
    static void finishUnfinished(const Kestovar::Host::ConfinedFolder& downloads);

private:
    enum class State
    {
        Idle,      // nothing of this install in the folder
        Unplanned, // unpacking or unpacked, no plan written: nothing installed has changed
        Planned,   // the plan is written; moves may have been made
    };

    bool planMerge(const Kestovar::Host::ConfinedFolder& from, const Kestovar::Host::ConfinedFolder& to,
                   const std::string& fromPath, const std::string& toPath, int depth, const std::function<bool()>& stop,
                   std::string& error);
    bool addStep(InstallStep step, std::string& error);
    bool makeMoves(const std::function<bool()>& stop, std::string& error);

    Kestovar::Host::ConfinedFolder mDownloads;
    Kestovar::Host::FileDescriptor mLock;
    InstallPlan mPlan;
    size_t mPlanBytes = 0;
    // The folders that moves went into, flushed before the commit.
    std::set<std::string> mTouched;
    State mState = State::Idle;
    bool mStopped = false;
};

} // namespace Ondrel::Assets
