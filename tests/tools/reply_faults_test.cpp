// Every reply kt246 takes a value from is judged as TECSET's link judges it:
// one table of kt246-sim's faults against each command that reads the board.
// A reply cut short, X-marked, garbled or missing is a failed read: the exit
// status of a failed transaction, nothing printed as data, no file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using kt246test::ProgramRun;
using kt246test::Simulator;

struct Fault {
  const char* name;
  const char* mode;
  const char* reason;  // what the failed read says; garbage is random and may look X-marked
};
const Fault kFaults[] = {
    {"garbage", "garbage", ""},
    {"XMarker", "xmarker", "the controller marked its reply with X (ecode 4)"},
    {"cutShort", "short:10", "incomplete reply from the controller (ecode 1)"},
    {"silent", "silent", "no reply from the controller (ecode 3)"},
    {"vanish", "vanish", "no reply from the controller (ecode 3)"},
};

enum class Target { None, OldFile, NewFile };

// A command, the good frames the board answers before the fault, and what
// the command must do then.
struct Command {
  const char* name;
  std::vector<std::string> args;  // FILE stands for the file of the case
  int goodFrames;
  Target target;
  int exitCode;
  std::string out;
  std::string failedRead;  // "reading fixed-set-temp (50)"
  std::string alsoSaid;    // a further line of standard error
};
const Command kCommands[] = {
    {"get", {"get", "fixed-set-temp"}, 0, Target::None, 3, "", "reading fixed-set-temp (50)", ""},
    // Two passes of TEMP, SET TEMP and OUTPUT; the second fails from SET TEMP on.
    {"watch", {"watch", "-n", "2", "-i", "0.1", "--csv"}, 4, Target::None, 3,
     "temp,set-temp,output\n22.00,25.00,0.0\n22.00,,\n", "reading set-temp (03)", ""},
    // The sixth of the 29 reads, INPUT1 OFFSET, fails.
    {"backupOverAFile", {"backup", "FILE"}, 5, Target::OldFile, 3, "", "reading input1-offset (5a)",
     "nothing was written to FILE"},
    {"backupToANewFile", {"backup", "FILE"}, 5, Target::NewFile, 3, "", "reading input1-offset (5a)",
     "nothing was written to FILE"},
    {"diff", {"diff", "FILE"}, 1, Target::OldFile, 3, "", "reading proportional-bandwidth (51)", ""},
    // The board's 29 settings kept, three writes, then the read-back fails at
    // its second setting.
    {"restore", {"restore", "FILE"}, 29 + 4, Target::OldFile, 3, "", "reading back proportional-bandwidth (51)",
     "the restore stopped: 3 of 3 settings were written"},
    // A read of the settings kept before the write fails: nothing is written.
    {"restoreKeepingTheBoard", {"restore", "FILE"}, 5, Target::OldFile, 3, "", "reading input1-offset (5a)",
     "nothing was written: the board's settings could not be read to keep them"},
    {"set", {"set", "fixed-set-temp", "20"}, 5, Target::None, 3, "", "reading input1-offset (5a)",
     "nothing was written: the board's settings could not be read to keep them"},
};

// A settings file of three settings that differ from the factory's.
const std::string kOldFile = "KT246 SETTINGS 1\n1c = 20\n1d = 12\n1e = 1\n";

struct Case {
  Fault fault;
  Command command;
};

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.command.name) + "_" + info.param.fault.name;
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Fault& fault : kFaults) {
    for (const Command& command : kCommands) cases.push_back({fault, command});
  }
  return cases;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string replaced(std::string text, const std::string& file) {
  for (std::size_t at = text.find("FILE"); at != std::string::npos; at = text.find("FILE", at + file.size())) {
    text.replace(at, 4, file);
  }
  return text;
}

class ReplyFaults : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kt246-faults-XXXXXX";
    folder_ = ::mkdtemp(name);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_P(ReplyFaults, AFailedReadIsNeverTakenForData) {
  const Fault& fault = GetParam().fault;
  const Command& command = GetParam().command;
  const fs::path file = folder_ / "unit.cfg";
  if (command.target == Target::OldFile) std::ofstream(file, std::ios::binary) << kOldFile;

  Simulator sim({"--fault", fault.mode, "--fault-after", std::to_string(command.goodFrames), "--set", "01=2200",
                 "--set", "02=0"});
  std::vector<std::string> args;
  for (const std::string& arg : command.args) args.push_back(replaced(arg, file.string()));
  const ProgramRun run = kt246test::tool(args, sim);

  EXPECT_EQ(run.exitCode, command.exitCode) << run.err;
  EXPECT_EQ(run.out, command.out);
  const std::string failed = "kt246: " + command.failedRead + ": " + fault.reason;
  EXPECT_NE(run.err.find(failed), std::string::npos) << "want: " << failed << "\n" << run.err;
  if (!command.alsoSaid.empty()) {
    const std::string also = "kt246: " + replaced(command.alsoSaid, file.string()) + "\n";
    EXPECT_NE(run.err.find(also), std::string::npos) << "want: " << also << run.err;
  }
  // The file as it was, or none; and nothing else beside it.
  if (command.target == Target::OldFile) {
    EXPECT_EQ(slurp(file), kOldFile);
  } else {
    EXPECT_FALSE(fs::exists(file));
  }
  const auto entries = std::distance(fs::directory_iterator(folder_), fs::directory_iterator());
  EXPECT_EQ(entries, command.target == Target::OldFile ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kt246, ReplyFaults, ::testing::ValuesIn(allCases()), nameOf);

}  // namespace
