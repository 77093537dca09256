// kt246-sim: a simulated KT246 rev D controller on a pseudo-terminal.
//
// Frames run from "*" to a carriage return; bytes outside them are skipped.
// Every frame gets exactly one 12-character reply: a read the register's
// value, a write the value written, a frame whose checksum does not match the
// X marker ("*X0000000" and its checksum), any other frame (body of another
// length, unknown code, value not hex) the value 0. The station address is
// not looked at.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "frame_log.h"
#include "kt246_version.h"
#include "line_loop.h"
#include "link_lock.h"
#include "pseudo_terminal.h"
#include "options.h"
#include "register_file.h"
#include "responder.h"

namespace {

// What the library accepts as a port name.
constexpr std::size_t kLongestLibraryName = 25;

// SIGTERM and SIGINT arrive through a descriptor, so the line loop sees them
// between bytes and the link is always removed.
int stopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  if (sigprocmask(SIG_BLOCK, &stop, nullptr) != 0) return -1;
  // Owning the device as controlling terminal brings SIGHUP when it closes.
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  return signalfd(-1, &stop, SFD_CLOEXEC);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "kt246-sim: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kt246sim;
  using kt246pty::LinkLock;
  std::string error;
  const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "kt246-sim: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("kt246-sim %s\n", KT246_VERSION);
    return 0;
  }
  if (options->link.size() > kLongestLibraryName) {
    std::fprintf(stderr, "kt246-sim: warning: %s is longer than %zu characters; the library cannot open it by name\n",
                 options->link.c_str(), kLongestLibraryName);
  }

  BoardSetup board = options->board;
  board.seed = options->seed.value_or((std::uint64_t{std::random_device{}()} << 32) | std::random_device{}());
  RegisterFile registers(Clock::now(), board);
  for (const Preset& preset : options->presets) {
    if (!registers.preset(preset.readCode, preset.value)) {
      std::fprintf(stderr, "kt246-sim: --set: the board has no read code \"%s\"\n%s", preset.readCode.c_str(), kUsage);
      return 2;
    }
  }
  FrameLog log;
  if (!options->logPath.empty() && !log.open(options->logPath)) return fail("cannot open the frame log " + options->logPath);

  const int signalFd = stopSignals();
  if (signalFd < 0) return fail("cannot watch for SIGTERM and SIGINT");

  // Destroyed after the line, so the link goes before its lock.
  LinkLock lock;
  if (!lock.acquire(options->link, error)) return fail(error);
  PseudoTerminal line;
  if (!line.open(error) || !line.publish(options->link, error)) return fail(error);
  std::printf("ready %s\n", options->link.c_str());
  std::fflush(stdout);

  Responder responder(registers, options->fault, options->faultAfter);
  const LineEnd end = LineLoop(line, responder, log, options->pace, signalFd).run();
  // Closing first: a client waiting for a reply sees the hang-up at once.
  line.close();
  line.unpublish();
  lock.release();
  ::close(signalFd);
  if (end == LineEnd::Failed) return fail("the pseudo-terminal failed");
  return 0;
}
