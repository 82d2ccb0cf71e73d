/*
 * Parses skorna-cli's argument words against tables of CommandSpec and OptionSpec, and builds both
 * help texts from the same tables. parseCommandLine first handles the words that stand alone (help
 * and version), then finds the command by the first word. It then sorts the remaining words into
 * positional arguments and named options, checking each option against the command's own list, and
 * last checks the positional count against minArgs and maxArgs. Every refusal is a
 * CommandUsageError that names the command once it is known. programUsage and commandUsage lay out
 * their entries through appendOptionLine, which passes each help text through tx.
 */
#include "cli/args.h"

#include <algorithm>

#include "platform/texts.h"

namespace cli {

namespace {

using platform::tx;

// "-12" and "-0.5" are values (coordinates, shifts), not options.
bool looksLikeOption(const std::string& a) {
    // Examples: "-12" and "-.5" are values, "-" alone has size 1 and is positional, while "--zoom"
    // and "--" both count as options, so "--" reaches the option branch of the loop.
    return a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.';
}

const OptionSpec* findOption(const std::vector<OptionSpec>& options, std::string_view name) {
    const auto it =
        std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.name == name; });
    return it == options.end() ? nullptr : &*it;
}

// It is only called with arity 1 or 2, so anything other than 1 reads as two values.
std::string valueCount(int arity) {
    return arity == 1 ? "a value" : "two values";
}

std::string optionTitle(const OptionSpec& o) {
    std::string t(o.name);
    if (o.arity > 0) t += ' ' + std::string(o.values);
    return t;
}

