// The frame log: one line per received frame, written at once so that a
// reader who has the reply also finds the frame in the file.
#pragma once

#include <string>
#include <string_view>

namespace kt246sim {

class FrameLog {
 public:
  FrameLog() = default;
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  ~FrameLog();

  // Opens path for appending; false (with errno) when it cannot.
  bool open(const std::string& path);
  // The frame as received, without its carriage return. Control characters,
  // backslashes and bytes above 126 are written as \xHH, so that one frame
  // stays one line.
  void record(std::string_view frame);

 private:
  int fd_ = -1;
};

}  // namespace kt246sim
