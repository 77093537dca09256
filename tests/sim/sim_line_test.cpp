// kt246-sim as a client meets it: over its pseudo-terminal, byte by byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <thread>

#include "ordinary_user.h"
#include "raw_line.h"
#include "run_program.h"
#include "sim_fixture.h"

namespace {

using namespace std::chrono_literals;
using kt246test::frameText;
using kt246test::RawLine;
using kt246test::Simulator;

constexpr const char* kSetTemp2500 = "*000009c4c0^";
constexpr const char* kValue3000 = "*00000bb8ec^";

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

TEST(SimLine, ReadsWritesAndLogsFrames) {
  Simulator sim;
  EXPECT_LE(sim.devicePath().size(), 25u);
  RawLine line(sim.devicePath());
  EXPECT_EQ(line.transact("50"), kSetTemp2500);
  EXPECT_EQ(line.transact("1c00000bb8"), kValue3000);
  EXPECT_EQ(line.transact("50"), kValue3000);
  EXPECT_EQ(line.transact("03"), kValue3000);
  // Noise between frames is skipped and gets no reply of its own.
  line.send("noise\r\n" + frameText("50") + "\r");
  EXPECT_EQ(line.receive(13, 300ms), kValue3000);
  // A bad checksum gets the X marker.
  line.send("*0050c6\r");
  EXPECT_EQ(line.receive(12).substr(0, 2), "*X");

  const std::vector<std::string> expected = {frameText("50"), frameText("1c00000bb8"), frameText("50"),
                                             frameText("03"), frameText("50"), "*0050c6"};
  EXPECT_EQ(sim.frames(), expected);
}

TEST(SimLine, SurvivesLineNoise) {
  Simulator sim;
  RawLine line(sim.devicePath());
  // Random bytes, with many frame starts and ends among them.
  std::mt19937 random(246);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string noise;
  for (int i = 0; i < 8000; ++i) {
    const int pick = byte(random);
    noise += pick < 16 ? '*' : pick < 32 ? '\r' : static_cast<char>(byte(random));
  }
  line.send(noise);
  // Each noise frame got its reply; read them all until the line is quiet.
  while (!line.receive(4096, 300ms).empty()) {
  }
  EXPECT_TRUE(sim.running());
  EXPECT_EQ(line.transact("50"), kSetTemp2500);
}

TEST(SimLine, KeepsAnsweringAcrossClients) {
  Simulator sim({"--set", "01=1234", "--set", "05=0x48"});
  for (int client = 0; client < 3; ++client) {
    RawLine line(sim.devicePath());
    EXPECT_EQ(line.transact("01"), "*000004d2ba^") << "client " << client;
    EXPECT_EQ(line.transact("05"), "*000000488c^") << "client " << client;
  }
  EXPECT_TRUE(sim.running());
}

TEST(SimLine, FaultModesAfterTheFramesLetThrough) {
  struct Case {
    std::string fault;
    std::string reply;    // what arrives for the second frame
    std::string replyOf;  // "prefix" when only the start is fixed
  };
  const Case cases[] = {
      {"silent", "", ""},
      {"short:10", std::string(kSetTemp2500).substr(0, 10), ""},
      {"xmarker", "*X", "prefix"},
      {"stale:5", std::string(kSetTemp2500) + "*0000", ""},
  };
  for (const Case& c : cases) {
    Simulator sim({"--fault", c.fault, "--fault-after", "1"});
    RawLine line(sim.devicePath());
    EXPECT_EQ(line.transact("50"), kSetTemp2500) << c.fault;
    line.send(frameText("50") + "\r");
    const std::string got = line.receive(40, 400ms);
    if (c.replyOf == "prefix") {
      EXPECT_EQ(got.size(), 12u) << c.fault;
      EXPECT_EQ(got.substr(0, c.reply.size()), c.reply) << c.fault;
    } else {
      EXPECT_EQ(got, c.reply) << c.fault;
    }
    EXPECT_EQ(sim.frames().size(), 2u) << c.fault;
  }
}

TEST(SimLine, DelayHoldsTheReplyBack) {
  Simulator sim({"--fault", "delay:300"});
  RawLine line(sim.devicePath());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(line.transact("50"), kSetTemp2500);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST(SimLine, VanishHangsUpTheLineAndRemovesTheLink) {
  Simulator sim({"--fault", "vanish", "--fault-after", "1"});
  RawLine line(sim.devicePath());
  EXPECT_EQ(line.transact("50"), kSetTemp2500);
  line.send(frameText("50") + "\r");
  EXPECT_TRUE(line.sawHangUp(2000ms));
  for (int i = 0; i < 200 && sim.running(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(sim.running());
  EXPECT_FALSE(exists(sim.devicePath()));
}

TEST(SimLine, PacedTransactionTakesTheLineTime) {
  Simulator sim({"--pace"});
  RawLine line(sim.devicePath());
  // 8 characters out and 12 back at 1.04 ms each.
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(line.transact("50"), kSetTemp2500);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  }
}

TEST(SimLine, SigtermRemovesTheLink) {
  Simulator sim;
  const std::string link = sim.devicePath();
  ASSERT_TRUE(exists(link));
  sim.stop();
  EXPECT_FALSE(sim.running());
  EXPECT_FALSE(exists(link));
  sim.stop();  // once more does nothing
}

TEST(SimLine, ReplacesAStaleLinkButNoOtherFile) {
  char folder[] = "/tmp/kt246-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string link = std::string(folder) + "/tty";
  const std::string file = std::string(folder) + "/file";
  ASSERT_EQ(::symlink("/dev/pts/nonexistent", link.c_str()), 0);
  { std::ofstream(file) << "keep"; }

  auto refused = kt246test::runProgram(KT246_SIM_PATH, {file});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("not a symbolic link"), std::string::npos) << refused.err;
  EXPECT_TRUE(std::ifstream(file).good());

  // The board comes up on the stale link and vanishes at the first frame;
  // timeout ends it should the test go wrong before that.
  auto run = std::async(std::launch::async, [&] {
    return kt246test::runProgram("/usr/bin/timeout", {"10", KT246_SIM_PATH, "--fault", "vanish", link});
  });
  std::unique_ptr<RawLine> line;
  for (int i = 0; i < 500 && !line; ++i) {
    std::this_thread::sleep_for(10ms);
    std::error_code missing;
    const std::string target = std::filesystem::read_symlink(link, missing).string();
    if (missing || target == "/dev/pts/nonexistent") continue;
    line = std::make_unique<RawLine>(link);
  }
  EXPECT_TRUE(line) << "no link to a device at " << link;
  if (line) line->send(frameText("50") + "\r");
  const auto ended = run.get();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.out, "ready " + link + "\n");
  EXPECT_FALSE(exists(link));
  std::filesystem::remove_all(folder);
}

TEST(SimLine, ALinkBelongsToTheSimulatorThatPublishedIt) {
  Simulator owner;
  Simulator other;
  const std::string link = owner.devicePath();
  const pid_t ownerPid = owner.pid();

  // Refused while its owner runs, naming the owner; the owner keeps the link.
  // (timeout ends a simulator that would take the link over instead.)
  const auto refused = kt246test::runProgram("/usr/bin/timeout", {"5", KT246_SIM_PATH, link});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("kt246-sim (pid " + std::to_string(ownerPid) + ")"), std::string::npos) << refused.err;
  ASSERT_TRUE(exists(link));
  EXPECT_EQ(RawLine(link).transact("50"), kSetTemp2500);

