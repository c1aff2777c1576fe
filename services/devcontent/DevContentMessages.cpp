#include "devcontent/DevContentMessages.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Ondrel::DevContent
{

namespace fs = std::filesystem;
using namespace Kestovar;

namespace
{

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string lastComponent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool within(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
    {
        if (o->empty())
        {
            continue;
        }
        if (i == inner.end() || *i != *o)
        {
            return false;
        }
    }
    return i != inner.end();
}

} // namespace

PropertyList fileListMessage(std::vector<std::string> cloudPaths, const std::string& localFolder,
                             const std::string& extension)
{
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
            const std::string ext = fs::path(name).extension().string();
            if (ext.size() < 2 || ext.substr(1) != extension)
            {
                continue;
            }
            const bool inCloud = std::any_of(cloudPaths.begin(), cloudPaths.end(),
                                             [&](const std::string& path) { return lastComponent(path) == name; });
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
    const fs::path user = fs::weakly_canonical(userFolder, ec);
    if (ec)
    {
        return false;
    }
    const fs::path real = fs::weakly_canonical(source, ec);
    if (ec || !fs::is_regular_file(real, ec))
    {
        return false;
    }
    const std::string name = real.filename().string();
    if (real.parent_path() == user && (name == "metaTemp.xml" || name == "metaTemp.editordata"))
    {
        return true;
    }
    return within(real, user / "Levels") || within(real, user / "Objects");
}

bool uploadDestinationAllowed(const std::string& destination)
{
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
    return destination.find("//") == std::string::npos && destination.find('\\') == std::string::npos;
}

} // namespace Ondrel::DevContent
