/*
 * Reads a regular file whole into a string, up to a byte limit, and tests whether a path exists.
 * ReadTextFile checks the type by path and again on the open descriptor, then appends blocks until
 * read returns zero; a failure leaves text empty.
 */
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kt246files {
namespace {

FileResult Failed(int error) { return {FileStatus::SystemError, error}; }

}  // namespace

FileResult ReadTextFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Failed(errno);
  if (const FileResult kind = RegularFileOnly(st.st_mode); !kind.ok()) return kind;
  // Should a pipe have taken the path since stat, O_NONBLOCK keeps open from waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failed(errno);
  // The file may have changed since stat: look again at what was opened.
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return Failed(error);
  }
  if (const FileResult kind = RegularFileOnly(st.st_mode); !kind.ok()) {
    ::close(fd);
    return kind;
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
    // Tested before appending: with a limit of 5000, 4096 and then 904 bytes fit, and one more is
    // TooLarge.
    if (text.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      text.clear();
      return {FileStatus::TooLarge};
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

}  // namespace kt246files
