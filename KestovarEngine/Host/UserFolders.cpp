/*
 * Works out which folders a game uses, trying the options first, then the environment, then the
 * defaults. Data folders go through ensureFolder, which makes what is missing, and content folders
 * through existingFolder, which only checks. An override that turns out unusable is reported and
 * does not fall through to the next source. Failures come back as a FolderResult with an empty
 * path and a text that names the folder or setting at fault, where there is one.
 */
#include "UserFolders.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace Kestovar::Host
{

namespace fs = std::filesystem;

namespace
{

// The name is joined onto other paths, so a slash or ".." could lead out of the intended parent.
// An embedded NUL would cut the path short once it reaches the system as a C string.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The empty path is what makes the result test false.
FolderResult failure(std::string error)
{
    return FolderResult{fs::path(), std::move(error)};
}

// Empty when the folder can be used with `mode` (access(2) bits), else why not.
std::string unusable(const fs::path& folder, int mode)
{
    if (::access(folder.c_str(), mode) == 0)
    {
        return {};
    }
    // errno is read straight after the failed access call, before another library call can change
    // it.
    return std::strerror(errno);
}

// Makes `folder` (and its parents) when missing; an existing file in the
// way is an error rather than something to replace.
FolderResult ensureFolder(const fs::path& folder, const char* what)
{
    std::error_code ec;
    // A relative folder is tied to the current directory now, so the result keeps its meaning if
    // that directory changes later.
    fs::path absolute = fs::absolute(folder, ec);
    if (ec)
    {
        return failure(std::string(what) + " '" + folder.string() + "': " + ec.message());
    }
    // Works on the text alone: "/a/b/../c" becomes "/a/c" without a look at the disk.
    absolute = absolute.lexically_normal();
    if (fs::is_directory(absolute, ec))
    {
        // Saves are read and written here.
        if (const std::string why = unusable(absolute, R_OK | W_OK | X_OK); !why.empty())
        {
            return failure(std::string(what) + " '" + absolute.string() + "' cannot be read and written: " + why);
        }
        return FolderResult{absolute, {}};
    }
    // is_directory is false both for a missing path and for a plain file; this tells the two apart
    // before anything is made.
    if (fs::exists(absolute, ec))
    {
        return failure(std::string(what) + " '" + absolute.string() + "' exists and is not a folder");
    }
    fs::create_directories(absolute, ec);
    // The return value of create_directories only says whether something new was made, so the
    // error code and a fresh look at the folder decide.
    if (ec || !fs::is_directory(absolute))
    {
        return failure(std::string("cannot make the ") + what + " '" + absolute.string() +
                       "': " + (ec ? ec.message() : "unknown error"));
    }
    return FolderResult{absolute, {}};
}

FolderResult existingFolder(const fs::path& folder, const std::string& what)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    // `ec` is tested again after exists(), which also answers false when the query itself fails.
    // Only a definite "not there" gets this message; an error falls to the next check.
    if (!ec && !fs::exists(absolute, ec) && !ec)
    {
        return failure(what + " '" + folder.string() + "' does not exist");
    }
    if (ec || !fs::is_directory(absolute, ec))
    {
        return failure(what + " '" + folder.string() + "' is not a folder");
    }
    // Write access is not asked for, so a read-only content folder is accepted.
    if (const std::string why = unusable(absolute, R_OK | X_OK); !why.empty())
    {
        return failure(what + " '" + folder.string() + "' cannot be read: " + why);
    }
    // An install path such as "/opt/bin/../share/ondrel/content" comes back as
    // "/opt/share/ondrel/content".
    return FolderResult{absolute.lexically_normal(), {}};
}

} // namespace

