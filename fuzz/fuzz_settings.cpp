/*
 * Feeds arbitrary bytes to ParseSettings and, when they are accepted, checks that SettingsText and
 * a second parse give the same settings in the same order. A refusal must carry a line number and
 * a reason.
 */
#include <string_view>

#include "fuzz_support.h"
#include "settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tecset::SettingsRefusal refusal;
  const auto settings = tecset::ParseSettings(text, refusal);
  if (!settings) {
    FUZZ_CHECK(refusal.line >= 1 && !refusal.reason.empty());
    return 0;
  }
  // What a file names, written as a file, reads back the same.
  tecset::SettingsRefusal again;
  const auto reread = tecset::ParseSettings(tecset::SettingsText(*settings), again);
  // Equal sizes keep the loop's indexes valid in both lists.
  FUZZ_CHECK(reread && reread->size() == settings->size());
  for (std::size_t i = 0; i < settings->size(); ++i) {
    FUZZ_CHECK((*reread)[i].row == (*settings)[i].row && (*reread)[i].raw == (*settings)[i].raw);
  }
  return 0;
}
