/*
 * Turns single transactions and a whole tuning write into the LineOutcome their caller expects,
 * from the link's last outcome or from the tally of the group write.
 */
#include "form_tuning_line.h"

#include "conversions.h"
#include "group_entries.h"

namespace tecset {
namespace {

LineOutcome OutcomeOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Sound: return LineOutcome::Sound;
    case Outcome::Failed: return LineOutcome::Failed;
    case Outcome::NoReply: return LineOutcome::NoReply;
  }
  return LineOutcome::Failed;
}

}  // namespace

LineReply FormTuningLine::Read(const char* readCode) {
  // Done before the braces: they evaluate left to right, so a call placed inside them would run
  // after LastOutcome.
  const std::int32_t raw = view_.link().getcomval(readCode);
  return {OutcomeOf(LastOutcome(view_.link())), raw};
}

LineReply FormTuningLine::Write(const char* writeCode, std::int32_t raw) {
  const std::int32_t reply = view_.link().setint(writeCode, raw);
  return {OutcomeOf(LastOutcome(view_.link())), reply};
}

LineOutcome FormTuningLine::WriteTuning(const TuningSettings& settings) {
  const auto rows = GroupRows(Group::Tuning);
  // Settings and rows pair up by position, so raw must follow the group's row order and be no
  // longer than it.
  for (std::size_t i = 0; i < settings.raw.size(); ++i) StoreRaw(rows[i], view_, settings.raw[i]);
  // The group write sends nothing for entries it cannot send.
  if (!ReadGroupEntries(Group::Tuning, view_).ok()) return LineOutcome::Failed;
  const TransactionTally tally = view_.SendTuningGroup();
  view_.RefreshForm();
  // Tested first, so that a dead line is told apart from a failed write.
  if (tally.lineDead()) return LineOutcome::NoReply;
  return tally.anyFailed() ? LineOutcome::Failed : LineOutcome::Sound;
}

}  // namespace tecset
