// The writes among the frames kt246-sim logged, for tests that show what a
// run changed on the board and that it put it back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kt246test {

struct FrameWrite {
  std::string code;
  std::int32_t value;
};

// The write frames ("*00", a code, eight hex digits and a checksum), in order.
std::vector<FrameWrite> WritesIn(const std::vector<std::string>& frames);

// What a run left changed: each code it wrote whose last value is not the one
// the board held before (before, by write code), or that before does not
// name, as "1c=3100 (was 3000)"; empty when everything written is back.
std::string LeftChanged(const std::vector<std::string>& frames, const std::map<std::string, std::int32_t>& before);

}  // namespace kt246test
