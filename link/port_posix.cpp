// The serial port on termios and poll. The device is opened without blocking
// (a line without carrier must not hang the open); all waiting is done by poll
// with the Win32 time-out rules.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "deadline_wait.h"
#include "platform_port.h"
#include "port_names.h"

namespace kt246 {
namespace {

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

speed_t speedFor(std::uint32_t baudRate) {
  switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B9600;
  }
}

void setRts(int fd, bool high) {
  int bits = TIOCM_RTS;
  // A pseudo-terminal refuses these; like every setting the result is not checked.
  (void)::ioctl(fd, high ? TIOCMBIS : TIOCMBIC, &bits);
}

}  // namespace

// Nothing closes the port implicitly: a library caller that unloads without
// closecom keeps the port held until its process ends, the same on every
// platform the library builds for.
PlatformPort::~PlatformPort() = default;

bool PlatformPort::open(const char* name) {
  char path[PATH_MAX];
  if (handle_ >= 0 || !resolvePortName(name, path, sizeof path)) return false;

  const int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info{};
  // Only a terminal is a serial port: /dev/null or /dev/urandom would open
  // and then answer every read with nothing or with noise.
  // flock binds root as well, which TIOCEXCL does not.
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  (void)::ioctl(fd, TIOCEXCL);
  handle_ = fd;
  return true;
}

void PlatformPort::configure(const LineSettings& line, QueueSizes /*queues: no POSIX counterpart*/) {
  const int fd = fdOf(handle_);
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speedFor(line.baudRate));
    ::cfsetospeed(&tio, speedFor(line.baudRate));
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    if (line.parity) tio.c_cflag |= PARENB;
    if (line.stopBits == 2) tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    (void)::tcsetattr(fd, TCSANOW, &tio);
  }
  if (!line.rtsByDriver) setRts(fd, false);
}

void PlatformPort::setTimeouts(const Timeouts& timeouts) { timeouts_ = timeouts; }

void PlatformPort::setTxEmptyEventMask() {}  // nothing waits for the event

void PlatformPort::purge() { (void)::tcflush(fdOf(handle_), TCIOFLUSH); }

void PlatformPort::raiseRts() { setRts(fdOf(handle_), true); }

void PlatformPort::dropRts() { setRts(fdOf(handle_), false); }

void PlatformPort::writeByte(char byte) {
  const int fd = fdOf(handle_);
  const std::int64_t deadline = byteWriteDeadline(timeouts_);
  for (;;) {
    const ssize_t written = ::write(fd, &byte, 1);
    if (written == 1) return;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return;  // not detected here: shows up as a missing reply
    short revents = 0;
    if (!waitFor(fd, POLLOUT, deadline, &revents) || (revents & (POLLERR | POLLHUP | POLLNVAL))) return;
  }
}

std::size_t PlatformPort::read(char* buffer, std::size_t count) {
  const int fd = fdOf(handle_);
  ReadDeadline deadline(timeouts_, count);
  std::size_t received = 0;

  while (received < count) {
    short revents = 0;
    if (!waitFor(fd, POLLIN, deadline.next(), &revents)) break;
    if (!(revents & POLLIN)) break;  // hung up or failed: nothing more will come

    const ssize_t got = ::read(fd, buffer + received, count - received);
    if (got > 0) {
      received += static_cast<std::size_t>(got);
      deadline.arrived();
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;  // end of file or a device that went away
    }
  }
  return received;
}

bool PlatformPort::close() {
  if (handle_ < 0) return false;
  const int fd = fdOf(handle_);
  handle_ = -1;
  (void)::ioctl(fd, TIOCNXCL);
  // Whatever the driver still holds to send goes: the last close of a
  // serial port otherwise waits for it to drain, up to 30 s on a line that
  // does not take it. A device that went away answers all of these at once.
  (void)::tcflush(fd, TCOFLUSH);
  return ::close(fd) == 0;
}

}  // namespace kt246
