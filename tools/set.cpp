// kt246 set: writes one register, reads it back and prints what the board holds.
#include <cstdio>

#include "commands.h"
#include "port_session.h"
#include "register_text.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] [--raw] set REGISTER VALUE\n"
    "  REGISTER is a write code (1c) or a name (fixed-set-temp); kt246 list shows them.\n"
    "  VALUE is in the setup form's units: 25.00, a list item by its text, on or off;\n"
    "  with --raw a plain integer (decimal or 0x-hex), and any code may be written.\n"
    "  The register is read back; set fails when the board does not hold VALUE.\n";

std::optional<std::int32_t> parseValue(const Target& target, const std::string& text, bool raw, std::string& error) {
  if (raw || target.row == nullptr) {
    const auto value = parseRawValue(text);
    if (!value) error = "VALUE must be a signed 32-bit number, decimal or 0x-hex, not \"" + text + "\"";
    return value;
  }
  return tecset::ParseValueText(*target.row, text, error);
}

// Reads the register back; false after saying why when the board does not hold value.
bool boardHolds(const Target& target, std::int32_t value, bool raw) {
  const auto held = readRegister(*target.row, "reading back");
  if (!held) return false;
  if (*held != value) {
    const std::string heldText = raw ? std::to_string(*held) : tecset::ComparedValueText(*target.row, *held);
    std::fprintf(stderr, "kt246: the board holds %s in %s, not the %s written\n", heldText.c_str(),
                 tecset::RegisterName(*target.row).c_str(), valueText(target, value, raw).c_str());
    return false;
  }
  return true;
}

int run(const Invocation& call) {
  if (call.operands.size() != 2) return usageError("set wants REGISTER VALUE", kUsage);
  std::string error;
  const auto target = findTarget(call.operands[0], tecset::CodeRole::Write, call.raw, error);
  if (!target) return usageError(error, kUsage);
  const auto value = parseValue(*target, call.operands[1], call.raw, error);
  if (!value) return usageError(error, kUsage);

  if (!openPort(call.port)) return kFailed;
  const int reply = setint(target->code.c_str(), *value);
  bool sound = transactionSound("writing " + target->label());
  // A code outside the catalogue has no read code: its reply is all there is to show.
  if (sound && target->row != nullptr) sound = boardHolds(*target, *value, call.raw);
  closecom();
  if (!sound) return kFailed;
  std::printf("%s\n", valueText(*target, target->row != nullptr ? *value : reply, call.raw).c_str());
  return kSucceeded;
}

}  // namespace

const Command kSetCommand{"set", kUsage, run};

}  // namespace kt246tool
