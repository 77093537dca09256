// A file written beside its target and renamed into place once complete, so
// that the target is never truncated before its replacement is whole: a
// failed or abandoned write leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace tecset {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // an open file not committed is removed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts the new file beside path. Refused, with the reason in error, for
  // a target that exists but is not a regular file or is read-only, and for
  // a folder where no file can be made.
  bool Open(const std::string& path, std::string& error);
  // Writes all of data; false with the reason once any write fails.
  bool Write(std::string_view data, std::string& error);
  // Puts the new file in the target's place, its data on the disk first.
  // The file stays open for Write until Close: what is written afterwards
  // goes to the target itself.
  bool Commit(std::string& error);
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

// The system's reason for errno, for a message.
std::string SystemReason(int error);

}  // namespace tecset
