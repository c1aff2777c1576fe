#pragma once

// Where a game keeps its files on this machine.
//
// - The phone's Library and Documents folders are "Library" and "Documents"
//   inside the game's data folder: --data-dir DIR, else KESTOVAR_DATA_DIR,
//   else $XDG_DATA_HOME/<game>, else ~/.local/share/<game>. They are made
//   when missing.
// - The content folder (what the application bundle held) is --content DIR,
//   else KESTOVAR_CONTENT_DIR, else share/<game>/content of the install tree
//   the program runs from, else content/ of the source tree it was built from.

#include "Environment.h"

#include <filesystem>
#include <string>

namespace Kestovar::Host
{

struct FolderOptions
{
    std::string gameName;                  // "ondrel", "zorrit": a plain folder name
    std::filesystem::path dataOverride;    // from --data-dir; empty when not given
    std::filesystem::path contentOverride; // from --content; empty when not given
    std::filesystem::path executableDir;   // the program's folder; empty to skip the install tree
};

struct FolderResult
{
    std::filesystem::path path; // absolute; empty on failure
    std::string error;          // why there is no path

    explicit operator bool() const { return !path.empty(); }
};

enum class UserFolder
{
    Library,
    Documents,
};

// The game's data folder (the parent of Library and Documents), made when
// missing.
FolderResult findDataFolder(const FolderOptions& options, const EnvironmentLookup& environment = systemEnvironment);

// The Library or Documents folder, made when missing.
FolderResult findUserFolder(UserFolder which, const FolderOptions& options,
                            const EnvironmentLookup& environment = systemEnvironment);

// The content folder; never made, it must exist.
FolderResult findContentFolder(const FolderOptions& options, const EnvironmentLookup& environment = systemEnvironment);

// Content made at build time (the shipped player databases, for example),
// when the program runs from its build tree: content/ beside the program.
// None when the content folder was chosen (--content or KESTOVAR_CONTENT_DIR),
// for an installed program (its content folder holds everything), or when
// there is no such folder.
FolderResult findBuildContentFolder(const FolderOptions& options,
                                    const EnvironmentLookup& environment = systemEnvironment);

// The folder of the running program, or empty when it cannot be read.
std::filesystem::path currentExecutableDir();

} // namespace Kestovar::Host
