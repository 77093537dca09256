// Runs the built kt246 with COM1 mapped to a simulator.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"
#include "sim_fixture.h"

namespace kt246test {

inline ProgramRun tool(const std::vector<std::string>& args, const Simulator& sim) {
  return runProgram(KT246_TOOL_PATH, args, {"KT246_COM1=" + sim.devicePath()});
}

}  // namespace kt246test
