/*
 * Reads input scripts from text, scales them to a screen, and writes events back out in the same
 * form. Parsing goes line by line, stops at the first mistake and reports its line number; loading
 * a file adds the file's name to that message and resolves screenshot paths. One table of names
 * serves both reading and writing, so the two directions agree on the words. The recorder formats
 * each event and writes it straight to a file descriptor. It must be opened first: until then, and
 * after a failed write, recorded events are dropped.
 */
#include "InputScript.h"

#include "AtomicFile.h"
#include "HostLog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestovar::Desktop
{

namespace
{

struct KindName
{
    InputEvent::Kind kind;
    const char* name;
};

// Both waits are called "wait", and their order matters: the parser takes the first match,
// WaitScreen, and switches to WaitLevel when the next word is "level".
constexpr KindName kKinds[] = {
    {InputEvent::Down, "down"},
    {InputEvent::Move, "move"},
    {InputEvent::Up, "up"},
    {InputEvent::Cancel, "cancel"},
    {InputEvent::Tilt, "tilt"},
    {InputEvent::BackKey, "key"},
    {InputEvent::Background, "background"},
    {InputEvent::Foreground, "foreground"},
    {InputEvent::Screenshot, "screenshot"},
    {InputEvent::Quit, "quit"},
    {InputEvent::WaitScreen, "wait"},
    {InputEvent::WaitLevel, "wait"},
    {InputEvent::Texts, "texts"},
    {InputEvent::Captions, "captions"},
    {InputEvent::Fit, "fit"},
    {InputEvent::Covered, "covered"},
    {InputEvent::Screens, "screens"},
    {InputEvent::Pictures, "pictures"},
};

// A kind missing from the table is written as "?", which the parser refuses as an unknown event.
const char* nameOf(InputEvent::Kind kind)
{
    for (const KindName& entry : kKinds)
    {
        if (entry.kind == kind)
            return entry.name;
    }
    return "?";
}

// Takes a whole word or nothing: "12px" fails because strtod stops at the "p". Infinities, NaN and
// sizes above 1e7 are refused too, and `value` changes only on success.
bool readNumber(std::istringstream& in, float& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    const double number = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(number) || std::fabs(number) > 1e7)
        return false;
    value = static_cast<float>(number);
    return true;
}

// Accepts digits only, so signs and decimal points fail. Twelve digits at most keep the sum far
// below what 64 bits hold, so it cannot overflow before the limit is checked. After a failure
// `value` may hold a part of the number.
bool readCount(const std::string& word, uint64_t& value, uint64_t limit)
{
    if (word.empty() || word.size() > 12)
        return false;
    value = 0;
    for (char c : word)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= limit;
}

// A relative path that names a file in the folder it is taken from or below
// it: not absolute, and no ".." climbing out.
bool staysInsideTheFolder(const std::string& file)
{
    const std::filesystem::path path(file);
    if (path.empty() || path.has_root_name() || path.has_root_directory())
        return false;
    // Normalising moves any ".." that climbs out to the front, so checking the first part is
    // enough: "a/../b.png" becomes "b.png" and passes, while "a/../../b.png" becomes "../b.png"
    // and fails. A path ending in a slash has no file name, and "." needs its own test because it
    // counts as one.
    const std::filesystem::path normal = path.lexically_normal();
    if (normal.empty() || !normal.has_filename() || normal == ".")
        return false;
    return *normal.begin() != "..";
}

// Nine significant digits are enough for a float to read back as exactly the same value.
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

} // namespace

// Without a point size, or with one equal to the target, the copy is returned unchanged. Otherwise
// each axis has its own factor: from 320 x 480 to 640 x 480, (160, 240) becomes (320, 240).
std::vector<InputEvent> InputScript::scaledTo(float width, float height) const
{
    std::vector<InputEvent> scaled = events;
    if (pointWidth <= 0.0f || pointHeight <= 0.0f || (pointWidth == width && pointHeight == height))
        return scaled;
    const float sx = width / pointWidth;
    const float sy = height / pointHeight;
    for (InputEvent& event : scaled)
    {
        // Only touches hold positions; a tilt uses the same x and y for gravity, which must not be
        // stretched.
        if (event.kind == InputEvent::Down || event.kind == InputEvent::Move || event.kind == InputEvent::Up ||
            event.kind == InputEvent::Cancel)
        {
            event.x *= sx;
            event.y *= sy;
        }
    }
    return scaled;
}

