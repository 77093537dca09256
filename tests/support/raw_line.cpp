/*
 * Drives a serial device through a non-blocking descriptor in raw mode, with poll supplying the
 * waits. frameText puts the prefix before a body and the checksum after it; transact adds the
 * carriage return, sends the frame and collects the reply through receive. A reply cut short shows
 * as a shorter string, not as an exception.
 */
#include "raw_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "codec.h"

namespace kt246test {

std::string frameText(const std::string& body) {
  const std::string counted = "*00" + body;
  char checksum[3];
  // The mask keeps the low byte, so a sum of 0x1a5 gives "a5"; two digits and the terminator just
  // fill checksum.
  std::snprintf(checksum, sizeof checksum, "%02x", static_cast<unsigned>(kt246::framesum(counted.c_str())) & 0xffu);
  return counted + checksum;
}

RawLine::RawLine(const std::string& devicePath) {
  fd_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("cannot open " + devicePath + ": " + std::strerror(errno));
  termios settings{};
  ::tcgetattr(fd_, &settings);
  ::cfmakeraw(&settings);
  // CLOCAL ignores the modem control lines, so a missing carrier does not count as a hang-up.
  settings.c_cflag |= CLOCAL | CREAD;
  ::tcsetattr(fd_, TCSANOW, &settings);
  ::tcflush(fd_, TCIOFLUSH);
}

RawLine::~RawLine() { ::close(fd_); }

void RawLine::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
      throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    } else {
      pollfd writable{fd_, POLLOUT, 0};
      ::poll(&writable, 1, 100);
    }
  }
}

std::string RawLine::receive(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string bytes;
  while (bytes.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{fd_, POLLIN, 0};
    // A time-out or an interrupted poll goes back to the loop head, where the deadline decides.
    if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    // Asks for no more than is still missing, so bytes beyond count stay queued for the next call.
    const ssize_t got = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;  // the other side is gone
    }
  }
  return bytes;
}

std::string RawLine::transact(const std::string& body) {
  send(frameText(body) + "\r");
  return receive(12);
}

bool RawLine::sawHangUp(std::chrono::milliseconds timeout) {
  pollfd readable{fd_, POLLIN, 0};
  if (::poll(&readable, 1, static_cast<int>(timeout.count())) <= 0) return false;
  if ((readable.revents & (POLLHUP | POLLERR)) != 0) return true;
  // Readable can mean data or end-of-file, and only a read tells which; a data byte is used up by
  // this.
  char byte;
  const ssize_t got = ::read(fd_, &byte, 1);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
}

}  // namespace kt246test
