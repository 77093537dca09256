// The controller's settings: each is written under one code and read back
// under another, and starts from its factory default.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kt246sim {

struct RegisterRow {
  std::string_view writeCode;
  std::string_view readCode;
  std::int32_t factoryDefault;  // raw value
  std::string_view name;
};

// One row per setting, the service registers "34" and "10" included.
std::span<const RegisterRow> registerTable();

}  // namespace kt246sim
