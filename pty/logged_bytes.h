// Bytes that crossed a line, as one line of a log (kt246-sim's frame log,
// kt246 share's transaction log): control characters, backslashes and bytes
// above 126 are written as \xHH, so that a frame stays one line.
#pragma once

#include <string>
#include <string_view>

namespace kt246pty {

std::string loggedBytes(std::string_view bytes);

}  // namespace kt246pty
