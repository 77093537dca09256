/*
 * Copies absolute paths unchanged and hands COM numbers to the port map.
 */
#include "port_names.h"

#include <cstring>

#include "port_map.h"

namespace kt246 {

bool resolvePortName(const char* name, char* path, std::size_t capacity) {
  if (name[0] == '/') {
    const std::size_t length = std::strlen(name);
    // The terminating zero needs room too: capacity 30 takes 29 characters.
    if (length >= capacity) return false;
    std::memcpy(path, name, length + 1);
    return true;
  }
  const int number = comNumber(name);
  return number != 0 && resolveComPort(number, path, capacity);
}

}  // namespace kt246
