#include "pass_recorder.h"

namespace tecset {

bool PassRecorder::Start(const std::string& path, const PassStamp& start, std::string& error) {
  Stop();
  rows_ = 0;
  startMs_ = start.sinceStartMs;
  // The header goes in with the new file; the rows follow it in place.
  kt246files::FileResult step = file_.Open(path);
  if (step.ok()) step = file_.Write(CsvHeader());
  if (step.ok()) step = file_.Commit();
  if (step.ok()) return true;
  error = kt246files::FileReason(step);
  file_.Close();
  return false;
}

bool PassRecorder::Append(const PassStamp& stamp, const PassReadings& readings, std::string& error) {
  if (!recording()) {
    error = "no recording runs";
    return false;
  }
  // One write per row, with no buffer of our own in between; a row that
  // does not fit whole is cut off again before the recording ends.
  const kt246files::FileResult written =
      file_.WriteWhole(CsvRow(stamp.wallMs, stamp.sinceStartMs - startMs_, TrendRawsOf(readings)));
  if (!written.ok()) {
    error = kt246files::FileReason(written);
    Stop();
    return false;
  }
  ++rows_;
  return true;
}

void PassRecorder::Stop() { file_.Close(); }

}  // namespace tecset
