// What the link needs of a serial port, and nothing more. The platform
// implementations live in port_posix.cpp and port_win32.cpp; tests use a
// recording port to check the order of operations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kt246 {

// The fields the link changes at opening; everything else stays as the port reports it.
struct LineSettings {
  std::uint32_t baudRate;
  std::uint8_t dataBits;
  bool parity;
  std::uint8_t stopBits;
  bool rtsByDriver;  // false: RTS stays low except while raised explicitly
};
inline constexpr LineSettings kControllerLine{9600, 8, false, 1, false};

struct QueueSizes {
  std::uint32_t input;
  std::uint32_t output;
};
inline constexpr QueueSizes kControllerQueues{4096, 4096};

// Milliseconds, with the meaning of the Win32 COMMTIMEOUTS record: the interval
// clock starts with the first received byte; the read total is
// readTotalMultiplier x bytes requested + readTotalConstant.
struct Timeouts {
  std::uint32_t readInterval;
  std::uint32_t readTotalMultiplier;
  std::uint32_t readTotalConstant;
  std::uint32_t writeTotalMultiplier;
  std::uint32_t writeTotalConstant;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens the named port for exclusive use; false when it is missing, not a
  // serial device, or held by another opener.
  virtual bool open(const char* name) = 0;
  // Reads the port's settings, changes only the fields given, requests the
  // queue sizes and writes the settings back. Results are not checked.
  virtual void configure(const LineSettings& line, QueueSizes queues) = 0;
  virtual void setTimeouts(const Timeouts& timeouts) = 0;
  virtual void setTxEmptyEventMask() = 0;
  // Clears the transmit and the receive queue.
  virtual void purge() = 0;
  virtual void raiseRts() = 0;
  virtual void dropRts() = 0;
  virtual void writeByte(char byte) = 0;
  // Reads up to count bytes; ends by count, the interval or the total
  // time-out. Returns the number of bytes received.
  virtual std::size_t read(char* buffer, std::size_t count) = 0;
  // Closes the port; false when closing failed.
  virtual bool close() = 0;
};

}  // namespace kt246
