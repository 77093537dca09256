// kt246 step, wait and tune against kt246-sim's fast mount at twenty times
// the wall clock's speed: their endings, their exit statuses, and in the
// simulator's frame log every register they touched written back as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"
#include "written_frames.h"

namespace {

using kt246test::LeftChanged;
using kt246test::ProgramRun;
using kt246test::Simulator;
using kt246test::tool;
using kt246test::WritesIn;
using Args = std::vector<std::string>;
using Writes = std::map<std::string, std::int32_t>;

Args With(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The fast mount in DEG C, its output on, under PID CONTROL for 30.00
// (PROPORTIONAL BANDWIDTH 4.00, INTEGRAL GAIN 2.00, no deadband).
const Args kBoard = {"--plant", "fast", "--speed", "20", "--seed", "1", "--set", "4b=1", "--set", "46=1",
                     "--set", "50=3000", "--set", "51=200", "--set", "52=200", "--set", "59=0"};
// What those registers hold, by write code, with the factory's CONTROL TYPE
// (PID CONTROL) and side multipliers (1.00).
const Writes kBefore = {{"1c", 3000}, {"1d", 200}, {"1e", 200}, {"1f", 0},   {"25", 0},
                        {"2b", 1},    {"0c", 100}, {"0d", 100}, {"2d", 1}};

std::vector<std::string> WrittenCodes(const Simulator& sim) {
  std::vector<std::string> codes;
  for (const auto& write : WritesIn(sim.frames())) codes.push_back(write.code + "=" + std::to_string(write.value));
  return codes;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number a JSON object gives key.
double Number(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// Runs the tool with SIGINT once the simulator has seen a write of `after`,
// and returns its wait status.
int InterruptedAfter(const Args& args, const Simulator& sim, const std::string& after) {
  const pid_t pid = kt246test::startProgram(KT246_TOOL_PATH, args, {"KT246_COM1=" + sim.devicePath()});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    bool seen = false;
    for (const auto& write : WritesIn(sim.frames())) seen = seen || write.code + "=" + std::to_string(write.value) == after;
    if (seen) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGINT);
  return kt246test::waitForProgram(pid);
}

TEST(StepCommand, SettlesThroughTuningsPathAndPutsTheSetPointBack) {
  Simulator sim(kBoard);
  const ProgramRun run = tool({"step", "1", "--hold", "1", "-i", "0.05", "--json"}, sim);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "{\"status\":\"settled\",")) << run.out;
  EXPECT_EQ(Number(run.out, "from"), 30.0);
  EXPECT_EQ(Number(run.out, "to"), 31.0);
  for (const char* key : {"rise_time", "overshoot", "overshoot_percent", "settling_time", "steady_state_error", "noise",
                          "iae"}) {
    EXPECT_FALSE(std::isnan(Number(run.out, key))) << key << " in " << run.out;
  }
  EXPECT_EQ(WrittenCodes(sim), (std::vector<std::string>{"1c=3100", "1d=200", "1e=200", "1f=0", "25=0", "1c=3000",
                                                         "1d=200", "1e=200", "1f=0", "25=0"}));
}

struct Ending {
  const char* name;
  Args board;  // more options of the simulator
  Args step;
  int exitCode;
  const char* says;
};

TEST(StepCommand, EachEndingSaysWhichAndLeavesNothingChanged) {
  const Ending endings[] = {
      {"the time limit", {}, {"--hold", "30", "--timeout", "0.5"}, 1, "\"status\":\"not settled\""},
      {"another set-point source", {"--set", "42=4"}, {}, 1, "\"status\":\"refused\""},
      {"noise wider than the band", {"--plant-set", "noise=1"}, {"--band", "0.3", "--hold", "2"}, 1,
       "\"reason\":\"noise \u03c3 = "},
      // Nine reads and the five writes of the step go through; then every
      // reply carries the X marker, and every reply is lost.
      {"readings that stop", {"--fault", "xmarker", "--fault-after", "20"}, {}, 3, "\"reason\":\"no reading since "},
      {"a dead line", {"--fault", "silent", "--fault-after", "20"}, {}, 3, "\"status\":\"line failure\""},
  };
  for (const Ending& e : endings) {
    Simulator sim(With(kBoard, e.board));
    const ProgramRun run = tool(With({"step", "1", "-i", "0.05", "--json"}, e.step), sim);
    EXPECT_EQ(run.exitCode, e.exitCode) << e.name << ": " << run.out << run.err;
    EXPECT_TRUE(Has(run.out, e.says)) << e.name << ": " << run.out;
    EXPECT_EQ(LeftChanged(sim.frames(), kBefore), "") << e.name;
  }
}

TEST(StepCommand, CtrlCPutsTheSetPointBackBeforeItEnds) {
  Simulator sim(kBoard);
  const int status = InterruptedAfter({"step", "1", "--hold", "30", "-i", "0.05"}, sim, "1c=3100");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(LeftChanged(sim.frames(), kBefore), "");
  EXPECT_EQ(WrittenCodes(sim).size(), 10u);
}

TEST(WaitCommand, SettledOrNotInTimeAndNothingWritten) {
  Simulator sim(kBoard);
  const ProgramRun settled = tool({"wait", "--hold", "1", "-i", "0.05"}, sim);
  EXPECT_EQ(settled.exitCode, 0) << settled.out << settled.err;
  EXPECT_TRUE(Has(settled.out, "status              settled (settled within \u00b10.10 \u00b0C in ")) << settled.out;
  const ProgramRun late = tool({"wait", "--hold", "30", "--timeout", "0.3", "-i", "0.05", "--json"}, sim);
  EXPECT_EQ(late.exitCode, 1) << late.out << late.err;
  EXPECT_TRUE(Has(late.out, "\"status\":\"not settled\",")) << late.out;
  EXPECT_TRUE(Has(late.out, "\"rise_time\":null,")) << late.out;
  EXPECT_TRUE(WritesIn(sim.frames()).empty());
}

// The fast mount with a dead time of 3 s and a time constant of 50 s: a
// relay cycle of about 12 s of the board's time, 2.4 s of the wall clock's,
// some 30 passes; slow enough that the late passes of a loaded machine leave
// the oscillation steady.
const Args kRelayBoard = {"--plant", "fast", "--speed", "5", "--seed", "1", "--plant-set", "mass=25,dead_time=3",
                          "--set", "4b=1", "--set", "46=1", "--set", "50=2200", "--set", "51=200", "--set", "52=200",
                          "--set", "59=0"};
const Writes kRelayBefore = {{"1c", 2200}, {"1d", 200}, {"1e", 200}, {"1f", 0}, {"25", 0},
                             {"2b", 1},    {"0c", 100}, {"0d", 100}};

TEST(TuneCommand, ProposesAppliesAndPutsBackWhatTheRelayChanged) {
  Simulator sim(kRelayBoard);
  const ProgramRun run = tool({"tune", "--apply", "-i", "0.08", "--json"}, sim);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "{\"status\":\"done\",")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"applied\":true,\"restored\":true}")) << run.out;
  for (const char* key : {"period", "ultimate_gain", "gain", "time_constant", "dead_time", "proportional_bandwidth",
                          "integral_gain", "derivative_gain"}) {
    EXPECT_GT(Number(run.out, key), 0.0) << key << " in " << run.out;
  }
  // Applied: the last writes of the three gains are the proposed ones.
  Writes after = kRelayBefore;
  after["1d"] = static_cast<std::int32_t>(std::lround(Number(run.out, "proportional_bandwidth") * 50));
  after["1e"] = static_cast<std::int32_t>(std::lround(Number(run.out, "integral_gain") * 100));
  after["1f"] = static_cast<std::int32_t>(std::lround(Number(run.out, "derivative_gain") * 100));
  EXPECT_EQ(LeftChanged(sim.frames(), after), "");
}

TEST(TuneCommand, AWrongWayOrACtrlCLeavesNothingChanged) {
  {
    Simulator sim(With(kRelayBoard, {"--wiring", "reversed"}));
    const ProgramRun run = tool({"tune", "-i", "0.08"}, sim);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "status  wrong way (the output drives the wrong way: check CONTROL MODE and the "
                             "module's wiring)"))
        << run.out;
    EXPECT_EQ(LeftChanged(sim.frames(), kRelayBefore), "");
  }
  {
    Simulator sim(kRelayBoard);
    const int status = InterruptedAfter({"tune", "-i", "0.08"}, sim, "2b=0");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(LeftChanged(sim.frames(), kRelayBefore), "");
  }
}

}  // namespace
