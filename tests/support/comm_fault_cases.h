// The operations of TECSET that talk to the controller, the frames each one
// sends to a sound board, and what kt246-sim's faults make of them: one table
// of cases that the core's tests and the window's tests both run. Header
// only: its users link the setup program's core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "view_core.h"

namespace faultcases {

enum class Operation { Initialize, SendTuning, DownloadDefaults, VerifyDefaults, CommCheck, SamplingPass };

struct OperationFrames {
  Operation op;
  const char* name;
  std::vector<std::string> codes;  // the command code of every frame, in order
  bool reads;                      // its frames are reads whose values show
  // The reads before its writes (the board's set range, the backup of its
  // settings): a failure among them stops the operation before any write.
  std::size_t readsFirst = 0;
  std::vector<std::string> simArgs = {};  // the board it needs: one it has something to write to
};

// The frame order of every operation against a sound board.
inline const std::vector<OperationFrames>& Operations() {
  static const std::vector<OperationFrames> operations = {
      {Operation::Initialize, "INITIALIZE",
       {"50", "51", "52", "53", "59", "5a", "5b", "5c", "5d", "42", "55", "54", "44", "45", "41", "47",
        "57", "58", "56", "48", "43", "46", "4a", "4b", "4c", "49", "5e", "5f", "4d", "4e", "60"},
       true},
      {Operation::SendTuning, "TUNING Send Box Values", {"55", "54", "1c", "1d", "1e", "1f", "25"}, false, 2},
      {Operation::DownloadDefaults, "DOWNLOAD DEFAULTS",
       {"50", "51", "52", "53", "59", "5a", "5b", "5c", "5d", "42", "55", "54", "44", "45", "41",
        "47", "57", "58", "56", "48", "43", "46", "4a", "4b", "49", "5e", "4d", "5f", "4e",
        "34", "1c", "1d", "1e", "1f", "25", "26", "27", "0c", "0d", "29", "21", "20", "2b", "2c",
        "28", "2e", "23", "24", "22", "2f", "2a", "2d", "31", "32", "30", "0e", "35", "0f", "36"},
       false, 29, {"--set", "50=3000"}},
      {Operation::VerifyDefaults, "VERIFY DEFAULTS",
       {"50", "51", "52", "53", "59", "5a", "5b", "5c", "5d", "42", "55", "54", "44", "45", "41",
        "47", "57", "58", "56", "48", "43", "01", "46", "4a", "4b", "49", "5e", "5f", "4d", "4e"},
       true},
      {Operation::CommCheck, "CommCheck", {"01"}, false},  // its value is not shown
      {Operation::SamplingPass, "sampling pass", {"01", "02", "03", "06", "07", "05"}, true},
  };
  return operations;
}

inline const OperationFrames& FramesOf(Operation op) {
  for (const OperationFrames& o : Operations()) {
    if (o.op == op) return o;
  }
  return Operations().front();
}

struct FaultCase {
  Operation op;
  std::string name;
  std::vector<std::string> simArgs;
  std::vector<std::string> frames;     // what the simulator receives: the operation stops at a dead line
  std::size_t soundFirst;              // the first transactions succeed, every later one fails
  std::optional<std::string> status;   // the status box afterwards; nothing: as it was
};

inline std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

// A case's name as a test name: its letters and digits.
template <typename ParamInfo>
std::string TestName(const ParamInfo& info) {
  std::string name;
  for (char ch : info.param.name) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) name += ch;
  }
  return name;
}

// The verdict of an operation on a sound board.
inline std::optional<std::string> SoundStatus(Operation op) {
  switch (op) {
    case Operation::VerifyDefaults: return "NO ERRORS!!!";
    case Operation::CommCheck: return "COMM OK      ";
    case Operation::SamplingPass: return std::nullopt;
    default: return "";
  }
}

