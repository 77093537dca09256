// What every kt246 command shares: the command line after the global options,
// the exit statuses, usage errors, and how a register is named on the line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register_text.h"
#include "settings_file.h"

namespace kt246tool {

// Exit statuses: nothing that failed exits 0.
inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;      // the port or a transaction failed
inline constexpr int kUsageError = 2;  // the command line is wrong; nothing was sent
// backup, restore and diff keep 1 for what they find (differences, settings
// the board does not hold, a file not written) and tell a failed port or
// transaction apart; 2 also stands for a file that is no settings file.
inline constexpr int kFound = 1;
inline constexpr int kLinkFailed = 3;

struct Invocation {
  std::string port = "COM1";
  bool raw = false;                   // plain integers in and out; any code is sent as given
  std::vector<std::string> operands;  // what follows the command's name
};

// One command: its name, its own usage text and what runs it.
struct Command {
  const char* name;
  const char* usage;
  int (*run)(const Invocation& call);
};

// Says what is wrong and how the command is used, on standard error.
int usageError(const std::string& problem, const char* usage);

// A register as the command line names it: by a code or by its name.
struct Target {
  std::string code;                      // sent in the frame, lowercase
  const tecset::Register* row = nullptr;  // nullptr: a code outside the catalogue (--raw only)
  // "fixed-set-temp (50)", or the bare code outside the catalogue.
  std::string label() const;
};

// The register that text names for reading or writing: a code of that role
// (any case) or a name; with raw also any other code that fits a frame.
// Nothing, with the reason in error, otherwise.
std::optional<Target> findTarget(std::string_view text, tecset::CodeRole role, bool raw, std::string& error);

// A plain integer: decimal, or 0x-hex for the 32-bit pattern.
std::optional<std::int32_t> parseRawValue(std::string_view text);

// A value as the command prints it: in the register's units, or raw.
std::string valueText(const Target& target, std::int32_t raw, bool plain);

// The settings that the settings file at path names; nothing after saying on
// standard error why it cannot be read or is none (an empty file names none).
std::optional<tecset::Settings> readSettingsOperand(const std::string& path);

// Local time with milliseconds and the offset from UTC:
// 2025-03-01T14:05:09.250+01:00.
std::string isoTime(std::chrono::system_clock::time_point at);

// The lines of rows laid out as columns two blanks apart, each as wide as
// its widest cell.
std::vector<std::string> columnLines(const std::vector<std::vector<std::string>>& rows);

}  // namespace kt246tool
