// Waiting on a descriptor to a deadline on the monotonic clock, for the
// POSIX port backends. A signal that interrupts poll only shortens the next
// wait: the deadline stays where it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "serial_port.h"

namespace kt246 {

// Milliseconds on the monotonic clock.
std::int64_t nowMs();

inline constexpr std::int64_t kNoDeadline = -1;

// Waits for the events until the deadline (monotonic milliseconds, or
// kNoDeadline); false on time-out or failure, else the events in *revents.
bool waitFor(int fd, short events, std::int64_t deadline, short* revents);

// The deadlines of one read of count bytes under the time-out rules of the
// Timeouts record: the total from the start of the read, the interval from
// the latest arrival once the first byte has come.
class ReadDeadline {
 public:
  ReadDeadline(const Timeouts& timeouts, std::size_t count);
  // When the next wait ends.
  std::int64_t next() const;
  // Bytes arrived now.
  void arrived();

 private:
  const Timeouts& timeouts_;
  bool hasTotal_;
  std::int64_t total_;
  std::int64_t lastArrival_ = 0;
  bool anyArrived_ = false;
};

// When the write of one byte must be done.
std::int64_t byteWriteDeadline(const Timeouts& timeouts);

}  // namespace kt246
