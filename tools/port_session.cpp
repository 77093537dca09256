#include "port_session.h"

#include <signal.h>

#include <cstdio>

#include "link.h"
#include "mapped_port.h"
#include "port_diagnosis.h"
#include "register_text.h"
#include "replacement_file.h"

namespace kt246tool {
namespace {

kt246::MappedPort port;
kt246::Link link{kt246::kLibraryLinkSettings, port};

// Ctrl-C, kill, a closed terminal, and a reader that went away (watch | head).
constexpr int kClosingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// closecom does no more than drop RTS, clear the exclusive flag and close the
// descriptor, and an unfinished file is one unlink: all of them system calls
// that are safe in a handler; the program never returns to what it
// interrupts. The signal then ends the program as it would have without the
// handler.
void closeThenEnd(int signal) {
  link.closecom();
  kt246files::RemoveUnfinishedFiles();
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

bool openPort(const std::string& name, kt246::PortDiagnosis* why) {
  if (link.opencom(name.c_str()) == 1) return true;
  *why = kt246::diagnosePort(name.c_str(), kt246::kLibraryLinkSettings.longestPortName);
  return false;
}

bool openPort(const std::string& name) {
  kt246::PortDiagnosis why;
  if (openPort(name, &why)) return true;
  std::fprintf(stderr, "kt246: cannot open %s\n", kt246::portProblem(why).c_str());
  return false;
}

int closecom() { return link.closecom(); }
std::int32_t getcomval(const char* code) { return link.getcomval(code); }
std::int32_t setint(const char* code, std::int32_t value) { return link.setint(code, value); }

std::size_t receivedLast() { return link.received(); }

std::string failureReason() { return failureReason(link); }

std::string failureReason(const kt246::Link& of) {
  if (of.replySound()) return {};
  const int ecode = of.ecode();
  std::string reason;
  auto add = [&reason](const char* part) { reason += (reason.empty() ? "" : "; ") + std::string(part); };
  if (ecode & kt246::kEcodeShort) {
    add("no reply from the controller");
  } else if (ecode & kt246::kEcodeIncomplete) {
    add("incomplete reply from the controller");
  }
  if (ecode & kt246::kEcodeXMarker) add("the controller marked its reply with X");
  // Whole and unmarked, but not "*" and 8 lowercase hexadecimal digits.
  if (reason.empty()) return "a garbled reply from the controller";
  return reason + " (ecode " + std::to_string(ecode) + ")";
}

bool transactionSound(const std::string& what) {
  const std::string reason = failureReason();
  if (reason.empty()) return true;
  std::fprintf(stderr, "kt246: %s: %s\n", what.c_str(), reason.c_str());
  return false;
}

std::optional<std::int32_t> readRegister(const tecset::Register& row, const char* verb) {
  const std::int32_t value = getcomval(row.readCode);
  if (!transactionSound(verb + (" " + tecset::RegisterName(row)) + " (" + row.readCode + ")")) return std::nullopt;
  return value;
}

}  // namespace kt246tool
