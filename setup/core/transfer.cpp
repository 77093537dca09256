// INITIALIZE, the three Send Box Values, DOWNLOAD DEFAULTS and VERIFY DEFAULTS.
// A read that failed leaves its member as it was; an operation stops at its
// first transaction that received nothing; any failure ends in "COMM ERROR!!!".
#include <cstdio>

#include "board_changes.h"
#include "conversions.h"
#include "group_entries.h"
#include "register_text.h"
#include "status_texts.h"
#include "view_core.h"

namespace tecset {

void ViewCore::OnInitialize() {
  ReadForm();
  RunBusy([this] { return ReadAllParameters(); });
}
void ViewCore::OnSendTuning() { SendBoxValues(Group::Tuning); }
void ViewCore::OnSendCalibrate() { SendBoxValues(Group::Calibrate); }
void ViewCore::OnSendConfigure() { SendBoxValues(Group::Configure); }

void ViewCore::ShowRaw(const Register& row, std::int32_t raw) {
  StoreRaw(row, *this, raw);
  std::erase_if(unreadable_, [&row](const Unreadable& u) { return u.row == &row; });
  if (!ReadsBack(row, raw) && row.member.text != nullptr) unreadable_.push_back({&row, raw, this->*row.member.text});
}

std::optional<std::int32_t> ViewCore::ShownUnreadable(const Register& row) const {
  for (const Unreadable& u : unreadable_) {
    if (u.row == &row && this->*row.member.text == u.text) return u.raw;
  }
  return std::nullopt;
}

std::optional<std::vector<std::int32_t>> ViewCore::TakeGroupValues(Group group, std::string_view outcome) {
  GroupEntries entries = ReadGroupEntries(group, *this);
  if (!entries.ok()) {
    RefuseEntry(entries.badRow->control, RefusalMessage(*entries.badRow, entries.fault, outcome));
    return std::nullopt;
  }
  // A box that shows a board's value it cannot show truly would write
  // another value than the board's.
  for (const Register& row : GroupRows(group)) {
    if (const auto raw = ShownUnreadable(row)) {
      RefuseEntry(row.control, UnreadableMessage(row, *raw, outcome));
      return std::nullopt;
    }
  }
  return std::move(entries.raw);
}

void ViewCore::SendBoxValues(Group group) {
  ReadForm();
  // An entry that cannot be sent stops the write before its first frame.
  const auto values = TakeGroupValues(group);
  if (!values) return;
  RunBusy([this, group, &values] {
    TransactionTally tally;
    if (group == Group::Tuning) {
      const auto setPoint = static_cast<std::size_t>(&FixedSetTempRow() - GroupRows(Group::Tuning).data());
      if (!ConfirmSetPoint((*values)[setPoint], tally)) return tally;
    }
    SendGroup(group, tally);
    return tally;
  });
}

TransactionTally ViewCore::ReadAllParameters() {
  TransactionTally tally;
  SuspendSampling();
  for (const ReadStep& step : kInitializeReads) {
    const Register& row = *FindByReadCode(step.readCode);
    if (const auto raw = ReadRaw(row.readCode, tally)) ShowRaw(row, *raw);
    if (tally.lineDead()) break;
    if (step.stepAfter) StepProgress();
  }
  ResumeSampling();
  SetProgressPos(0);
  return tally;
}

void ViewCore::SendGroup(Group group, TransactionTally& tally) {
  if (tally.lineDead()) return;
  // Sends the members as they stand: the handler has read the form. Entries
  // that cannot be sent send nothing (the handler has refused them).
  const GroupEntries entries = ReadGroupEntries(group, *this);
  if (!entries.ok()) return;
  SuspendSampling();
  std::size_t i = 0;
  for (const Register& row : GroupRows(group)) {
    WriteRaw(row.writeCode, entries.raw[i++], tally);
    if (tally.lineDead()) break;
  }
  ResumeSampling();
}

TransactionTally ViewCore::SendTuningGroup() {
  TransactionTally tally;
  SendGroup(Group::Tuning, tally);
  return tally;
}
TransactionTally ViewCore::SendCalibrateGroup() {
  TransactionTally tally;
  SendGroup(Group::Calibrate, tally);
  return tally;
}
TransactionTally ViewCore::SendConfigureGroup() {
  TransactionTally tally;
  SendGroup(Group::Configure, tally);
  return tally;
}

void ViewCore::OnDownloadDefaults() {
  ReadForm();
  m_strStatus = kStatusPleaseWait;
  ShowStatusNow();
  RepaintNow();
  ReadForm();
  Settings defaults;
  for (const Register& row : SettingRows()) defaults.push_back({&row, row.defaultRaw});
  TransactionTally tally;
  if (!KeepBoardAndAsk("DOWNLOAD DEFAULTS", defaults, tally)) {
    m_strStatus = tally.anyFailed() ? kStatusCommError : "";
    RepaintNow();
    RefreshForm();
    return;
  }
  StepProgress();
  for (const Register& row : SettingRows()) PutDefault(row, *this);
  // EEPROM write enable is set apart from the settings, and written outside
  // any pause of sampling: it goes out between two passes.
  const Register& eeprom = EepromWriteRow();
  m_bEepromWrite = eeprom.defaultRaw;
  WriteRaw(eeprom.writeCode, eeprom.defaultRaw, tally);
  RepaintNow();
  RefreshForm();  // the defaults show before the first group write, and stay when the line is dead
  for (Group group : kSettingGroups) {
    if (tally.lineDead()) break;
    StepProgress();
    SendGroup(group, tally);
  }
  SetProgressPos(0);
  m_strStatus = tally.anyFailed() ? kStatusCommError : "";
  RepaintNow();
  RefreshForm();
}

void ViewCore::OnVerifyDefaults() {
  TransactionTally tally;
  std::uint32_t errorMask = 0;
  std::string differing;  // the captions of the rows judged different
  ReadForm();
  SuspendSampling();
  m_strStatus = kStatusPleaseWait;
  ShowStatusNow();
  RepaintNow();
  for (const ReadStep& step : kVerifyReads) {
    const Register& row = *FindByReadCode(step.readCode);
    if (const auto raw = ReadRaw(row.readCode, tally)) {
      ShowRaw(row, *raw);
      if (const std::uint32_t bit = Judge(row, *raw); bit != 0) {
        errorMask |= bit;
        differing += (differing.empty() ? "" : ", ") + std::string(row.caption);
      }
    }
    if (tally.lineDead()) break;
    if (step.stepAfter) StepProgress();
  }
  SetProgressPos(0);
  // A mask only from a board that answered every read.
  if (tally.anyFailed()) {
    m_strStatus = kStatusCommError;
  } else if (errorMask == 0) {
    m_strStatus = kStatusNoErrors;
  } else {
    char text[32];
    std::snprintf(text, sizeof text, kStatusErrorsFormat, static_cast<unsigned>(errorMask));
    m_strStatus = text;
  }
  // Rows share bits of the mask; the list names each setting that differs.
  const bool masked = !tally.anyFailed() && errorMask != 0;
  ShowDefaultsDifferences(masked ? "Settings that differ from the defaults: " + differing : "");
  ShowVerdictAndResume();
}

}  // namespace tecset
