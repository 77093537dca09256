#include "share_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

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
  std::vector<std::string> args = {KT246_TOOL_PATH, "share", "--log", folder_ + "/share.log", port};
  for (const std::string& name : linkNames) args.push_back(link(name));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  const std::string errorsPath = folder_ + "/stderr";
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int spawned = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeEnds[1]);
  const int output = pipeEnds[0];
  if (spawned != 0) {
    ::close(output);
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start kt246 share: ") + std::strerror(spawned));
  }
  // One "ready LINK" line per link.
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::size_t ready = 0;
  while (ready < linkNames.size() && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{output, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    char bytes[256];
    const ssize_t count = ::read(output, bytes, sizeof bytes);
    if (count <= 0) break;
    seen.append(bytes, static_cast<std::size_t>(count));
    ready = 0;
    for (std::size_t at = seen.find("ready "); at != std::string::npos; at = seen.find("ready ", at + 1)) ++ready;
  }
  ::close(output);
  if (ready < linkNames.size()) {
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
  if (pid_ < 0) return status_;
  ::kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  while (::waitpid(pid_, &status_, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      break;
    }
    ::usleep(5000);
  }
  pid_ = -1;
  return status_;
}

}  // namespace kt246test
