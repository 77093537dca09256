// kt246 backup: reads the board's settings into a settings file.
#include <cstdio>

#include "commands.h"
#include "port_session.h"
#include "register_text.h"
#include "replacement_file.h"

namespace kt246tool {
namespace {

// Copies the board's settings into a file in four stages: judge the target path, read the setting
// rows over the port, check that each value has a text form, then write the file. The first three
// stages return on failure before the write is tried, so a file already at that path stays as it
// was. The port is open only during the reading and is closed on both ways out of it.
constexpr const char* kUsage =
    "usage: kt246 [-p PORT] backup FILE\n"
    "  Reads the 29 settings of the TUNING, CALIBRATE and CONFIGURE groups into the\n"
    "  settings file FILE, in the setup form's units. FILE is replaced only whole,\n"
    "  and only when it is a settings file or empty; TECSET opens it, and kt246\n"
    "  restore and diff read it. A read that fails writes nothing, and so does a\n"
    "  value that a settings file cannot hold (a list index outside its list, a\n"
    "  number beyond what the form shows).\n";

// Whether the settings file may take the place of what is at path; otherwise
// says why not and gives the exit status.
std::optional<int> refusedTarget(const std::string& path) {
  // An empty result lets the backup go on. Refused and NotSettings both end in kUsageError, but
  // only NotSettings also prints which files may be replaced.
  const tecset::ReplaceVerdict verdict = tecset::JudgeSettingsFileTarget(path);
  switch (verdict.replacing) {
    case tecset::Replacing::Allowed: return std::nullopt;
    case tecset::Replacing::Refused:
      std::fprintf(stderr, "kt246: %s is not replaced: %s\n", path.c_str(), verdict.reason.c_str());
      return kUsageError;
    case tecset::Replacing::NotSettings: break;
  }
  std::fprintf(stderr, "kt246: %s: %s\n", path.c_str(), verdict.reason.c_str());
  std::fprintf(stderr, "kt246: %s is not replaced: only a settings file or an empty file is\n", path.c_str());
  return kUsageError;
}

int run(const Invocation& call) {
  if (call.operands.size() != 1 || call.raw) return usageError("backup wants one FILE and no --raw", kUsage);
  const std::string& path = call.operands[0];
  // Judged before the port opens, so a bad path costs no exchange with the board.
  if (const auto refused = refusedTarget(path)) return *refused;

  if (!openPort(call.port)) return kLinkFailed;
  tecset::Settings settings;
  for (const tecset::Register& row : tecset::SettingRows()) {
    const auto raw = readRegister(row);
    if (!raw) {
      closecom();
      std::fprintf(stderr, "kt246: nothing was written to %s\n", path.c_str());
      return kLinkFailed;
    }
    // The setting keeps a pointer to its row, which is used after this loop, so the rows must
    // outlive it.
    settings.push_back({&row, *raw});
  }
  closecom();

  for (const tecset::Setting& s : settings) {
    // The first value without a text form ends the backup, so no file is written with a row left
    // out. The status is kFound, not kLinkFailed, because the reads themselves succeeded.
    if (tecset::SettingValueText(*s.row, s.raw)) continue;
    std::fprintf(stderr,
                 "kt246: %s (%s): the board holds %d, which %s; a settings file cannot hold it, and nothing was "
                 "written to %s\n",
                 tecset::RegisterName(*s.row).c_str(), s.row->readCode, s.raw,
                 tecset::ReadBackProblem(*s.row, s.raw).c_str(), path.c_str());
    return kFound;
  }
  const kt246files::FileResult written = kt246files::WriteFileAtomically(path, tecset::SettingsText(settings));
  if (!written.ok()) {
    std::fprintf(stderr, "kt246: cannot write %s: %s\n", path.c_str(), kt246files::FileReason(written).c_str());
    return kUsageError;
  }
  std::printf("%zu settings read into %s\n", settings.size(), path.c_str());
  return kSucceeded;
}

}  // namespace

const Command kBackupCommand{"backup", "backup FILE",
                              "read the board's settings into a settings file", kUsage, run};

}  // namespace kt246tool
