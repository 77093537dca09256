#include "frame_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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
  std::string line;
  for (char c : frame) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code > 0x7e || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      line += escaped;
    } else {
      line += c;
    }
  }
  line += '\n';
  // One write per line: with O_APPEND it lands whole even if others append.
  (void)!::write(fd_, line.data(), line.size());
}

}  // namespace kt246sim
