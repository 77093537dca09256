// The file-error message shown when a document's file cannot be opened,
// saved or printed into: what failed, the file's full name and why, for example
//   Failed to open document.
//
//   /home/tech/board.cfg
//   The file or its folder does not exist.
#pragma once

#include <QString>

#include "text_file.h"

namespace tecset {

enum class FileAction { Open, Save, Print };

// Why a call on a file failed, from the system's error number.
QString fileErrorReason(int systemError);
// The reason for a path that names something other than a file.
QString notAFileReason(bool isFolder);
// Why a file could not be read or written, from its result.
QString fileResultReason(const FileResult& result);

// "Failed to open document." and the like.
QString fileFailureTitle(FileAction action);
QString fileErrorMessage(FileAction action, const QString& path, const QString& reason);

}  // namespace tecset
