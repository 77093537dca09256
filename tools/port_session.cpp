#include "port_session.h"

#include <signal.h>

#include <cstdio>

#include "kt246.h"
#include "link.h"
#include "port_diagnosis.h"
#include "register_text.h"

namespace kt246tool {
namespace {

// The library's ecode bits.
constexpr int kIncomplete = 1;
constexpr int kNoValue = 2;
constexpr int kXMarker = 4;

// Ctrl-C, kill, a closed terminal, and a reader that went away (watch | head).
constexpr int kClosingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// closecom does no more than drop RTS, clear the exclusive flag and close the
// descriptor, all of them system calls that are safe in a handler; the
// program never returns to the transaction it interrupts. The signal then
// ends the program as it would have without the handler.
void closeThenEnd(int signal) {
  closecom();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void closePortOnSignals() {
  struct sigaction action {};
  action.sa_handler = closeThenEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : kClosingSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : kClosingSignals) sigaction(signal, &action, nullptr);
}

bool openPort(const std::string& port) {
  if (opencom(port.c_str()) == 1) return true;
  const kt246::PortDiagnosis why = kt246::diagnosePort(port.c_str(), kt246::kLibraryLinkSettings.longestPortName);
  std::fprintf(stderr, "kt246: cannot open %s\n", kt246::portProblem(why).c_str());
  return false;
}

std::string ecodeReason(int ecode) {
  std::string reason;
  auto add = [&reason](const char* part) { reason += (reason.empty() ? "" : "; ") + std::string(part); };
  if (ecode & kNoValue) {
    add("no reply from the controller");
  } else if (ecode & kIncomplete) {
    add("incomplete reply from the controller");
  }
  if (ecode & kXMarker) add("the controller marked its reply with X");
  return reason.empty() ? reason : reason + " (ecode " + std::to_string(ecode) + ")";
}

bool transactionSound(const std::string& what) {
  const std::string reason = ecodeReason(getecode());
  if (reason.empty()) return true;
  std::fprintf(stderr, "kt246: %s: %s\n", what.c_str(), reason.c_str());
  return false;
}

std::optional<std::int32_t> readRegister(const tecset::Register& row, const char* verb) {
  const int value = getcomval(row.readCode);
  if (!transactionSound(verb + (" " + tecset::RegisterName(row)) + " (" + row.readCode + ")")) return std::nullopt;
  return value;
}

}  // namespace kt246tool
