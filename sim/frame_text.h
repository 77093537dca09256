// The controller's side of the frame format: takes a received frame apart
// and builds the 12-character reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kt246sim {

inline constexpr std::size_t kReplyLength = 12;

struct Request {
  enum class Kind {
    Read,         // "*" station code(2) checksum(2)
    Write,        // "*" station code(2) value(8) checksum(2)
    BadChecksum,  // the checksum is not hex or does not match the frame
    Unreadable,   // too short for a checksum, a body of another length, a value that is not hex
  };
  Kind kind = Kind::Unreadable;
  std::string code;
  std::int32_t value = 0;
};

// frame: from "*" up to, not including, the carriage return.
Request parseRequest(std::string_view frame);

// "*" + 8 lowercase hex digits + checksum of those digits + "^".
std::string formatReply(std::int32_t value);
// A reply of the same form whose second character is "X": the board's
// answer to a frame it could not trust.
std::string formatXMarkerReply();

}  // namespace kt246sim
