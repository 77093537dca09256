// Runs a program to its end and keeps what it printed, for tests of the
// command-line tools.
#pragma once

#include <sys/types.h>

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

// Starts path as runProgram does, with its output discarded, and returns its
// process id at once; throws std::runtime_error when it does not start.
pid_t startProgram(const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment = {});
// Starts path as startProgram does, with its standard output into the
// descriptor output and its standard error into the file errors.
pid_t startProgramWithOutput(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& environment, int output, const std::string& errors);
// Waits for a started program to end; its wait status.
int waitForProgram(pid_t pid);

}  // namespace kt246test
