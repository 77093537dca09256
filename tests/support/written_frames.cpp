/*
 * Picks the write frames out of a frame log by length and prefix, then reduces them to the last
 * value per code to compare with the values held before.
 */
#include "written_frames.h"

#include <string>

namespace kt246test {

std::vector<FrameWrite> WritesIn(const std::vector<std::string>& frames) {
  constexpr std::size_t kWriteFrame = 3 + 2 + 8 + 2;
  std::vector<FrameWrite> writes;
  for (const std::string& frame : frames) {
    if (frame.size() != kWriteFrame || frame.compare(0, 3, "*00") != 0) continue;
    // Parsed as unsigned and then narrowed, so negative values survive: FFFFFF9C becomes -100.
    writes.push_back({frame.substr(3, 2), static_cast<std::int32_t>(std::stoul(frame.substr(5, 8), nullptr, 16))});
  }
  return writes;
}

std::string LeftChanged(const std::vector<std::string>& frames, const std::map<std::string, std::int32_t>& before) {
  std::map<std::string, std::int32_t> last;
  // Later writes overwrite earlier ones, so a value changed and put back does not count.
  for (const FrameWrite& write : WritesIn(frames)) last[write.code] = write.value;
  std::string changed;
  for (const auto& [code, value] : last) {
    const auto was = before.find(code);
    if (was != before.end() && was->second == value) continue;
    changed += (changed.empty() ? "" : ", ") + code + "=" + std::to_string(value) + " (was " +
               (was == before.end() ? std::string("not expected") : std::to_string(was->second)) + ")";
  }
  return changed;
}

}  // namespace kt246test