// For every operation: a sound board, one silent from the start, one that
// vanishes halfway, garbage, replies cut short from the last frame on, and
// the X marker. Cut-short replies wait out the read interval (5 s) each, so
// only the last frame gets one. Garbage and the X marker from the first
// frame on stop an operation whose first reads keep it from writing blindly.
inline std::vector<FaultCase> AllCases() {
  std::vector<FaultCase> cases;
  for (const OperationFrames& o : Operations()) {
    const std::size_t n = o.codes.size();
    const std::size_t half = n / 2;
    const std::vector<std::string> all = o.codes;
    const std::vector<std::string> toHalf(o.codes.begin(), o.codes.begin() + static_cast<long>(half) + 1);
    const std::vector<std::string> failedFirst = o.readsFirst > 0 ? std::vector<std::string>{o.codes[0]} : all;
    const std::string error = "COMM ERROR!!!";
    const std::string name = o.name;
    const auto args = [&o](std::vector<std::string> fault) {
      std::vector<std::string> joined = o.simArgs;
      joined.insert(joined.end(), fault.begin(), fault.end());
      return joined;
    };
    cases.push_back({o.op, name + ", sound board", args({}), all, n, SoundStatus(o.op)});
    cases.push_back({o.op, name + ", silent", args({"--fault", "silent"}), {o.codes[0]}, 0, error});
    cases.push_back({o.op, name + ", vanish after " + std::to_string(half),
                     args({"--fault", "vanish", "--fault-after", std::to_string(half)}), toHalf, half, error});
    cases.push_back({o.op, name + ", garbage", args({"--fault", "garbage"}), failedFirst, 0, error});
    cases.push_back({o.op, name + ", cut short at the last frame",
                     args({"--fault", "short:10", "--fault-after", std::to_string(n - 1)}), all, n - 1, error});
    cases.push_back({o.op, name + ", X marker", args({"--fault", "xmarker"}), failedFirst, 0, error});
  }
  return cases;
}

// The command codes of frames as kt246-sim logs them.
inline std::vector<std::string> Codes(const std::vector<std::string>& frames) {
  std::vector<std::string> codes;
  for (const std::string& frame : frames) codes.push_back(frame.substr(3, 2));
  return codes;
}

// --- Sentinels: what a member holds before a read, and what no sound read
// of kt246-sim's factory board gives, so a read that changed it is seen. ---

inline std::int32_t NumberSentinel(const tecset::Register& row) {
  for (const tecset::ItemList& list : tecset::kItemLists) {
    if (list.member == row.member.number) return static_cast<std::int32_t>(list.items.size()) - 1;
  }
  if (row.kind == tecset::Kind::PlainInteger) return 777;
  // The switches: the other state than the factory's (EEPROM WRITE ENABLE reads 0).
  return row.kind == tecset::Kind::Switch ? 1 - row.defaultRaw : 1;
}

inline void PutSentinel(tecset::ViewCore& view, const std::string& code) {
  const tecset::Register& row = *tecset::FindByReadCode(code.c_str());
  if (row.kind == tecset::Kind::StatusBits) {
    for (const tecset::StatusLamp& lamp : tecset::kStatusLamps) view.SetLamp(lamp.control, true);
  } else if (row.member.text) {
    view.*row.member.text = "old";
  } else {
    view.*row.member.number = NumberSentinel(row);
  }
}

inline bool StillSentinel(tecset::ViewCore& view, const std::string& code) {
  const tecset::Register& row = *tecset::FindByReadCode(code.c_str());
  if (row.kind == tecset::Kind::StatusBits) {
    for (const tecset::StatusLamp& lamp : tecset::kStatusLamps) {
      if (!view.IsLampOn(lamp.control)) return false;
    }
    return true;
  }
  if (row.member.text) return view.*row.member.text == "old";
  return view.*row.member.number == NumberSentinel(row);
}

// The fields of a pass's data row, SET, TEMP1, POWER, TEMP2, as "v" for a
// value and "-" for an empty field: "vv-v". Anything but one row of four
// fields gives the row itself.
inline std::string EmptyLogFields(const std::string& log) {
  if (log.size() < 2 || log.substr(log.size() - 2) != "\r\n") return log;
  std::string marks = "v";
  bool fieldEmpty = true;
  for (std::size_t i = 0; i + 2 < log.size(); ++i) {
    if (log[i] == '\t') {
      marks.back() = fieldEmpty ? '-' : 'v';
      marks += 'v';
      fieldEmpty = true;
    } else {
      fieldEmpty = false;
    }
  }
  marks.back() = fieldEmpty ? '-' : 'v';
  return marks.size() == 4 ? marks : log;
}

// The same marks as a case expects them: a field is empty when its reading failed or was not made.
inline std::string FailedLogFields(const FaultCase& c) {
  const std::vector<std::string>& codes = FramesOf(Operation::SamplingPass).codes;
  std::string marks;
  for (const char* code : {"03", "01", "02", "06"}) {
    const auto at = static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
    marks += at < c.soundFirst ? 'v' : '-';
  }
  return marks;
}

}  // namespace faultcases
