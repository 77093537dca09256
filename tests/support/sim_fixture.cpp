/*
 * Runs the simulator as a child process tied to the life of one object. The constructor makes a
 * temporary folder, starts the child with its stdout on a pipe and blocks until the ready text
 * arrives or the attempt is given up. After that, stop(), kill() and running() learn of the
 * child's end through reap(), which stores the wait status and clears pid_. stop() then has
 * judgeEnd() turn a bad status into a test failure, at most once per object. The frame log and the
 * stderr text are files in the folder, read afresh on each call.
 */
#include "sim_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "run_program.h"

namespace kt246test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(5);
constexpr auto kStopTimeout = std::chrono::seconds(5);

// Adds the system's error text only while errno is nonzero, so a caller whose cause is no system
// call sets errno to 0 first.
std::runtime_error failure(const std::string& what) {
  return std::runtime_error("kt246-sim: " + what + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

// Reads the simulator's stdout until the "ready" line or the deadline.
bool waitForReady(int output, const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::string seen;
  // Searches all the text so far, because the expected text may arrive split over several reads.
  while (seen.find(expected) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd readable{output, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
    // give up.
    if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char bytes[128];
    const ssize_t count = ::read(output, bytes, sizeof bytes);
    if (count == 0) return false;  // the simulator ended
    if (count > 0) seen.append(bytes, static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

Simulator::Simulator(std::vector<std::string> extraArgs, std::string link) {
  char folder[] = "/tmp/kt246-XXXXXX";
  errno = 0;
  if (::mkdtemp(folder) == nullptr) throw failure("cannot make a temporary folder");
  folder_ = folder;
  devicePath_ = link.empty() ? folder_ + "/tty" : link;
  logPath_ = folder_ + "/frames.log";
  errorsPath_ = folder_ + "/stderr";

  std::vector<std::string> args = {"--log", logPath_};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  args.push_back(devicePath_);

  int pipeEnds[2];
  // Close-on-exec keeps programs started later from inheriting the pipe; a stray write end would
  // hold back the end-of-file that waitForReady() takes as the simulator's end.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    std::filesystem::remove_all(folder_);
    throw failure("pipe");
  }
  try {
    pid_ = startProgramWithOutput(KT246_SIM_PATH, args, {}, pipeEnds[1], errorsPath_);
  } catch (const std::exception& error) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    std::filesystem::remove_all(folder_);
    errno = 0;
    throw failure(error.what());
  }
  ::close(pipeEnds[1]);
  output_ = pipeEnds[0];
  if (!waitForReady(output_, "ready " + devicePath_)) {
    judgeEnd_ = false;  // the exception says what went wrong
    stop();
    // Must come before the folder is removed, since the stderr file lies in it.
    const std::string said = errors();
    ::close(output_);
    std::filesystem::remove_all(folder_);
    errno = 0;
    throw failure("did not report ready within 5 s" + (said.empty() ? "" : ": " + said));
  }
}

Simulator::~Simulator() {
  // Comes first because judgeEnd() may still quote the stderr file from the folder.
  stop();
  ::close(output_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

const std::string& Simulator::devicePath() const { return devicePath_; }

std::vector<std::string> Simulator::frames() const {
  std::vector<std::string> frames;
  std::ifstream log(logPath_);
  for (std::string line; std::getline(log, line);) frames.push_back(line);
  return frames;
}

std::string Simulator::errors() const {
  std::ifstream file(errorsPath_);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Simulator::reap(int options) {
  if (pid_ < 0) return;
  int status = 0;
  const pid_t reaped = ::waitpid(pid_, &status, options);
  if (reaped == pid_) endStatus_ = status;
  // ECHILD means there is no child left to wait for; pid_ is cleared then too, but endStatus_
  // keeps its earlier value.
  if (reaped == pid_ || (reaped < 0 && errno == ECHILD)) pid_ = -1;
}

// A simulator must end as it was told, with status 0: under the sanitizers a
// leak or a fault found on the way shows up here.
void Simulator::judgeEnd() {
  if (!judgeEnd_) return;
  judgeEnd_ = false;
  if (!WIFEXITED(endStatus_) || WEXITSTATUS(endStatus_) != 0) {
    ADD_FAILURE() << "kt246-sim did not end cleanly (wait status " << endStatus_ << "):\n" << errors();
  }
}

bool Simulator::running() {
  reap(WNOHANG);
  return pid_ >= 0;
}

void Simulator::kill() {
  // Set before the check, so a simulator that had already ended by itself is not judged later
  // either.
  judgeEnd_ = false;
  if (!running()) return;
  ::kill(pid_, SIGKILL);
  reap(0);
}

void Simulator::stop() {
  if (!running()) {
    judgeEnd();
    return;
  }
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  while (running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A simulator that ignores SIGTERM must not outlive the test.
  if (running()) {
    ::kill(pid_, SIGKILL);
    // The blocking wait stores a status of death by signal, which judgeEnd() reports as a failure.
    reap(0);
  }
  judgeEnd();
}

}  // namespace kt246test
