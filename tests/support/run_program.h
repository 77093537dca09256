// Runs a program to its end and keeps what it printed, for tests of the
// command-line tools.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kt246test {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not end normally
  std::string out;
  std::string err;
};

// Runs path with args; environment adds NAME=VALUE entries to the caller's.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {});

}  // namespace kt246test
