/*
 * Turns the outcome of a file operation into a short reason in words. RegularFileOnly sorts a stat
 * mode into a FileResult, keeping the type bits when the path is neither file nor folder.
 * FileReason later picks the phrase by status, handing those bits or the errno to a helper, and
 * FileReasonSentence passes the phrase on through AsSentence.
 */
#include "file_result.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kt246files {
namespace {

std::string NotAFileReason(unsigned fileType) {
  switch (fileType) {
    case S_IFCHR:
    case S_IFBLK: return "it is a device, not a file";
    case S_IFIFO: return "it is a pipe (FIFO), not a file";
    case S_IFSOCK: return "it is a socket, not a file";
    default: break;
  }
  return "it is not a regular file";
}

// The failures a user meets, in plain words; the rest in the system's own.
std::string SystemReason(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "the file or its folder does not exist";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "it is a folder, not a file";
    case EROFS: return "the disk is read-only";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EFBIG: return "the file is larger than the system allows";
    case ENAMETOOLONG: return "the name is too long";
    default: break;
  }
  std::string text = std::strerror(error);
  // Lowers an ASCII capital only, so that the phrase can follow a colon: "Invalid argument"
  // becomes "invalid argument".
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

FileResult RegularFileOnly(unsigned mode) {
  if (S_ISDIR(mode)) return {FileStatus::Folder};
  // The mask drops the permission bits, since NotAFileReason compares whole values: a pipe's
  // 010644 becomes 010000, which is S_IFIFO.
  if (!S_ISREG(mode)) return {FileStatus::NotAFile, 0, mode & S_IFMT};
  return {};
}

std::string FileReason(const FileResult& result) {
  switch (result.status) {
    case FileStatus::Ok: break;
    case FileStatus::Folder: return "it is a folder, not a file";
    case FileStatus::NotAFile: return NotAFileReason(result.fileType);
    case FileStatus::TooLarge: return "the file is too large";
    case FileStatus::ReadOnly: return "the file is read-only";
    case FileStatus::SystemError: return SystemReason(result.systemError);
  }
  return {};
}

std::string AsSentence(std::string reason) {
  // Ok gives an empty reason, which stays empty instead of becoming a lone full stop.
  if (reason.empty()) return reason;
  if (reason[0] >= 'a' && reason[0] <= 'z') reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
  return reason + ".";
}

std::string FileReasonSentence(const FileResult& result) { return AsSentence(FileReason(result)); }

}  // namespace kt246files
