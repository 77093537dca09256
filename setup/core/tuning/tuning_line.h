// What the tuning needs of the line to the board: single reads and writes by
// code, each with its outcome, and TUNING's own path for the TUNING group.
// TECSET, kt246 and the tests each give their own: the setup program's link
// with the form's group write, the library, a board in-process.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue.h"

namespace tecset {

enum class LineOutcome {
  Sound,
  Failed,   // a reply came, but not one to trust for a value
  NoReply,  // nothing came: the line is dead
};

struct LineReply {
  LineOutcome outcome = LineOutcome::NoReply;
  std::int32_t raw = 0;
  bool sound() const { return outcome == LineOutcome::Sound; }
};

// The TUNING group's five settings as raw values, in the order its Send Box
// Values writes them: FIXED SET TEMP, PROPORTIONAL BANDWIDTH, INTEGRAL GAIN,
// DERIVATIVE GAIN, CONTROL DEADBAND.
struct TuningSettings {
  static constexpr std::size_t kFixedSetTemp = 0, kPropBand = 1, kIntegralGain = 2, kDerivativeGain = 3,
                               kControlDeadband = 4;
  std::array<std::int32_t, 5> raw{};
};

class TuningLine {
 public:
  virtual ~TuningLine() = default;
  virtual LineReply Read(const char* readCode) = 0;
  virtual LineReply Write(const char* writeCode, std::int32_t raw) = 0;
  // TUNING's path: the group write of the five settings, in its order. This
  // one writes them one by one and stops at the first that fails; TECSET
  // sends them through the form, as TUNING's Send Box Values does.
  virtual LineOutcome WriteTuning(const TuningSettings& settings);
};

// Reads the TUNING group's five settings; nothing when a read failed, with
// its outcome in failure.
std::optional<TuningSettings> ReadTuning(TuningLine& line, LineOutcome& failure);

// The catalogue's row of a register by its name ("set-temp-high-range"); the
// name must be one of the catalogue's.
const Register& RegisterRow(std::string_view name);

// The read code and write code of a TUNING setting by its index.
const char* TuningReadCode(std::size_t index);
const char* TuningWriteCode(std::size_t index);

// What a failed transaction means, for a message: "no reply from the board"
// or "no sound reply from the board".
std::string OutcomeText(LineOutcome outcome);

}  // namespace tecset
