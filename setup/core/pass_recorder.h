// Recording to a file: from its start, one CSV row per sampling pass with its
// time stamp and the four readings, each row handed to the system as soon as
// it is made, so that a crash of the program loses at most the row being
// written. A row that cannot be written ends the recording; sampling never
// depends on it. A row the disk has no room for is taken out again, so the
// file holds whole rows only.
#pragma once

#include <string>

#include "replacement_file.h"
#include "trend_csv.h"

namespace tecset {

class PassRecorder {
 public:
  // Replaces path with a file holding the header row; its seconds count from
  // start. False, with the reason in error, when that cannot be done.
  bool Start(const std::string& path, const PassStamp& start, std::string& error);
  // Appends the pass's row. False, with the reason in error, when it could
  // not be written whole: the recording has then ended.
  bool Append(const PassStamp& stamp, const PassReadings& readings, std::string& error);
  void Stop();

  bool recording() const { return file_.isOpen(); }
  // The file being recorded to (symbolic links resolved).
  const std::string& path() const { return file_.path(); }
  std::uint64_t rows() const { return rows_; }

 private:
  kt246files::ReplacementFile file_;
  std::int64_t startMs_ = 0;
  std::uint64_t rows_ = 0;
};

}  // namespace tecset
