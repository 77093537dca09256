// Which simulator a link belongs to. A lock file beside the link
// ("LINK.lock") is locked by the simulator that publishes the link for as long
// as it runs; the kernel drops the lock when that process ends in any way. A
// link whose lock is free is stale, whatever it points at: its pseudo-terminal
// number may meanwhile serve another simulator.
#pragma once

#include <sys/types.h>

#include <string>

namespace kt246sim {

class LinkLock {
 public:
  LinkLock() = default;
  LinkLock(const LinkLock&) = delete;
  LinkLock& operator=(const LinkLock&) = delete;
  ~LinkLock();

  // Takes the link for this process. False with a message in error when a
  // running simulator holds it (naming that process) or the lock file cannot
  // be made.
  bool acquire(const std::string& link, std::string& error);
  // Removes the lock file and gives the link up.
  void release();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace kt246sim
