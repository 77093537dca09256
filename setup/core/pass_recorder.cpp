#include "pass_recorder.h"

namespace tecset {

bool PassRecorder::Start(const std::string& path, const PassStamp& start, std::string& error) {
  Stop();
  rows_ = 0;
  startMs_ = start.sinceStartMs;
  // The header goes in with the new file; the rows follow it in place.
  if (file_.Open(path, error) && file_.Write(CsvHeader(), error) && file_.Commit(error)) return true;
  file_.Close();
  return false;
}

bool PassRecorder::Append(const PassStamp& stamp, const PassReadings& readings, std::string& error) {
  if (!recording()) {
    error = "no recording runs";
    return false;
  }
  // One write per row, with no buffer of our own in between.
  if (!file_.Write(CsvRow(stamp.wallMs, stamp.sinceStartMs - startMs_, TrendRawsOf(readings)), error)) {
    Stop();
    return false;
  }
  ++rows_;
  return true;
}

void PassRecorder::Stop() { file_.Close(); }

}  // namespace tecset
