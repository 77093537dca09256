/*
 * Turns raw bytes into printable ASCII, one byte at a time.
 */
#include "logged_bytes.h"

#include <cstdio>

namespace kt246pty {

std::string loggedBytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code > 0x7e || c == '\\') {
      // Room for four characters and the terminating null: 10 becomes \x0a.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace kt246pty
