/*
 * Converts an install plan to text and back, and accepts a file only if all of it reads as one
 * plan. Writing escapes each path so that spaces can separate words and newlines can separate
 * steps. Reading opens the file through the install folder's descriptor, checks its kind and size,
 * loads it and passes the text to parsePlan, which checks each path before keeping it. The same
 * isWithin test confines sources to the unpacked folder and keeps targets out of it.
 */
#include "InstallPlan.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Ondrel::Assets
{

namespace
{

// Compared whole on reading, so a plan written under any other header is refused.
constexpr const char* kPlanHeader = "kestovar archive install 1";

// A path in the plan: every byte that would end or split a line or a word,
// and '%', as "%XX".
std::string escaped(const std::string& path)
{
    std::string text;
    // Bytes are taken unsigned, so those from 0x80 up, as in UTF-8 names, pass unchanged instead
    // of comparing as negative. "a b%" becomes "a%20b%25".
    for (const unsigned char c : path)
    {
        if (c <= ' ' || c == 0x7f || c == '%')
        {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            text += code;
        }
        else
            text += static_cast<char>(c);
    }
    return text;
}

std::optional<std::string> unescaped(const std::string& text)
{
    std::string path;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            path += text[i];
            continue;
        }
        // Both hex digits must be present, so "%2" at the end of the text fails. The check also
        // means stoi below cannot throw.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        path += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return path;
}

// A path of the plan in its plain form ("a/b"), when it names something
// below the download folder.
std::optional<std::string> belowTheFolder(const std::string& text)
{
    // Unescaping comes before the split, so the confinement check sees the real bytes and a "%2F"
    // counts as a separator. A path with no parts would be the download folder itself and is
    // refused.
    const std::optional<std::string> path = unescaped(text);
    const auto parts = path ? Kestovar::Host::confinedParts(*path) : std::nullopt;
    if (!parts || parts->empty())
        return std::nullopt;
    std::string plain;
    for (const std::string& part : *parts)
        plain = joined(plain, part);
    return plain;
}

// Reads the plan's text; false when it is not a whole plan this install
// wrote (a broken one is never guessed at).
bool parsePlan(const std::string& text, InstallPlan& plan)
{
    // Steps are appended and counted against the end line, so the plan must arrive without steps.
    // After a false return it may be partly filled.
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kPlanHeader || !std::getline(lines, line) ||
        line.compare(0, 9, "unpacked ") != 0)
        return false;
    const std::optional<std::string> unpacked = belowTheFolder(line.substr(9));
    if (!unpacked || isWithin(*unpacked, kInstallFolder))
        return false;
    plan.unpacked = *unpacked;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string kind, source, target;
        words >> kind;
        if (kind == "end")
        {
            size_t count = 0;
            std::string rest;
            // The count must match the moves read, with nothing after it on the line or below.
            // "end 3" after two moves is refused.
            return static_cast<bool>(words >> count) && count == plan.steps.size() && !(words >> rest) &&
                   !std::getline(lines, line);
        }
        InstallStep step;
        if (kind != "N" && kind != "R")
            return false;
        step.replaces = kind == "R";
        // An "N" line has five words and an "R" line seven, the extra two being the replaced
        // copy's device and inode.
        if (!(words >> step.added.device >> step.added.inode))
            return false;
        if (step.replaces && !(words >> step.earlier.device >> step.earlier.inode))
            return false;
        std::string rest;
        // Escaped paths contain no spaces, so a further word means a malformed line.
        if (!(words >> source >> target) || (words >> rest))
            return false;
        const std::optional<std::string> from = belowTheFolder(source);
        const std::optional<std::string> to = belowTheFolder(target);
        // The moves come out of the unpacked folder, and go nowhere in it or
        // in the install folder.
        if (!from || !to || !isWithin(*from, plan.unpacked) || isWithin(*to, plan.unpacked) ||
            isWithin(*to, kInstallFolder) || plan.steps.size() >= kMostInstallSteps)
            return false;
        step.source = *from;
        step.target = *to;
        plan.steps.push_back(std::move(step));
    }
    // The text ran out before an end line, as in a plan cut short.
    return false;
}

} // namespace

std::string installPlanText(const InstallPlan& plan)
{
    std::string text = std::string(kPlanHeader) + "\nunpacked " + escaped(plan.unpacked) + "\n";
    // The longest case, "R" with four 20-digit numbers and their spaces, takes 86 characters and
    // the terminator.
    char ids[128];
    for (const InstallStep& step : plan.steps)
    {
        if (step.replaces)
            std::snprintf(ids, sizeof ids, "R %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " ", step.added.device,
                          step.added.inode, step.earlier.device, step.earlier.inode);
        else
            std::snprintf(ids, sizeof ids, "N %" PRIu64 " %" PRIu64 " ", step.added.device, step.added.inode);
        // A new copy with device 1 and inode 42 going from "tmp/a b" to "maps/a" gives "N 1 42
        // tmp/a%20b maps/a".
        text += ids + escaped(step.source) + " " + escaped(step.target) + "\n";
    }
    return text + "end " + std::to_string(plan.steps.size()) + "\n";
}

PlanFile readInstallPlan(const Kestovar::Host::ConfinedFolder& installFolder, const char* name, InstallPlan& plan,
                         std::string& error)
{
    // Used only in messages; the file itself is opened relative to the folder's descriptor.
    const std::string path = (installFolder.path() / name).string();
    int fd;
    do
    {
        fd = ::openat(installFolder.descriptor(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        // Only an absent name counts as Missing. Any other failure, such as a link refused by
        // O_NOFOLLOW, is Broken.
        if (errno == ENOENT)
            return PlanFile::Missing;
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return PlanFile::Broken;
    }
    const Kestovar::Host::FileDescriptor file(fd);
    struct stat info;
    // The open descriptor is examined, not the name, so the checks apply to the very file that is
    // read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > kMostInstallPlanBytes)
    {
        error = "'" + path + "' is not an install's plan (no regular file, or larger than one can be)";
        return PlanFile::Broken;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    // Short reads continue at the offset reached. A file that shrank meanwhile ends the loop early
    // and fails the length check below.
    while (got < text.size())
    {
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got != text.size() || !parsePlan(text, plan))
    {
        error = "'" + path + "' is not a whole install plan";
        return PlanFile::Broken;
    }
    return PlanFile::Read;
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

bool isWithin(const std::string& path, const std::string& folder)
{
    // The slash must sit right after the folder's own length. An empty folder therefore matches
    // only an empty path, not every relative one.
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

} // namespace Ondrel::Assets
