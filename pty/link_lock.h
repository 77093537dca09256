// Which program a published link belongs to. A lock file beside the link
// ("LINK.lock") is locked by the program that publishes the link (kt246-sim,
// kt246 share) for as long as it runs; the kernel drops the lock when that
// process ends in any way. A link whose lock is free is stale, whatever it
// points at: its pseudo-terminal number may meanwhile serve another program.
#pragma once

#include <sys/types.h>

#include <string>

namespace kt246pty {

class LinkLock {
 public:
  LinkLock() = default;
  LinkLock(const LinkLock&) = delete;
  LinkLock& operator=(const LinkLock&) = delete;
  ~LinkLock();

  // Takes the link for this process. False with a message in error when a
  // running program holds it (naming that process) or the lock file cannot
  // be made.
  bool acquire(const std::string& link, std::string& error);
  // Removes the lock file and gives the link up.
  void release();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace kt246pty
