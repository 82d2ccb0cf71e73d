// The command line of skorna-cli: what each word list parses to, and what it is refused with.

#include <gtest/gtest.h>

#include "cli/args.h"

namespace {

// Each option gives its name, how many values follow it, the value placeholder used in messages,
// and a help text. --shift takes two values, while --color and --force take none.
const std::vector<cli::OptionSpec> kOptions = {
    {"--dir", 1, "DIR", "installation"}, {"-o", 1, "OUT", "output"},      {"--shift", 2, "X Y", "shift"},
    {"--color", 0, "", "colour"},        {"--force", 0, "", "overwrite"},
};

// Each command gives its name, argument usage, help text, the options it accepts, and the least
// and most positional arguments it takes. render takes one and hit takes exactly three.
const std::vector<cli::CommandSpec> kCommands = {
    {"render", "SCHEME.shm", "draws", "", {"--dir", "-o", "--shift", "--color"}, 1, 1, nullptr},
    {"hit", "SCHEME.shm X Y", "hit test", "", {"--dir"}, 3, 3, nullptr},
    {"demo", "DIR", "demo", "", {"--force"}, 1, 1, nullptr},
};

cli::CommandLine parse(const std::vector<std::string>& args) {
    return cli::parseCommandLine(args, kCommands, kOptions);
}

// Flattens the named options into "name=value=value;" in the container's order. The expectations
// show that order sorted by name: --dir given before --color still comes out second.
std::string named(const cli::Options& o) {
    std::string s;
    for (const auto& [k, values] : o.named) {
        s += k;
        for (const auto& v : values) s += "=" + v;
        s += ";";
    }
    return s;
}

// Joins words with '|', so a failing case can be traced and positional lists compared as one
// string.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& w : v) s += (s.empty() ? "" : "|") + w;
    return s;
}

}  // namespace

TEST(CommandLine, AcceptedForms) {
    using A = cli::CommandLine::Action;
    const struct {
        std::vector<std::string> args;
        A action;
        std::string positional, named;
    } cases[] = {
        {{"--help"}, A::Help, "", ""},
        {{"-h"}, A::Help, "", ""},
        {{"--version"}, A::Version, "", ""},
        {{"render", "s.shm"}, A::Run, "s.shm", ""},
        {{"render", "s.shm", "--help"}, A::CommandHelp, "s.shm", ""},
        {{"demo", "-h"}, A::CommandHelp, "", ""},  // help needs no arguments
        {{"render", "-o", "a.png", "s.shm"}, A::Run, "s.shm", "-o=a.png;"},
        {{"render", "s.shm", "--dir=/x y", "--color"}, A::Run, "s.shm", "--color;--dir=/x y;"},
        {{"render", "s.shm", "--dir="}, A::Run, "s.shm", "--dir=;"},
        {{"render", "s.shm", "--dir", "a", "--dir", "b"},
         A::Run,
         "s.shm",
         "--dir=b;"},  // the last one counts
        // Values may look like options, numbers are arguments.
        {{"render", "s.shm", "--shift", "-10", "-20"}, A::Run, "s.shm", "--shift=-10=-20;"},
        {{"render", "s.shm", "-o", "--color"}, A::Run, "s.shm", "-o=--color;"},
        {{"hit", "s.shm", "-5", "-.5"}, A::Run, "s.shm|-5|-.5", ""},
        // After -- everything is an argument.
        {{"render", "--", "--color"}, A::Run, "--color", ""},
        {{"render", "--color", "--", "-"}, A::Run, "-", "--color;"},
        {{"hit", "--", "-s.shm", "--help", "2"}, A::Run, "-s.shm|--help|2", ""},
    };
    // Parses each word list and compares the action, the positional arguments and the named
    // options. "--dir=/x y" keeps its space because the value arrives as one word.
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const cli::CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(joined(line.options.positional), c.positional);
        EXPECT_EQ(named(line.options), c.named);
        // Only the forms that name a command carry one, and it must be the first word.
        if (c.action == A::Run || c.action == A::CommandHelp) {
            ASSERT_NE(line.command, nullptr);
            EXPECT_EQ(line.command->name, c.args[0]);
        }
    }
}

TEST(CommandLine, RefusedForms) {
    const struct {
        std::vector<std::string> args;
        std::string command, message;
    } cases[] = {
        {{}, "", "no command given"},
        {{"frob"}, "", "unknown command 'frob'"},
        {{"--frob"}, "", "unknown option '--frob'"},
        {{"--version", "render"}, "", "unexpected argument 'render' after --version"},
        {{"--help", "x"}, "", "unexpected argument 'x' after --help"},
        {{"render"}, "render", "render needs SCHEME.shm"},
        {{"hit", "s.shm", "1"}, "hit", "hit needs SCHEME.shm X Y"},
        {{"hit", "s.shm", "1", "2", "3"}, "hit", "unexpected argument '3' (hit needs SCHEME.shm X Y)"},
        {{"render", "s.shm", "--frob"}, "render", "unknown option '--frob'"},
        {{"render", "s.shm", "--frob=1"}, "render", "unknown option '--frob'"},
        {{"render", "s.shm", "--version"}, "render", "unknown option '--version'"},
        {{"render", "s.shm", "-x"}, "render", "unknown option '-x'"},
        {{"render", "s.shm", "--force"}, "render", "option --force does not belong to this command"},
        {{"demo", "d", "--color=1"}, "demo", "option --color does not belong to this command"},
        {{"render", "s.shm", "--color=yes"}, "render", "--color takes no value"},
        {{"render", "s.shm", "--shift=1"}, "render", "--shift takes two values: --shift X Y"},
        {{"render", "s.shm", "--shift", "1"}, "render", "--shift needs two values: --shift X Y"},
        {{"render", "s.shm", "-o"}, "render", "-o needs a value: -o OUT"},
        {{"render", "s.shm", "-o=a.png"}, "render", "unknown option '-o=a.png'"},
    };
    // Each refused form must throw CommandUsageError, whose command holds the command's name once
    // one is recognised and is empty before that. If parse returns instead, the case fails as
    // accepted. "--frob=1" is reported without its value, while "-o=a.png" is reported whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const cli::CommandUsageError& e) {
            EXPECT_EQ(e.command, c.command);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(CommandLine, HelpListsWhatACommandTakes) {
    // programUsage must list every command with its arguments, the options with their
    // placeholders, and --version.
    const std::string all = cli::programUsage(kCommands, kOptions);
    for (const char* word :
         {"render SCHEME.shm", "hit SCHEME.shm X Y", "--shift X Y", "--force", "--version"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    // commandUsage starts with render's usage line and lists only render's own options, so
    // --force, which belongs to demo, is absent.
    const std::string render = cli::commandUsage(kCommands[0], kOptions);
    EXPECT_EQ(render.rfind("Usage: skorna-cli render SCHEME.shm [OPTIONS]\n", 0), 0u) << render;
    EXPECT_NE(render.find("--shift X Y"), std::string::npos);
    EXPECT_EQ(render.find("--force"), std::string::npos);
}
