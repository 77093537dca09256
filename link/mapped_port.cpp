/*
 * Resolves a name, opens the network or device backend it leads to, and keeps that choice until
 * close.
 */
#include "mapped_port.h"

#include <climits>

#include "port_names.h"

namespace kt246 {

bool MappedPort::open(const char* name) {
  char address[PATH_MAX];
  if (isOpen_ || !resolvePortName(name, address, sizeof address)) return false;
  SerialPort& port = isNetworkName(address) ? static_cast<SerialPort&>(network_) : device_;
  if (!port.open(address)) return false;
  // Set only after success, so a failed open leaves the device selected.
  open_ = &port;
  isOpen_ = true;
  return true;
}

bool MappedPort::close() {
  if (!isOpen_) return false;
  isOpen_ = false;
  SerialPort& port = *open_;
  open_ = &device_;
  return port.close();
}

}  // namespace kt246
