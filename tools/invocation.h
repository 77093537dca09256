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

// The exit statuses of every command; nothing that failed exits 0.
inline constexpr int kSucceeded = 0;
// A difference, or a condition not met: the board does not hold what was
// written, holds what a settings file cannot.
inline constexpr int kFound = 1;
// The command line is wrong, or a file cannot be read or written as asked
// (a folder, a read-only file, no settings file, a full disk).
inline constexpr int kUsageError = 2;
// The port or a transaction failed: no port, no board answering, no sound reply.
inline constexpr int kLinkFailed = 3;

struct Invocation {
  std::string port = "COM1";
  bool raw = false;                   // plain integers in and out; any code is sent as given
  std::vector<std::string> operands;  // what follows the command's name
};

// One command: its name, its line in kt246's usage, its own usage text and
// what runs it.
struct Command {
  const char* name;
  const char* synopsis;  // the command and its arguments
  const char* summary;   // what it does, lines apart by '\n'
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
