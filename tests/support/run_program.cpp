/*
 * Starts programs with posix_spawn and either collects their output or hands back the pid. Launch
 * builds the argument and environment vectors and spawns; startProgram and startProgramWithOutput
 * reach it through startRouted and differ only in where the output goes. runProgram sets up two
 * pipes itself, reads them to their end with drain and then reaps the child. A caller that is
 * given a pid has to reap that process, for which waitForProgram serves.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace kt246test {
namespace {

// Reads both pipes until both are closed, so neither can fill up and stall the program.
void drain(int out, int err, ProgramRun& run) {
  pollfd pipes[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    // Waits without a limit: the loop ends when the write ends are closed, so a program that hangs
    // holds up the caller too.
    if (::poll(pipes, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data also sets revents, so the read below gets to see the end-of-file.
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char bytes[512];
      const ssize_t count = ::read(pipes[i].fd, bytes, sizeof bytes);
      if (count > 0) {
        texts[i]->append(bytes, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe drops out while the other is still
        // read. The descriptor itself stays open for runProgram to close.
        pipes[i].fd = -1;
        --open;
      }
    }
  }
}

// The argument and environment vectors of a program to start.
class Launch {
 public:
  Launch(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& environment)
      : path_(path) {
    // By convention the first argument is the program's own path, so the caller's args start at
    // argv[1].
    args_ = {path};
    args_.insert(args_.end(), args.begin(), args.end());
    for (char** entry = environ; *entry != nullptr; ++entry) environment_.emplace_back(*entry);
    environment_.insert(environment_.end(), environment.begin(), environment.end());
  }

  // Starts the program with the file actions given; its pid. It starts with
  // default signal handling and nothing blocked, whatever the test runner
  // has set up.
  pid_t spawn(const posix_spawn_file_actions_t* actions) {
    // These arrays only point into args_ and environment_, which must not change until posix_spawn
    // has returned; each ends with the null pointer that exec expects.
    std::vector<char*> argv, envp;
    for (std::string& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment_) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec. Without this reset, a runner that ignores
    // SIGINT would start programs that a test's SIGINT does not end.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only with their flags set here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path_.c_str(), actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno, so the message is made from
    // spawned.
    if (spawned != 0) throw std::runtime_error("cannot start " + path_ + ": " + std::strerror(spawned));
    return pid;
  }

 private:
  std::string path_;
  std::vector<std::string> args_;
  std::vector<std::string> environment_;
};

}  // namespace

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
  Launch launch(path, args, environment);
  int out[2], err[2];
  // With O_CLOEXEC the program does not keep the original pipe ends; the copies that dup2 makes as
  // its stdout and stderr lack the flag and survive exec.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  pid_t pid = -1;
  try {
    pid = launch.spawn(&actions);
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    // No program was started, so all four pipe ends are still this function's to close.
    for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    throw;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);

  ProgramRun run;
  // Reading comes before the wait, since a program blocked on a full pipe would never exit. The
  // parent's own write ends are closed by now; left open, they would keep end-of-file from ever
  // coming.
  drain(out[0], err[0], run);
  const int status = waitForProgram(pid);
  // A program ended by a signal has no exit code and leaves the -1 that run started with.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  ::close(out[0]);
  ::close(err[0]);
  return run;
}

namespace {

// Starts the program with the file actions that route sets up.
template <typename Route>
pid_t startRouted(const std::string& path, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, Route route) {
  Launch launch(path, args, environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  route(&actions);
  try {
    // The file actions are needed only during the spawn, so they are destroyed on success and on
    // failure alike.
    const pid_t pid = launch.spawn(&actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    throw;
  }
}

}  // namespace

pid_t startProgram(const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment) {
  return startRouted(path, args, environment, [](posix_spawn_file_actions_t* actions) {
    posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  });
}

pid_t startProgramWithOutput(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& environment, int output, const std::string& errors) {
  return startRouted(path, args, environment, [&](posix_spawn_file_actions_t* actions) {
    // output remains the caller's to close; the program gets a copy as its stdout.
    posix_spawn_file_actions_adddup2(actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  });
}

int waitForProgram(pid_t pid) {
  int status = 0;
  // A signal handled in the test can interrupt waitpid, which is then simply called again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace kt246test
