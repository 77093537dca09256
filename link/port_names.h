// How a port name becomes a device path on a system without the Win32 device
// namespace: COMn (n 1..255, any case) goes through the port map
// (port_map.h); a name beginning with "/" is a path; anything else names no
// device.
#pragma once

#include <cstddef>

namespace kt246 {

// Writes the device path into path (capacity bytes); false when the name
// names no device or the path does not fit.
bool resolvePortName(const char* name, char* path, std::size_t capacity);

}  // namespace kt246
