// EEPROM WRITE ENABLE, SEND LATCH CLEAR, SEND SET RANGE TO FRONT PANEL and
// the OVER CURRENT CALIBRATE group.
#include "catalogue.h"
#include "status_texts.h"
#include "unlock_code.h"
#include "view_core.h"

namespace tecset {

// A service command that failed says so; one that went through leaves the
// status box alone.
void ViewCore::ReportServiceWrite(const TransactionTally& tally) {
  if (!tally.anyFailed()) return;
  m_strStatus = kStatusCommError;
  ShowStatusNow();
}

void ViewCore::OnEepromWriteEnable() {
  ReadForm();  // the box has ticked or cleared itself before the click arrives
  const std::int32_t value = m_bEepromWrite ? 1 : 0;
  RefreshForm();
  TransactionTally tally;
  WriteRaw(EepromWriteRow().writeCode, value, tally);
  ReportServiceWrite(tally);
}

void ViewCore::OnSendLatchClear() {
  TransactionTally tally;
  WriteRaw(kLatchClear.writeCode, kLatchClear.firstValue, tally);
  ReportServiceWrite(tally);
}

void ViewCore::OnSendSetRange() {
  TransactionTally tally;
  SuspendSampling();
  WriteRaw(kSetRange.writeCode, kSetRange.firstValue, tally);
  // More than 2 and at most 3 seconds of elapsed time. The window's thread
  // stays here and handles nothing else meanwhile.
  clocks_.waitUntilElapsed(SetRangePauseEnd(clocks_.elapsedNanoseconds()));
  WriteRaw(kSetRange.writeCode, kSetRange.secondValue, tally);
  ResumeSampling();
  ReportServiceWrite(tally);
}

void ViewCore::OnEnableCalibration() {
  ReadForm();
  RefreshForm();
  if (!UnlockCodeMatches(m_strUnlockCode)) return;  // no message: try again at will
  ReadForm();
  m_strUnlockCode.clear();
  RefreshForm();
  EnableControl(kIdGain, true);
  EnableControl(kIdSendGain, true);
  EnableControl(kIdEnableCalibration, false);
  RepaintNow();
}

void ViewCore::OnSendGain() {
  SuspendSampling();
  // A GAIN the form refused (its message shown) is not sent as the old value.
  if (!ReadForm()) {
    ResumeSampling();
    return;
  }
  TransactionTally tally;
  WriteRaw(GainRow().writeCode, m_nGain, tally);
  if (tally.anyFailed()) m_strStatus = kStatusCommError;  // the refresh shows it
  RefreshForm();
  ResumeSampling();
}

}  // namespace tecset
