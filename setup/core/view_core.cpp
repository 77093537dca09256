// What the operations of sampling, the services, the transfers and the
// Settings menu share: one transaction noted in a tally, the busy frame, and
// the close of a verdict.
#include "view_core.h"

#include "status_texts.h"

namespace tecset {

ViewCore::ViewCore(ControllerLink& link, const CoreClocks& clocks) : link_(link), clocks_(clocks) {}

std::optional<std::int32_t> ViewCore::ReadRaw(const char* code, TransactionTally& tally) {
  const std::int32_t raw = link_.getcomval(code);
  const Outcome outcome = tally.Note(LastOutcome(link_));
  NoteTransaction(code, false, raw, tally);
  if (outcome != Outcome::Sound) return std::nullopt;
  return raw;
}

void ViewCore::WriteRaw(const char* code, std::int32_t raw, TransactionTally& tally) {
  link_.setint(code, raw);
  tally.Note(LastOutcome(link_));
  NoteTransaction(code, true, raw, tally);
}

void ViewCore::RunBusy(const std::function<TransactionTally()>& work) {
  m_strStatus = kStatusPleaseWait;
  ShowStatusNow();
  RepaintNow();
  const TransactionTally tally = work();
  m_strStatus = tally.anyFailed() ? kStatusCommError : "";
  RepaintNow();
  // Only here do the status box change and the values read appear.
  RefreshForm();
}

void ViewCore::ShowVerdictAndResume() {
  RepaintNow();
  ShowStatusNow();
  ResumeSampling();
  RepaintNow();
  RefreshForm();
}

}  // namespace tecset