FolderResult findDataFolder(const FolderOptions& options, const EnvironmentLookup& environment)
{
    // Checked even when an override makes the name unnecessary, so a bad name fails the same way
    // whatever the other settings are.
    if (!isPlainName(options.gameName))
    {
        return failure("game name '" + options.gameName + "' is not a plain folder name");
    }
    if (!options.dataOverride.empty())
    {
        return ensureFolder(options.dataOverride, "data folder (--data-dir)");
    }
    // A variable set to nothing counts as not given.
    if (std::string fromEnvironment = environment("KESTOVAR_DATA_DIR"); !fromEnvironment.empty())
    {
        return ensureFolder(fromEnvironment, "data folder (KESTOVAR_DATA_DIR)");
    }
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base
    // directory rules say.
    if (fs::path xdg = environment("XDG_DATA_HOME"); xdg.is_absolute())
    {
        return ensureFolder(xdg / options.gameName, "data folder");
    }
    fs::path home = environment("HOME");
    // A relative or empty HOME is refused, since the saves would otherwise land wherever the
    // program was started.
    if (!home.is_absolute())
    {
        return failure("neither XDG_DATA_HOME nor HOME names an absolute folder; use --data-dir DIR");
    }
    return ensureFolder(home / ".local" / "share" / options.gameName, "data folder");
}

FolderResult findUserFolder(UserFolder which, const FolderOptions& options, const EnvironmentLookup& environment)
{
    FolderResult data = findDataFolder(options, environment);
    if (!data)
    {
        // The data folder's error is passed on unchanged, so the user sees the real cause and not
        // a complaint about Library.
        return data;
    }
    return which == UserFolder::Library ? ensureFolder(data.path / "Library", "Library folder")
                                        : ensureFolder(data.path / "Documents", "Documents folder");
}

FolderResult findContentFolder(const FolderOptions& options, const EnvironmentLookup& environment)
{
    if (!isPlainName(options.gameName))
    {
        return failure("game name '" + options.gameName + "' is not a plain folder name");
    }
    if (!options.contentOverride.empty())
    {
        return existingFolder(options.contentOverride, "content folder (--content)");
    }
    if (std::string fromEnvironment = environment("KESTOVAR_CONTENT_DIR"); !fromEnvironment.empty())
    {
        return existingFolder(fromEnvironment, "content folder (KESTOVAR_CONTENT_DIR)");
    }
    std::error_code ec;
    // With an empty executableDir the path below would begin with ".." and depend on the current
    // directory.
    if (!options.executableDir.empty())
    {
        fs::path installed = options.executableDir / ".." / "share" / options.gameName / "content";
        // A missing installed folder is no error here, unlike a missing override: the search goes
        // on to the source tree.
        if (fs::is_directory(installed, ec))
        {
            return existingFolder(installed, "content folder");
        }
    }
    fs::path source = KESTOVAR_SOURCE_CONTENT_DIR;
    if (fs::is_directory(source, ec))
    {
        return existingFolder(source, "content folder");
    }
    return failure("no content folder: neither an installed one nor '" + source.string() +
                   "' exists; use --content DIR");
}

// Failure here often just means that there is no second content folder to add, not that something
// is broken.
FolderResult findBuildContentFolder(const FolderOptions& options, const EnvironmentLookup& environment)
{
    if (!options.contentOverride.empty() || !environment("KESTOVAR_CONTENT_DIR").empty() ||
        options.executableDir.empty())
    {
        return failure("no build content folder");
    }
    std::error_code ec;
    // The same path as in findContentFolder, so both agree on whether the program is installed.
    if (fs::is_directory(options.executableDir / ".." / "share" / options.gameName / "content", ec))
    {
        return failure("an installed program has all its content in one folder");
    }
    const fs::path built = options.executableDir / "content";
    // When the program is built inside the source tree both paths can be one folder, which must
    // not be offered twice. If the comparison itself fails, equivalent answers false and the built
    // folder is still used.
    if (!fs::is_directory(built, ec) || fs::equivalent(built, KESTOVAR_SOURCE_CONTENT_DIR, ec))
    {
        return failure("no build content folder");
    }
    return existingFolder(built, "build content folder");
}

fs::path currentExecutableDir()
{
    std::error_code ec;
    // Linux's link to the running program. The empty path returned on failure makes the finders
    // skip the install tree.
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : executable.parent_path();
}

} // namespace Kestovar::Host
