/*
 * Reads and saves the board's settings ahead of a write, and words the refusals that leave the
 * board as it was. readBoard needs an open port, since it reads through readRegister, and its
 * result is what keepBoard stores on disk. A caller must not write before keepBoard has returned
 * true, because the failure messages promise that nothing was written.
 */
#include "kept_board.h"

#include <cstdio>

#include "board_backup.h"
#include "port_session.h"
#include "register_text.h"

namespace kt246tool {

std::optional<tecset::Settings> readBoard() {
  const tecset::BoardReading board =
      tecset::ReadBoardSettings([](const tecset::Register& row) { return readRegister(row); });
  // readRegister has already named the register that failed; the message below adds only what
  // follows from it.
  if (board.ok()) return board.settings;
  std::fprintf(stderr, "kt246: nothing was written: the board's settings could not be read to keep them\n");
  return std::nullopt;
}

bool keepBoard(const tecset::Settings& board, const std::string& port) {
  const tecset::Backup backup = tecset::KeepBackup(board, port);
  if (!backup.file.ok()) {
    std::fprintf(stderr, "kt246: nothing was written: the board's settings could not be kept in %s: %s\n",
                 tecset::BackupFolder().c_str(), kt246files::FileReason(backup.file).c_str());
    return false;
  }
  // A value that cannot be kept is noted but does not fail the backup, so the write goes ahead
  // without a saved copy of it.
  for (const tecset::Register* row : backup.unkept) {
    std::fprintf(stderr, "kt246: note: %s (%s) holds a value that no settings file can keep\n",
                 tecset::RegisterName(*row).c_str(), row->readCode);
  }
  std::fprintf(stderr, "kt246: the board's settings are kept in %s\n", backup.path.c_str());
  return true;
}

// Only prints: the caller tests --force, closes the port and picks the exit status.
void refuseSetPoint(const tecset::SetPointOutside& outside, const std::string& what) {
  std::fprintf(stderr,
               "kt246: %s %s lies outside the board's set range %s to %s; the board would hold the nearer limit.\n"
               "kt246: nothing was written: --force writes it anyway\n",
               what.c_str(), tecset::ValueText(tecset::FixedSetTempRow(), outside.setPoint).c_str(),
               tecset::ValueText(tecset::SetLowRangeRow(), outside.range.low).c_str(),
               tecset::ValueText(tecset::SetHighRangeRow(), outside.range.high).c_str());
}

}  // namespace kt246tool
