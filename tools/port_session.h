// The port as the kt246 commands hold it, through the library: opened with
// the reason for a failure in words, transactions judged by their ecode, and
// closed first when Ctrl-C or SIGTERM ends the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue.h"

namespace kt246tool {

// From here on, SIGINT, SIGTERM, SIGHUP and SIGPIPE close the port before
// they end the program, so no port is left held behind it.
void closePortOnSignals();

// Opens the port; false after saying on standard error why it does not open.
bool openPort(const std::string& port);

// The library's ecode in words ("no reply from the controller (ecode 3)");
// empty for 0.
std::string ecodeReason(int ecode);

// True when the last transaction was sound; otherwise says on standard error
// what failed ("reading temp (01)") and why.
bool transactionSound(const std::string& what);

// Reads a catalogue row by its read code; nothing after saying why on
// standard error when the transaction failed ("reading back sensor-type (43)").
std::optional<std::int32_t> readRegister(const tecset::Register& row, const char* verb = "reading");

}  // namespace kt246tool
