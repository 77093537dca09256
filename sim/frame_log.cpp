#include "frame_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "logged_bytes.h"

namespace kt246sim {

FrameLog::~FrameLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool FrameLog::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

void FrameLog::record(std::string_view frame) {
  if (fd_ < 0) return;
  const std::string line = kt246pty::loggedBytes(frame) + '\n';
  // One write per line: with O_APPEND it lands whole even if others append.
  (void)!::write(fd_, line.data(), line.size());
}

}  // namespace kt246sim
