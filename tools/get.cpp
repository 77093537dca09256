// kt246 get: reads one register and prints its value.
#include <cstdio>

#include "commands.h"
#include "port_session.h"

namespace kt246tool {
namespace {

// Resolves the operand to a register, reads it once over the port and prints the value on standard
// output. An operand that does not resolve ends in a usage error before the port is opened.
constexpr const char* kUsage =
    "usage: kt246 [-p PORT] [--raw] get REGISTER\n"
    "  REGISTER is a read code (50) or a name (fixed-set-temp); kt246 list shows them.\n"
    "  Prints the value in the setup form's units (25.00, a list item, on/off), or\n"
    "  with --raw the plain integer, which also lets any code be read.\n";

int run(const Invocation& call) {
  if (call.operands.size() != 1) return usageError("get wants one REGISTER", kUsage);
  std::string error;
  const auto target = findTarget(call.operands[0], tecset::CodeRole::Read, call.raw, error);
  if (!target) return usageError(error, kUsage);

  if (!openPort(call.port)) return kLinkFailed;
  const int value = getcomval(target->code.c_str());
  // The integer from getcomval cannot show by itself that the read failed, so the transaction is
  // judged first and the value is printed only when it was sound. The port is closed before either
  // outcome returns.
  const bool sound = transactionSound("reading " + target->label());
  closecom();
  if (!sound) return kLinkFailed;
  std::printf("%s\n", valueText(*target, value, call.raw).c_str());
  return kSucceeded;
}

}  // namespace

const Command kGetCommand{"get", "get REGISTER",
                              "read a register by its read code or its name", kUsage, run};

}  // namespace kt246tool
