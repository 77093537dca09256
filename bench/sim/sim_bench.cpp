// The simulator's own CPU time for an hour of the board's time while it is
// sampled at the fastest sample time (a pass of six reads every 0.1 s):
//   - its work alone: the board's 72,000 control periods and the 216,000
//     frames answered, in this process on the simulated clock;
//   - kt246-sim as a process over its pseudo-terminal, sped up and read by
//     the library's link in passes back to back.
//   sim_bench
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "link.h"
#include "platform_port.h"
#include "raw_line.h"
#include "register_file.h"
#include "responder.h"
#include "sim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kHour = 3600.0;
constexpr double kFastestSampleTime = 0.1;
const char* const kPass[] = {"01", "02", "03", "06", "07", "05"};

double cpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// User and system time of another process, from /proc.
double cpuSecondsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The board's control periods and the replies of an hour of passes, on the
// simulated clock, as kt246-sim computes them (the bench plant, heating).
double ownWorkPerHour() {
  kt246sim::RegisterFile registers(Clock::time_point{});
  kt246sim::Responder responder(registers, {}, 0);
  std::string frames[std::size(kPass)];
  for (std::size_t i = 0; i < std::size(kPass); ++i) frames[i] = kt246test::frameText(kPass[i]);
  const auto at = [](double seconds) {
    return Clock::time_point{} + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  for (const auto& [code, value] : {std::pair{"32", 1}, {"2d", 1}, {"1d", 100}, {"1e", 400}, {"1c", 3000}}) {
    registers.write(code, value, at(0));
  }
  const double start = cpuSeconds();
  std::size_t replied = 0;
  for (long pass = 1; pass * kFastestSampleTime <= kHour; ++pass) {
    for (const std::string& frame : frames) replied += responder.answer(frame, at(pass * kFastestSampleTime)).bytes.size();
  }
  const double cpu = cpuSeconds() - start;
  if (replied != 36'000 * 6 * 12) std::fprintf(stderr, "only %zu reply bytes\n", replied);
  return cpu;
}

// kt246-sim at 360 times the wall clock for 10 s, an hour of its time, read
// in passes back to back: the process's CPU time, and that time scaled to the
// 36,000 passes of sampling every 0.1 s where the passes made were fewer.
void sampledOverTheLine() {
  constexpr double kSpeed = 360.0;
  kt246test::Simulator sim({"--speed", "360", "--set", "4b=1", "--set", "46=1", "--set", "50=3000"});
  kt246::PlatformPort port;
  kt246::Link link(kt246::kLibraryLinkSettings, port);
  if (link.opencom(sim.devicePath().c_str()) != 1) {
    std::fprintf(stderr, "cannot open the simulator's port\n");
    std::exit(1);
  }
  const double before = cpuSecondsOf(sim.pid());
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kHour / kSpeed));
  long passes = 0;
  while (Clock::now() < until) {
    for (const char* code : kPass) link.getcomval(code);
    ++passes;
  }
  const double cpu = cpuSecondsOf(sim.pid()) - before;
  link.closecom();
  const double scaled = cpu * std::max(1.0, kHour / kFastestSampleTime / static_cast<double>(passes));
  std::printf("kt246-sim over its line: %.2f s of CPU in an hour of its time with %ld passes (one every %.3f s); "
              "for 36,000 passes %.2f s, %.2f %% of a core\n",
              cpu, passes, kHour / static_cast<double>(passes), scaled, scaled / kHour * 100);
}

}  // namespace

int main() {
  const double own = ownWorkPerHour();
  std::printf("the board's own work: %.3f s of CPU per hour of its time, sampled every 0.1 s (%.4f %% of a core)\n",
              own, own / kHour * 100);
  sampledOverTheLine();
  return 0;
}
