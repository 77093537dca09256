// kt246 diff: compares the board with a settings file.
#include <cstdio>

#include "commands.h"
#include "port_session.h"
#include "register_text.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] diff FILE\n"
    "  Reads the settings that the settings file FILE names from the board and\n"
    "  lists each whose value differs: its name, its write code, the board's value\n"
    "  and the file's, as the setup form shows them. When all agree it says so:\n"
    "  \"No differences: the board holds the file's 29 settings.\"\n";

int run(const Invocation& call) {
  if (call.operands.size() != 1 || call.raw) return usageError("diff wants one FILE and no --raw", kUsage);
  const auto settings = readSettingsOperand(call.operands[0]);
  if (!settings) return kUsageError;

  if (!openPort(call.port)) return kLinkFailed;
  std::vector<std::vector<std::string>> rows = {{"SETTING", "CODE", "BOARD", "FILE"}};
  for (const tecset::Setting& s : *settings) {
    const auto board = readRegister(*s.row);
    if (!board) {
      closecom();
      return kLinkFailed;
    }
    // As the form shows them: a switch at 5 on the board is on, as in the
    // file; a board value the form cannot show differs from every file value.
    const std::string boardText = tecset::ComparedValueText(*s.row, *board);
    const std::string fileText = tecset::ValueText(*s.row, s.raw);
    if (boardText != fileText) rows.push_back({tecset::RegisterName(*s.row), s.row->writeCode, boardText, fileText});
  }
  closecom();
  if (rows.size() == 1) {
    std::printf("No differences: the board holds the file's %zu setting%s.\n", settings->size(),
                settings->size() == 1 ? "" : "s");
    return kSucceeded;
  }
  for (const std::string& line : columnLines(rows)) std::printf("%s\n", line.c_str());
  return kFound;
}

}  // namespace

const Command kDiffCommand{"diff", "diff FILE",
                              "list where the board and a settings file differ", kUsage, run};

}  // namespace kt246tool
