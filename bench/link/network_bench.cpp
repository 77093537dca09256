// A board on the network and a shared board, at 9600-baud pacing: a read
// transaction through ser2net on loopback (RFC 2217 and raw TCP) and through
// kt246 share, each divided by the line time; and the line's use, in read
// transactions per second, with three clients sharing against one alone.
//   network_bench [reads] [seconds]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "link.h"
#include "network_port.h"
#include "platform_port.h"
#include "ser2net_server.h"
#include "share_process.h"
#include "sim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A read frame of 8 characters and a reply of 12, at 10 bits per character.
constexpr double kLineTimeMs = 20.0 * 10.0 / 9600.0 * 1000.0;

// Milliseconds per read transaction over reads, after a warm-up.
double msPerRead(kt246::SerialPort& port, const std::string& name, int reads, int* failures) {
  kt246::Link link(kt246::kLibraryLinkSettings, port);
  if (link.opencom(name.c_str()) != 1) {
    std::fprintf(stderr, "cannot open %s\n", name.c_str());
    std::exit(1);
  }
  for (int i = 0; i < 10; ++i) link.getcomval("01");
  *failures = 0;
  const auto start = Clock::now();
  for (int i = 0; i < reads; ++i) {
    link.getcomval("01");
    if (link.ecode() != 0) ++*failures;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / reads;
  link.closecom();
  return ms;
}

void report(const char* what, double ms, int failures) {
  std::printf("%-28s %.3f ms per read transaction, ratio %.4f to the line time %.2f ms (%d failed)\n", what, ms,
              ms / kLineTimeMs, kLineTimeMs, failures);
}

// Read transactions per second that clients at once get through the share's links.
double sharedRate(kt246test::SharedBoard& share, const std::vector<std::string>& links, double seconds) {
  std::atomic<long> done{0};
  std::vector<std::thread> threads;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (const std::string& name : links) {
    threads.emplace_back([&, name] {
      kt246::PlatformPort port;
      kt246::Link link(kt246::kLibraryLinkSettings, port);
      if (link.opencom(share.link(name).c_str()) != 1) return;
      while (Clock::now() < end) {
        link.getcomval("01");
        if (link.ecode() == 0) ++done;
      }
      link.closecom();
    });
  }
  for (std::thread& thread : threads) thread.join();
  return static_cast<double>(done) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int reads = argc > 1 ? std::atoi(argv[1]) : 300;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
  int failures = 0;
  kt246test::Simulator sim({"--pace"});
  {
    kt246test::Ser2net server(sim.devicePath(), kt246test::Ser2net::Mode::Rfc2217);
    kt246::NetworkPort port;
    report("ser2net, RFC 2217:", msPerRead(port, server.address(), reads, &failures), failures);
  }
  {
    kt246test::Ser2net server(sim.devicePath(), kt246test::Ser2net::Mode::Raw);
    kt246::NetworkPort port;
    report("ser2net, raw TCP:", msPerRead(port, server.address(), reads, &failures), failures);
  }
  kt246test::SharedBoard share(sim.devicePath(), {"a", "b", "c"});
  {
    kt246::PlatformPort port;
    report("kt246 share, one client:", msPerRead(port, share.link("a"), reads, &failures), failures);
  }
  const double alone = sharedRate(share, {"a"}, seconds);
  const double three = sharedRate(share, {"a", "b", "c"}, seconds);
  std::printf("line's use through kt246 share: one client %.2f, three clients %.2f read transactions/s, ratio %.4f\n",
              alone, three, three / alone);
  return 0;
}
