// EEPROM WRITE ENABLE, SEND LATCH CLEAR, SEND SET RANGE TO FRONT PANEL and
// the OVER CURRENT CALIBRATE group.
#include "catalogue.h"
#include "unlock_code.h"
#include "view_core.h"

namespace tecset {

void ViewCore::OnEepromWriteEnable() {
  ReadForm();  // the box has ticked or cleared itself before the click arrives
  const std::int32_t value = m_bEepromWrite ? 1 : 0;
  RefreshForm();
  link_.setint(EepromWriteRow().writeCode, value);
}

void ViewCore::OnSendLatchClear() { link_.setint(kLatchClear.writeCode, kLatchClear.firstValue); }

void ViewCore::OnSendSetRange() {
  SuspendSampling();
  link_.setint(kSetRange.writeCode, kSetRange.firstValue);
  // More than 2 and at most 3 seconds of elapsed time. The window's thread
  // stays here and handles nothing else meanwhile.
  clocks_.waitUntilElapsed(SetRangePauseEnd(clocks_.elapsedNanoseconds()));
  link_.setint(kSetRange.writeCode, kSetRange.secondValue);
  ResumeSampling();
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
  ReadForm();
  const Register& gain = GainRow();
  link_.setint(gain.writeCode, m_nGain);
  RefreshForm();
  ResumeSampling();
}

}  // namespace tecset
