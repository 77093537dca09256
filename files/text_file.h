// Small files read whole: only a regular file is opened (a folder, a device
// or a pipe is refused by what stat says, since opening it may act on it or
// wait for ever), and only up to a limit.
#pragma once

#include <cstddef>
#include <string>

#include "file_result.h"

namespace kt246files {

// Reads the regular file at path whole into text when it holds at most limit
// bytes.
FileResult ReadTextFile(const std::string& path, std::size_t limit, std::string& text);

// Whether something exists at path (a dangling link does not).
bool PathExists(const std::string& path);

}  // namespace kt246files
