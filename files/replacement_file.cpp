#include "replacement_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kt246files {
namespace {

FileResult Failed(int error) { return {FileStatus::SystemError, error}; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is only as durable as the folder that records it.
void FlushFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file a link names is replaced, never the link; a dangling link is
// replaced itself.
std::string Target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  return path;
}

// The temporary files made and not yet renamed or removed, for a signal
// handler to remove: a fixed table, since a handler may not allocate. A
// program writes one file at a time; a fifth at once goes unnoted.
struct Unfinished {
  volatile std::sig_atomic_t used = 0;
  char name[PATH_MAX] = {};
};
Unfinished g_unfinished[4];

// Every signal held off in this thread while it lives: a file is made and
// noted, or renamed or removed and forgotten, with no handler in between.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

int Note(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (int slot = 0; slot < static_cast<int>(std::size(g_unfinished)); ++slot) {
    if (g_unfinished[slot].used) continue;
    std::memcpy(g_unfinished[slot].name, name.c_str(), name.size() + 1);
    g_unfinished[slot].used = 1;
    return slot;
  }
  return -1;
}

void Forget(int& slot) {
  if (slot >= 0) g_unfinished[slot].used = 0;
  slot = -1;
}

}  // namespace

FileResult CheckReplaceable(const std::string& path) {
  struct stat st {};
  if (::stat(Target(path).c_str(), &st) != 0) return errno == ENOENT ? FileResult{} : Failed(errno);
  if (const FileResult kind = RegularFileOnly(st.st_mode); !kind.ok()) return kind;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return {FileStatus::ReadOnly, EACCES};
  // Another user's file, or one on a read-only disk.
  if (::faccessat(AT_FDCWD, Target(path).c_str(), W_OK, AT_EACCESS) != 0) return Failed(errno);
  return {};
}

ReplacementFile::~ReplacementFile() { Close(); }

FileResult ReplacementFile::Open(const std::string& path) {
  Close();
  committed_ = false;
  path_ = Target(path);
  if (const FileResult replaceable = CheckReplaceable(path_); !replaceable.ok()) return replaceable;
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  // ".NAME.XXXXXX" in the target's folder, out of the way of a listing.
  const std::size_t base = path_.rfind('/') + 1;  // 0 when there is no slash
  std::string name = path_.substr(0, base) + "." + path_.substr(base) + ".XXXXXX";
  int error = 0;
  {
    SignalsHeld held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    error = errno;
    if (fd_ >= 0) slot_ = Note(name);
  }
  if (fd_ < 0) return Failed(error);
  temp_ = name;
  // A new file gets the usual permissions, an existing one its own and,
  // where the system allows, its owner; where not, the file belongs to
  // whoever wrote it, as a new file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd_, exists ? (st.st_mode & 07777) : (0666 & ~mask)) != 0) {
    error = errno;
    Close();
    return Failed(error);
  }
  if (exists && ::fchown(fd_, st.st_uid, st.st_gid) != 0) errno = 0;
  return {};
}

FileResult ReplacementFile::Write(std::string_view data) {
  if (fd_ < 0) return Failed(EBADF);
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(errno);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

FileResult ReplacementFile::WriteWhole(std::string_view data) {
  if (fd_ < 0) return Failed(EBADF);
  const off_t before = ::lseek(fd_, 0, SEEK_CUR);
  const FileResult written = Write(data);
  // What a full disk took of data goes again.
  if (!written.ok() && before >= 0 && ::ftruncate(fd_, before) == 0) ::lseek(fd_, before, SEEK_SET);
  return written;
}

FileResult ReplacementFile::Commit() {
  if (fd_ < 0) return Failed(EBADF);
  if (::fsync(fd_) != 0) return Failed(errno);
  {
    SignalsHeld held;
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Failed(errno);
    committed_ = true;
    Forget(slot_);
  }
  FlushFolder(path_);
  return {};
}

void ReplacementFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (committed_) return;
  SignalsHeld held;
  ::unlink(temp_.c_str());
  Forget(slot_);
}

FileResult WriteFileAtomically(const std::string& path, std::string_view text) {
  ReplacementFile file;
  FileResult result = file.Open(path);
  if (result.ok()) result = file.Write(text);
  if (result.ok()) result = file.Commit();
  return result;
}

void RemoveUnfinishedFiles() noexcept {
  for (const Unfinished& file : g_unfinished) {
    if (file.used) ::unlink(file.name);
  }
}

}  // namespace kt246files
