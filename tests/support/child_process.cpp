/*
 * Runs a function in a forked child and brings its string back through a pipe. The second function
 * wraps the caller's body in one that first binds a folder over /etc, and hands that to the first.
 * A failed mount comes back through the same pipe, told apart by its prefix.
 */
#include "child_process.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace kt246test {
namespace {

// The control byte in front keeps this apart from ordinary text returned by body; it is cut off
// before the caller sees the message.
constexpr char kUnavailable[] = "\x01mounts unavailable: ";

}  // namespace

std::string runInChild(const std::function<std::string()>& body) {
  int result[2];
  if (::pipe(result) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(result[0]);
    std::string outcome;
    // An exception must not unwind into the child's copy of the test runner.
    try {
      outcome = body();
    } catch (const std::exception& e) {
      outcome = e.what();
    }
    std::size_t sent = 0;
    // A pipe may take only part of a long string.
    while (sent < outcome.size()) {
      const ssize_t n = ::write(result[1], outcome.data() + sent, outcome.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(result[1]);
  std::string outcome;
  char bytes[256];
  // Reading to the end comes before waitpid: a child with more to say than the pipe holds would
  // otherwise block for good.
  for (;;) {
    const ssize_t n = ::read(result[0], bytes, sizeof bytes);
    if (n > 0) {
      outcome.append(bytes, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(result[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return "the child process ended abnormally; " + outcome;
  return outcome;
}

std::string runWithEtcFrom(const std::string& folder, const std::function<std::string()>& body, bool* unavailable) {
  std::string outcome = runInChild([&]() -> std::string {
    // Mounts made here stay in the child's own namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), "/etc", nullptr, MS_BIND, nullptr) != 0) {
      return std::string(kUnavailable) + std::strerror(errno);
    }
    return body();
  });
  const bool failedToMount = outcome.rfind(kUnavailable, 0) == 0;
  if (unavailable != nullptr) *unavailable = failedToMount;
  return failedToMount ? outcome.substr(1) : outcome;
}

}  // namespace kt246test
