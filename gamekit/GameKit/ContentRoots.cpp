/*
 * Judges paths by their text alone, without touching the disk: checkPath asks isInRoots, which has
 * isContentPath vet the components before it compares prefixes, and logs a refusal.
 */
#include "GameKit/ContentRoots.h"

#include "Utilities/Logger.h"

namespace GameKit::ContentRoots
{

bool isContentPath(const std::string& path)
{
    if (path.size() < 2 || path[0] != '/')
    {
        return false;
    }
    size_t start = 1;
    // `start` may equal the size, so a trailing slash yields an empty last component: "/Objects/"
    // is refused at start 9.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
        {
            end = path.size();
        }
        const std::string component = path.substr(start, end - start);
        // The explicit length 2 keeps the zero byte in the searched set.
        if (component.empty() || component == "." || component == ".." ||
            component.find_first_of(std::string("\\\0", 2)) != std::string::npos)
        {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool isInRoots(const std::string& path, std::initializer_list<const char*> roots)
{
    if (!isContentPath(path))
    {
        return false;
    }
    for (const char* root : roots)
    {
        const std::string prefix(root);
        // The root's closing slash keeps "/ObjectsOld/a" from matching "/Objects/".
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
        {
            return true;
        }
    }
    return false;
}

bool checkPath(const std::string& path, std::initializer_list<const char*> roots, const char* what)
{
    if (isInRoots(path, roots))
    {
        return true;
    }
    Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error, "Refused %s path \"%s\": not inside the content roots\n",
                             what, path.c_str());
    return false;
}

} // namespace GameKit::ContentRoots
