#include "line_loop.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kt246sim {
namespace {

// How soon a client that died stops turning later openers away, and how much
// wall time the board runs at most between frames.
constexpr int kExclusiveCheckMs = 100;

// Below this a wait sleeps without watching for signals.
constexpr auto kShortestWatchedWait = std::chrono::milliseconds(2);

timespec monotonicTime(Clock::time_point at) {
  // steady_clock is CLOCK_MONOTONIC on Linux.
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  return timespec{static_cast<time_t>(since / 1'000'000'000), static_cast<long>(since % 1'000'000'000)};
}

}  // namespace

LineLoop::LineLoop(PseudoTerminal& line, Responder& responder, FrameLog& log, bool pace, int signalFd)
    : line_(line), responder_(responder), log_(log), pace_(pace), signalFd_(signalFd) {}

LineEnd LineLoop::run() {
  pollfd watched[2] = {{line_.master(), POLLIN, 0}, {signalFd_, POLLIN, 0}};
  char bytes[256];
  for (;;) {
    line_.releaseAbandonedExclusive();
    const int ready = ::poll(watched, 2, kExclusiveCheckMs);
    if (ready == 0) {
      responder_.runBoardTo(Clock::now());
      continue;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      return LineEnd::Failed;
    }
    if (watched[1].revents != 0) return LineEnd::Stopped;
    if (watched[0].revents == 0) continue;
    if ((watched[0].revents & POLLIN) == 0) return LineEnd::Failed;  // error or hang-up only
    const ssize_t count = ::read(line_.master(), bytes, sizeof bytes);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (count <= 0) return LineEnd::Failed;
    if (const auto end = receive(bytes, static_cast<std::size_t>(count), Clock::now())) return *end;
  }
}

std::optional<LineEnd> LineLoop::receive(const char* bytes, std::size_t count, Clock::time_point readAt) {
  for (std::size_t i = 0; i < count; ++i) {
    // A frame cannot start on the line before the previous one has ended.
    if (bytes[i] == '*') frameStart_ = std::max(readAt, receiveFree_);
    const auto frame = receiver_.take(bytes[i]);
    if (!frame) continue;
    // Paced, the frame's last byte counts as arrived one character time per
    // byte after its first.
    const auto frameEnd =
        pace_ ? frameStart_ + static_cast<long>(receiver_.receivedInFrame()) * kCharacterTime : readAt;
    receiveFree_ = frameEnd;
    log_.record(*frame);
    const Answer answer = responder_.answer(*frame, frameEnd);
    if (answer.vanish) return LineEnd::Vanished;
    if (!send(answer, frameEnd)) return LineEnd::Stopped;
  }
  return std::nullopt;
}

bool LineLoop::send(const Answer& answer, Clock::time_point frameEnd) {
  const Clock::time_point start = frameEnd + answer.delay;
  if (answer.delay.count() > 0 && !waitUntil(start)) return false;
  if (!pace_) {
    writeOut(answer.bytes.data(), answer.bytes.size());
    return true;
  }
  // Absolute deadlines: the time spent writing never adds up over a reply.
  for (std::size_t j = 0; j < answer.bytes.size(); ++j) {
    if (!waitUntil(start + static_cast<long>(j + 1) * kCharacterTime)) return false;
    writeOut(&answer.bytes[j], 1);
  }
  return true;
}

void LineLoop::writeOut(const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(line_.master(), bytes, count);
    if (written < 0 && errno == EINTR) continue;
    // A full queue means nobody reads: like a real line, the rest is lost.
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

bool LineLoop::waitUntil(Clock::time_point deadline) {
  for (;;) {
    const auto remaining = deadline - Clock::now();
    if (remaining <= Clock::duration::zero()) return true;
    if (remaining < kShortestWatchedWait) break;
    pollfd signal{signalFd_, POLLIN, 0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(remaining - std::chrono::milliseconds(1));
    if (::poll(&signal, 1, static_cast<int>(ms.count())) > 0) return false;
  }
  const timespec at = monotonicTime(deadline);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
  return true;
}

}  // namespace kt246sim
