// What watches a run: the trend of the live readings and the recording to a
// file, both fed by the passes that sampling makes anyway, so that watching
// adds no transaction. It lives as long as the main window; nothing of it is
// kept between runs of the program.
#pragma once

#include <QObject>
#include <QString>

#include "pass_recorder.h"
#include "trend_buffer.h"
#include "trend_csv.h"
#include "trend_marks.h"

class QWidget;

namespace tecset {

class RunWatch : public QObject {
  Q_OBJECT
 public:
  explicit RunWatch(QObject* parent = nullptr, std::size_t capacity = TrendBuffer::kDefaultCapacity);

  const TrendBuffer& trend() const { return trend_; }
  const TrendMarks& marks() const { return marks_; }
  // The trend's clock now, ms since its start: the time base of the marks.
  std::int64_t nowMs() const { return clock_.Now().sinceStartMs; }
  // Marks a moment on the trend (a step test's step, its settled point).
  void AddMark(std::int64_t ms, const QString& label);
  std::int64_t startWallMs() const { return clock_.startWallMs(); }
  bool recording() const { return recorder_.recording(); }
  QString recordingPath() const;

  // Record to File: asks for the file over parent, then starts; a file that
  // cannot be made is reported there and nothing is recorded.
  void RecordToFile(QWidget* parent);
  // Starts recording to path; false, with the message shown over parent,
  // when it cannot be made.
  bool StartRecording(const QString& path, QWidget* parent);
  void StopRecording();

 public slots:
  // One sampling pass's readings, at the time they arrive.
  void takePass(const tecset::PassReadings& readings);

 signals:
  void passAdded();
  void marksChanged();
  void recordingChanged(bool recording);
  // A row could not be written: the recording has ended with this message.
  void recordingFailed(const QString& message);

 private:
  PassClock clock_;
  TrendBuffer trend_;
  TrendMarks marks_;
  PassRecorder recorder_;
};

}  // namespace tecset
