// The operating system's serial port. The build picks port_posix.cpp or
// port_win32.cpp to implement it.
#pragma once

#include <cstdint>

#include "serial_port.h"

namespace kt246 {

class PlatformPort final : public SerialPort {
 public:
  PlatformPort() = default;
  ~PlatformPort() override;
  PlatformPort(const PlatformPort&) = delete;
  PlatformPort& operator=(const PlatformPort&) = delete;

  bool open(const char* name) override;
  void configure(const LineSettings& line, QueueSizes queues) override;
  void setTimeouts(const Timeouts& timeouts) override;
  void setTxEmptyEventMask() override;
  void purge() override;
  void raiseRts() override;
  void dropRts() override;
  void writeByte(char byte) override;
  std::size_t read(char* buffer, std::size_t count) override;
  bool close() override;

 private:
  std::intptr_t handle_ = -1;  // a file descriptor or a HANDLE
  Timeouts timeouts_{};        // kept for the POSIX read; Windows keeps its own copy
};

}  // namespace kt246
