/*
 * Reads a file whole under a size limit and replaces one through ReplacementFile. Failures come
 * back as a FileResult, either a status of its own or the errno of the call that failed, and
 * FileReason turns that into words. Reading judges the kind of file before and after opening it.
 */
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "replacement_file.h"

namespace tecset {
namespace {

FileResult Failed(int error) { return {FileStatus::SystemError, error}; }

// Folders, devices and pipes are refused by what stat says, before any open.
FileResult Kind(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return {FileStatus::Folder, 0};
  if (!S_ISREG(st.st_mode)) return {FileStatus::NotAFile, 0};
  return {};
}

}  // namespace

std::string FileReason(const FileResult& result) {
  switch (result.status) {
    case FileStatus::Ok: break;
    case FileStatus::Folder:
    case FileStatus::NotAFile: return "not a regular file";
    case FileStatus::TooLarge: return "the file is too large";
    case FileStatus::ReadOnly: return "the file is read-only";
    case FileStatus::SystemError: return std::strerror(result.systemError);
  }
  return {};
}

// On any failure text is left empty, so a caller never sees part of a file.
FileResult ReadTextFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Failed(errno);
  if (const FileResult kind = Kind(st); !kind.ok()) return kind;
  // Should a pipe have taken the file's place since stat, O_NONBLOCK keeps open from waiting for a
  // writer; O_NOCTTY keeps a terminal from becoming the controlling one.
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
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      text.clear();
      return Failed(error);
    }
    if (n == 0) break;
    // Counts the bytes actually read, so a file that grows meanwhile is caught too. Exactly limit
    // bytes still pass; one more is refused.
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
  // Any failure of stat counts as absent, not just a missing name.
  return ::stat(path.c_str(), &st) == 0;
}

// Each step runs only if the one before succeeded. After a failure the destructor of file removes
// the uncommitted temporary file.
FileResult WriteFileAtomically(const std::string& path, std::string_view text) {
  ReplacementFile file;
  FileResult result = file.Open(path);
  if (result.ok()) result = file.Write(text);
  if (result.ok()) result = file.Commit();
  return result;
}

}  // namespace tecset
