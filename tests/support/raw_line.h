// A bare client of a serial device for tests that talk to the simulator
// byte by byte, without the link in between.
#pragma once

#include <chrono>
#include <string>

namespace kt246test {

// "*00" + body + checksum: the frame text without its carriage return.
std::string frameText(const std::string& body);

class RawLine {
 public:
  // Opens the device in raw mode; throws std::runtime_error when it cannot.
  explicit RawLine(const std::string& devicePath);
  ~RawLine();
  RawLine(const RawLine&) = delete;
  RawLine& operator=(const RawLine&) = delete;

  void send(const std::string& bytes);
  // Reads until count bytes have come or the time-out has passed.
  std::string receive(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
  // Sends the frame of body with its carriage return and reads the 12-character reply.
  std::string transact(const std::string& body);
  // True when the other side closed within the time-out: a read ends in
  // end-of-file, a hang-up or an error instead of data.
  bool sawHangUp(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
};

}  // namespace kt246test
