// What the transactions tell of the board beyond their values: the set range
// it holds, whether it answers at all (the status bar's word on it), and
// which reading boxes show a value that could not be read again.
#include <cstring>

#include "view_core.h"

namespace tecset {

void ViewCore::NoteTransaction(const char* code, bool written, std::int32_t raw, const TransactionTally& tally) {
  const Outcome outcome = LastOutcome(link_);
  NoteOutcome(outcome, tally);
  if (outcome != Outcome::Sound) return;
  const auto codeOf = [written](const Register& row) { return written ? row.writeCode : row.readCode; };
  if (std::strcmp(code, codeOf(SetLowRangeRow())) == 0) boardSetLow_ = raw;
  if (std::strcmp(code, codeOf(SetHighRangeRow())) == 0) boardSetHigh_ = raw;
}

void ViewCore::NoteOutcome(Outcome outcome, const TransactionTally& tally) {
  // A sound reply among failed ones of the same pass leaves the word standing.
  if (outcome == Outcome::Sound && tally.anyFailed()) return;
  LinkTrouble trouble = LinkTrouble::None;
  if (outcome != Outcome::Sound) {
    // A link without a port fails every transaction as one without a reply.
    trouble = !m_bPortOpen                    ? LinkTrouble::NoPort
              : outcome == Outcome::NoReply ? LinkTrouble::NoReply
                                              : LinkTrouble::Garbled;
  }
  if (trouble == trouble_) return;
  if (trouble == LinkTrouble::NoReply) troubleSince_ = ClockText(std::chrono::system_clock::now());
  trouble_ = trouble;
  ShowBoardMessage(BoardMessageText());
}

std::string ViewCore::BoardMessageText() const {
  switch (trouble_) {
    case LinkTrouble::None: break;
    case LinkTrouble::NoPort: return "No port is open: choose one in SELECT COMM PORT";
    case LinkTrouble::NoReply:
      return "No reply from the board on " + m_strComPort + " since " + troubleSince_ +
             ": check the cable, the power and the board's address";
    case LinkTrouble::Garbled: return "Garbled replies from the board on " + m_strComPort;
  }
  return {};
}

void ViewCore::NoteReadings(const PassReadings& readings) {
  const auto now = std::chrono::system_clock::now();
  const std::span<const Register> rows = GroupRows(Group::Live);
  for (std::size_t i = 0; i < readings.raw.size() && i < rows.size(); ++i) {
    if (rows[i].control == 0) continue;  // the status register lights lamps, no box
    const bool stale = !readings.raw[i].has_value();
    if (!stale) lastRead_[i] = now;
    if (stale == readingStale_[i]) continue;
    readingStale_[i] = stale;
    const std::string tip = !stale        ? std::string()
                            : lastRead_[i] ? "last read at " + ClockText(*lastRead_[i])
                                           : "not read yet";
    ShowReadingStale(rows[i].control, stale, tip);
  }
}

}  // namespace tecset