bool parseInputScript(const std::string& text, InputScript& script, std::string& error)
{
    // Starts from an empty script, so nothing of an earlier one is left. After a failure it holds
    // the events read before the bad line.
    script = InputScript();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    uint64_t lastFrame = 0;
    // Returns false so that each check can report and leave in one statement.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++lineNumber;
        // The comment is cut before the line is split into words, so a file or level name cannot
        // contain "#". Nor can it contain a space, as names are read as single words.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string first;
        if (!(in >> first))
            continue;
        if (first == "points")
        {
            if (!readNumber(in, script.pointWidth) || !readNumber(in, script.pointHeight) ||
                script.pointWidth <= 0.0f || script.pointHeight <= 0.0f)
                return fail("'points' needs a width and a height above 0");
            continue;
        }
        InputEvent event;
        if (!readCount(first, event.frame, 1000000000ull))
            return fail("expected a frame number, found '" + first + "'");
        // Equal frames are allowed and keep the order of their lines; 20 followed by 12 is
        // refused.
        if (event.frame < lastFrame)
            return fail("frame " + first + " comes after frame " + std::to_string(lastFrame));
        lastFrame = event.frame;
        std::string kind;
        if (!(in >> kind))
            return fail("an event must follow the frame number");
        bool known = false;
        for (const KindName& entry : kKinds)
        {
            // Only the first match counts, which settles the shared name "wait" on WaitScreen.
            if (!known && kind == entry.name)
            {
                event.kind = entry.kind;
                known = true;
            }
        }
        if (!known)
            return fail("unknown event '" + kind + "'");
        switch (event.kind)
        {
            case InputEvent::Down:
            case InputEvent::Move:
            case InputEvent::Up:
            case InputEvent::Cancel: {
                std::string id;
                uint64_t finger = 0;
                // Finger 0 is refused, as it is the value an event without a finger carries.
                if (!(in >> id) || !readCount(id, finger, 1000) || finger == 0)
                    return fail("'" + kind + "' needs a finger id from 1 to 1000");
                event.finger = static_cast<int>(finger);
                if (!readNumber(in, event.x) || !readNumber(in, event.y))
                    return fail("'" + kind + "' needs a position x y in points");
                break;
            }
            case InputEvent::Tilt:
                if (!readNumber(in, event.x) || !readNumber(in, event.y) || !readNumber(in, event.z))
                    return fail("'tilt' needs x y z");
                break;
            case InputEvent::BackKey: {
                std::string key;
                if (!(in >> key) || key != "back")
                    return fail("the only key is 'back'");
                break;
            }
            case InputEvent::Screenshot:
                if (!(in >> event.file))
                    return fail("'screenshot' needs a file name");
                if (!staysInsideTheFolder(event.file))
                    return fail("'screenshot' takes a path inside the script's folder, not '" + event.file + "'");
                break;
            case InputEvent::WaitScreen: {
                std::string what;
                std::string value;
                uint64_t id = 0;
                in >> what >> value;
                if (what == "screen" && readCount(value, id, 1000) && id > 0)
                    event.screen = static_cast<unsigned int>(id);
                else if (what == "level" && !value.empty())
                {
                    // From here the event is a level wait, with the level's name kept in the field
                    // that holds a screenshot's path.
                    event.kind = InputEvent::WaitLevel;
                    event.file = value;
                }
                else
                    return fail("'wait' needs 'screen ID' (a number from 1) or 'level NAME'");
                break;
            }
            default: break;
        }
        // Catches surplus values for every kind, including those that take none: "90 quit 5" is an
        // error.
        std::string extra;
        if (in >> extra)
            return fail("unexpected '" + extra + "' at the end of the line");
        script.events.push_back(event);
    }
    return true;
}

bool loadInputScript(const std::string& path, InputScript& script, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseInputScript(text.str(), script, error))
    {
        error = path + ": " + error;
        return false;
    }
    // A script's screenshots go to its own folder.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // For "walks/menu.txt" the file "shots/a.png" becomes "walks/shots/a.png". A script named
    // without a folder leaves its screenshots relative to the working directory.
    for (InputEvent& event : script.events)
    {
        if (event.kind == InputEvent::Screenshot)
            event.file = (folder / event.file).lexically_normal().string();
    }
    return true;
}

