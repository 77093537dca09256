// kt246 restore: writes the settings of a settings file to the board and
// reads them back.
#include <cstdio>
#include <string>

#include "commands.h"
#include "kept_board.h"
#include "port_session.h"
#include "register_text.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] restore [--eeprom] [--dry-run] [--force] FILE\n"
    "  Reads the board's 29 settings and keeps them in a backup, whose name is\n"
    "  printed on standard error ($XDG_STATE_HOME/kt246/backups, the last 50 kept);\n"
    "  then writes the settings that the settings file FILE names, in the order of\n"
    "  the group writes (TUNING, CALIBRATE, CONFIGURE), and reads each back. A board\n"
    "  that already holds them is not written. --eeprom first writes EEPROM WRITE\n"
    "  ENABLE (34 = 1), as DOWNLOAD DEFAULTS does. --dry-run lists the settings the\n"
    "  restore would change (board and file values) and writes nothing. A FIXED SET\n"
    "  TEMP outside the board's SET TEMP LOW and HIGH RANGE is refused unless --force.\n";

std::string called(const tecset::Register& row, const char* code) {
  return tecset::RegisterName(row) + " (" + code + ")";
}

// Says how far a restore that a failed transaction ended had come.
int stopped(std::size_t written, std::size_t total) {
  // Settings written before the failure stay on the board; nothing here puts the old ones back.
  // This also closes the port, so callers return its result directly.
  std::fprintf(stderr, "kt246: the restore stopped: %zu of %zu settings were written\n", written, total);
  closecom();
  return kLinkFailed;
}

// What a dry run finds: the settings the restore would change, or that none would.
int listChanges(const std::vector<tecset::SettingChange>& changes, std::size_t named) {
  // named counts the settings in the file, which may be fewer than the board has, and changes
  // holds those that differ.
  if (changes.empty()) {
    std::printf("No changes: the board holds the file's %zu setting%s.\n", named, named == 1 ? "" : "s");
    return kSucceeded;
  }
  std::vector<std::vector<std::string>> rows = {{"SETTING", "CODE", "BOARD", "FILE"}};
  for (const tecset::SettingChange& c : changes) {
    rows.push_back({tecset::RegisterName(*c.row), c.row->writeCode, tecset::ComparedValueText(*c.row, c.board),
                    tecset::ValueText(*c.row, c.written)});
  }
  for (const std::string& line : columnLines(rows)) std::printf("%s\n", line.c_str());
  std::printf("%zu of the file's %zu settings would change; nothing was written.\n", changes.size(), named);
  return kSucceeded;
}

int run(const Invocation& call) {
  bool eeprom = false, dryRun = false, force = false;
  std::vector<std::string> files;
  for (const std::string& operand : call.operands) {
    if (operand == "--eeprom") {
      eeprom = true;
    } else if (operand == "--dry-run") {
      dryRun = true;
    } else if (operand == "--force") {
      force = true;
    } else {
      // Any other word counts as a file, so a mistyped option beside a file makes two and ends in
      // the usage error below.
      files.push_back(operand);
    }
  }
  if (files.size() != 1 || call.raw) return usageError("restore wants one FILE and no --raw", kUsage);
  // The file is read before the port is opened, so a bad file costs no traffic with the board.
  const auto settings = readSettingsOperand(files[0]);
  if (!settings) return kUsageError;

  if (!openPort(call.port)) return kLinkFailed;
  // One full reading serves three ends: finding the changes, checking the set point and filling
  // the backup.
  const auto board = readBoard();
  if (!board) {
    closecom();
    return kLinkFailed;
  }
  const std::vector<tecset::SettingChange> changes = tecset::ChangesOf(*board, *settings);
  const auto outside = tecset::SetPointOutsideRange(*board, *settings);
  // Closes the port for the three branches below that return without writing. Their conditions
  // must stay in step with this one: a new early return needs its own term here or its own
  // closecom.
  if (dryRun || changes.empty() || (outside && !force)) closecom();
  // A dry run comes first, so a set point outside the range is reported but the changes are still
  // listed and the status is 0.
  if (dryRun) {
    if (outside) refuseSetPoint(*outside, "fixed-set-temp in " + files[0]);
    return listChanges(changes, settings->size());
  }
  // Tested before the set point, so a board that already holds the file's values succeeds without
  // --force, and no backup is made.
  if (changes.empty()) {
    std::printf("The board already holds the %zu settings of %s; nothing was written.\n", settings->size(),
                files[0].c_str());
    return kSucceeded;
  }
  if (outside && !force) {
    refuseSetPoint(*outside, "fixed-set-temp in " + files[0]);
    return kUsageError;
  }
  // The last step before the first write. Without a backup the restore ends here, and --force does
  // not change that.
  if (!keepBoard(*board, call.port)) {
    closecom();
    return kUsageError;
  }
  if (eeprom) {
    const tecset::Register& row = tecset::EepromWriteRow();
    setint(row.writeCode, 1);
    // Sent ahead of the settings; if it fails, none of them has been written, hence the 0.
    if (!transactionSound("writing " + called(row, row.writeCode))) return stopped(0, settings->size());
  }
  std::size_t written = 0;
  // Every setting in the file is written, not just those that differ, so the counts below refer to
  // the whole file.
  for (const tecset::Setting& s : *settings) {
    setint(s.row->writeCode, s.raw);
    if (!transactionSound("writing " + called(*s.row, s.row->writeCode))) return stopped(written, settings->size());
    // Counted only after a sound reply: if the fifth write fails, stopped reports 4.
    ++written;
  }
  std::size_t differ = 0;
  // Reading back waits until all writes are done, so it also catches a setting that a later write
  // altered.
  for (const tecset::Setting& s : *settings) {
    const auto held = readRegister(*s.row, "reading back");
    // All writes were sound by now, so this message gives the full count as written although the
    // check did not finish.
    if (!held) return stopped(written, settings->size());
    // Raw integers are compared, not their texts, so rounding for display cannot hide a
    // difference.
    if (*held == s.raw) continue;
    ++differ;
    std::fprintf(stderr, "kt246: the board holds %s in %s, not the %s written\n",
                 tecset::ComparedValueText(*s.row, *held).c_str(), called(*s.row, s.row->writeCode).c_str(),
                 tecset::ValueText(*s.row, s.raw).c_str());
  }
  closecom();
  // A mismatch does not stop the loop, so each one has been named by now. With 2 of 29 differing,
  // the status is kFound, since the link itself worked.
  if (differ > 0) {
    std::fprintf(stderr, "kt246: %zu of the %zu settings written are not held by the board\n", differ, written);
    return kFound;
  }
  std::printf("%zu settings written and read back\n", written);
  return kSucceeded;
}

}  // namespace

const Command kRestoreCommand{"restore", "restore [--eeprom] [--dry-run] [--force] FILE",
                              "keep the board's settings in a backup, write a settings file's\n"
                              "settings to the board, and read them back; --dry-run lists what\n"
                              "would change",
                              kUsage, run};

}  // namespace kt246tool
