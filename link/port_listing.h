// The serial devices present and the COM ports that reach them, for the
// programs that show them (kt246 ports, TECSET's Port Map). A device is a
// terminal under /sys/class/tty that has a driver (a built-in port whose
// UART is not fitted does not count), or a pseudo-terminal that the map
// names. The environment variable KT246_SYS_ROOT, when set, is a folder that
// stands for / wherever the listing looks at /sys and /dev, so that a made-up
// tree can be listed.
#pragma once

#include <string>
#include <vector>

#include "port_map_file.h"

namespace kt246 {

struct SerialDevice {
  std::string device;        // /dev/ttyUSB0
  std::string driver;        // ftdi_sio, cdc_acm, serial8250, pty
  std::string usbId;         // vendor:product, 0403:6001; empty when not USB
  std::string manufacturer;  // empty where not known
  std::string product;
  std::string serial;
  std::string byId;          // its /dev/serial/by-id link; empty when none
  std::vector<int> coms;     // the COM ports that lead to it
};

struct PortListing {
  PortMap map;
  std::vector<SerialDevice> devices;
  std::vector<MapEntry> missing;  // winning mappings whose device is not present
  std::vector<MapEntry> network;  // winning mappings to a board on the network
};

PortListing listPorts();

// The device at path is there: it exists, and it is not a built-in port
// without hardware behind it.
bool devicePresent(const std::string& path);

// The path to write into a map for device: its /dev/serial/by-id link when
// it has one (that name survives replugging and renumbering), else device.
std::string stablePath(const std::string& device);

// A device as a person names it: "ttyUSB0" is /dev/ttyUSB0; a path stays.
std::string devicePathOf(const std::string& text);

}  // namespace kt246
