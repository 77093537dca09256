/*
 * Converts between the text of a settings file and a list of register rows with raw values, and
 * judges whether such a file may replace what is at a path. ParseSettings works line by line and
 * gives up at the first fault, handing back its line number and reason; SettingsText goes the
 * other way, and both take the first line from FormatLine. ReadSettingsFile feeds ParseSettings
 * from the disk, SettingsFileProblem puts the outcome into words, and JudgeSettingsFileTarget
 * builds its verdict on those two. No state is kept between calls.
 */
#include "settings_file.h"

#include <algorithm>
#include <map>

#include "register_text.h"
#include "replacement_file.h"
#include "text_file.h"

namespace tecset {
namespace {

// Dropped before parsing, since the first line would otherwise not equal the format line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Where the caption's comment begins, so that the captions stand in a column.
constexpr std::size_t kCaptionColumn = 36;

const char* GroupHeading(Group group) {
  switch (group) {
    case Group::Tuning: return "TUNING";
    case Group::Calibrate: return "CALIBRATE";
    case Group::Configure: return "CONFIGURE";
    case Group::Service:
    case Group::Live: break;
  }
  return "";
}

std::string FormatLine() { return std::string(kSettingsFormat) + " " + std::to_string(kSettingsVersion); }

// Strips blanks and tabs only. The result is a view into the caller's text, so that text must
// outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "1c (FIXED SET TEMP.)"
std::string Called(const Register& row) { return std::string(row.writeCode) + " (" + row.caption + ")"; }

// True when the line is text: UTF-8 without control characters but tabs.
bool IsText(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
      ++i;
      continue;
    }
    // The lead byte gives the sequence length and the top bits of the code; each following byte
    // adds six bits. E2 82 AC starts with 2, becomes 0x82, then 0x20AC, which is above the 0x800
    // that three bytes must reach.
    std::size_t length = 0;
    std::uint32_t code = 0;
    if ((c & 0xe0) == 0xc0) {
      length = 2, code = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      length = 3, code = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      length = 4, code = c & 0x07;
    } else {
      return false;
    }
    // Without this check a sequence cut off by the end of the line would be read past it.
    if (i + length > line.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(line[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and values beyond Unicode are no UTF-8.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

bool IsSetting(const Register& row) {
  return row.group == Group::Tuning || row.group == Group::Calibrate || row.group == Group::Configure;
}

// Why a key names no setting.
std::string UnknownKey(std::string_view key) {
  // The caller comes here only when the write code is unknown or belongs to a row outside the
  // three groups, so a hit means the latter.
  if (const Register* row = FindByCode(key, CodeRole::Write)) {
    return Quoted(key) + " (" + row->caption + ") is no setting of a settings file";
  }
  if (const Register* row = FindByCode(key, CodeRole::Read); row != nullptr && IsSetting(*row)) {
    return Quoted(key) + " is the read code of " + row->caption + "; a settings file names it by its write code, " +
           row->writeCode;
  }
  return "no setting has the code " + Quoted(key);
}

// The reason the first line is refused; empty when it is the format line.
std::string FirstLineFault(std::string_view line) {
  const std::string format = std::string(kSettingsFormat) + " ";
  // Must come before the prefix test, which the right format line would pass too. "KT246 SETTINGS
  // 2" fails here and is then reported as version 2.
  if (line == FormatLine()) return {};
  if (line.starts_with(format)) {
    const std::string_view version = Trimmed(line.substr(format.size()));
    return "this settings file is of version " + std::string(version) + "; this program reads version " +
           std::to_string(kSettingsVersion);
  }
  return "this is not a settings file: its first line is not " + Quoted(FormatLine());
}

}  // namespace

// Takes the first unbroken run of setting rows in kRegisters. The table must therefore keep the
// three groups together and in file order: a foreign row between them would cut off all that
// follow.
std::span<const Register> SettingRows() {
  const auto first = std::find_if(kRegisters.begin(), kRegisters.end(), IsSetting);
  const auto last = std::find_if_not(first, kRegisters.end(), IsSetting);
  return {first, last};
}

std::optional<Settings> ParseSettings(std::string_view text, SettingsRefusal& refusal) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  auto refuse = [&refusal](int line, std::string reason) {
    refusal = {line, std::move(reason)};
    return std::nullopt;
  };
  // Keyed by the row's address, so FindByCode has to return rows of the same table that
  // SettingRows spans. The line number is kept only for the message about a second setting.
  std::map<const Register*, std::pair<std::int32_t, int>> found;  // row -> value, line
  int number = 0;
  // Empty text still gets one pass, so that it is refused for its first line. A newline at the
  // very end starts no further line.
  while (!text.empty() || number == 0) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Files with CR LF line ends are accepted too.
    if (line.ends_with('\r')) line.remove_suffix(1);

    if (number == 1) {
      if (std::string fault = FirstLineFault(Trimmed(line)); !fault.empty()) return refuse(number, std::move(fault));
      continue;
    }
    // Checked before the comment is cut off, so stray bytes in a comment refuse the file as well.
    if (!IsText(line)) return refuse(number, "the line holds bytes that are not text");
    const std::string_view content = Trimmed(line.substr(0, line.find('#')));
    if (content.empty()) continue;  // a blank line or a comment

    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      return refuse(number, Quoted(content) + " is no setting: a setting reads CODE = VALUE");
    }
    const std::string_view key = Trimmed(content.substr(0, equals));
    const std::string_view value = Trimmed(content.substr(equals + 1));
    const Register* row = FindByCode(key, CodeRole::Write);
    if (row == nullptr || !IsSetting(*row)) return refuse(number, UnknownKey(key));
    if (const auto earlier = found.find(row); earlier != found.end()) {
      return refuse(number, Called(*row) + " is set a second time; line " + std::to_string(earlier->second.second) +
                                " sets it already");
    }
    if (value.empty()) return refuse(number, Called(*row) + " has no value");
    std::string error;
    const auto raw = ParseValueText(*row, value, error);
    if (!raw) return refuse(number, error);
    found[row] = {*raw, number};
  }
  // The number here is that of the last line read.
  if (found.empty()) return refuse(number, "the file ends without naming a setting");

