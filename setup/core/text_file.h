// Small text files read whole and written so that no failure leaves a file
// half written: the new text goes into a temporary file beside the old one,
// is flushed to the disk, and only then takes the old one's name. A crash, a
// full disk or a power cut leaves either the old file or the new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tecset {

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
  int systemError = 0;  // errno, for SystemError
  bool ok() const { return status == FileStatus::Ok; }
};

// The reason in a few words: "not a regular file", "the file is read-only",
// or the system's own text.
std::string FileReason(const FileResult& result);

// Reads the regular file at path whole into text when it holds at most limit
// bytes.
FileResult ReadTextFile(const std::string& path, std::size_t limit, std::string& text);

// Whether something exists at path (a dangling link does not).
bool PathExists(const std::string& path);

// Replaces the file at path with text, or creates it, through a
// ReplacementFile: a file that exists keeps its permissions and is replaced
// only where it may be written; a link is followed to its file. On failure
// the old file is untouched and no temporary file stays behind.
FileResult WriteFileAtomically(const std::string& path, std::string_view text);

}  // namespace tecset
