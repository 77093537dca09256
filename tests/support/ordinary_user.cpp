#include "ordinary_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace kt246test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::string dropRights() {
  if (::geteuid() != 0) return {};
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) {
    return "cannot become the user nobody";
  }
  return {};
}

}  // namespace

bool runningAsRoot() { return ::geteuid() == 0; }

std::string runAsOrdinaryUser(const std::function<std::string()>& body) {
  int result[2];
  if (::pipe(result) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(result[0]);
    std::string outcome = dropRights();
    if (outcome.empty()) {
      try {
        outcome = body();
      } catch (const std::exception& e) {
        outcome = e.what();
      }
    }
    std::size_t sent = 0;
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

}  // namespace kt246test
