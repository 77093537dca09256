// A file written beside its target and renamed into place once complete, so
// that the target is never truncated before its replacement is whole: a
// failed or abandoned write leaves the old file as it was, and no temporary
// file stays behind. Every file the programs write goes through it.
#pragma once

#include <string>
#include <string_view>

#include "file_result.h"

namespace kt246files {

// Whether a new file may take the place of what is at path: nothing there,
// or a regular file that may be written. A folder, a device, a pipe or a
// socket is refused by what stat says, before anything opens it; a read-only
// file is refused also for a user whom permissions do not bind (that is the
// owner's word), and so is a file this user may not write. A link is judged
// by the file it names.
FileResult CheckReplaceable(const std::string& path);

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // an open file not committed is removed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts the new file beside path; a link is followed to its file. Refused
  // as CheckReplaceable refuses, and where no file can be made in the folder.
  FileResult Open(const std::string& path);
  // Writes all of data.
  FileResult Write(std::string_view data);
  // Writes all of data or, when that fails part way (a full disk takes what
  // fits), cuts the file back to where it stood: no part of data stays.
  FileResult WriteWhole(std::string_view data);
  // Puts the new file in the target's place, with the old file's permissions
  // and, where allowed, its owner; its data and the rename reach the disk
  // first. The file stays open for Write until Close: what is written
  // afterwards goes to the target itself.
  FileResult Commit();
  // Closes the file; an uncommitted one is removed.
  void Close();

  bool isOpen() const { return fd_ >= 0; }
  // The target, symbolic links resolved.
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  bool committed_ = false;
  int slot_ = -1;  // where the temporary file is noted for RemoveUnfinishedFiles
  std::string path_;
  std::string temp_;
};

// Replaces the file at path with text, or creates it, through a
// ReplacementFile. On failure the old file is untouched and no temporary
// file stays behind.
FileResult WriteFileAtomically(const std::string& path, std::string_view text);

// Removes the temporary files of replacements not yet committed. Safe in a
// signal handler: a program that a signal ends calls it first, so that no
// hidden temporary file stays behind it.
void RemoveUnfinishedFiles() noexcept;

}  // namespace kt246files
