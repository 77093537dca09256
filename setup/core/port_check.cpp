// SELECT COMM PORT with its timing test, and CommCheck.
#include "status_texts.h"
#include "view_core.h"

namespace tecset {

void ViewCore::OnSelchangeComPort() {
  link_.closecom();  // whether or not a port is open
  // Another port may lead to another board: nothing is known of it yet.
  boardSetLow_.reset();
  boardSetHigh_.reset();
  if (trouble_ != LinkTrouble::None) {
    trouble_ = LinkTrouble::None;
    ShowBoardMessage({});
  }
  ReadForm();
  m_bPortOpen = link_.opencom(m_strComPort.c_str());
  m_strStatus = m_bPortOpen ? kStatusOpenOk : kStatusOpenFail;
  // Into the box before the repaint, so the open result is seen before the
  // timing test replaces it.
  ShowStatusNow();
  ExplainOpenResult();
  RepaintNow();
  RefreshForm();
  RunSpeedTest();
}

void ViewCore::RunSpeedTest() {
  ReadForm();
  m_strStatus = kStatusTesting;
  ShowStatusNow();
  RepaintNow();
  RefreshForm();

  // Nothing but the workload between the two readings.
  const std::int64_t start = clocks_.wallSeconds();
  clocks_.timingWorkload(clocks_.timingAdditions);
  const std::int64_t end = clocks_.wallSeconds();
  // The seconds component of the span: truncating remainder, so a clock set
  // back during the test gives -59 to 0.
  m_nTimingSeconds = static_cast<std::int32_t>((end - start) % 60);

  ReadForm();
  m_nTestSeconds = m_nTimingSeconds;
  RepaintNow();
  // A port that did not open never ends looking like one that did.
  m_strStatus = m_bPortOpen ? "" : kStatusOpenFail;
  RepaintNow();
  RefreshForm();
}

void ViewCore::OnCommCheck() {
  ReadForm();
  SuspendSampling();
  m_strStatus = kStatusPleaseWait;
  ShowStatusNow();
  RepaintNow();
  link_.getcomval(LinkCheckRow().readCode);
  TransactionTally tally;
  NoteOutcome(tally.Note(LastOutcome(link_)), tally);
  m_strStatus = link_.ecode() != 0 ? kStatusCommError : kStatusCommOk;
  ShowVerdictAndResume();
}

}  // namespace tecset