// The reverse of parsing one line: finger 1 down at (160, 240) before frame 12 gives "12 down 1
// 160 240". Kinds without values end after their name.
std::string formatInputEvent(const InputEvent& event)
{
    std::string line = std::to_string(event.frame) + " " + nameOf(event.kind);
    switch (event.kind)
    {
        case InputEvent::Down:
        case InputEvent::Move:
        case InputEvent::Up:
        case InputEvent::Cancel:
            line += " " + std::to_string(event.finger) + " " + number(event.x) + " " + number(event.y);
            break;
        case InputEvent::Tilt: line += " " + number(event.x) + " " + number(event.y) + " " + number(event.z); break;
        case InputEvent::BackKey: line += " back"; break;
        case InputEvent::Screenshot: line += " " + event.file; break;
        case InputEvent::WaitScreen: line += " screen " + std::to_string(event.screen); break;
        case InputEvent::WaitLevel: line += " level " + event.file; break;
        default: break;
    }
    return line;
}

InputRecorder::~InputRecorder()
{
    close();
}

bool InputRecorder::open(const std::string& path, float pointWidth, float pointHeight, std::string& error)
{
    // An earlier recording ends here, even if opening the new one then fails.
    close();
    const std::string header = "# Ondrel input script, recorded. Each line: frame, event, values.\n"
                               "points " +
                               number(pointWidth) + " " + number(pointHeight) + "\n";
    // The path is the user's own choice, so it is taken as it stands, links
    // and all. Opened without waiting: a pipe that no one reads is refused
    // rather than holding the start.
    int fd;
    // Tries again when a signal interrupts the call. With O_NONBLOCK, a pipe without a reader
    // fails at once with ENXIO, which gets its own message below.
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        error = "cannot write '" + path +
                "': " + (errno == ENXIO ? std::string("it is a pipe that no one reads") : std::strerror(errno));
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    // The program's own output or errors (/dev/stdout, /dev/stderr): the
    // lines join what the program prints there, on the same descriptor, so
    // nothing printed before is cut or written over.
    bool shared = false;
    // Device and inode numbers tell whether the opened file is the one behind standard output or
    // standard error, whatever path led to it.
    for (const int standard : {STDOUT_FILENO, STDERR_FILENO})
    {
        struct stat stream;
        if (ok && !shared && ::fstat(standard, &stream) == 0 && stream.st_dev == info.st_dev &&
            stream.st_ino == info.st_ino)
        {
            // A duplicate shares its write position with the original, while the descriptor opened
            // above has its own, starting at 0. Being a separate descriptor, it can also be closed
            // later without closing the program's output.
            const int copy = ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
            ::close(fd);
            fd = copy;
            ok = fd >= 0;
            shared = true;
        }
    }
    // Non-blocking mode was only wanted for opening. Left on, a write to a full pipe would fail
    // instead of waiting for the reader.
    const int status = ok ? ::fcntl(fd, F_GETFL) : -1;
    ok = ok && status != -1 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
    // A regular file of its own starts afresh; a pipe, a terminal or a
    // device is only written to.
    if (ok && !shared && S_ISREG(info.st_mode))
        ok = ::ftruncate(fd, 0) == 0;
    // What the program printed before comes first.
    if (shared)
        std::fflush(stdout);
    if (!ok || !Kestovar::Host::writeAll(fd, header.data(), header.size()))
    {
        // The message is built before the descriptor is closed, since closing could change errno.
        error = "cannot write '" + path + "': " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // The members are set only after the header is written, so a failed open leaves the recorder
    // closed.
    mPath = path;
    mFd = fd;
    mShared = shared;
    return true;
}

void InputRecorder::record(const InputEvent& event)
{
    if (mFd < 0)
        return;
    const std::string line = formatInputEvent(event) + "\n";
    // Text still in the output buffer goes out first, so recorded lines land after what was
    // printed before them.
    if (mShared)
        std::fflush(stdout);
    if (!Kestovar::Host::writeAll(mFd, line.data(), line.size()))
    {
        // Logged before close(), which clears the path the message names. One failed write ends
        // the recording, and later events are ignored until open() succeeds again.
        Kestovar::Host::hostLog(Kestovar::Host::LogLevel::Error,
                                "input recording to '" + mPath + "' stopped: " + std::strerror(errno));
        close();
    }
}

void InputRecorder::close()
{
    if (mFd >= 0)
        ::close(mFd);
    // Marks the recorder as closed, so a second call, such as the destructor's, does not close a
    // descriptor number that may since belong to something else.
    mFd = -1;
    mShared = false;
    mPath.clear();
}

} // namespace Kestovar::Desktop
