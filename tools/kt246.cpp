// kt246: reads, writes and watches the controller from the command line
// through the library.
//   kt246 [-p PORT] get CODE
//   kt246 [-p PORT] set CODE VALUE
//   kt246 [-p PORT] watch [-n COUNT]
#include <signal.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "kt246.h"

namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] get CODE\n"
    "       kt246 [-p PORT] set CODE VALUE\n"
    "       kt246 [-p PORT] watch [-n COUNT]\n"
    "PORT defaults to COM1 (KT246_COM1 names its device); VALUE is decimal or 0x-hex.\n";

constexpr int kUsageError = 2;
constexpr int kControllerError = 1;

// The library's ecode bits.
constexpr int kIncomplete = 1;
constexpr int kNoValue = 2;
constexpr int kXMarker = 4;

int usage(const std::string& problem) {
  std::fprintf(stderr, "kt246: %s\n%s", problem.c_str(), kUsage);
  return kUsageError;
}

// Decimal, or 0x-hex for the 32-bit pattern.
std::optional<std::int32_t> parseValue(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (hex) text.remove_prefix(2);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (hex ? (value < 0 || value > 0xffffffffLL) : (value < INT32_MIN || value > INT32_MAX)) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The message for a transaction that went wrong; empty when it went well.
std::string ecodeMessage(int ecode) {
  std::string message;
  auto add = [&message](const char* part) { message += (message.empty() ? "" : "; ") + std::string(part); };
  if (ecode & kNoValue) {
    add("no reply from the controller");
  } else if (ecode & kIncomplete) {
    add("incomplete reply from the controller");
  }
  if (ecode & kXMarker) add("the controller marked its reply with X");
  return message.empty() ? message : message + " (ecode " + std::to_string(ecode) + ")";
}

// True when the last transaction went well; reports it on stderr otherwise.
bool transactionSound() {
  const std::string message = ecodeMessage(getecode());
  if (message.empty()) return true;
  std::fprintf(stderr, "kt246: %s\n", message.c_str());
  return false;
}

int get(const char* code) {
  const int value = getcomval(code);
  if (!transactionSound()) return kControllerError;
  std::printf("%d\n", value);
  return 0;
}

int set(const char* code, std::int32_t value) {
  const int reply = setint(code, value);
  if (!transactionSound()) return kControllerError;
  std::printf("%d\n", reply);
  return 0;
}

volatile sig_atomic_t stopRequested = 0;

// Ctrl-C ends a watch through closecom: a port left exclusive by a killed
// process would turn away the next opener.
void requestStop(int) { stopRequested = 1; }

void stopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Waits a second in short steps so that a stop request is seen soon.
void pauseOneSecond() {
  for (int step = 0; step < 10 && !stopRequested; ++step) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// TEMP, SET TEMP and OUTPUT once a second, as the setup program shows them.
int watch(long count) {
  stopOnInterrupt();
  for (long line = 0; (count < 0 || line < count) && !stopRequested; ++line) {
    if (line > 0) pauseOneSecond();
    if (stopRequested) break;
    const int temp = getcomval("01");
    if (!transactionSound()) return kControllerError;
    const int setTemp = getcomval("03");
    if (!transactionSound()) return kControllerError;
    const int output = getcomval("02");
    if (!transactionSound()) return kControllerError;
    // Adding 0.0 turns the negative zero of raw 0 into 0.0.
    const double outputPercent = output * (-100.0 / 511.0) + 0.0;
    std::printf("TEMP %6.2f  SET TEMP %6.2f  OUTPUT %6.1f\n", temp * 0.01, setTemp * 0.01, outputPercent);
    std::fflush(stdout);
  }
  return 0;
}

int run(int argc, char** argv) {
  int next = 1;
  const char* port = "COM1";
  if (next < argc && std::string_view(argv[next]) == "-p") {
    if (next + 1 >= argc) return usage("-p needs a PORT");
    port = argv[next + 1];
    next += 2;
  }
  if (next >= argc) return usage("a command is missing");
  const std::string_view command = argv[next++];
  const int operands = argc - next;

  long count = -1;
  std::optional<std::int32_t> value;
  if (command == "get") {
    if (operands != 1) return usage("get wants one CODE");
  } else if (command == "set") {
    if (operands != 2) return usage("set wants CODE VALUE");
    value = parseValue(argv[next + 1]);
    if (!value) return usage(std::string("VALUE must be a signed 32-bit number, not \"") + argv[next + 1] + "\"");
  } else if (command == "watch") {
    if (operands == 2 && std::string_view(argv[next]) == "-n") {
      const auto parsed = parseValue(argv[next + 1]);
      if (!parsed || *parsed < 0) return usage(std::string("COUNT must be a number, not \"") + argv[next + 1] + "\"");
      count = *parsed;
    } else if (operands != 0) {
      return usage("watch takes only -n COUNT");
    }
  } else {
    return usage("unknown command \"" + std::string(command) + "\"");
  }

  if (opencom(port) != 1) {
    std::fprintf(stderr, "kt246: cannot open %s\n", port);
    return kControllerError;
  }
  int result = 0;
  if (command == "get") {
    result = get(argv[next]);
  } else if (command == "set") {
    result = set(argv[next], *value);
  } else {
    result = watch(count);
  }
  closecom();
  return result;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
