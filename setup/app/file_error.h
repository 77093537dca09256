// The file-error message shown when a document's file cannot be opened,
// saved or printed into: what failed, the file's full name and why, for example
//   Failed to open document.
//
//   /home/tech/board.cfg
//   The file or its folder does not exist.
// The reasons are the ones every program of the system gives for a file
// (kt246files::FileReason), as sentences.
#pragma once

#include <QString>
#include <string>

#include "file_result.h"

namespace tecset {

enum class FileAction { Open, Save, Print };

// Why a call on a file failed, from the system's error number: "The disk is full."
QString fileErrorReason(int systemError);
// Why reading or writing a file failed: "It is a pipe (FIFO), not a file."
QString fileReason(const kt246files::FileResult& result);
// A reason in words as a sentence: "line 3: no setting ..." becomes "Line 3: no setting ...".
QString reasonSentence(const std::string& reason);

// "Failed to open document." and the like.
QString fileFailureTitle(FileAction action);
QString fileErrorMessage(FileAction action, const QString& path, const QString& reason);

}  // namespace tecset
