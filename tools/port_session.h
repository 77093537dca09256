// The port as the kt246 commands hold it: the tool's own instance of the
// link, with the library's time-outs and longest port name, opened with the
// reason for a failure in words, every reply judged as TECSET's link judges
// it (cut short, X-marked or garbled is a failed transaction), and closed
// first when Ctrl-C or SIGTERM ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue.h"
#include "link.h"
#include "port_diagnosis.h"

namespace kt246tool {

// From here on, SIGINT, SIGTERM, SIGHUP and SIGPIPE close the port and
// remove an unfinished file before they end the program, so neither a held
// port nor a hidden temporary file is left behind it.
void closePortOnSignals();

// Opens the port; false after saying on standard error why it does not open.
bool openPort(const std::string& port);
// Opens the port; false with why it does not open in *why, said nowhere.
bool openPort(const std::string& port, kt246::PortDiagnosis* why);

// The link's operations on the tool's port.
int closecom();
std::int32_t getcomval(const char* code);
std::int32_t setint(const char* code, std::int32_t value);

// How many bytes the last transaction received: 0 when nothing at all came.
std::size_t receivedLast();

// Why the last transaction failed, in words ("no reply from the controller
// (ecode 3)", "a garbled reply from the controller"); empty when it was sound.
std::string failureReason();
// The same of another instance of the link (kt246 share's).
std::string failureReason(const kt246::Link& link);

// True when the last transaction was sound; otherwise says on standard error
// what failed ("reading temp (01)") and why.
bool transactionSound(const std::string& what);

// Reads a catalogue row by its read code; nothing after saying why on
// standard error when the transaction failed ("reading back sensor-type (43)").
std::optional<std::int32_t> readRegister(const tecset::Register& row, const char* verb = "reading");

}  // namespace kt246tool
