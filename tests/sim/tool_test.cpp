// The kt246 command-line tool against the simulator, through the library.
#include <gtest/gtest.h>

#include <sstream>

#include "run_program.h"
#include "sim_fixture.h"

namespace {

using kt246test::runProgram;
using kt246test::Simulator;

TEST(Kt246Tool, GetSetAndWatch) {
  Simulator sim;
  // The tool finds the port through this variable, which ties the name COM1 to the simulator's
  // terminal. The runs without -p reach the same board.
  const std::vector<std::string> port = {"KT246_COM1=" + sim.devicePath()};

  auto run = runProgram(KT246_TOOL_PATH, {"get", "50"}, port);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "2500\n");

  // Writing 1c changes what 50 reads, as the next get shows from a separate run of the tool.
  run = runProgram(KT246_TOOL_PATH, {"set", "1c", "-150"}, port);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "-150\n");
  run = runProgram(KT246_TOOL_PATH, {"-p", "COM1", "get", "50"}, port);
  EXPECT_EQ(run.out, "-150\n");

  run = runProgram(KT246_TOOL_PATH, {"watch", "-n", "2"}, port);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Fixed columns: "TEMP %6.2f  SET TEMP %6.2f  OUTPUT %6.1f".
  std::istringstream lines(run.out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Fatal, unlike the checks after it, because substr throws when its start lies past the end of
    // a shorter line. The width is 5 + 6 + 11 + 6 + 9 + 6 = 43.
    ASSERT_EQ(line.size(), 43u) << line;
    EXPECT_EQ(line.substr(0, 5), "TEMP ") << line;
    // The line's own tail is put back on the expected text, so this compares just the columns from
    // 11 to 36; the output value is checked by itself below.
    EXPECT_EQ(line.substr(11), "  SET TEMP  -1.50  OUTPUT " + line.substr(37)) << line;
    // TEMP heads down from 22.00 toward -1.50, with the board cooling at full power.
    EXPECT_LE(std::stod(line.substr(5, 6)), 22.0) << line;
    EXPECT_EQ(line.substr(37), "-100.0") << line;
  }
  // Without this count, a watch that printed nothing would pass, as the loop would have no line to
  // check.
  EXPECT_EQ(count, 2) << run.out;

  // The two gets and the set take one frame each, and each of the two watch lines takes three.
  EXPECT_EQ(sim.frames().size(), 3u + 6u);
}

TEST(Kt246Tool, ReportsFailures) {
  auto run = runProgram(KT246_TOOL_PATH, {"-p", "COM9", "get", "50"}, {"KT246_COM9=/nonexistent/tty"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot open COM9"), std::string::npos) << run.err;

  // Malformed command lines must end with 2 and the usage text, which sets them apart from the 1
  // of a failed exchange.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"get"}, {"set", "1c"}, {"set", "1c", "x"}, {"watch", "-n"}, {"frob"}, {"-p"}}) {
    run = runProgram(KT246_TOOL_PATH, args);
    EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }

  Simulator silent({"--fault", "silent"});
  run = runProgram(KT246_TOOL_PATH, {"get", "50"}, {"KT246_COM1=" + silent.devicePath()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no reply from the controller (ecode 3)"), std::string::npos) << run.err;
  // A failed get leaves standard output empty, so a caller cannot take the message for a value.
  EXPECT_TRUE(run.out.empty());

  Simulator marked({"--fault", "xmarker"});
  run = runProgram(KT246_TOOL_PATH, {"get", "50"}, {"KT246_COM1=" + marked.devicePath()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("(ecode 4)"), std::string::npos) << run.err;
}

}  // namespace
