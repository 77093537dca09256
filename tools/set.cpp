// kt246 set: writes one register, reads it back and prints what the board holds.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "kept_board.h"
#include "port_session.h"
#include "register_text.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] [--raw] set [--force] REGISTER VALUE\n"
    "  REGISTER is a write code (1c) or a name (fixed-set-temp); kt246 list shows them.\n"
    "  VALUE is in the setup form's units: 25.00, a list item by its text, on or off;\n"
    "  with --raw a plain integer (decimal or 0x-hex), and any code may be written.\n"
    "  First the board's 29 settings are read and kept in a backup, whose name is\n"
    "  printed on standard error ($XDG_STATE_HOME/kt246/backups, the last 50 kept);\n"
    "  a read that fails writes nothing. A FIXED SET TEMP outside the board's SET\n"
    "  TEMP LOW and HIGH RANGE is refused unless --force. The register is\n"
    "  read back; set fails when the board does not hold VALUE.\n";

// A raw call, or a code without a catalogue row, takes a plain integer; only a known row can turn
// text in the setup form's units into the register's number. The null test has to come first
// because the last line dereferences the row. On failure the result is empty and error holds the
// text for the usage message.
std::optional<std::int32_t> parseValue(const Target& target, const std::string& text, bool raw, std::string& error) {
  if (raw || target.row == nullptr) {
    const auto value = parseRawValue(text);
    if (!value) error = "VALUE must be a signed 32-bit number, decimal or 0x-hex, not \"" + text + "\"";
    return value;
  }
  return tecset::ParseValueText(*target.row, text, error);
}

// Reads the register back: kSucceeded when the board holds value, otherwise
// the exit status after saying why.
int boardHolds(const Target& target, std::int32_t value, bool raw) {
  // The row is dereferenced unchecked, so the target must have a catalogue row; run tests that
  // before it calls.
  const auto held = readRegister(*target.row, "reading back");
  if (!held) return kLinkFailed;
  if (*held != value) {
    const std::string heldText = raw ? std::to_string(*held) : tecset::ComparedValueText(*target.row, *held);
    std::fprintf(stderr, "kt246: the board holds %s in %s, not the %s written\n", heldText.c_str(),
                 tecset::RegisterName(*target.row).c_str(), valueText(target, value, raw).c_str());
    return kFound;
  }
  return kSucceeded;
}

int run(const Invocation& call) {
  bool force = false;
  std::vector<std::string> operands;
  // --force is picked out wherever it stands, so "1c 25.00 --force" and "--force 1c 25.00" leave
  // the same two operands in the same order.
  for (const std::string& operand : call.operands) {
    if (operand == "--force") {
      force = true;
    } else {
      operands.push_back(operand);
    }
  }
  if (operands.size() != 2) return usageError("set wants REGISTER VALUE", kUsage);
  std::string error;
  // Register and value are both settled before the port is opened, so a mistyped command sends
  // nothing to the board.
  const auto target = findTarget(operands[0], tecset::CodeRole::Write, call.raw, error);
  if (!target) return usageError(error, kUsage);
  const auto value = parseValue(*target, operands[1], call.raw, error);
  if (!value) return usageError(error, kUsage);

  if (!openPort(call.port)) return kLinkFailed;
  const auto board = readBoard();
  if (!board) {
    closecom();
    return kLinkFailed;
  }
  // The row's address is compared, not the operand's text, so it makes no difference whether the
  // register was given by code or by name. The range is judged with the settings just read.
  if (target->row == &tecset::FixedSetTempRow() && !force) {
    if (const auto outside = tecset::SetPointOutsideRange(*board, {{target->row, *value}})) {
      refuseSetPoint(*outside, tecset::RegisterName(*target->row));
      closecom();
      return kUsageError;
    }
  }
  // The backup has to exist before setint changes anything; when it cannot be kept, the command
  // ends with the register unwritten.
  if (!keepBoard(*board, call.port)) {
    closecom();
    return kUsageError;
  }
  const int reply = setint(target->code.c_str(), *value);
  // The write is judged before boardHolds makes a transaction of its own, and a write that failed
  // is not read back.
  int status = transactionSound("writing " + target->label()) ? kSucceeded : kLinkFailed;
  // A code outside the catalogue has no read code: its reply is all there is to show.
  if (status == kSucceeded && target->row != nullptr) status = boardHolds(*target, *value, call.raw);
  closecom();
  if (status != kSucceeded) return status;
  // For a catalogue row the value asked for is also the value read back, since boardHolds succeeds
  // only when the two are equal.
  std::printf("%s\n", valueText(*target, target->row != nullptr ? *value : reply, call.raw).c_str());
  return kSucceeded;
}

}  // namespace

const Command kSetCommand{"set", "set [--force] REGISTER VALUE",
                          "keep the board's settings in a backup, write a register by its\n"
                          "write code or its name, and read it back",
                          kUsage, run};

}  // namespace kt246tool
