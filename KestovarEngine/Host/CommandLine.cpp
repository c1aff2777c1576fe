/*
 * Turns the program's arguments into HostOptions and prints the help text, both from one option
 * table. The argc/argv overload strips the program's path and passes views on to the main parser,
 * which checks each argument against the table, stores its value and stops at the first mistake
 * with a message in result.error. Environment variables are asked only after the arguments, for
 * the device and the two folders no option named. The caller must look at result.ok first, since
 * on a mistake the options may be half filled.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace Kestovar::Host
{

namespace
{

// One row serves three readers: the parser learns from valueName whether to expect a value,
// closestOption searches the names, and commandLineHelp prints the rows.
struct OptionSpec
{
    const char* name;
    const char* valueName; // null for a flag
    const char* help;
};

// The order here is the order in the help, and it settles ties in closestOption. Each name also
// needs its branch in parseCommandLine: a row without one would be accepted and then have no
// effect.
constexpr OptionSpec kOptions[] = {
    {"--help", nullptr, "print this help and stop"},
    {"--version", nullptr, "print the version and stop"},
    {"--verbose", nullptr, "also print the debug log lines (loading, screens, services) on standard error"},
    {"--device", "NAME", "run as this device (see below; also KESTOVAR_DEVICE)"},
    {"--headless", nullptr, "draw off-screen, without a window"},
    {"--content", "DIR", "read the game's content from DIR, which must hold it (also KESTOVAR_CONTENT_DIR)"},
    {"--data-dir", "DIR", "keep saves and downloads in DIR, made when missing (also KESTOVAR_DATA_DIR)"},
    {"--cloud-dir", "DIR", "keep the cloud progress store in DIR, shared by runs standing for other devices"},
    {"--frames", "N", "stop after N frames"},
    {"--fixed-step", nullptr, "advance every frame by one fixed step (reproducible runs)"},
    {"--fill-every", "N", "fill the pixels of one frame in N only, the rest runs as ever (quick replays)"},
    {"--screenshot", "FILE", "save the last frame as a PNG image"},
    {"--script", "FILE", "play the timed input events in FILE"},
    {"--record", "FILE", "write this run's input events to FILE (as --script reads them)"},
    {"--level", "FILE", "play the level image FILE at once (in a folder named Levels, objects in its .xml)"},
    {"--edit", "FILE", "open the level editor on the level image FILE (in a folder named Levels)"},
    {"--dev-content", "DIR", "read content from DIR/Content ahead of the game's, and upload the editors' saves there"},
    {"--open-links", nullptr, "open outside links in the browser"},
    {"--dev-buttons", nullptr,
     "show the title's and main menu's developer buttons (test screens), as a development build does"},
    {"--screen", "ID", "push the screen ID once the title menu is up (development)"},
    {"--screen-prop", "KEY=VALUE", "a property for --screen's screen; may repeat"},
};

// A whole number from 1 to a billion, or 0 when the text is anything else.
int positiveCount(std::string_view text)
{
    // The length limit comes before the arithmetic: ten digits reach at most 9999999999, which
    // fits a long long, so the loop cannot overflow. It also refuses longer texts padded with
    // zeros.
    if (text.empty() || text.size() > 10)
    {
        return 0;
    }
    long long value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
        {
            // Signs, spaces and decimal points end here too, so "+5" and "1.5" both give 0.
            return 0;
        }
        // For "42" the value goes from 0 to 4 and then to 4 * 10 + 2 = 42.
        value = value * 10 + (c - '0');
    }
    // The upper bound is checked before the cast, so the number fits an int. The text "0" gives
    // the same 0 as a malformed one, and callers treat both as a mistake.
    return value >= 1 && value <= 1000000000 ? static_cast<int>(value) : 0;
}

// The number of single-character insertions, deletions and replacements that turn one text into
// the other. It keeps one row of the usual table: after round i, row[j] is the distance between
// the first i characters of `a` and the first j of `b`. "--frame" against "--frames" gives 1.
size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
    {
        // An empty beginning of `a` needs j insertions to become j characters of `b`.
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i)
    {
        // Holds the previous round's row[j - 1], which the inner loop has already overwritten by
        // the time it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            // Saved before the next line replaces it; it becomes the diagonal of the next column.
            size_t above = row[j];
            // In order: drop a character of `a`, insert one of `b`, or go on from the diagonal,
            // which costs nothing when the two characters are equal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option the user most likely meant, or null.
const char* closestOption(std::string_view typed)
{
    // Two searches run side by side: names that begin with the typed text, and the name with the
    // fewest edits. A beginning counts only when it fits a single option.
    const char* prefixMatch = nullptr;
    int prefixMatches = 0;
    const char* nearest = nullptr;
    size_t nearestDistance = 3; // at most two edits away
    for (const OptionSpec& option : kOptions)
    {
        std::string_view name = option.name;
        // The text must be longer than "--", which every name in the table begins with.
        if (typed.size() > 2 && name.starts_with(typed))
        {
            prefixMatch = option.name;
            ++prefixMatches;
        }
        size_t distance = editDistance(typed, name);
        // Strictly less, so the earlier row wins a tie.
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = option.name;
        }
    }
    // "--vers" begins only "--version", which is three edits away and would be missed by distance
    // alone. "--scree" begins three names, so the nearest one, "--screen" at one edit, is
    // suggested.
    return prefixMatches == 1 ? prefixMatch : nearest;
}

std::string helpHint(std::string_view program)
{
    return "try '" + std::string(program) + " --help'";
}

// Exact names only: a shortened option is not accepted, merely used for a suggestion. The pointer
// leads into the constant table and stays valid.
const OptionSpec* findOption(std::string_view name)
{
    for (const OptionSpec& option : kOptions)
    {
        if (name == option.name)
        {
            return &option;
        }
    }
    return nullptr;
}

// `from` follows the closing quote directly, so a text that is not empty must bring its own
// leading space.
std::string unknownDevice(std::string_view name, std::string_view from)
{
    return "unknown device '" + std::string(name) + "'" + std::string(from) + "; the devices are " + deviceNameList();
}

} // namespace

// Options may come in any order, and a repeated one replaces its earlier value, except
// "--screen-prop", which adds another pair. An argument wins over its environment variable.
CommandLineResult parseCommandLine(std::string_view program, std::span<const std::string_view> arguments,
                                   const EnvironmentLookup& environment)
{
    CommandLineResult result;
    HostOptions& options = result.options;
    std::string deviceName;

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        std::string_view argument = arguments[i];
        // The one short form; rewriting the local view lets the rest of the loop treat it as the
        // long name.
        if (argument == "-h")
        {
            argument = "--help";
        }
        // There are no positional arguments, so a bare word, an empty text and a lone "-" are all
        // refused here.
        if (!argument.starts_with("-") || argument == "-")
        {
            result.error = "unexpected argument '" + std::string(argument) + "'; " + helpHint(program);
            return result;
        }
        std::string_view name = argument;
        // Being optional, it tells "--frames=" (a value that is empty) from "--frames" (none
        // given, so look at the next argument).
        std::optional<std::string_view> inlineValue;
        // Only the first '=' splits: "--screen-prop=A=b" gives the name "--screen-prop" and the
        // value "A=b".
        if (size_t equals = argument.find('='); equals != std::string_view::npos)
        {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const OptionSpec* option = findOption(name);
        if (!option)
        {
            result.error = "unknown option '" + std::string(name) + "'";
            if (const char* guess = closestOption(name))
            {
                result.error += "; did you mean '" + std::string(guess) + "'?";
            }
            result.error += "\n" + helpHint(program);
            return result;
        }
        std::string_view value;
        if (option->valueName)
        {
            if (inlineValue)
            {
                value = *inlineValue;
            }
            else if (i + 1 < arguments.size())
            {
                // Advancing i consumes the next argument whatever it looks like: in "--script
                // --verbose" the second word is the file name.
                value = arguments[++i];
            }
            // Catches both an option at the end of the line and an empty value, so the branches
            // below can count on some text.
            if (value.empty())
            {
                result.error =
                    "option '" + std::string(name) + "' needs a " + option->valueName + "; " + helpHint(program);
                return result;
            }
        }
        else if (inlineValue)
        {
            // "--headless=1" is a mistake and is not quietly read as the flag.
            result.error = "option '" + std::string(name) + "' takes no value; " + helpHint(program);
            return result;
        }

        if (name == "--help")
        {
            // Only noted: the remaining arguments and the device are still checked, so a later
            // mistake is reported even with "--help".
            options.help = true;
        }
        else if (name == "--version")
        {
            options.version = true;
        }
        else if (name == "--verbose")
        {
            options.verbose = true;
        }
        else if (name == "--headless")
        {
            options.headless = true;
        }
        else if (name == "--device")
        {
            deviceName = value;
            // Looked up at once, so an unknown name is reported here; a device that is set also
            // keeps KESTOVAR_DEVICE from being asked.
            options.device = findDevice(value);
            if (!options.device)
            {
                result.error = unknownDevice(value, "");
                return result;
            }
        }
        else if (name == "--content")
        {
            options.contentDir = std::string(value);
        }
        else if (name == "--data-dir")
        {
            options.dataDir = std::string(value);
        }
        else if (name == "--cloud-dir")
        {
            options.cloudDir = std::string(value);
        }
        else if (name == "--frames")
        {
            options.frames = positiveCount(value);
            // 0 is positiveCount's answer for any unusable text.
            if (options.frames == 0)
            {
                result.error = "option '--frames' needs a whole number of frames from 1 up, not '" +
                               std::string(value) + "'; " + helpHint(program);
                return result;
            }
        }
        else if (name == "--fill-every")
        {
            options.fillEvery = positiveCount(value);
            if (options.fillEvery == 0)
            {
                result.error = "option '--fill-every' needs a whole number of frames from 1 up, not '" +
                               std::string(value) + "'; " + helpHint(program);
                return result;
            }
        }
        else if (name == "--fixed-step")
        {
            options.fixedStep = true;
        }
        else if (name == "--screenshot")
        {
            options.screenshot = std::string(value);
        }
        else if (name == "--script")
        {
            options.script = std::string(value);
        }
        else if (name == "--record")
        {
            options.record = std::string(value);
        }
        else if (name == "--level")
        {
            options.level = std::string(value);
        }
        else if (name == "--edit")
        {
            options.edit = std::string(value);
        }
        else if (name == "--dev-content")
        {
            options.devContent = std::string(value);
        }
        else if (name == "--open-links")
        {
            options.openLinks = true;
        }
        else if (name == "--dev-buttons")
        {
            options.devButtons = true;
        }
        else if (name == "--screen")
        {
            options.screen = positiveCount(value);
            // Refusing 0 keeps it free to mean "no screen asked for", which the check after the
            // loop relies on.
            if (options.screen == 0)
            {
                result.error = "option '--screen' needs a screen id from 1 up, not '" + std::string(value) + "'; " +
                               helpHint(program);
                return result;
            }
        }
        else if (name == "--screen-prop")
        {
            const size_t equals = value.find('=');
            // The key must not be empty, but the value may be: "A=" gives the pair "A" and "". A
            // value may hold further '=' signs, as "A=b=c" gives "b=c".
            if (equals == std::string_view::npos || equals == 0)
            {
                result.error =
                    "option '--screen-prop' needs KEY=VALUE, not '" + std::string(value) + "'; " + helpHint(program);
                return result;
            }
            options.screenProps.emplace_back(std::string(value.substr(0, equals)),
                                             std::string(value.substr(equals + 1)));
        }
    }
    // Checked after the loop, so "--screen-prop" may stand before its "--screen".
    if (!options.screenProps.empty() && options.screen == 0)
    {
        result.error = "option '--screen-prop' needs a '--screen ID' to go with; " + helpHint(program);
        return result;
    }

    if (!options.device)
    {
        std::string fromEnvironment = environment("KESTOVAR_DEVICE");
        // An empty answer counts as not set and leads to the default device.
        if (fromEnvironment.empty())
        {
            options.device = &defaultDevice();
        }
        else if (!(options.device = findDevice(fromEnvironment)))
        {
            // The condition above assigns and tests at once: a known name has set the device, and
            // only an unknown one comes here.
            result.error = unknownDevice(fromEnvironment, " in KESTOVAR_DEVICE");
            return result;
        }
    }
    if (options.contentDir.empty())
    {
        options.contentDir = environment("KESTOVAR_CONTENT_DIR");
        // Records where the folder came from; it stays false when the variable gave nothing and
        // the folder is still empty.
        options.contentDirFromEnvironment = !options.contentDir.empty();
    }
    if (options.dataDir.empty())
    {
        options.dataDir = environment("KESTOVAR_DATA_DIR");
        options.dataDirFromEnvironment = !options.dataDir.empty();
    }
    // The only place that sets ok: each return above leaves with an error text instead.
    result.ok = true;
    return result;
}

// Adapts main's arguments. The views borrow argv's characters for the length of the call, and the
// parser copies the paths it keeps into strings.
CommandLineResult parseCommandLine(int argc, const char* const* argv, const EnvironmentLookup& environment)
{
    std::string_view program = argc > 0 && argv[0] ? std::string_view(argv[0]) : std::string_view("program");
    // "/usr/bin/game" becomes "game".
    if (size_t slash = program.rfind('/'); slash != std::string_view::npos)
    {
        program.remove_prefix(slash + 1);
    }
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i)
    {
        // A null entry becomes an empty text, which the parser refuses as an unexpected argument,
        // since a view cannot be built from null.
        arguments.emplace_back(argv[i] ? argv[i] : "");
    }
    return parseCommandLine(program, arguments, environment);
}

// Builds the whole text and prints nothing itself. Options, exit codes and devices come from the
// tables and constants the program uses, so they follow a change there; the part about scripts is
// plain text to be kept in step by hand.
std::string commandLineHelp(std::string_view program, std::string_view summary)
{
    std::string text = "Usage: " + std::string(program) + " [OPTION]...\n";
    if (!summary.empty())
    {
        text += std::string(summary) + "\n";
    }
    text += "\nOptions:\n";
    // Reused for every formatted line. snprintf cuts what does not fit, line break included; an
    // option row spends 22 characters besides its help, which leaves 233 for that text.
    char line[256];
    for (const OptionSpec& option : kOptions)
    {
        std::string left = option.name;
        if (option.valueName)
        {
            left += std::string(" ") + option.valueName;
        }
        // "--data-dir DIR" has 14 characters and shares the line with its help. "--screen-prop
        // KEY=VALUE" has 23, so it is printed alone, and the emptied `left` pads the help to the
        // same column.
        if (left.size() > 18)
        {
            // A long name takes a line of its own, so the help texts stay in one column.
            text += "  " + left + "\n";
            left.clear();
        }
        std::snprintf(line, sizeof line, "  %-18s %s\n", left.c_str(), option.help);
        text += line;
    }
    // Appended directly and not through `line`, so its length is not bound by that buffer and a
    // '%' would need no doubling.
    text += "\nScripts (--script, --record) hold one event per line, each after the number F of\n"
            "the frame it comes before (the first frame drawn is 0); '#' starts a comment:\n"
            "  points W H                 the point space of the positions that follow\n"
            "  F down|move|up|cancel N X Y  finger N at (X, Y) points from the top left\n"
            "  F tilt X Y Z               the accelerometer, in g (resting: 0 -1 0)\n"
            "  F key back                 the back key\n"
            "  F background, F foreground the game leaves the foreground, comes back\n"
            "  F screenshot FILE          save the frame as a PNG in the script's folder\n"
            "  F texts                    print the texts the top screen shows\n"
            "  F captions                 ... each with the height it is drawn at\n"
            "  F fit                      print the top screen's texts that do not fit\n"
            "  F covered                  ... those a picture covers or that run into another\n"
            "  F pictures                 print the top screen's pictures with their sizes\n"
            "  F screens                  print the screens on the stack, bottom first\n"
            "  F wait screen ID           hold the script until screen ID is on top\n"
            "  F wait level NAME          ... or until the level NAME is being played\n"
            "  F quit                     stop before frame F\n"
            "(the source's platforms/desktop/common/InputScript.h says more)\n";
    text += "\nExit codes:\n";
    // The numbers are filled in from the constants, so the help cannot name a different code than
    // they hold.
    std::snprintf(line, sizeof line,
                  "  %d  the run ended as asked: the window closed, the game or the script ended it,\n"
                  "     or the frames of --frames were drawn\n",
                  kExitDone);
    text += line;
    std::snprintf(line, sizeof line, "  %d  no graphics, or no content or data folder where none was named\n",
                  kExitFailure);
    text += line;
    std::snprintf(line, sizeof line,
                  "  %d  a mistake in the options, or a folder or file they name or the game needs\n"
                  "     that cannot be used (content without a file a start needs, a script, ...)\n",
                  kExitMistake);
    text += line;
    std::snprintf(line, sizeof line,
                  "  %d  a headless run ended because no frame was drawn for %d seconds with the\n"
                  "     game in the foreground (a page or an answer it waited for never came)\n",
                  kExitNoFrames, kNoFrameSeconds);
    text += line;
    text += "\nDevices (default " + std::string(defaultDevice().name) + "; a model identifier works too):\n";
    for (const DeviceProfile& device : deviceTable())
    {
        // The widths only pad: a longer name or identifier pushes the rest of its row to the right
        // and is not cut by them.
        std::snprintf(line, sizeof line, "  %-11s %-10s %s, %dx%d pixels\n", device.name, device.modelIdentifier,
                      device.description, device.pixelWidth(), device.pixelHeight());
        text += line;
    }
    return text;
}

} // namespace Kestovar::Host
