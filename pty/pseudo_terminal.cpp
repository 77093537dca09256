#include "pseudo_terminal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kt246pty {
namespace {

// Sets error to what went wrong and why; false for the caller to return.
bool fail(std::string& error, const std::string& what) {
  error = what + ": " + std::strerror(errno);
  return false;
}

// True when nothing but a symbolic link (or nothing at all) is at path.
bool freeForLink(const std::string& path, std::string& error) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return true;
  error = path + " exists and is not a symbolic link";
  return false;
}

}  // namespace

PseudoTerminal::~PseudoTerminal() {
  unpublish();
  close();
}

bool PseudoTerminal::open(std::string& error) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail(error, "posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail(error, "grantpt/unlockpt");
  const char* name = ::ptsname(master_);
  if (name == nullptr) return fail(error, "ptsname");
  devicePath_ = name;

  // As a session leader that owns the device as its controlling terminal, no
  // client's open or exit can make it the client's terminal and hang it up.
  // setsid fails for a process group leader; the open device alone still
  // keeps the line up then.
  (void)::setsid();
  device_ = ::open(devicePath_.c_str(), O_RDWR | O_CLOEXEC);
  if (device_ < 0) return fail(error, "open " + devicePath_);
  (void)::ioctl(device_, TIOCSCTTY, 0);

  termios settings{};
  if (::tcgetattr(device_, &settings) != 0) return fail(error, "tcgetattr");
  ::cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  ::cfsetispeed(&settings, B9600);
  ::cfsetospeed(&settings, B9600);
  if (::tcsetattr(device_, TCSANOW, &settings) != 0) return fail(error, "tcsetattr");

  // Replies are dropped rather than block the board when nobody reads them.
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail(error, "fcntl");
  return true;
}

bool PseudoTerminal::publish(const std::string& link, std::string& error) {
  // Made aside and renamed into place, so a stale link is replaced without
  // a moment in which the name is missing.
  const std::string fresh = link + ".new";
  if (!freeForLink(link, error) || !freeForLink(fresh, error)) return false;
  ::unlink(fresh.c_str());
  if (::symlink(devicePath_.c_str(), fresh.c_str()) != 0) return fail(error, "cannot create " + fresh);
  if (::rename(fresh.c_str(), link.c_str()) != 0) {
    const bool failed = fail(error, "cannot create " + link);
    ::unlink(fresh.c_str());
    return failed;
  }
  link_ = link;
  return true;
}

void PseudoTerminal::unpublish() {
  if (link_.empty()) return;
  std::vector<char> target(devicePath_.size() + 2);
  const ssize_t length = ::readlink(link_.c_str(), target.data(), target.size());
  // The name may have been pointed elsewhere since; such a link stays.
  if (length >= 0 && std::string(target.data(), static_cast<std::size_t>(length)) == devicePath_) {
    ::unlink(link_.c_str());
  }
  link_.clear();
}

void PseudoTerminal::releaseAbandonedExclusive() {
  int exclusive = 0;
  if (device_ < 0 || ::ioctl(device_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) return;
  // Held for a moment only, and only while the flag already turns openers away.
  if (::flock(device_, LOCK_EX | LOCK_NB) != 0) return;  // its client is alive
  (void)::ioctl(device_, TIOCNXCL);
  ::flock(device_, LOCK_UN);
}

bool PseudoTerminal::inUse() const {
  if (device_ < 0) return false;
  if (::flock(device_, LOCK_EX | LOCK_NB) != 0) return true;
  ::flock(device_, LOCK_UN);
  return false;
}

void PseudoTerminal::close() {
  if (master_ >= 0) ::close(master_);
  if (device_ >= 0) ::close(device_);
  master_ = device_ = -1;
}

}  // namespace kt246pty
