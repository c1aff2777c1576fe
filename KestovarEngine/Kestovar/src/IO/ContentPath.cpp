/*
 * Checks and joins slash-separated paths by their text alone, without querying the disk. The rule
 * that no component may be ".." sits in hasNoParentReference, and the member name check, the
 * folder check and the join all apply it first or alongside their own conditions.
 */
#include "IO/ContentPath.h"

#include <filesystem>

namespace Kestovar
{

// Whole components are compared, so "a..b" passes and "a/../b" fails. An embedded NUL is refused
// because C functions would end the path there.
bool ContentPath::hasNoParentReference(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool ContentPath::isSafeMemberName(const std::string& name)
{
    return !name.empty() && name[0] != '/' && hasNoParentReference(name);
}

std::string ContentPath::trimFolder(const std::string& folder)
{
    std::string out = folder;
    // The size test keeps a lone "/" intact: "/a//" becomes "/a" and "//" becomes "/".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

bool ContentPath::isInsideFolder(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty() || path[0] != '/' || folder[0] != '/')
        return false;
    if (!hasNoParentReference(path) || !hasNoParentReference(folder))
        return false;
    const std::string p = std::filesystem::path(path).lexically_normal().string();
    std::string f = trimFolder(std::filesystem::path(folder).lexically_normal().string());
    // The folder itself counts as inside, with or without a trailing slash.
    if (p == f || (p.size() == f.size() + 1 && p.back() == '/' && p.compare(0, f.size(), f) == 0))
        return true;
    // Root needs its own case, since the test below would look for a slash at index 1 of "/a".
    if (f == "/")
        return true;
    // The slash after the prefix keeps "/data2/x" out of "/data".
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

std::string ContentPath::joinInside(const std::string& folder, const std::string& relative)
{
    // An empty result signals refusal.
    if (!hasNoParentReference(relative) || folder.find('\0') != std::string::npos)
        return std::string();
    // Leading slashes are dropped, so "/data/" and "//a" join to "/data/a".
    std::size_t first = relative.find_first_not_of('/');
    std::string rest = first == std::string::npos ? std::string() : relative.substr(first);
    std::string base = trimFolder(folder);
    if (base == "/")
        return "/" + rest;
    return base + "/" + rest;
}

} // namespace Kestovar
