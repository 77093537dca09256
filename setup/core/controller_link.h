// The seam between the operations and the controller link: the calls
// the operations make. The program uses SetupProgramLink(), which forwards to
// the setup program's own instance of the link; tests put a recording link in
// its place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tecset {

class ControllerLink {
 public:
  virtual ~ControllerLink() = default;
  // 1 when the port was opened, else 0.
  virtual int opencom(const char* name) = 0;
  virtual int closecom() = 0;
  // One read transaction; 0 or a partial value when it failed.
  virtual std::int32_t getcomval(const char* code) = 0;
  // One write transaction; returns the reply's value.
  virtual std::int32_t setint(const char* code, std::int32_t value) = 0;
  // The outcome of the last transaction: 0, or nonzero when it failed.
  virtual std::uint8_t ecode() = 0;
  // How many bytes the last transaction received; 0 when nothing at all came.
  virtual std::size_t received() = 0;
};

// How a transaction ended, as the operations judge it.
enum class Outcome {
  Sound,
  Failed,     // a reply came, but short, cut, garbled or X-marked: no value
  NoReply,    // nothing at all came: the line is dead
};

// The outcome of link's last transaction.
Outcome LastOutcome(ControllerLink& link);

// The transactions of one operation or sampling pass: whether any failed,
// and whether one received nothing at all, after which the operation makes
// no further transaction (a dead line costs one time-out, not one per read).
class TransactionTally {
 public:
  Outcome Note(Outcome outcome) {
    anyFailed_ = anyFailed_ || outcome != Outcome::Sound;
    lineDead_ = lineDead_ || outcome == Outcome::NoReply;
    return outcome;
  }
  bool anyFailed() const { return anyFailed_; }
  bool lineDead() const { return lineDead_; }

 private:
  bool anyFailed_ = false;
  bool lineDead_ = false;
};

// The process-wide link over setuplink::.
ControllerLink& SetupProgramLink();

}  // namespace tecset
