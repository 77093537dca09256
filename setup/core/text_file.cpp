#include "text_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace tecset {
namespace {

constexpr int kTemporaryAttempts = 100;

FileResult Failed(int error) { return {FileStatus::SystemError, error}; }

// Folders, devices and pipes are refused by what stat says, before any open.
FileResult Kind(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return {FileStatus::Folder, 0};
  if (!S_ISREG(st.st_mode)) return {FileStatus::NotAFile, 0};
  return {};
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file a path stands for: a link is followed to its file, so that the
// link stays and its file is replaced. A dangling link is replaced itself.
std::string Target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file of its own beside the target: ".NAME.tmp-XXXXXX" in its folder.
// Mode 0666 goes through the umask like any new file's.
int CreateTemporary(const std::string& target, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::string stem = FolderOf(target) + "/." + BaseName(target) + ".tmp-";
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = stem;
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The rename is only as durable as the folder that records it.
void FlushFolder(const std::string& target) {
  const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileResult ReadTextFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Failed(errno);
  if (const FileResult kind = Kind(st); !kind.ok()) return kind;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failed(errno);
  // The file may have changed since stat: look again at what was opened.
  if (::fstat(fd, &st) != 0 || !Kind(st).ok()) {
    const FileResult kind = Kind(st);
    ::close(fd);
    return kind.ok() ? Failed(errno) : kind;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      text.clear();
      return Failed(error);
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      text.clear();
      return {FileStatus::TooLarge, 0};
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return {};
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

FileResult WriteFileAtomically(const std::string& path, std::string_view text) {
  const std::string target = Target(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Failed(errno);
  if (exists) {
    if (const FileResult kind = Kind(old); !kind.ok()) return kind;
    // A file the user may not write is not replaced behind its back.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Failed(errno);
  }

  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Failed(errno);
  int error = 0;
  if (!WriteAll(fd, text)) error = errno;
  if (error == 0 && exists) {
    // The old file's permissions and, where allowed, its owner: where not,
    // the file belongs to whoever saved it, as a new file would.
    if (::fchmod(fd, old.st_mode & 0777) != 0) error = errno;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return Failed(error);
  }
  FlushFolder(target);
  return {};
}

}  // namespace tecset