  // Killed, the owner leaves its link behind. Pointed at another running
  // simulator's device, as when the pseudo-terminal number has been reused,
  // it is still stale: a new simulator takes it, and the other keeps its own.
  owner.kill();
  ASSERT_TRUE(exists(link));
  std::filesystem::remove(link);
  std::filesystem::create_symlink(std::filesystem::read_symlink(other.devicePath()), link);
  Simulator successor({"--set", "50=3000"}, link);
  EXPECT_EQ(RawLine(link).transact("50"), kValue3000);
  EXPECT_EQ(RawLine(other.devicePath()).transact("50"), kSetTemp2500);
  EXPECT_TRUE(other.running());
}

// A client that dies with the port open (kill -9, or Ctrl-C in a program that
// does not close it) must not leave the exclusive flag behind for everyone
// but root. Seen only as an ordinary user, so the whole case runs as one.
TEST(SimLine, AKilledClientLeavesThePortUsable) {
  const std::string problem = kt246test::runAsOrdinaryUser([]() -> std::string {
    Simulator sim;
    const std::vector<std::string> port = {"KT246_COM1=" + sim.devicePath()};
    const pid_t client = kt246test::startProgram(KT246_TOOL_PATH, {"watch", "-i", "0.1"}, port);
    // Once a frame has come, the client holds the port.
    for (int i = 0; i < 500 && sim.frames().empty(); ++i) std::this_thread::sleep_for(10ms);
    ::kill(client, SIGKILL);
    kt246test::waitForProgram(client);
    if (sim.frames().empty()) return "the client never sent a frame";

    kt246test::ProgramRun next;
    for (int attempt = 0; attempt < 40; ++attempt) {
      next = kt246test::runProgram(KT246_TOOL_PATH, {"get", "50"}, port);
      if (next.exitCode == 0) return next.out == "25.00\n" ? "" : "read " + next.out;
      std::this_thread::sleep_for(50ms);
    }
    return "still refused 2 s after the client died: " + next.err;
  });
  EXPECT_EQ(problem, "");
}

TEST(SimLine, BadCommandLineFailsToStart) {
  EXPECT_THROW(Simulator({"--fault", "loud"}), std::runtime_error);
  EXPECT_THROW(Simulator({"--set", "4f=1"}), std::runtime_error);
}

}  // namespace
