// The port as the kt246 commands hold it, through the library: opened with
// the reason for a failure in words, transactions judged by their ecode, and
// closed first when Ctrl-C or SIGTERM ends the program.
#pragma once

#include <string>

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

}  // namespace kt246tool