  // Walking the table instead of the map gives the order that Settings promises, whatever order
  // the file had.
  Settings settings;
  for (const Register& row : SettingRows()) {
    if (const auto it = found.find(&row); it != found.end()) settings.push_back({&row, it->second.first});
  }
  return settings;
}

std::optional<std::string> SettingValueText(const Register& row, std::int32_t raw) {
  if (!ReadsBack(row, raw)) return std::nullopt;
  return ValueText(row, raw);
}

std::string SettingsText(const Settings& settings) {
  std::string text = FormatLine() + "\n";
  text += "# One setting a line: its write code = its value as the setup form shows it.\n";
  const Register* previous = nullptr;
  for (const Setting& setting : settings) {
    // A heading is written whenever the group changes, so each appears once only if the settings
    // come in SettingRows order.
    if (previous == nullptr || previous->group != setting.row->group) {
      text += std::string("\n# ") + GroupHeading(setting.row->group) + "\n";
    }
    std::string line = std::string(setting.row->writeCode) + " = " + ValueText(*setting.row, setting.raw);
    // "1c = 25.00" has 10 characters and is padded to 36. A line of 35 grows to 37 instead, so at
    // least two blanks stand before the caption and resize never cuts a value.
    line.resize(std::max(kCaptionColumn, line.size() + 2), ' ');
    text += line + "# " + setting.row->caption + "\n";
    previous = setting.row;
  }
  return text;
}

SettingsFileRead ReadSettingsFile(const std::string& path) {
  SettingsFileRead read;
  std::string text;
  read.file = kt246files::ReadTextFile(path, kSettingsFileLimit, text);
  if (!read.file.ok()) return read;
  // Kept apart from a refusal, because ParseSettings would reject empty text while an empty file
  // may be replaced.
  read.empty = text.empty();
  if (!read.empty) read.settings = ParseSettings(text, read.refusal);
  return read;
}

std::string SettingsFileProblem(const SettingsFileRead& read) {
  // Comes before the general case to give the size limit its own wording.
  if (read.file.status == kt246files::FileStatus::TooLarge) return "it is too large to be a settings file";
  if (!read.file.ok()) return kt246files::FileReason(read.file);
  if (!read.empty && !read.settings) return "line " + std::to_string(read.refusal.line) + ": " + read.refusal.reason;
  return {};
}

ReplaceVerdict JudgeSettingsFileTarget(const std::string& path) {
  ReplaceVerdict verdict;
  // Asked first: a target that cannot be replaced is refused whatever it holds, and its content is
  // not read.
  verdict.file = kt246files::CheckReplaceable(path);
  if (!verdict.file.ok()) {
    verdict.replacing = Replacing::Refused;
    verdict.reason = kt246files::FileReason(verdict.file);
    return verdict;
  }
  if (!kt246files::PathExists(path)) return verdict;
  const SettingsFileRead read = ReadSettingsFile(path);
  verdict.reason = SettingsFileProblem(read);
  // No problem means a settings file or an empty one, and the verdict keeps its default, Allowed.
  if (verdict.reason.empty()) return verdict;
  // What cannot be read cannot be known to be a settings file.
  const bool unread = !read.file.ok() && read.file.status != kt246files::FileStatus::TooLarge;
  // A file over the limit counts as NotSettings although reading it failed: its size alone shows
  // that it is none.
  verdict.replacing = unread ? Replacing::Refused : Replacing::NotSettings;
  // The earlier check had left an Ok result in the verdict; the read failure takes its place.
  if (unread) {
    verdict.file = read.file;
    verdict.reason = "it cannot be read (" + verdict.reason + ")";
  }
  return verdict;
}

}  // namespace tecset
