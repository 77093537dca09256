#include "replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tecset {

std::string SystemReason(int error) { return std::strerror(error); }

ReplacementFile::~ReplacementFile() { Close(); }

bool ReplacementFile::Open(const std::string& path, std::string& error) {
  Close();
  committed_ = false;
  path_ = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // The file a link names is replaced, never the link.
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (!::realpath(path.c_str(), resolved) || ::stat(resolved, &st) != 0) {
        error = SystemReason(errno);
        return false;
      }
      path_ = resolved;
    }
    if (!S_ISREG(st.st_mode)) {
      error = "not a regular file";
      return false;
    }
    // Read-only is the owner's word, also for a user whom permissions do not bind.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path_.c_str(), W_OK) != 0) {
      error = "the file is read-only";
      return false;
    }
  }
  std::vector<char> name(path_.begin(), path_.end());
  const char suffix[] = ".XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = SystemReason(errno);
    return false;
  }
  temp_ = name.data();
  // A new file gets the usual permissions, an existing one keeps its own.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, st.st_mode != 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : (0666 & ~mask));
  return true;
}

bool ReplacementFile::Write(std::string_view data, std::string& error) {
  if (fd_ < 0) {
    error = "the file is not open";
    return false;
  }
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = SystemReason(errno);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReplacementFile::Commit(std::string& error) {
  if (fd_ < 0) {
    error = "the file is not open";
    return false;
  }
  if (::fsync(fd_) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
    error = SystemReason(errno);
    return false;
  }
  committed_ = true;
  return true;
}

void ReplacementFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!committed_) ::unlink(temp_.c_str());
}

}  // namespace tecset
