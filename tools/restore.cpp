// kt246 restore: writes the settings of a settings file to the board and
// reads them back.
#include <cstdio>
#include <string>

#include "commands.h"
#include "port_session.h"
#include "register_text.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] restore [--eeprom] FILE\n"
    "  Writes the settings that the settings file FILE names, in the order of the\n"
    "  group writes (TUNING, CALIBRATE, CONFIGURE), then reads each back. --eeprom\n"
    "  first writes EEPROM WRITE ENABLE (34 = 1), as DOWNLOAD DEFAULTS does.\n"
    "  Exit status: 0 the board holds every setting of FILE; 1 it does not hold\n"
    "  some, each named; 2 a usage error, or FILE is not a settings file (nothing\n"
    "  is sent); 3 the port or a transaction failed, which ends the restore.\n";

std::string called(const tecset::Register& row, const char* code) {
  return tecset::RegisterName(row) + " (" + code + ")";
}

// Says how far a restore that a failed transaction ended had come.
int stopped(std::size_t written, std::size_t total) {
  std::fprintf(stderr, "kt246: the restore stopped: %zu of %zu settings were written\n", written, total);
  closecom();
  return kLinkFailed;
}

int run(const Invocation& call) {
  bool eeprom = false;
  std::vector<std::string> files;
  for (const std::string& operand : call.operands) {
    if (operand == "--eeprom") {
      eeprom = true;
    } else {
      files.push_back(operand);
    }
  }
  if (files.size() != 1 || call.raw) return usageError("restore wants one FILE and no --raw", kUsage);
  const auto settings = readSettingsOperand(files[0]);
  if (!settings) return kUsageError;

  if (!openPort(call.port)) return kLinkFailed;
  if (eeprom) {
    const tecset::Register& row = tecset::EepromWriteRow();
    setint(row.writeCode, 1);
    if (!transactionSound("writing " + called(row, row.writeCode))) return stopped(0, settings->size());
  }
  std::size_t written = 0;
  for (const tecset::Setting& s : *settings) {
    setint(s.row->writeCode, s.raw);
    if (!transactionSound("writing " + called(*s.row, s.row->writeCode))) return stopped(written, settings->size());
    ++written;
  }
  std::size_t differ = 0;
  for (const tecset::Setting& s : *settings) {
    const auto held = readRegister(*s.row, "reading back");
    if (!held) return stopped(written, settings->size());
    if (*held == s.raw) continue;
    ++differ;
    std::fprintf(stderr, "kt246: the board holds %s in %s, not the %s written\n",
                 tecset::ComparedValueText(*s.row, *held).c_str(), called(*s.row, s.row->writeCode).c_str(),
                 tecset::ValueText(*s.row, s.raw).c_str());
  }
  closecom();
  if (differ > 0) {
    std::fprintf(stderr, "kt246: %zu of the %zu settings written are not held by the board\n", differ, written);
    return kFound;
  }
  std::printf("%zu settings written and read back\n", written);
  return kSucceeded;
}

}  // namespace

const Command kRestoreCommand{"restore", kUsage, run};

}  // namespace kt246tool
