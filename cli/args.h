#pragma once
// The command line of skorna-cli: `skorna-cli COMMAND [ARGS] [OPTIONS]`. Each command names the
// options it takes; an option of another command is refused, as is an unknown one. Options take
// their values as the next words or, for one value, as `--name=value`; `--` ends the options.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

/// A command line the tool cannot run: the exit status is 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A command that ran and failed: the message goes to standard error and the exit status is 1.
/// A hint, when there is one, follows on a line of its own: what to do about it.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
    Failure(const std::string& what, std::string hintText)
        : std::runtime_error(what), hint(std::move(hintText)) {}
    Failure(const std::string& what, std::string detailText, std::string hintText)
        : std::runtime_error(what), detail(std::move(detailText)), hint(std::move(hintText)) {}
    /// Which file, and why: a line of its own after the message.
    std::string detail;
    std::string hint;
};

struct OptionSpec {
    std::string_view name;    ///< "--zoom", "-o"
    int arity = 0;            ///< how many values follow it: 0, 1 or 2
    std::string_view values;  ///< the values' names in the help: "PERCENT", "X Y"
    std::string_view help;
};

/// The arguments and options given to a command.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> named;

    [[nodiscard]] bool has(const std::string& k) const { return named.count(k) != 0; }
    [[nodiscard]] std::string get(const std::string& k, const std::string& def = {}) const {
        const auto it = named.find(k);
        return it == named.end() || it->second.empty() ? def : it->second.front();
    }
};

struct CommandSpec {
    std::string_view name;
    std::string_view arguments;  ///< "SCHEME.shm X Y"
    std::string_view summary;    ///< one or two lines for the list of commands
    std::string_view details;    ///< more for the command's own --help; may be empty
    std::vector<std::string_view> options;
    int minArgs = 0;
    int maxArgs = 0;
    /// Runs the command and leaves what it prints in `out`; throws Failure or UsageError.
    void (*run)(const Options& o, std::string& out) = nullptr;
};

struct CommandLine {
    enum class Action { Run, Help, CommandHelp, Version };
    Action action = Action::Run;
    const CommandSpec* command = nullptr;  ///< set for Run and CommandHelp
    Options options;
};

/// A command line that is not one of the tool's; `command` names the command it was meant for
/// (empty when the words before the command are wrong), for the hint to that command's help.
struct CommandUsageError : UsageError {
    CommandUsageError(std::string commandName, const std::string& what)
        : UsageError(what), command(std::move(commandName)) {}
    std::string command;
};

/// `args` are the words after the program's name. Throws CommandUsageError when they do not make
/// a command line of these commands.
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::vector<CommandSpec>& commands,
                             const std::vector<OptionSpec>& options);

/// The tool's help: the commands and every option.
std::string programUsage(const std::vector<CommandSpec>& commands, const std::vector<OptionSpec>& options);
/// One command's help: its arguments, what it does and its options.
std::string commandUsage(const CommandSpec& command, const std::vector<OptionSpec>& options);

}  // namespace cli
