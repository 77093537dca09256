// A QIODevice over a ReplacementFile, for what Qt writes through a device of
// its own (the PDF of a print): the output goes beside the target and takes
// its name only once the writer has finished and every write went through.
#pragma once

#include <QIODevice>
#include <QString>

#include "replacement_file.h"

namespace tecset {

class ReplacementDevice : public QIODevice {
 public:
  ReplacementDevice() = default;
  ~ReplacementDevice() override;  // uncommitted output is removed

  // Starts the new file beside path, opened for writing.
  kt246files::FileResult Start(const QString& path);
  // Puts the output in the target's place; refused, and the output removed,
  // when a write failed: the first failure says why.
  kt246files::FileResult Commit();

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  kt246files::ReplacementFile file_;
  kt246files::FileResult failure_;  // the first write that failed
};

}  // namespace tecset
