// The port that each deliverable's link holds: the port a name leads to.
// Where names go through the port map (port_names.h), that is a serial
// device or a board on the network (network_port.h), chosen at each open.
// The Windows DLL names its COM devices itself and has no network ports.
#pragma once

#include "platform_port.h"

#if defined(_WIN32)

namespace kt246 {
using MappedPort = PlatformPort;
}  // namespace kt246

#else

#include "network_port.h"

namespace kt246 {

class MappedPort final : public SerialPort {
 public:
  MappedPort() = default;
  MappedPort(const MappedPort&) = delete;
  MappedPort& operator=(const MappedPort&) = delete;

  bool open(const char* name) override;
  void configure(const LineSettings& line, QueueSizes queues) override { open_->configure(line, queues); }
  void setTimeouts(const Timeouts& timeouts) override { open_->setTimeouts(timeouts); }
  void setTxEmptyEventMask() override { open_->setTxEmptyEventMask(); }
  void purge() override { open_->purge(); }
  void raiseRts() override { open_->raiseRts(); }
  void dropRts() override { open_->dropRts(); }
  void writeByte(char byte) override { open_->writeByte(byte); }
  std::size_t read(char* buffer, std::size_t count) override { return open_->read(buffer, count); }
  bool close() override;

 private:
  PlatformPort device_;
  NetworkPort network_;
  // The one that is open; the device between opens (the link calls nothing
  // but open on a port that is not open).
  SerialPort* open_ = &device_;
  bool isOpen_ = false;
};

}  // namespace kt246

#endif
