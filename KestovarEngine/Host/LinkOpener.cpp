/*
 * Decides whether a link may open, prints it and, if asked, starts xdg-open on it. open() first
 * asks canOpen(), which takes the authority from httpsHost(), lower-cases it, drops the port and
 * compares it with the allow-list. An accepted link is recorded and printed before the browser is
 * tried, so a missing browser does not turn the answer into false. The environment, the PATH
 * lookup and the launch are replaceable functions that the constructor fills in when empty.
 */
#include "LinkOpener.h"

#include "HostLog.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Kestovar::Host
{

namespace
{

// `prefix` must be in lower case, since only `text` is folded, and only its ASCII letters.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
    {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool launchDetached(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // The pointers borrow from `arguments`, which outlives the spawn call; the cast is needed
    // because posix_spawnp takes non-const char pointers.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Reap it whenever it ends; the game does not wait for the browser.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

// Whether `program` names an executable file in one of the PATH's folders.
bool onPath(const std::string& program, const std::string& path)
{
    size_t start = 0;
    // The <= lets an empty last entry count: for "/bin:" the second pass starts at 5, the length,
    // and looks in the current folder.
    while (start <= path.size())
    {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // An empty entry is the current folder.
        const std::string folder = end == start ? std::string(".") : path.substr(start, end - start);
        const std::string candidate = folder + "/" + program;
        struct stat info
        {
        };
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

LinkOpener::LinkOpener(LinkOpenerOptions options) : mOptions(std::move(options))
{
    if (!mOptions.environment)
        mOptions.environment = systemEnvironment;
    if (!mOptions.launch)
        mOptions.launch = launchDetached;
    if (!mOptions.installed)
    {
        // A copy is captured rather than `this`, so the lookup stays valid when the LinkOpener is
        // copied or moved.
        const EnvironmentLookup environment = mOptions.environment;
        mOptions.installed = [environment](const std::string& program) { return onPath(program, environment("PATH")); };
    }
}

std::string LinkOpener::httpsHost(const std::string& url)
{
    constexpr size_t schemeLength = 8; // "https://"
    if (!startsWithNoCase(url, "https://"))
        return {};
    const size_t end = url.find_first_of("/?#", schemeLength);
    const std::string authority =
        url.substr(schemeLength, end == std::string::npos ? std::string::npos : end - schemeLength);
    // A user part would put another name in front of the real host, and browsers read a backslash
    // as a slash, so both are refused rather than parsed.
    if (authority.empty() || authority.find_first_of("@\\ \t\r\n") != std::string::npos)
        return {};
    return authority;
}

std::vector<std::string> LinkOpener::hostList(const std::string& text)
{
    std::vector<std::string> hosts;
    std::string current;
    // The added comma ends the last name: "A.org, b.org" gives "a.org" and "b.org", and the empty
    // piece between comma and blank is dropped.
    for (char c : text + ",")
    {
        if (c == ',' || c == ' ' || c == '\t')
        {
            if (!current.empty())
                hosts.push_back(lowerCase(current));
            current.clear();
        }
        else
            current += c;
    }
    return hosts;
}

bool LinkOpener::canOpen(const std::string& url) const
{
    std::string host = lowerCase(httpsHost(url));
    const size_t port = host.rfind(':');
    // "example.org:8443" becomes "example.org". A bracketed IPv6 address has colons of its own, so
    // it is left whole, port included.
    if (port != std::string::npos && host.find(']') == std::string::npos)
        host.erase(port);
    if (host.empty())
        return false;
    for (const std::string& allowed : mOptions.allowedHosts)
    {
        if (lowerCase(allowed) == host)
            return true;
    }
    return false;
}

bool LinkOpener::desktopSession() const
{
    return !mOptions.environment("DISPLAY").empty() || !mOptions.environment("WAYLAND_DISPLAY").empty();
}

std::string LinkOpener::browserMissing() const
{
    if (!mOptions.openInBrowser)
        return {};
    if (!desktopSession())
        return "no desktop session (DISPLAY and WAYLAND_DISPLAY are unset)";
    if (!mOptions.installed("xdg-open"))
        return "no xdg-open on the PATH";
    return {};
}

void LinkOpener::sayNoBrowser(const std::string& why)
{
    if (mSaidNoBrowser)
        return;
    mSaidNoBrowser = true;
    hostNotice("links:      --open-links: no browser can be opened here: " + why + "; links are only printed");
}

void LinkOpener::reportMissingBrowser()
{
    if (const std::string why = browserMissing(); !why.empty())
        sayNoBrowser(why);
}

bool LinkOpener::open(const std::string& url)
{
    // canOpen() looks only at the authority, so a line break in the path has to be caught here; it
    // would split the printed line.
    if (!canOpen(url) || url.find_first_of("\r\n") != std::string::npos)
    {
        hostLog(LogLevel::Error, "link refused (only https links to the allowed hosts open): " + url);
        return false;
    }
    mOpened.push_back(url);
    hostNotice("link: " + url);
    if (!mOptions.openInBrowser)
        return true;
    if (const std::string why = browserMissing(); !why.empty())
        sayNoBrowser(why);
    else if (!mOptions.launch({"xdg-open", url}))
        sayNoBrowser("xdg-open could not be started");
    return true;
}

} // namespace Kestovar::Host
