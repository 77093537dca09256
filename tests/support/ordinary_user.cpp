/*
 * Forks a child through runInChild and gives up root's rights there before the body runs, so the
 * test process keeps its own.
 */
#include "ordinary_user.h"

#include <grp.h>
#include <unistd.h>

#include "child_process.h"

namespace kt246test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::string dropRights() {
  if (::geteuid() != 0) return {};
  // The order matters: after setuid the process may no longer change its groups.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) {
    return "cannot become the user nobody";
  }
  return {};
}

}  // namespace

bool runningAsRoot() { return ::geteuid() == 0; }

std::string runAsOrdinaryUser(const std::function<std::string()>& body) {
  return runInChild([&]() -> std::string {
    const std::string dropped = dropRights();
    return dropped.empty() ? body() : dropped;
  });
}

}  // namespace kt246test
