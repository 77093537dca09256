/*
 * Turns words from the command line into registers and raw values, and turns values, times and
 * rows back into text for the commands to print. findTarget yields a Target that carries the code
 * to send and, for a catalogued register, its row. That row later decides whether label has a name
 * to show and whether valueText can print units. The functions keep no state between calls, and
 * what they cannot parse or find comes back as an empty optional.
 */
#include "invocation.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "codec.h"

namespace kt246tool {
namespace {

// Changes only ASCII A to Z, whatever the locale; other bytes pass through as they are.
std::string lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

const char* roleWord(tecset::CodeRole role) { return role == tecset::CodeRole::Read ? "read" : "write"; }

// The result is nullptr for a row that has no code in that role, as a live reading has no write
// code.
const char* codeOf(const tecset::Register& row, tecset::CodeRole role) {
  return role == tecset::CodeRole::Read ? row.readCode : row.writeCode;
}

}  // namespace

int usageError(const std::string& problem, const char* usage) {
  std::fprintf(stderr, "kt246: %s\n%s", problem.c_str(), usage);
  return kUsageError;
}

std::string Target::label() const {
  return row != nullptr ? tecset::RegisterName(*row) + " (" + code + ")" : code;
}

std::optional<Target> findTarget(std::string_view text, tecset::CodeRole role, bool raw, std::string& error) {
  using tecset::CodeRole;
  const CodeRole other = role == CodeRole::Read ? CodeRole::Write : CodeRole::Read;
  if (text.empty()) {
    error = "the register is missing: give its code or its name";
    return std::nullopt;
  }
  // Codes are tried before names, so a word that is both is taken as the code. The target carries
  // the catalogue's spelling of the code, not the one typed.
  if (const tecset::Register* row = tecset::FindByCode(text, role)) return Target{codeOf(*row, role), row};
  if (const tecset::Register* row = tecset::FindByName(lowercase(text))) {
    if (codeOf(*row, role) != nullptr) return Target{codeOf(*row, role), row};
    error = tecset::RegisterName(*row) + " is a live reading: it has no " + roleWord(role) + " code";
    return std::nullopt;
  }
  const tecset::Register* otherRow = tecset::FindByCode(text, other);
  if (otherRow != nullptr && !raw) {
    error = lowercase(text) + " is the " + roleWord(other) + " code of " + tecset::RegisterName(*otherRow) + "; its " +
            roleWord(role) + " code is " + codeOf(*otherRow, role) + " (or give its name, " +
            tecset::RegisterName(*otherRow) + ")";
    return std::nullopt;
  }
  if (!raw) {
    error = "no register \"" + std::string(text) + "\": give a " + roleWord(role) +
            " code or a name (kt246 list shows them), or --raw to send any code";
    return std::nullopt;
  }
  // The longest codes a read frame and a write frame hold.
  const std::size_t longest = role == CodeRole::Read ? kt246::kMaxReadCodeLength : kt246::kMaxWriteCodeLength;
  // Only a raw call gets this far, and length is the only thing checked here: which characters the
  // code holds is left to the user.
  if (text.size() > longest) {
    error = "a " + std::string(roleWord(role)) + " code has at most " + std::to_string(longest) + " characters";
    return std::nullopt;
  }
  return Target{lowercase(text), nullptr};
}

std::optional<std::int32_t> parseRawValue(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (hex) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  const char* end = text.data() + text.size();
  if (hex) {
    // Hex is parsed unsigned because it stands for a bit pattern: 0xFFFFFFFF becomes -1, where a
    // signed parse would fail with an overflow. A bare 0x has been turned away above as empty.
    std::uint32_t pattern = 0;
    const auto [stop, problem] = std::from_chars(text.data(), end, pattern, 16);
    if (problem != std::errc{} || stop != end) return std::nullopt;
    return static_cast<std::int32_t>(pattern);
  }
  std::int32_t value = 0;
  const auto [stop, problem] = std::from_chars(text.data(), end, value, 10);
  // Stopping before the end means trailing text, so 12a is refused rather than read as 12.
  // 2147483648 is refused too, as out of range for 32 signed bits.
  if (problem != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::string valueText(const Target& target, std::int32_t raw, bool plain) {
  if (plain || target.row == nullptr) return std::to_string(raw);
  return tecset::ValueText(*target.row, raw);
}

std::optional<tecset::Settings> readSettingsOperand(const std::string& path) {
  const tecset::SettingsFileRead read = tecset::ReadSettingsFile(path);
  // Tested first so that a readable but empty file gets a message of its own.
  if (read.empty && read.file.ok()) {
    std::fprintf(stderr, "kt246: %s is empty: it names no setting\n", path.c_str());
  } else if (!read.settings) {
    std::fprintf(stderr, "kt246: %s: %s\n", path.c_str(), tecset::SettingsFileProblem(read).c_str());
  }
  return read.settings;
}

std::string isoTime(std::chrono::system_clock::time_point at) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  const time_t whole = static_cast<time_t>(ms / 1000);
  tm local{};
  localtime_r(&whole, &local);
  char date[32], zone[8];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);  // +0100
  char text[48];
  // The zone comes as +0100: its first three characters give +01 and the rest, from index 3, gives
  // 00, which makes +01:00.
  std::snprintf(text, sizeof text, "%s.%03d%.3s:%s", date, static_cast<int>(ms % 1000), zone, zone + 3);
  return text;
}

std::vector<std::string> columnLines(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; widths only ever grows, and a new column starts at 0.
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string& line = lines.emplace_back();
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // The last cell of a row gets no padding, so lines end without blanks. A 2-character cell in
      // a column 4 wide is followed by 4 - 2 + 2 = 4 blanks.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
  }
  return lines;
}

}  // namespace kt246tool
