#pragma once

// An archive install's plan as the download folder keeps it while the
// install runs (ArchiveInstall.h): in the folder ".unfinished-install", as
// "plan" until the install is whole and as "committed" after (and, without
// moves, as "unpacking" while the archive is unpacked). It is text: a
// header line, "unpacked PATH", a line per move ("N" for a new copy, "R" for
// one that replaces an installed copy, with the device and inode of the new
// copy and of the replaced one, then the source and the target path), and
// "end COUNT". Paths are relative to the download folder, with every byte
// that would end or split a line or a word, and '%', written as "%XX".

#include "ConfinedFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Ondrel::Assets
{

// The folder in the download folder that holds an install's plan and what
// it set aside, and the plan's two names.
inline constexpr const char* kInstallFolder = ".unfinished-install";
inline constexpr const char* kPlanName = "plan";
inline constexpr const char* kCommittedPlanName = "committed";
// A plan without moves, naming the unpacked folder while the archive is
// unpacked into it.
inline constexpr const char* kUnpackingName = "unpacking";
// The most moves an install makes, and the largest plan it writes or reads.
inline constexpr size_t kMostInstallSteps = 100000;
inline constexpr size_t kMostInstallPlanBytes = size_t(64) << 20;

// The identity of a file or folder.
struct InstallFileId
{
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const InstallFileId&) const = default;
};

// One move: `source` (in the unpacked folder) goes to `target`; what was at
// `target` (`replaces`) is kept aside until the commit.
struct InstallStep
{
    bool replaces = false;
    std::string source;
    std::string target;
    InstallFileId added;
    InstallFileId earlier;
};

struct InstallPlan
{
    std::string unpacked;
    std::vector<InstallStep> steps;
};

// `folder` + "/" + `name` ("" is the download folder itself).
std::string joined(const std::string& folder, const std::string& name);
// Whether `path` is `folder` or lies below it ("a/b" in "a", not "ab").
bool isWithin(const std::string& path, const std::string& folder);

std::string installPlanText(const InstallPlan& plan);

enum class PlanFile
{
    Missing,
    Read,
    Broken,
};

// Reads `name` of the install folder as a plan: a regular file (never a
// link, a pipe or more than a plan can be), opened without waiting. A plan
// that is not whole, or whose moves come from outside its unpacked folder or
// go into it or into the install folder, is Broken, with the reason: a
// broken plan is never guessed at.
PlanFile readInstallPlan(const Kestovar::Host::ConfinedFolder& installFolder, const char* name, InstallPlan& plan,
                         std::string& error);

} // namespace Ondrel::Assets
