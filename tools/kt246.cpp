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
    "commands:\n"
    "  get REGISTER         read a register by its read code or its name\n"
    "  set [--force] REGISTER VALUE\n"
    "                       keep the board's settings in a backup, write a register by its\n"
    "                       write code or its name, and read it back\n"
    "  watch [-n COUNT] [-i SECONDS] [--timestamps] [--csv]\n"
    "                       read TEMP, SET TEMP and OUTPUT once per interval\n"
    "  list                 the registers: names, codes, units and defaults\n"
    "  backup FILE          read the board's settings into a settings file\n"
    "  restore [--eeprom] [--dry-run] [--force] FILE\n"
    "                       keep the board's settings in a backup, write a settings file's\n"
    "                       settings to the board, and read them back; --dry-run lists what\n"
    "                       would change\n"
    "  diff FILE            list where the board and a settings file differ\n"
    "  ports [--check | set COMn DEVICE | unset COMn]\n"
    "                       the serial devices present and the COM ports that lead to them,\n"
    "                       the boards on the network; set and unset change the user's port map\n"
    "  share [--log FILE] PORT LINK [LINK...]\n"
    "                       one board for several programs: a pseudo-terminal link for each\n"
    "  step SIZE [--band B] [--hold S] [--timeout S] [-i SECONDS] [--json]\n"
    "                       move the set point by SIZE, follow the response, put it back\n"
    "  wait [--band B] [--hold S] [--timeout S] [-i SECONDS] [--json]\n"
    "                       wait until the reading has settled on the set point in force\n"
    "  tune [--apply] [--limit DEGREES] [--timeout S] [-i SECONDS] [--json]\n"
    "                       relay autotune: the plant's model and proposed settings\n"
    "options:\n"
    "  -p PORT     COM1 to COM255 (the port map leads each to a device: kt246 ports)\n"
    "              or a device path; COM1 when not given\n"
    "  --raw       values as the plain integers the board holds; any code may be sent\n"
    "  -h, --help  this text; kt246 COMMAND --help tells more of one command\n"
    "  --version   the version of kt246\n"
    "Values are in the setup form's units: 25.00, list items by their text, on/off.\n"
    "Before set and restore write, the board's settings are kept in a backup in\n"
    "$XDG_STATE_HOME/kt246/backups (~/.local/state/kt246/backups), the last 50.\n"
    "Exit status: 0 done, 1 the port, a transaction, a change of the map or a\n"
    "shared link failed, 2 a usage error or a set point outside the board's range;\n"
    "backup, restore and diff: 0 done, 1 what they found (kt246 COMMAND --help),\n"
    "2 a usage error, a bad file or a set point outside the board's range, 3 the\n"
    "port or a transaction failed; step, wait and tune: 0 settled or done, 1 not\n"
    "settled or stopped by a limit, 2 a usage error, 3 the port or the line failed.\n";

const Command* const kCommands[] = {&kGetCommand,    &kSetCommand,     &kWatchCommand, &kListCommand,
                                    &kBackupCommand, &kRestoreCommand, &kDiffCommand,  &kPortsCommand,
                                    &kShareCommand,  &kStepCommand,    &kWaitCommand,  &kTuneCommand};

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
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "-p") {
      if (i + 1 == argc) return usageError("-p needs a PORT", kUsage);
      call.port = argv[++i];
    } else if (!optionsEnded && arg == "--raw") {
      call.raw = true;
    } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      help = true;
    } else if (!optionsEnded && arg == "--version") {
      version = true;
    } else if (command == nullptr) {
      command = findCommand(arg);
      if (command == nullptr) return usageError("unknown command \"" + std::string(arg) + "\"", kUsage);
    } else {
      call.operands.emplace_back(arg);
    }
  }
  if (help) {
    std::fputs(command != nullptr ? command->usage : kUsage, stdout);
    return kSucceeded;
  }
  if (version) {
    std::printf("kt246 %s\n", KT246_VERSION);
    return kSucceeded;
  }
  if (command == nullptr) return usageError("a command is missing", kUsage);
  closePortOnSignals();
  return command->run(call);
}

}  // namespace
}  // namespace kt246tool

int main(int argc, char** argv) { return kt246tool::run(argc, argv); }
