// kt246 backup: reads the board's settings into a settings file.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "kt246.h"
#include "port_session.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] backup FILE\n"
    "  Reads the 29 settings of the TUNING, CALIBRATE and CONFIGURE groups into the\n"
    "  settings file FILE, in the setup form's units. FILE is replaced only whole,\n"
    "  and only when it is a settings file or empty; TECSET opens it, and kt246\n"
    "  restore and diff read it.\n"
    "  Exit status: 0 written; 1 FILE could not be written, or the board holds a\n"
    "  value that a settings file cannot (a list index outside its list); 2 a usage\n"
    "  error, or FILE holds something else; 3 the port or a transaction failed.\n";

int run(const Invocation& call) {
  if (call.operands.size() != 1 || call.raw) return usageError("backup wants one FILE and no --raw", kUsage);
  const std::string& path = call.operands[0];
  if (!settingsFileReplaceable(path)) return kUsageError;

  if (!openPort(call.port)) return kLinkFailed;
  tecset::Settings settings;
  for (const tecset::Register& row : tecset::SettingRows()) {
    const auto raw = readRegister(row);
    if (!raw) {
      closecom();
      std::fprintf(stderr, "kt246: nothing was written to %s\n", path.c_str());
      return kLinkFailed;
    }
    settings.push_back({&row, *raw});
  }
  closecom();

  for (const tecset::Setting& s : settings) {
    if (tecset::SettingValueText(*s.row, s.raw)) continue;
    std::fprintf(stderr,
                 "kt246: %s (%s): the board holds %d, which is no item of its list; a settings file cannot hold it, "
                 "and nothing was written to %s\n",
                 tecset::RegisterName(*s.row).c_str(), s.row->readCode, s.raw, path.c_str());
    return kFound;
  }
  const tecset::FileResult written = tecset::WriteFileAtomically(path, tecset::SettingsText(settings));
  if (!written.ok()) {
    const char* why = written.status == tecset::FileStatus::Folder     ? "it is a folder"
                      : written.status == tecset::FileStatus::NotAFile ? "it is not a file"
                                                                        : std::strerror(written.systemError);
    std::fprintf(stderr, "kt246: cannot write %s: %s\n", path.c_str(), why);
    return kFound;
  }
  std::printf("%zu settings read into %s\n", settings.size(), path.c_str());
  return kSucceeded;
}

}  // namespace

const Command kBackupCommand{"backup", kUsage, run};

}  // namespace kt246tool
