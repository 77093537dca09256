/*
 * Moves the five TUNING settings between a TuningSettings and the board, one transaction per
 * setting, through whatever TuningLine the caller supplies. Index i of raw goes with row i of the
 * catalogue's Tuning group, so the two orders must agree.
 */
#include "tuning_line.h"

#include <stdexcept>

#include "register_text.h"

namespace tecset {

const Register& RegisterRow(std::string_view name) {
  const Register* row = FindByName(name);
  if (row == nullptr) throw std::logic_error("no register " + std::string(name));
  return *row;
}

const char* TuningReadCode(std::size_t index) { return GroupRows(Group::Tuning)[index].readCode; }
const char* TuningWriteCode(std::size_t index) { return GroupRows(Group::Tuning)[index].writeCode; }

LineOutcome TuningLine::WriteTuning(const TuningSettings& settings) {
  for (std::size_t i = 0; i < settings.raw.size(); ++i) {
    const LineReply reply = Write(TuningWriteCode(i), settings.raw[i]);
    // Settings before the failing one are already on the board and are not put back: a failure at
    // index 2 leaves 0 and 1 written.
    if (!reply.sound()) return reply.outcome;
  }
  return LineOutcome::Sound;
}

std::optional<TuningSettings> ReadTuning(TuningLine& line, LineOutcome& failure) {
  TuningSettings settings;
  for (std::size_t i = 0; i < settings.raw.size(); ++i) {
    const LineReply reply = line.Read(TuningReadCode(i));
    if (!reply.sound()) {
      failure = reply.outcome;
      return std::nullopt;
    }
    settings.raw[i] = reply.raw;
  }
  return settings;
}

std::string OutcomeText(LineOutcome outcome) {
  switch (outcome) {
    case LineOutcome::Sound: return "a sound reply";
    case LineOutcome::Failed: return "no sound reply from the board";
    case LineOutcome::NoReply: return "no reply from the board: the line is dead";
  }
  return {};
}

}  // namespace tecset
