#include "replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tecset {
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

}  // namespace

ReplacementFile::~ReplacementFile() { Close(); }

FileResult ReplacementFile::Open(const std::string& path) {
  Close();
  committed_ = false;
  path_ = path;
  struct stat st {};
  // The file a link names is replaced, never the link; a dangling link is
  // replaced itself.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) path_ = resolved;
  }
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Failed(errno);
  if (exists) {
    if (S_ISDIR(st.st_mode)) return {FileStatus::Folder, 0};
    if (!S_ISREG(st.st_mode)) return {FileStatus::NotAFile, 0};
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
      return {FileStatus::ReadOnly, EACCES};
    }
  }
  // ".NAME.XXXXXX" in the target's folder, out of the way of a listing.
  const std::size_t base = path_.rfind('/') + 1;  // 0 when there is no slash
  std::string name = path_.substr(0, base) + "." + path_.substr(base) + ".XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return Failed(errno);
  temp_ = name;
  // A new file gets the usual permissions, an existing one its own and,
  // where the system allows, its owner; where not, the file belongs to
  // whoever wrote it, as a new file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd_, exists ? (st.st_mode & 07777) : (0666 & ~mask)) != 0) {
    const int error = errno;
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

FileResult ReplacementFile::Commit() {
  if (fd_ < 0) return Failed(EBADF);
  if (::fsync(fd_) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) return Failed(errno);
  committed_ = true;
  FlushFolder(path_);
  return {};
}

void ReplacementFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!committed_) ::unlink(temp_.c_str());
}

}  // namespace tecset
