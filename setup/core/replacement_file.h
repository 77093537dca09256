// A file written beside its target and renamed into place once complete, so
// that the target is never truncated before its replacement is whole: a
// failed or abandoned write leaves the old file as it was, and no temporary
// file stays behind.
#pragma once

#include <string>
#include <string_view>

#include "text_file.h"

namespace tecset {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // an open file not committed is removed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts the new file beside path; a link is followed to its file. Refused
  // for a target that is a folder or no regular file, one that is read-only
  // (also for a user whom permissions do not bind: that is the owner's word),
  // and where no file can be made in the folder.
  FileResult Open(const std::string& path);
  // Writes all of data.
  FileResult Write(std::string_view data);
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
  std::string path_;
  std::string temp_;
};

}  // namespace tecset
