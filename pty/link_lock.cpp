#include "link_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kt246pty {
namespace {

std::string programName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name.empty() ? "a process" : name;
}

// The whole file, for writing. A POSIX record lock, because F_GETLK names the
// process that holds it.
struct flock wholeFile() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

bool sameFile(int fd, const std::string& path) {
  struct stat opened {}, named{};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

LinkLock::~LinkLock() { release(); }

bool LinkLock::acquire(const std::string& link, std::string& error) {
  const std::string path = link + ".lock";
  // A few rounds: the previous owner may remove the file between our open and our lock.
  for (int round = 0; round < 5; ++round) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      error = "cannot create " + path + ": " + std::strerror(errno);
      return false;
    }
    struct flock lock = wholeFile();
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
      const int why = errno;
      struct flock holder = wholeFile();
      const bool held = ::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
      ::close(fd);
      if (why != EAGAIN && why != EACCES) {
        error = "cannot lock " + path + ": " + std::strerror(why);
        return false;
      }
      if (!held) continue;  // let go meanwhile
      error = link + " belongs to the running program " + programName(holder.l_pid) + " (pid " +
              std::to_string(holder.l_pid) + "); stop it or choose another LINK";
      return false;
    }
    if (!sameFile(fd, path)) {
      ::close(fd);
      continue;
    }
    // The pid inside is for people; the lock alone counts, so a failed write does not matter.
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool noted = ::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) > 0;
    (void)noted;
    path_ = path;
    fd_ = fd;
    return true;
  }
  error = "cannot lock " + path + ": it keeps changing";
  return false;
}

void LinkLock::release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kt246pty
