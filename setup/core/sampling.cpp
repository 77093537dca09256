// SAMPLE, the sampling pass with its data log, and the pause of sampling
// around other operations.
#include <cmath>

#include "conversions.h"
#include "data_log.h"
#include "status_texts.h"
#include "view_core.h"

namespace tecset {

int ViewCore::SamplingPeriodMs() const {
  // Truncated: 1.005 s gives 1004 ms, the product lying just below 1005.
  const double ms = m_dSampleTime * 1000.0;
  // A sample time the form rejected can still stand in the member; keep the
  // timer within the form's range (and the conversion defined) for it.
  if (!(ms >= 100.0)) return 100;
  if (ms > 60000.0) return 60000;
  return static_cast<int>(ms);
}

void ViewCore::OnSample() {
  const bool formRead = ReadForm();
  RefreshForm();
  // A rejected entry never starts sampling: its message has been shown once,
  // and every pass would show it again.
  if (!m_bSampling && !formRead) return;
  m_bSampling = !m_bSampling;
  if (m_bSampling) {
    SetLamp(kIdSamplingIndicator, true);
    StartTimer(kSamplingTimerId, SamplingPeriodMs());
    m_bLogHeaderDue = true;
  } else {
    // The readings and the two status lamps keep what the last pass showed.
    StopSampling();
  }
}

void ViewCore::StopSampling() {
  m_bSampling = 0;
  SetLamp(kIdSamplingIndicator, false);
  StopTimer(kSamplingTimerId);
}

void ViewCore::OnTimer(int /*id*/) {
  // A pass asked for from inside the running pass (a validation message of
  // its read of the form delivers timer expiries) is skipped: passes never nest.
  if (passRunning_) return;
  SetLamp(kIdSamplingIndicator, !IsLampOn(kIdSamplingIndicator));
  SampleOnce();
}

void ViewCore::SampleOnce() {
  struct PassGuard {
    bool& running;
    explicit PassGuard(bool& r) : running(r) { running = true; }
    ~PassGuard() { running = false; }
  } guard(passRunning_);

  // Takes over the ticks, the sample time and the edited log text. A
  // rejected entry ends sampling after its one message.
  if (!ReadForm()) {
    StopSampling();
    return;
  }
  TransactionTally tally;
  PassReadings readings;
  std::size_t i = 0;
  for (const Register& row : GroupRows(Group::Live)) {
    if (tally.lineDead()) break;  // the readings after a dead line are not made
    const std::optional<std::int32_t> raw = ReadRaw(row.readCode, tally);
    readings.raw[i++] = raw;
    if (!raw) continue;  // a failed reading leaves its box and lamps as they were
    if (row.kind == Kind::StatusBits) {
      for (const StatusLamp& lamp : kStatusLamps) SetLamp(lamp.control, (static_cast<std::uint32_t>(*raw) & lamp.bit) != 0);
    } else {
      StoreRaw(row, *this, *raw);
    }
  }
  readings.lineDead = tally.lineDead();
  if (!m_bLogEnable) {
    m_bLogHeaderDue = true;
  } else if (m_bLogHeaderDue) {
    // Used up even when no column is enabled and the header is empty.
    m_bLogHeaderDue = false;
    m_strLog += LogHeaderRow(*this);
  } else {
    m_strLog += LogDataRow(*this, readings);
  }
  SetProgressPos(0);
  if (tally.anyFailed()) m_strStatus = kStatusCommError;
  RefreshForm();
  NoteReadings(readings);
  ReadingsTaken(readings);
}

void ViewCore::SuspendSampling() {
  // One level only: a second suspension before the resume would record "off".
  m_bWasSampling = m_bSampling;
  if (m_bSampling) StopSampling();
}

void ViewCore::ResumeSampling() {
  // m_bWasSampling stays, and no header falls due: a pause adds no header row.
  if (m_bWasSampling) {
    m_bSampling = 1;
    SetLamp(kIdSamplingIndicator, true);
    StartTimer(kSamplingTimerId, SamplingPeriodMs());
  }
}

}  // namespace tecset
