// The file-error message shown when a document's file cannot be opened or
// saved: what failed, the file's full name and why, for example
//   Failed to open document.
//
//   /home/tech/board.cfg
//   The file or its folder does not exist.
#pragma once

#include <QString>

namespace tecset {

enum class FileAction { Open, Save };

// Why a call on a file failed, from the system's error number.
QString fileErrorReason(int systemError);
// The reason for a path that names something other than a file.
QString notAFileReason(bool isFolder);

QString fileErrorMessage(FileAction action, const QString& path, const QString& reason);

}  // namespace tecset
