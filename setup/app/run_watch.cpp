/*
 * Stamps each sampling pass, appends it to the trend and, while a recording runs, writes it to the
 * file too, then tells listeners through signals.
 */
#include "run_watch.h"

#include <QFile>
#include <QFileInfo>

#include "file_choice.h"
#include "program_message.h"
#include "resources.h"

namespace tecset {

RunWatch::RunWatch(QObject* parent, std::size_t capacity) : QObject(parent), trend_(capacity) {}

void RunWatch::takePass(const PassReadings& readings) {
  // One stamp serves both the trend and the file, so a pass has the same time in each.
  const PassStamp stamp = clock_.Now();
  trend_.Append(stamp.sinceStartMs, readings);
  if (recorder_.recording()) {
    std::string error;
    // Taken before Append, so that the message names the file whatever a failed write does to the
    // recorder's path.
    const QString path = recordingPath();
    if (!recorder_.Append(stamp, readings, error)) {
      // The recording ends here; sampling goes on as before.
      emit recordingChanged(false);
      emit recordingFailed(loadString(ids::kRecordWriteFailed).arg(path, QString::fromStdString(error)));
    }
  }
  // Sent after a failed row too, since the trend has the pass by then.
  emit passAdded();
}

void RunWatch::AddMark(std::int64_t ms, const QString& label) {
  marks_.Add(ms, label.toStdString());
  emit marksChanged();
}

QString RunWatch::recordingPath() const { return QFile::decodeName(recorder_.path().c_str()); }

void RunWatch::RecordToFile(QWidget* parent) {
  if (recording()) return;
  const QString path = askFileToWrite(parent, QStringLiteral("recordDialog"), tr("Record to File"),
                                      tr("CSV Files (*.csv)"), QStringLiteral("recording.csv"));
  if (!path.isEmpty()) StartRecording(path, parent);
}

bool RunWatch::StartRecording(const QString& path, QWidget* parent) {
  std::string error;
  // The absolute path keeps the recording independent of a later change of the working directory.
  if (!recorder_.Start(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(), clock_.Now(), error)) {
    showProgramMessage(parent, loadString(ids::kRecordStartFailed).arg(path, QString::fromStdString(error)));
    return false;
  }
  emit recordingChanged(true);
  return true;
}

void RunWatch::StopRecording() {
  // Without a running recording no signal is sent.
  if (!recording()) return;
  recorder_.Stop();
  emit recordingChanged(false);
}

}  // namespace tecset
