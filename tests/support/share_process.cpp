/*
 * Runs the tool's share command on a port as a child process, with its log and standard error kept
 * in a temporary folder. The constructor reads the child's standard output until it has announced
 * as many links as were asked for, so a finished object has its links ready. log and errors read
 * the files afresh at each call, and stop ends the child and keeps its wait status. The destructor
 * stops the child before it removes the folder.
 */
#include "share_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "run_program.h"

namespace kt246test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(5);
constexpr auto kStopTimeout = std::chrono::seconds(10);

}  // namespace

SharedBoard::SharedBoard(const std::string& port, const std::vector<std::string>& linkNames,
                         const std::vector<std::string>& environment) {
  char folder[] = "/tmp/kt246-sh-XXXXXX";
  if (::mkdtemp(folder) == nullptr) throw std::runtime_error("cannot make a folder for kt246 share");
  folder_ = folder;
  std::vector<std::string> args = {"share", "--log", folder_ + "/share.log", port};
  for (const std::string& name : linkNames) args.push_back(link(name));
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  try {
    pid_ = startProgramWithOutput(KT246_TOOL_PATH, args, environment, pipeEnds[1], folder_ + "/stderr");
  } catch (...) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    throw;
  }
  ::close(pipeEnds[1]);
  const int output = pipeEnds[0];
  // One "ready LINK" line per link.
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::size_t ready = 0;
  // Without link names there is nothing to wait for, and the constructor returns at once.
  while (ready < linkNames.size() && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{output, POLLIN, 0};
    // The short poll brings the loop back to its deadline check even when the program prints
    // nothing.
    if (::poll(&readable, 1, 100) <= 0) continue;
    char bytes[256];
    const ssize_t count = ::read(output, bytes, sizeof bytes);
    if (count <= 0) break;
    seen.append(bytes, static_cast<std::size_t>(count));
    // Counts again over the whole text, because a read can split a line: "rea" and then "dy "
    // count only once joined.
    ready = 0;
    for (std::size_t at = seen.find("ready "); at != std::string::npos; at = seen.find("ready ", at + 1)) ++ready;
  }
  ::close(output);
  if (ready < linkNames.size()) {
    // Taken before the folder goes, as the message is read from a file in it.
    const std::string said = errors();
    stop(SIGKILL);
    std::filesystem::remove_all(folder_);
    throw std::runtime_error("kt246 share did not get ready: " + said);
  }
}

SharedBoard::~SharedBoard() {
  stop(SIGTERM);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> SharedBoard::log() const {
  std::vector<std::string> lines;
  std::ifstream file(folder_ + "/share.log");
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string SharedBoard::errors() const {
  std::ifstream file(folder_ + "/stderr");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int SharedBoard::stop(int signal) {
  // Once the child is reaped, a further call sends no signal and returns the stored status, so a
  // test may call stop before the destructor does.
  if (pid_ < 0) return status_;
  ::kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  // Zero means the child still runs; past the deadline it is killed, and status_ then shows
  // SIGKILL instead of the signal asked for.
  while (::waitpid(pid_, &status_, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      break;
    }
    ::usleep(5000);
  }
  // The system may reuse a reaped pid, so it is forgotten here and cannot be signalled again.
  pid_ = -1;
  return status_;
}

}  // namespace kt246test
