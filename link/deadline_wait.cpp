/*
 * Turns time-out settings into absolute monotonic times and waits in poll until one of them. A
 * ReadDeadline starts its total clock at construction, and arrived() moves only the interval
 * clock, so next() has to be asked anew after each arrival.
 */
#include "deadline_wait.h"

#include <poll.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace kt246 {

std::int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool waitFor(int fd, short events, std::int64_t deadline, short* revents) {
  pollfd entry{fd, events, 0};
  for (;;) {
    int limit = -1;
    if (deadline != kNoDeadline) {
      const std::int64_t left = deadline - nowMs();
      if (left <= 0) return false;
      limit = static_cast<int>(left > INT_MAX ? INT_MAX : left);
    }
    const int ready = ::poll(&entry, 1, limit);
    if (ready >= 0) {
      *revents = entry.revents;
      // poll reports POLLHUP and POLLERR even when not asked for, so true can mean a failed
      // descriptor and *revents has to be examined.
      return ready > 0;
    }
    if (errno != EINTR) return false;
  }
}

// A multiplier of 100, a constant of 3000 and 12 bytes give a total of 4200 ms. The Timeouts
// record is held by reference and must outlive this object.
ReadDeadline::ReadDeadline(const Timeouts& timeouts, std::size_t count)
    : timeouts_(timeouts),
      hasTotal_(timeouts.readTotalMultiplier != 0 || timeouts.readTotalConstant != 0),
      total_(nowMs() + static_cast<std::int64_t>(timeouts.readTotalMultiplier) * static_cast<std::int64_t>(count) +
             timeouts.readTotalConstant) {}

std::int64_t ReadDeadline::next() const {
  std::int64_t deadline = hasTotal_ ? total_ : kNoDeadline;
  // The interval clock runs only once the first byte has arrived.
  if (anyArrived_ && timeouts_.readInterval != 0) {
    const std::int64_t interval = lastArrival_ + timeouts_.readInterval;
    if (deadline == kNoDeadline || interval < deadline) deadline = interval;
  }
  return deadline;
}

void ReadDeadline::arrived() {
  anyArrived_ = true;
  lastArrival_ = nowMs();
}

std::int64_t byteWriteDeadline(const Timeouts& timeouts) {
  return nowMs() + timeouts.writeTotalMultiplier + timeouts.writeTotalConstant;
}

}  // namespace kt246
