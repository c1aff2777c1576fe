/*
 * Turns names and paths into places below one given folder, and gives nothing when a check fails.
 * Two functions give back a filesystem path, compared with the folder first by its text and then
 * with links followed, so they read the disk. The other two give back a normalised name as text
 * and follow no link within it. In each pair, the function that takes absolute paths hands
 * relative ones to its partner.
 */
#include "ConfinedPath.h"

#include "ConfinedFolder.h"

#include <algorithm>
#include <system_error>

namespace Kestovar::Host
{

namespace fs = std::filesystem;

namespace
{

// Whether `path` names something strictly below `base` (both normal).
bool strictlyBelow(const fs::path& path, const fs::path& base)
{
    // Compares whole path parts, not characters: with the base "/data/a", "/data/ab" differs at
    // the last part and is refused.
    auto [b, p] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    if (b != base.end())
        return false;
    // "/data/a/" leaves only an empty part after "/data/a", so it still counts as the folder
    // itself.
    return std::any_of(p, path.end(), [](const fs::path& part) { return !part.empty(); });
}

bool plainText(std::string_view text)
{
    return !text.empty() && text.find('\0') == std::string_view::npos && text.find('\\') == std::string_view::npos;
}

// `joined` below `base`, also once every link in it is followed.
std::optional<fs::path> confined(const fs::path& base, const fs::path& joined)
{
    if (!strictlyBelow(joined, base))
        return std::nullopt;
    std::error_code error;
    // The text alone can't show links: "/data/x" passes the check above, but if x leads to "/etc"
    // the real path fails. A tail that does not exist yet is accepted, so names of new files work.
    const fs::path real = fs::weakly_canonical(joined, error);
    if (error || !strictlyBelow(real, base))
        return std::nullopt;
    return joined;
}

std::optional<fs::path> realFolder(const fs::path& folder)
{
    if (folder.empty())
        return std::nullopt;
    std::error_code error;
    fs::path base = fs::weakly_canonical(folder, error);
    if (error)
        return std::nullopt;
    // "a/b/" comes back as "a/b/": the empty last part would count as a name.
    if (!base.has_filename() && base.has_relative_path())
        base = base.parent_path();
    return base;
}

} // namespace

std::optional<fs::path> relativePathInside(const fs::path& folder, std::string_view name)
{
    if (!plainText(name))
        return std::nullopt;
    const fs::path given{std::string(name)};
    if (given.has_root_path())
        return std::nullopt;
    // "a/../../b" becomes "../b": once normalised, a relative climb can only show as a leading
    // "..", so looking at the first part is enough.
    const fs::path normal = given.lexically_normal();
    if (normal.empty() || normal == "." || normal == "./" || *normal.begin() == "..")
        return std::nullopt;
    const std::optional<fs::path> base = realFolder(folder);
    if (!base)
        return std::nullopt;
    return confined(*base, *base / normal);
}

std::optional<fs::path> pathInside(const fs::path& folder, const fs::path& path)
{
    if (!path.is_absolute())
        return relativePathInside(folder, path.native());
    if (!plainText(path.native()))
        return std::nullopt;
    const std::optional<fs::path> base = realFolder(folder);
    if (!base)
        return std::nullopt;
    // The folders on the way are followed; the last part stays as named.
    const fs::path normal = path.lexically_normal();
    // With a folder "/link" that leads to "/real", "/link/a" becomes "/real/a" here and so matches
    // the real base.
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(normal.parent_path(), error);
    if (error)
        return std::nullopt;
    return confined(*base, parent / normal.filename());
}

std::optional<std::string> confinedName(std::string_view name)
{
    if (!plainText(name) || name.front() == '/')
        return std::nullopt;
    std::string normal = fs::path(std::string(name)).lexically_normal().generic_string();
    while (!normal.empty() && normal.back() == '/')
        normal.pop_back();
    // What is left holds ".." only where it climbs above the folder.
    const std::optional<std::vector<std::string>> parts = confinedParts(normal);
    if (!parts || parts->empty())
        return std::nullopt;
    return normal;
}

std::optional<std::string> confinedNameBelow(const fs::path& folder, const fs::path& path)
{
    if (!path.is_absolute())
        return confinedName(path.native());
    if (!plainText(path.native()) || folder.empty())
        return std::nullopt;
    const fs::path normal = path.lexically_normal();
    fs::path named = folder.lexically_normal();
    if (!named.has_filename() && named.has_relative_path())
        named = named.parent_path();
    // The folder's own spelling is tried before its real path, and the first that holds the path
    // decides. From "/data", "/data/a/b" gives "a/b", while "/other/x" gives "../other/x" and
    // moves on to the next base.
    for (const std::optional<fs::path>& base : {std::optional<fs::path>(named), realFolder(folder)})
    {
        if (!base || !base->is_absolute())
            continue;
        const fs::path below = normal.lexically_relative(*base);
        if (!below.empty() && *below.begin() != "..")
            return confinedName(below.generic_string());
    }
    return std::nullopt;
}

} // namespace Kestovar::Host
