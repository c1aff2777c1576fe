/*
 * Builds the numbered list of development content and decides which files may be uploaded and to
 * where. The list puts cloud paths first and adds local files the cloud lacks. The two upload
 * tests are independent of it and of each other, and refuse whatever they cannot resolve.
 */
#include "devcontent/DevContentMessages.h"

#include "ConfinedPath.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

namespace Ondrel::DevContent
{

namespace fs = std::filesystem;
using namespace Kestovar;

namespace
{

std::string lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

PropertyList fileListMessage(std::vector<std::string> cloudPaths, const std::string& localFolder,
                             const std::string& extension)
{
    // Case is ignored first and only breaks ties, so B, a, A becomes A, a, B.
    std::stable_sort(cloudPaths.begin(), cloudPaths.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    PropertyList message;
    int index = 0;
    for (const std::string& path : cloudPaths)
    {
        message.setValueForKey(std::to_string(index++), Property(path));
    }
    if (!localFolder.empty())
    {
        Logger::printf("DEV", Logger::Info, "also checking locally in directory: %s\n", localFolder.c_str());
        std::vector<std::string> names;
        std::error_code ec;
        // A folder that cannot be opened leaves just the cloud entries; an error midway keeps the
        // names read so far.
        fs::directory_iterator it(localFolder, ec);
        if (ec)
        {
            Logger::printf("DEV", Logger::Warn, "ERROR - %s\n", ec.message().c_str());
        }
        for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
        {
            names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
        {
            // The extension comes with its dot and is compared without it, case included. Names
            // with no extension, or ending in a bare dot, are skipped.
            const std::string ext = fs::path(name).extension().string();
            if (ext.size() < 2 || ext.substr(1) != extension)
            {
                continue;
            }
            // Only file names are compared, so a cloud file in any folder hides a local one of the
            // same name.
            const bool inCloud = std::any_of(cloudPaths.begin(), cloudPaths.end(), [&](const std::string& path) {
                return StringHelper::removePath(path) == name;
            });
            if (!inCloud)
            {
                message.setValueForKey(std::to_string(index++), Property(name));
            }
        }
    }
    message.setValueForKey("count", Property(index));
    return message;
}

bool uploadSourceAllowed(const std::string& source, const std::string& userFolder)
{
    if (source.empty() || userFolder.empty())
    {
        return false;
    }
    std::error_code ec;
    const fs::path path = fs::absolute(source, ec);
    if (ec)
    {
        return false;
    }
    const fs::path user(userFolder);
    std::optional<fs::path> allowed = Host::pathInside(user / "Levels", path);
    if (!allowed)
    {
        allowed = Host::pathInside(user / "Objects", path);
    }
    if (!allowed)
    {
        // The editors' meta files, straight in the user folder.
        const std::optional<fs::path> meta = Host::pathInside(user, path);
        const fs::path base = fs::weakly_canonical(user, ec);
        // The parent must be the user folder itself; the same name in another subfolder is
        // refused.
        if (meta && !ec && meta->parent_path() == base &&
            (meta->filename() == "metaTemp.xml" || meta->filename() == "metaTemp.editordata"))
        {
            allowed = meta;
        }
    }
    return allowed && fs::is_regular_file(*allowed, ec);
}

bool uploadDestinationAllowed(const std::string& destination)
{
    // Eight is the length of the prefix, so the bare folder is refused.
    if (destination.compare(0, 8, "Content/") != 0 || destination.size() == 8 || destination.back() == '/')
    {
        return false;
    }
    for (const fs::path& part : fs::path(destination))
    {
        const std::string text = part.string();
        if (text == "." || text == ".." || text.empty())
        {
            return false;
        }
    }
    // Searched in the text because path iteration merges repeated slashes: "Content/a//b" passes
    // the loop above.
    return destination.find("//") == std::string::npos && destination.find('\\') == std::string::npos;
}

} // namespace Ondrel::DevContent
