// INITIALIZE, the three Send Box Values, DOWNLOAD DEFAULTS and VERIFY DEFAULTS.
#include <cstdio>

#include "conversions.h"
#include "status_texts.h"
#include "view_core.h"

namespace tecset {

template <typename Work>
void ViewCore::RunBusy(Work work) {
  ReadForm();
  m_strStatus = kStatusPleaseWait;
  ShowStatusNow();
  RepaintNow();
  work();
  m_strStatus.clear();
  RepaintNow();
  // Only here do the status box empty and the values read appear.
  RefreshForm();
}

void ViewCore::OnInitialize() {
  RunBusy([this] { ReadAllParameters(); });
}
void ViewCore::OnSendTuning() {
  RunBusy([this] { SendTuningGroup(); });
}
void ViewCore::OnSendCalibrate() {
  RunBusy([this] { SendCalibrateGroup(); });
}
void ViewCore::OnSendConfigure() {
  RunBusy([this] { SendConfigureGroup(); });
}

void ViewCore::ReadAllParameters() {
  SuspendSampling();
  for (const ReadStep& step : kInitializeReads) {
    const Register& row = *FindByReadCode(step.readCode);
    StoreRaw(row, *this, link_.getcomval(row.readCode));
    if (step.stepAfter) StepProgress();
  }
  ResumeSampling();
  SetProgressPos(0);
}

void ViewCore::SendGroup(Group group) {
  // Sends the members as they stand: the handler has read the form.
  SuspendSampling();
  for (const Register& row : GroupRows(group)) link_.setint(row.writeCode, RawOf(row, *this));
  ResumeSampling();
}

void ViewCore::SendTuningGroup() { SendGroup(Group::Tuning); }
void ViewCore::SendCalibrateGroup() { SendGroup(Group::Calibrate); }
void ViewCore::SendConfigureGroup() { SendGroup(Group::Configure); }

void ViewCore::OnDownloadDefaults() {
  ReadForm();
  m_strStatus = kStatusPleaseWait;
  ShowStatusNow();
  RepaintNow();
  ReadForm();
  StepProgress();
  for (Group group : {Group::Tuning, Group::Calibrate, Group::Configure}) {
    for (const Register& row : GroupRows(group)) PutDefault(row, *this);
  }
  // EEPROM write enable is set apart from the settings, and written outside
  // any pause of sampling: it goes out between two passes.
  const Register& eeprom = EepromWriteRow();
  m_bEepromWrite = eeprom.defaultRaw;
  link_.setint(eeprom.writeCode, eeprom.defaultRaw);
  RepaintNow();
  RefreshForm();  // the defaults show before the first group write
  StepProgress();
  SendTuningGroup();
  StepProgress();
  SendCalibrateGroup();
  StepProgress();
  SendConfigureGroup();
  SetProgressPos(0);
  m_strStatus.clear();
  RepaintNow();
  RefreshForm();
}

void ViewCore::OnVerifyDefaults() {
  std::uint32_t errorMask = 0;
  ReadForm();
  SuspendSampling();
  m_strStatus = kStatusPleaseWait;
  ShowStatusNow();
  RepaintNow();
  for (const ReadStep& step : kVerifyReads) {
    const Register& row = *FindByReadCode(step.readCode);
    const std::int32_t raw = link_.getcomval(row.readCode);
    StoreRaw(row, *this, raw);
    errorMask |= Judge(row, raw);
    if (step.stepAfter) StepProgress();
  }
  SetProgressPos(0);
  if (errorMask == 0) {
    m_strStatus = kStatusNoErrors;
  } else {
    char text[32];
    std::snprintf(text, sizeof text, kStatusErrorsFormat, static_cast<unsigned>(errorMask));
    m_strStatus = text;
  }
  ShowVerdictAndResume();
}

}  // namespace tecset
