// How reading or writing a file went, and the reason in words: one phrase
// for each failure, used by every program and every file it reads or writes.
#pragma once

#include <string>

namespace kt246files {

enum class FileStatus {
  Ok,
  Folder,       // the path names a folder
  NotAFile,     // a device, a pipe, a socket: never opened, since opening may act on it
  TooLarge,     // longer than the reader takes
  ReadOnly,     // a file that is not to be replaced; systemError is EACCES
  SystemError,  // a call failed; systemError says why
};

struct FileResult {
  FileStatus status = FileStatus::Ok;
  int systemError = 0;    // errno, for SystemError
  unsigned fileType = 0;  // what stat says the path is (its S_IFMT bits), for NotAFile
  bool ok() const { return status == FileStatus::Ok; }
};

// Ok for a regular file; Folder or NotAFile for anything else, by the st_mode
// that stat gives for the path.
FileResult RegularFileOnly(unsigned mode);

// The reason in a few words, to follow a colon: "the disk is full", "it is a
// pipe (FIFO), not a file", "the file is read-only", "permission denied".
// Empty for Ok.
std::string FileReason(const FileResult& result);

// A reason as a sentence of its own: "the disk is full" becomes "The disk
// is full.".
std::string AsSentence(std::string reason);
// FileReason as a sentence: "The disk is full."
std::string FileReasonSentence(const FileResult& result);

}  // namespace kt246files
