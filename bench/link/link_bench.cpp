// Read transactions against the simulated controller: how many per second
// unthrottled, and how long each takes when the simulator keeps the line rate.
//   link_bench [unthrottled-reads] [paced-reads]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "link.h"
#include "platform_port.h"
#include "sim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A read frame of 8 characters and a reply of 12, at 10 bits per character.
constexpr double kLineTimeMs = 20.0 * 10.0 / 9600.0 * 1000.0;

double secondsFor(kt246::Link& link, int reads, int* failures) {
  const auto start = Clock::now();
  for (int i = 0; i < reads; ++i) {
    link.getcomval("01");
    if (link.ecode() != 0) ++*failures;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double run(const std::vector<std::string>& simArgs, int reads, int* failures) {
  kt246test::Simulator sim(simArgs);
  kt246::PlatformPort port;
  kt246::Link link(kt246::kLibraryLinkSettings, port);
  if (link.opencom(sim.devicePath().c_str()) != 1) {
    std::fprintf(stderr, "cannot open the simulator's port\n");
    std::exit(1);
  }
  secondsFor(link, 10, failures);  // warm up
  *failures = 0;
  const double seconds = secondsFor(link, reads, failures);
  link.closecom();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int unthrottled = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int paced = argc > 2 ? std::atoi(argv[2]) : 300;
  int failures = 0;

  const double fast = run({}, unthrottled, &failures);
  std::printf("unthrottled: %d reads in %.3f s = %.0f read transactions/s (%d failed)\n", unthrottled, fast,
              unthrottled / fast, failures);

  const double slow = run({"--pace"}, paced, &failures);
  const double perRead = slow * 1000.0 / paced;
  std::printf("9600 baud:   %.3f ms per read transaction, line-time limit %.2f ms, ratio %.4f (%d failed)\n",
              perRead, kLineTimeMs, perRead / kLineTimeMs, failures);
  return 0;
}
