/*
 * Feeds argument lists to parseCommandLine and checks what comes back: either parsed options with
 * ok set, or an error text the user could act on. The parse helper stands in for the process,
 * supplying the program name and a map in place of the real environment. Tables of rows cover the
 * accepted and refused spellings, and separate tests cover defaults, precedence over the
 * environment, the argc/argv overload and the help text. The tests share no state, so they can run
 * in any order.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Kestovar::Host
{
namespace
{

// The views in `arguments` must stay valid during the call; the callers pass string literals,
// which do. The name "ondrel" given here is the one the expected hints quote, as in "ondrel
// --help".
CommandLineResult parse(std::vector<std::string_view> arguments, std::map<std::string, std::string> env = {})
{
    return parseCommandLine("ondrel", arguments, [env](const char* name) {
        auto found = env.find(name);
        // A variable missing from the map reads as an empty string, so the parser sees no
        // difference between unset and set to nothing.
        return found == env.end() ? std::string() : found->second;
    });
}

// Each row is a whole command line with the options expected from it, unmentioned ones included,
// so an option that disturbs another one shows up too.
TEST(CommandLine, ReadsEveryOptionInBothForms)
{
    struct Case
    {
        std::vector<std::string_view> arguments;
        bool help, version, verbose, headless;
        // The name of the profile that was found, which can differ from what was typed: "iPad2,1"
        // is a model identifier and gives "tablet".
        const char* device;
        const char* content;
        const char* data;
    };
    // The empty row fixes the defaults. Of a repeated option the last one wins, so "phone" then
    // "tablet" gives "tablet". An option is split from its value at the first '=', so
    // "--content=/a=b" keeps "/a=b" whole.
    const Case cases[] = {
        {{}, false, false, false, false, "phone-hd", "", ""},
        {{"--help"}, true, false, false, false, "phone-hd", "", ""},
        {{"-h"}, true, false, false, false, "phone-hd", "", ""},
        {{"--version", "--verbose"}, false, true, true, false, "phone-hd", "", ""},
        {{"--device", "tablet-hd", "--headless"}, false, false, false, true, "tablet-hd", "", ""},
        {{"--device=player-2g"}, false, false, false, false, "player-2g", "", ""},
        {{"--device", "iPad2,1"}, false, false, false, false, "tablet", "", ""},
        {{"--content", "/c", "--data-dir=/d"}, false, false, false, false, "phone-hd", "/c", "/d"},
        {{"--device", "phone", "--device", "tablet"}, false, false, false, false, "tablet", "", ""},
        {{"--content=/a=b"}, false, false, false, false, "phone-hd", "/a=b", ""},
    };
    for (const Case& c : cases)
    {
        std::string label;
        for (std::string_view a : c.arguments)
        {
            label += std::string(a) + " ";
        }
        // Names the failing row by its arguments; the label is blank for the row without
        // arguments.
        SCOPED_TRACE(label);
        CommandLineResult result = parse(c.arguments);
        // A fatal check: a row that does not parse ends the test here, and the rows after it are
        // not run.
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.options.help, c.help);
        EXPECT_EQ(result.options.version, c.version);
        EXPECT_EQ(result.options.verbose, c.verbose);
        EXPECT_EQ(result.options.headless, c.headless);
        // Must be fatal, because the next check reads through the pointer.
        ASSERT_NE(result.options.device, nullptr);
        EXPECT_STREQ(result.options.device->name, c.device);
        EXPECT_EQ(result.options.contentDir, c.content);
        EXPECT_EQ(result.options.dataDir, c.data);
    }
}

// One long command line mixes the two value forms with plain flags, which shows that a value taken
// from the next argument leaves the following option intact.
TEST(CommandLine, ReadsTheRunOptions)
{
    CommandLineResult result = parse({"--frames", "120", "--fixed-step", "--screenshot=shot.png", "--script", "in.txt",
                                      "--record", "out.txt", "--open-links", "--level=levels/basin.png", "--fill-every",
                                      "8", "--dev-content", "dev", "--dev-buttons"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.options.frames, 120);
    EXPECT_TRUE(result.options.fixedStep);
    EXPECT_EQ(result.options.screenshot, "shot.png");
    EXPECT_EQ(result.options.script, "in.txt");
    EXPECT_EQ(result.options.record, "out.txt");
    EXPECT_TRUE(result.options.openLinks);
    EXPECT_EQ(result.options.level, "levels/basin.png");
    EXPECT_EQ(result.options.fillEvery, 8);
    EXPECT_EQ(result.options.devContent, "dev");
    EXPECT_TRUE(result.options.devButtons);

    // With no arguments, 0 stands for "not given" in frames and screen. That stays unambiguous
    // because a typed 0 is refused for both, as the table of mistakes checks.
    CommandLineResult plain = parse({});
    EXPECT_EQ(plain.options.frames, 0) << "no limit";
    EXPECT_FALSE(plain.options.fixedStep);
    EXPECT_FALSE(plain.options.openLinks);
    EXPECT_TRUE(plain.options.level.empty()) << "the title";
    EXPECT_EQ(plain.options.fillEvery, 1) << "every frame filled";
    EXPECT_EQ(plain.options.screen, 0) << "no screen pushed";
    EXPECT_TRUE(plain.options.screenProps.empty());
    EXPECT_TRUE(plain.options.devContent.empty()) << "no development folder";
    EXPECT_FALSE(plain.options.devButtons) << "the menus' developer buttons hidden";
}

// The first property comes before "--screen" and is still accepted, so whether a screen was named
// can be decided only once the whole line has been read.
TEST(CommandLine, ScreenTakesItsPropertiesInOrder)
{
    CommandLineResult result =
        parse({"--screen-prop", "PuppetShowFile=/PuppetShows/intro_01.ps", "--screen", "15",
               "--screen-prop=IsMystery=", "--screen-prop", "Title=a=b", "--screen-prop", "PackIndex=-1"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.options.screen, 15);
    using Entry = std::pair<std::string, std::string>;
    // The vector comparison checks order as well as content. "--screen-prop=IsMystery=" is split
    // twice: first into the option and "IsMystery=", then into the key and an empty value.
    const std::vector<Entry> expected = {
        {"PuppetShowFile", "/PuppetShows/intro_01.ps"}, {"IsMystery", ""}, {"Title", "a=b"}, {"PackIndex", "-1"}};
    EXPECT_EQ(result.options.screenProps, expected) << "the first '=' splits; an empty value is a value";
}

TEST(CommandLine, OptionsWinOverTheEnvironment)
{
    std::map<std::string, std::string> env = {
        {"KESTOVAR_DEVICE", "tablet"}, {"KESTOVAR_CONTENT_DIR", "/env/c"}, {"KESTOVAR_DATA_DIR", "/env/d"}};
    CommandLineResult fromEnvironment = parse({}, env);
    ASSERT_TRUE(fromEnvironment.ok) << fromEnvironment.error;
    EXPECT_STREQ(fromEnvironment.options.device->name, "tablet");
    EXPECT_EQ(fromEnvironment.options.contentDir, "/env/c");
    EXPECT_EQ(fromEnvironment.options.dataDir, "/env/d");
    // These flags record where a folder came from, which the path alone cannot tell.
    EXPECT_TRUE(fromEnvironment.options.contentDirFromEnvironment);
    EXPECT_TRUE(fromEnvironment.options.dataDirFromEnvironment);

    // The same environment is passed again, so any difference from the first result comes from the
    // options.
    CommandLineResult fromOptions = parse({"--device", "phone", "--content", "/c", "--data-dir", "/d"}, env);
    ASSERT_TRUE(fromOptions.ok) << fromOptions.error;
    EXPECT_STREQ(fromOptions.options.device->name, "phone");
    EXPECT_EQ(fromOptions.options.contentDir, "/c");
    EXPECT_EQ(fromOptions.options.dataDir, "/d");
    EXPECT_FALSE(fromOptions.options.contentDirFromEnvironment) << "the option's folder";
    EXPECT_FALSE(fromOptions.options.dataDirFromEnvironment);
    EXPECT_TRUE(fromOptions.options.cloudDir.empty()) << "no cloud store unless one is named";
    EXPECT_EQ(parse({"--cloud-dir=/shared"}, env).options.cloudDir, "/shared");

    // A good option makes a bad environment value harmless.
    CommandLineResult overridden = parse({"--device", "phone"}, {{"KESTOVAR_DEVICE", "nonsense"}});
    // Alone, an unknown device in the variable is an error, so the variable may be judged only
    // when no "--device" was given.
    EXPECT_TRUE(overridden.ok) << overridden.error;
}

TEST(CommandLine, MistakesAreErrorsWithAHint)
{
    struct Case
    {
        std::vector<std::string_view> arguments;
        std::map<std::string, std::string> env;
        // Pieces that must each occur somewhere in the error; the rest of the wording is free to
        // change.
        std::vector<const char*> expected;
    };
    // Near misses get a suggestion, whether letters are swapped ("--devcie"), missing ("--verbse")
    // or cut off ("--head"). "-5" after "--frames" is taken as its value and then refused as a
    // number, not read as an option. "12abc" shows that trailing characters count, and 99999999999
    // is too large for a 32-bit int. "--device=" counts as having no value, unlike the empty
    // property value accepted above.
    const Case cases[] = {
        {{"--devcie", "phone"}, {}, {"unknown option '--devcie'", "did you mean '--device'?", "ondrel --help"}},
        {{"--head"}, {}, {"did you mean '--headless'?"}},
        {{"--verbse"}, {}, {"did you mean '--verbose'?"}},
        {{"--frobnicate"}, {}, {"unknown option '--frobnicate'", "ondrel --help"}},
        {{"-x"}, {}, {"unknown option '-x'"}},
        {{"level.xml"}, {}, {"unexpected argument 'level.xml'", "ondrel --help"}},
        {{"-"}, {}, {"unexpected argument '-'"}},
        {{"--device"}, {}, {"'--device' needs a NAME"}},
        {{"--device="}, {}, {"'--device' needs a NAME"}},
        {{"--content"}, {}, {"'--content' needs a DIR"}},
        {{"--headless=yes"}, {}, {"'--headless' takes no value"}},
        {{"--frames", "0"}, {}, {"'--frames' needs a whole number of frames from 1 up, not '0'"}},
        {{"--frames", "-5"}, {}, {"'--frames' needs a whole number"}},
        {{"--frames", "12abc"}, {}, {"'--frames' needs a whole number"}},
        {{"--frames", "99999999999"}, {}, {"'--frames' needs a whole number"}},
        {{"--screenshot"}, {}, {"'--screenshot' needs a FILE"}},
        {{"--fill-every", "0"}, {}, {"'--fill-every' needs a whole number of frames from 1 up, not '0'"}},
        {{"--fill-every=x"}, {}, {"'--fill-every' needs a whole number"}},
        {{"--fixed-step=1"}, {}, {"'--fixed-step' takes no value"}},
        {{"--screen", "0"}, {}, {"'--screen' needs a screen id from 1 up, not '0'"}},
        {{"--screen", "title"}, {}, {"'--screen' needs a screen id"}},
        {{"--screen", "15", "--screen-prop", "NoValue"}, {}, {"'--screen-prop' needs KEY=VALUE, not 'NoValue'"}},
        {{"--screen", "15", "--screen-prop", "=1"}, {}, {"'--screen-prop' needs KEY=VALUE"}},
        {{"--screen-prop", "A=1"}, {}, {"'--screen-prop' needs a '--screen ID'"}},
        {{"--frame", "3"}, {}, {"did you mean '--frames'?"}},
        {{"--device", "nokia"}, {}, {"unknown device 'nokia'", "tablet-hd", "phone-hd"}},
        {{}, {{"KESTOVAR_DEVICE", "nokia"}}, {"unknown device 'nokia' in KESTOVAR_DEVICE"}},
    };
    for (const Case& c : cases)
    {
        std::string label;
        for (std::string_view a : c.arguments)
        {
            label += std::string(a) + " ";
        }
        SCOPED_TRACE(label);
        CommandLineResult result = parse(c.arguments, c.env);
        // Not fatal, so the message pieces and the remaining rows are still checked.
        EXPECT_FALSE(result.ok);
        for (const char* part : c.expected)
        {
            EXPECT_NE(result.error.find(part), std::string::npos) << result.error;
        }
    }
}

// The program path must not be parsed, since a bare word is an unexpected argument, and the hint
// must give the short name instead of that path.
TEST(CommandLine, ArgvFormSkipsTheProgramPath)
{
    const char* argv[] = {"/usr/games/ondrel", "--bogus"};
    // The lookup answers with an empty string for any name, which keeps the real environment of
    // the machine out of the test.
    CommandLineResult result = parseCommandLine(2, argv, [](const char*) { return std::string(); });
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("try 'ondrel --help'"), std::string::npos) << result.error;
}

// The option list is kept by hand, so a new option has to be added here to be covered.
// Placeholders such as NAME are part of the text looked for.
TEST(CommandLine, HelpListsEveryOptionAndDevice)
{
    std::string help = commandLineHelp("ondrel", "A game.");
    for (const char* option : {"--help",          "--version",         "--verbose",
                               "--device NAME",   "--headless",        "--content DIR",
                               "--data-dir DIR",  "KESTOVAR_DEVICE",   "--frames N",
                               "--fixed-step",    "--screenshot FILE", "--script FILE",
                               "--record FILE",   "--level FILE",      "--open-links",
                               "--fill-every N",  "--screen ID",       "--screen-prop KEY=VALUE",
                               "--cloud-dir DIR", "--dev-content DIR", "--dev-buttons"})
    {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // Walking the table itself covers a newly added device without a change here. The model
    // identifier must be listed too, because "--device" accepts it.
    for (const DeviceProfile& device : deviceTable())
    {
        EXPECT_NE(help.find(device.name), std::string::npos) << device.name;
        EXPECT_NE(help.find(device.modelIdentifier), std::string::npos) << device.modelIdentifier;
    }
}

} // namespace
} // namespace Kestovar::Host
