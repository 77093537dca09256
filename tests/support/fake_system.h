// A made-up system for the port listing: a folder that stands for / (the
// listing's KT246_SYS_ROOT) with sysfs entries and /dev nodes for a USB
// serial adapter (ttyUSB0, with a /dev/serial/by-id link), a USB board of the
// modem class (ttyACM0, with one), a built-in port (ttyS0), a built-in port
// whose UART is not fitted (ttyS1) and a console without a driver (tty1);
// beside it a config folder for the user's map file (XDG_CONFIG_HOME).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kt246test {

class FakeSystem {
 public:
  static constexpr const char* kAdapterById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
  static constexpr const char* kBoardById = "/dev/serial/by-id/usb-Arduino__www.arduino.cc__Arduino_Uno_7563331-if00";

  FakeSystem();
  ~FakeSystem();
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  const std::string& root() const { return root_; }
  const std::string& config() const { return config_; }
  std::string userMapFile() const { return config_ + "/kt246/ports.conf"; }
  void writeUserMap(const std::string& text) const;
  std::string userMap() const;
  // KT246_SYS_ROOT, XDG_CONFIG_HOME and HOME for a program run on this system.
  std::vector<std::string> environment() const;
  // The same, set in this process until the object goes.
  void setEnvironment() const;

 private:
  std::string folder_;
  std::string root_;
  std::string config_;
  mutable std::vector<std::pair<std::string, std::optional<std::string>>> saved_;  // what setEnvironment replaced
};

}  // namespace kt246test