// Columns on the terminal: one per character, whatever its UTF-8 length.
size_t columns(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte Cyrillic
    // letter counts as one column.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The help's texts are in the catalogue as written here and in the command table, each whole, so
// that each comes out in the locale's language; names, options and placeholders stay as they are.
void appendOptionLine(std::string& out, const std::string& title, std::string_view help) {
    // The title is measured in bytes. A 14-byte title such as "--zoom PERCENT" gets 8 spaces of
    // padding to reach column 24, while a title of 22 bytes or more puts its help on the next
    // line, indented 24.
    constexpr size_t kColumn = 24;
    out += "  " + title;
    if (title.size() + 2 < kColumn)
        out += std::string(kColumn - title.size() - 2, ' ');
    else
        out += "\n" + std::string(kColumn, ' ');
    // The translated help may span several lines; after each newline the next line is indented to
    // the same column.
    for (char c : tx(std::string(help))) {
        out += c;
        if (c == '\n') out += std::string(kColumn, ' ');
    }
    out += '\n';
}

std::string argumentsNeeded(const CommandSpec& c) {
    return std::string(c.name) + " needs " + std::string(c.arguments);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::vector<CommandSpec>& commands,
                             const std::vector<OptionSpec>& options) {
    CommandLine line;
    // An empty command name in the error means no command's help can be hinted at.
    if (args.empty()) throw CommandUsageError({}, "no command given");
    const std::string& first = args[0];
    if (first == "-h" || first == "--help") {
        if (args.size() > 1)
            throw CommandUsageError({}, "unexpected argument '" + args[1] + "' after " + first);
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (first == "--version") {
        if (args.size() > 1)
            throw CommandUsageError({}, "unexpected argument '" + args[1] + "' after --version");
        line.action = CommandLine::Action::Version;
        return line;
    }
    // An option given before any command is reported as an unknown option, not as an unknown
    // command.
    if (looksLikeOption(first)) throw CommandUsageError({}, "unknown option '" + first + "'");
    const auto command =
        std::find_if(commands.begin(), commands.end(), [&](const CommandSpec& c) { return c.name == first; });
    if (command == commands.end()) throw CommandUsageError({}, "unknown command '" + first + "'");
    line.command = &*command;
    const std::string name(command->name);
    // fail always throws, so the code after each call relies on the check having passed; for
    // example, opt is used only once it is known not to be null.
    const auto fail = [&](const std::string& what) { throw CommandUsageError(name, what); };

    bool help = false;
    bool optionsEnded = false;
    Options& o = line.options;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--" every word is positional, even "-h". Positional words may also be mixed
        // freely among the options.
        if (optionsEnded || !looksLikeOption(a)) {
            o.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Help is only noted and the scan goes on, so an unknown option later still fails; with
        // help, the positional count is never checked.
        if (a == "-h" || a == "--help") {
            help = true;
            continue;
        }
        // Only long options split on '=': "--zoom=150" gives name "--zoom" and value "150", while
        // "-o=x" stays whole as its name and is refused as unknown.
        const size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string optName = a.substr(0, eq);
        const OptionSpec* opt = findOption(options, optName);
        if (!opt) fail("unknown option '" + optName + "'");
        if (std::find(command->options.begin(), command->options.end(), opt->name) == command->options.end())
            fail("option " + optName + " does not belong to this command");
        // A repeated option replaces its earlier values: "--zoom 50 --zoom 80" leaves only "80".
        auto& values = o.named[optName];
        values.clear();
        if (eq != std::string::npos) {
            if (opt->arity != 1)
                fail(opt->arity == 0
                         ? optName + " takes no value"
                         : optName + " takes " + valueCount(opt->arity) + ": " + optionTitle(*opt));
            values.push_back(a.substr(eq + 1));
            continue;
        }
        // The next arity words are taken as they are, even if they look like options, so "--at 10
        // -5" gives "10" and "-5".
        for (int k = 0; k < opt->arity; ++k) {
            if (i + 1 >= args.size())
                fail(optName + " needs " + valueCount(opt->arity) + ": " + optionTitle(*opt));
            values.push_back(args[++i]);
        }
    }
    if (help) {
        line.action = CommandLine::Action::CommandHelp;
        return line;
    }
    const auto count = static_cast<int>(o.positional.size());
    // Example: with minArgs 1 and no positional words, the message is the command's name followed
    // by "needs" and its argument text.
    if (count < command->minArgs) fail(argumentsNeeded(*command));
    if (count > command->maxArgs) {
        // With maxArgs 0 the first word is the offending one; otherwise positional[maxArgs] is the
        // first word too many, e.g. index 2 when maxArgs is 2.
        if (command->maxArgs == 0) fail("unexpected argument '" + o.positional[0] + "'");
        fail("unexpected argument '" + o.positional[static_cast<size_t>(command->maxArgs)] + "' (" +
             argumentsNeeded(*command) + ")");
    }
    return line;
}

std::string programUsage(const std::vector<CommandSpec>& commands, const std::vector<OptionSpec>& options) {
    const std::string usage = tx("Usage: ");
    // The indent is counted in columns, not bytes, so the second and third usage lines line up
    // under a translated "Usage: ".
    const std::string indent(columns(usage), ' ');
    std::string out =
        usage + "skorna-cli COMMAND [ARGS] [OPTIONS]\n" + indent + "skorna-cli COMMAND --help\n" + indent +
        "skorna-cli --version\n\n" +
        tx("Reads scheme files, fragment libraries and tables of a Skorna installation.\n"
           "JSON goes to standard output (UTF-8). The exit status is 0 on success, 1 when the\n"
           "command fails (the message goes to standard error) and 2 for a wrong command line.") +
        "\n\n" + tx("Commands:") + "\n";
    for (const auto& c : commands) {
        std::string title(c.name);
        if (!c.arguments.empty()) title += ' ' + std::string(c.arguments);
        appendOptionLine(out, title, c.summary);
    }
    out += "\n" + tx("Options (each command takes those its --help lists; --name=VALUE also works):") + "\n";
    for (const auto& o : options) appendOptionLine(out, optionTitle(o), o.help);
    // Help and version are not in the option table, so their lines are added by hand after it.
    appendOptionLine(out, "-h, --help", "show the help (of a command, after its name)");
    appendOptionLine(out, "--version", "show the version");
    return out;
}

std::string commandUsage(const CommandSpec& command, const std::vector<OptionSpec>& options) {
    std::string out = tx("Usage: ") + "skorna-cli " + std::string(command.name);
    if (!command.arguments.empty()) out += ' ' + std::string(command.arguments);
    if (!command.options.empty()) out += " [OPTIONS]";
    out += "\n\n" + tx(std::string(command.summary)) + "\n";
    if (!command.details.empty()) out += tx(std::string(command.details)) + "\n";
    out += "\n" + tx("Options:") + "\n";
    for (const auto& name : command.options)
        if (const OptionSpec* o = findOption(options, name)) appendOptionLine(out, optionTitle(*o), o->help);
    appendOptionLine(out, "-h, --help", "show this help");
    return out;
}

}  // namespace cli
