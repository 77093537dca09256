#include "port_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kt246 {
namespace {

// The port number of "COMn", or 0 when the name is not of that form.
int comNumber(const char* name) {
  if (std::strlen(name) < 4) return 0;
  for (int i = 0; i < 3; ++i) {
    if ((name[i] | 0x20) != "com"[i]) return 0;
  }
  const char* digits = name + 3;
  if (digits[0] == '0' || std::strlen(digits) > 3) return 0;
  int number = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    number = number * 10 + (*p - '0');
  }
  return number <= 255 ? number : 0;
}

bool copyPath(const char* source, char* path, std::size_t capacity) {
  const std::size_t length = std::strlen(source);
  if (length == 0 || length >= capacity) return false;
  std::memcpy(path, source, length + 1);
  return true;
}

}  // namespace

bool resolvePortName(const char* name, char* path, std::size_t capacity) {
  if (name[0] == '/') return copyPath(name, path, capacity);
  const int number = comNumber(name);
  if (number == 0) return false;

  char variable[24];
  std::snprintf(variable, sizeof variable, "KT246_COM%d", number);
  if (const char* mapped = std::getenv(variable); mapped != nullptr) return copyPath(mapped, path, capacity);

  char device[32];
  std::snprintf(device, sizeof device, "/dev/ttyS%d", number - 1);
  return copyPath(device, path, capacity);
}

}  // namespace kt246
