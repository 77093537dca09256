// The care around a write of many settings: what the board held is read and
// kept in a backup first, the user is asked with the number of settings the
// write changes, a set point outside the board's range is questioned, and
// the last such write can be undone from its backup.
#include <unistd.h>

#include "board_changes.h"
#include "register_text.h"
#include "view_core.h"

namespace tecset {
namespace {

std::string FailureText(Outcome outcome) { return outcome == Outcome::NoReply ? "no reply" : "a garbled reply"; }

// "FIXED SET TEMP 999999.00 lies outside ...": the caption without its period.
std::string SetPointQuestion(std::int32_t setPoint, const SetRange& range) {
  std::string caption = FixedSetTempRow().caption;
  if (caption.ends_with('.')) caption.pop_back();
  return caption + " " + ValueText(FixedSetTempRow(), setPoint) + " lies outside the board's set range " +
         ValueText(SetLowRangeRow(), range.low) + " to " + ValueText(SetHighRangeRow(), range.high) +
         "; the board will hold the nearer limit. Send anyway?";
}

}  // namespace

bool ViewCore::KeepBoardAndAsk(const std::string& what, const Settings& written, TransactionTally& tally, bool undo) {
  SuspendSampling();
  const BoardReading board = ReadBoardSettings([&](const Register& row) { return ReadRaw(row.readCode, tally); });
  ResumeSampling();
  if (!board.ok()) {
    TellUser(what + " wrote nothing: the board's present settings could not be read to keep them (" +
             FailureText(LastOutcome(link_)) + " to the read of " + board.failedRow->caption + ").");
    return false;
  }
  const std::vector<SettingChange> changes = ChangesOf(board.settings, written);
  if (changes.empty()) {
    TellUser("The board already holds the settings " + what + " writes: nothing was written.");
    return false;
  }
  const Backup backup = KeepBackup(board.settings, m_strComPort);
  if (!backup.file.ok()) {
    TellUser(what + " wrote nothing: the board's present settings could not be kept in " + BackupFolder() + ": " +
             kt246files::FileReason(backup.file) + ".");
    return false;
  }

  std::string question = what + " changes " + std::to_string(changes.size()) + " of the board's " +
                         std::to_string(SettingRows().size()) + " settings";
  if (undo) question += " back to what it held before " + lastWrite_ + ", kept in " + lastBackup_;
  question += ". The board's present settings are kept in " + backup.path + ".";
  if (!backup.unkept.empty()) {
    std::string captions;
    for (const Register* row : backup.unkept) captions += (captions.empty() ? "" : ", ") + std::string(row->caption);
    question += " " + captions + (backup.unkept.size() == 1 ? " holds a value" : " hold values") +
                " that no settings file can keep.";
  }
  question += " Write them?";
  bool go = AskUser(question);
  if (go) {
    if (const auto outside = SetPointOutsideRange(board.settings, written)) {
      go = AskUser(SetPointQuestion(outside->setPoint, outside->range));
    }
  }
  if (!go) {
    // A write not made needs no backup.
    ::unlink(backup.path.c_str());
    return false;
  }
  lastBackup_ = backup.path;
  lastWrite_ = what;
  return true;
}

void ViewCore::WriteSettings(const Settings& settings, TransactionTally& tally) {
  if (tally.lineDead()) return;
  SuspendSampling();
  for (const Setting& setting : settings) {
    WriteRaw(setting.row->writeCode, setting.raw, tally);
    if (tally.lineDead()) break;
  }
  ResumeSampling();
}

bool ViewCore::ConfirmSetPoint(std::int32_t setPoint, TransactionTally& tally) {
  if (!boardSetLow_ || !boardSetHigh_) {
    // Read in the order INITIALIZE reads them.
    SuspendSampling();
    for (const Register* row : {&SetHighRangeRow(), &SetLowRangeRow()}) {
      if (!ReadRaw(row->readCode, tally)) {
        TellUser("Nothing was sent: the board's " + std::string(row->caption) + " could not be read (" +
                 FailureText(LastOutcome(link_)) + ").");
        break;
      }
    }
    ResumeSampling();
    if (tally.anyFailed()) return false;
  }
  const SetRange range{*boardSetLow_, *boardSetHigh_};
  return !range.Excludes(setPoint) || AskUser(SetPointQuestion(setPoint, range));
}

void ViewCore::OnUndoLastWrite() {
  if (lastBackup_.empty()) return;
  ReadForm();
  const SettingsFileRead backup = ReadSettingsFile(lastBackup_);
  if (!backup.file.ok() || !backup.settings) {
    const std::string why = !backup.file.ok() ? kt246files::FileReason(backup.file)
                            : backup.empty   ? "it is empty"
                                             : "line " + std::to_string(backup.refusal.line) + ": " + backup.refusal.reason;
    TellUser("Nothing was written: the backup " + lastBackup_ + " cannot be read: " + why + ".");
    return;
  }
  const Settings& kept = *backup.settings;
  RunBusy([&] {
    TransactionTally tally;
    if (!KeepBoardAndAsk("Undo Last Write to Board", kept, tally, true)) return tally;
    WriteSettings(kept, tally);
    // The form shows what the board holds again once every write went through.
    if (!tally.anyFailed()) PutSettings(kept);
    return tally;
  });
}

}  // namespace tecset
