// kt246: reads, writes and watches the controller from the command line,
// over the library's link. This file reads the options that every command shares
// and hands the rest to the command; each command has a file of its own.
#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"
#include "kt246_version.h"
#include "port_session.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] [--raw] COMMAND [ARGUMENTS]\n"
    "       kt246 -h | --help | --version\n"
    "commands:\n";
// After the command list.
constexpr const char* kUsageOptions =
    "options:\n"
    "  -p PORT     COM1 to COM255 (the port map leads each to a device: kt246 ports)\n"
    "              or a device path; COM1 when not given\n"
    "  --raw       values as the plain integers the board holds; any code may be sent\n"
    "  -h, --help  this text; kt246 COMMAND --help tells more of one command\n"
    "  --version   the version of kt246\n"
    "Values are in the setup form's units: 25.00, list items by their text, on/off.\n"
    "Before set and restore write, the board's settings are kept in a backup in\n"
    "$XDG_STATE_HOME/kt246/backups (~/.local/state/kt246/backups), the last 50.\n"
    "Exit status: 0 done, 1 a difference or a condition not met, 2 a usage error or\n"
    "a bad file, 3 the port or a transaction failed.\n";

// The usage text lists the commands in this order, and findCommand searches the same table, so a
// command added here is both listed and found.
const Command* const kCommands[] = {&kGetCommand,    &kSetCommand,     &kWatchCommand, &kListCommand,
                                    &kBackupCommand, &kRestoreCommand, &kDiffCommand,  &kPortsCommand,
                                    &kShareCommand,  &kStepCommand,    &kWaitCommand,  &kTuneCommand};

// kt246's usage: the command list from the command table, one line per
// command, its summary beside it or, for a long synopsis, below it.
std::string usage() {
  constexpr std::size_t kSummaryColumn = 23;
  std::string text = kUsage;
  for (const Command* command : kCommands) {
    std::string line = std::string("  ") + command->synopsis;
    // Pads a short synopsis to the summary column: list with its indent takes 6 characters, so 17
    // blanks follow. A line of 23 characters or more, such as that of ports, would leave no gap,
    // so its summary starts on the next line.
    line += line.size() < kSummaryColumn ? std::string(kSummaryColumn - line.size(), ' ')
                                         : "\n" + std::string(kSummaryColumn, ' ');
    for (const char* c = command->summary; *c != '\0'; ++c) {
      line += *c;
      // Later lines of a summary are indented to the same column as its first.
      if (*c == '\n') line += std::string(kSummaryColumn, ' ');
    }
    text += line + "\n";
  }
  return text + kUsageOptions;
}

// The match is exact and case-sensitive; nullptr means no such command.
const Command* findCommand(std::string_view name) {
  for (const Command* command : kCommands) {
    if (name == command->name) return command;
  }
  return nullptr;
}

int run(int argc, char** argv) {
  Invocation call;
  const Command* command = nullptr;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  // The shared options are taken wherever they stand, before or after the command. The first other
  // word is the command and the rest are its operands, its own options included: restore --dry-run
  // f -p COM2 sets the port to COM2 and leaves --dry-run and f as operands.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // After the first -- every word is a command or an operand, even -p or a second --.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "-p") {
      if (i + 1 == argc) return usageError("-p needs a PORT", usage().c_str());
      // The next word is taken as the port whatever it looks like, and the last -p given wins.
      call.port = argv[++i];
    } else if (!optionsEnded && arg == "--raw") {
      call.raw = true;
    } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      help = true;
    } else if (!optionsEnded && arg == "--version") {
      version = true;
    } else if (command == nullptr) {
      command = findCommand(arg);
      if (command == nullptr) return usageError("unknown command \"" + std::string(arg) + "\"", usage().c_str());
    } else {
      call.operands.emplace_back(arg);
    }
  }
  // Answered only after the whole line is read, so --help works after the command as well, where
  // it prints that command's own usage. It comes before the check for a missing command, so that
  // kt246 --help succeeds.
  if (help) {
    std::fputs(command != nullptr ? command->usage : usage().c_str(), stdout);
    return kSucceeded;
  }
  if (version) {
    std::printf("kt246 %s\n", KT246_VERSION);
    return kSucceeded;
  }
  if (command == nullptr) return usageError("a command is missing", usage().c_str());
  // Set up before the command runs, so that a signal finds the handler in place from the moment
  // the command opens the port.
  closePortOnSignals();
  return command->run(call);
}

}  // namespace
}  // namespace kt246tool

int main(int argc, char** argv) { return kt246tool::run(argc, argv); }
