// kt246 share as its users meet it: the built tool in front of kt246-sim,
// with programs over the library on its links at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "share_process.h"
#include "sim_fixture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kt246test::ProgramRun;
using kt246test::SharedBoard;
using kt246test::Simulator;

// The transactions a share_client made, from its report.
long transactionsOf(const ProgramRun& run) {
  long transactions = 0, failed = 0, wrong = 0;
  return std::sscanf(run.out.c_str(), "transactions %ld failed %ld wrong %ld", &transactions, &failed, &wrong) == 3
             ? transactions
             : -1;
}

// Three programs write, read back and read a preset register through their
// own links at once: every reply is its own, and the board receives exactly
// one frame per transaction.
TEST(Share, EveryReplyGoesToItsClient) {
  Simulator sim({"--set", "5d=4321"});
  SharedBoard share("COM1", {"a", "b", "c"}, {"KT246_COM1=" + sim.devicePath()});
  struct Client {
    std::string link, write, read;
  };
  const Client clients[] = {{"a", "1e", "52"}, {"b", "1f", "53"}, {"c", "26", "5a"}};
  std::vector<std::thread> threads;
  std::vector<ProgramRun> runs(3);
  for (std::size_t i = 0; i < 3; ++i) {
    threads.emplace_back([&, i] {
      runs[i] = kt246test::runProgram(
          SHARE_CLIENT_PATH, {share.link(clients[i].link), clients[i].write, clients[i].read, "5d", "4321", "3"});
    });
  }
  for (std::thread& thread : threads) thread.join();
  long total = 0;
  for (const ProgramRun& run : runs) {
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_GT(transactionsOf(run), 30) << run.out;
    total += transactionsOf(run);
  }
  EXPECT_EQ(static_cast<long>(sim.frames().size()), total) << "one frame on the line per transaction";
  EXPECT_EQ(static_cast<long>(share.log().size()), total);
  EXPECT_EQ(share.stop(SIGTERM), 0);
  EXPECT_NE(share.errors().find(std::to_string(total) + " frames forwarded, 0 failures\n"), std::string::npos)
      << share.errors();
}

// A program killed in the middle of a frame holds up nobody, and the next
// program on its link is served as if nothing had happened.
TEST(Share, ClientKilledMidFrame) {
  Simulator sim({"--set", "5d=4321"});
  SharedBoard share("COM1", {"a", "b"}, {"KT246_COM1=" + sim.devicePath()});
  const pid_t cut = ::fork();
  if (cut == 0) {
    // As the link holds a port: locked.
    const int fd = ::open(share.link("a").c_str(), O_RDWR | O_NOCTTY);
    ::flock(fd, LOCK_EX | LOCK_NB);
    (void)!::write(fd, "*0052", 5);
    ::pause();
    ::_exit(0);
  }
  std::this_thread::sleep_for(200ms);
  ::kill(cut, SIGKILL);
  ::waitpid(cut, nullptr, 0);

  const auto start = Clock::now();
  const ProgramRun other = kt246test::runProgram(SHARE_CLIENT_PATH, {share.link("b"), "1e", "52", "5d", "4321", "1"});
  EXPECT_EQ(other.exitCode, 0) << other.out << other.err;
  EXPECT_LT(Clock::now() - start, 3s) << "the other client waited for the cut frame";
  const ProgramRun next = kt246test::runProgram(SHARE_CLIENT_PATH, {share.link("a"), "1f", "53", "5d", "4321", "1"});
  EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
  for (const std::string& line : share.log()) EXPECT_EQ(line.find("*0052*"), std::string::npos) << line;
}

// A board that goes silent fails every waiting client's transaction in turn,
// each within its own time-out, and the share serves on.
TEST(Share, SilentBoardFailsEveryWaitingClient) {
  Simulator sim({"--fault", "silent"});
  SharedBoard share("COM1", {"a", "b", "c"}, {"KT246_COM1=" + sim.devicePath()});
  std::vector<std::thread> threads;
  std::vector<ProgramRun> runs(3);
  std::vector<Clock::duration> took(3);
  for (std::size_t i = 0; i < 3; ++i) {
    threads.emplace_back([&, i] {
      const auto start = Clock::now();
      runs[i] = kt246test::runProgram(KT246_TOOL_PATH, {"-p", share.link(std::string(1, 'a' + i)), "get", "50"});
      took[i] = Clock::now() - start;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i].exitCode, 3) << runs[i].err;
    EXPECT_NE(runs[i].err.find("no reply from the controller (ecode 3)"), std::string::npos) << runs[i].err;
    // The library's 4.2 s, and the open and close around it.
    EXPECT_LT(took[i], 7s) << "client " << i;
  }
  EXPECT_LE(sim.frames().size(), 2u) << "frames that waited longer than their clients were not sent";
  const auto start = Clock::now();
  const ProgramRun later = kt246test::runProgram(KT246_TOOL_PATH, {"-p", share.link("a"), "get", "50"});
  EXPECT_EQ(later.exitCode, 3);
  EXPECT_LT(Clock::now() - start, 7s) << "the share is not stuck";
}

// The log has one line per transaction; SIGTERM removes the links; a port
// that does not open and a wrong command line are refused.
TEST(Share, LogSignalsAndRefusals) {
  Simulator sim;
  {
    SharedBoard share("COM1", {"a"}, {"KT246_COM1=" + sim.devicePath()});
    const ProgramRun get = kt246test::runProgram(KT246_TOOL_PATH, {"-p", share.link("a"), "--raw", "get", "50"});
    EXPECT_EQ(get.out, "2500\n") << get.err;
    // The share writes its log line once the reply is on its way: it may
    // come a moment after the client has its reply.
    std::vector<std::string> log = share.log();
    for (int i = 0; i < 500 && log.empty(); ++i) {
      std::this_thread::sleep_for(10ms);
      log = share.log();
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(" " + share.link("a") + " *0050c5 *000009c4c0^"), std::string::npos) << log[0];
    const int status = share.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(share.link("a"))));
  }

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {{"share"}, 2, "share wants the board's PORT and at least one LINK"},
      {{"share", "COM1"}, 2, "at least one LINK"},
      {{"share", "COM1", "/tmp/kt246-x", "/tmp/kt246-x"}, 2, "given twice"},
      {{"share", "--log"}, 2, "--log needs a FILE"},
      {{"share", "COM9", "/tmp/kt246-x"}, 3, "cannot open COM9 (/nonexistent/tty): no such device"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, c.args, {"KT246_COM9=/nonexistent/tty"});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

}  // namespace
