// Why a port does not open. The link's opencom answers only 0; a program that
// wants to tell its user why (a missing device, a group the user lacks, a
// program that holds the port) asks here afterwards. Looking does not keep
// the port: a port that is free is left as it was found.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace kt246 {

enum class OpenProblem {
  None,              // the port opens now
  NameTooLong,       // longer than the link's path buffer allows
  UnknownName,       // neither COMn nor a device path
  NoSuchDevice,      // nothing at the path, or no hardware behind it
  PermissionDenied,  // the user may not open the device
  HeldByAnother,     // another opener holds it exclusively
  NotSerial,         // a file, a directory or a device that is no terminal
  // A board on the network (the address in device):
  NotAnAddress,       // no rfc2217://HOST:PORT or tcp://HOST:PORT
  HostUnknown,        // the host name does not resolve; detail: the resolver's reason
  ConnectionRefused,  // nothing listens at the address
  NoAnswer,           // no connection within the open's time limit
  OptionRefused,      // the server turned the COM-PORT-OPTION down (detail empty) or did not answer it
  ServerClosed,       // the server closed the connection at once; detail: what it said
  Other,             // the system's own reason, in detail
};

struct PortDiagnosis {
  OpenProblem problem = OpenProblem::None;
  std::string name;       // the port name as given
  std::size_t longestName = 0;  // the link's limit on names
  std::string device;     // the path it resolves to; empty when it resolves to none
  std::string group;      // PermissionDenied: the group that owns the device
  std::string owner;      // PermissionDenied: the user that owns the device
  bool groupMayOpen = false;  // PermissionDenied: members of group may read and write it
  std::string holder;     // HeldByAnother: the name of the program holding the lock, if found
  pid_t holderPid = 0;    // HeldByAnother: its process id, 0 when not found
  std::string detail;     // Other: the system's message; the network's problems: see above
  bool timedOut = false;  // OptionRefused: no answer within the open's time limit
};

// Finds why the named port (as opencom takes it, at most longestName
// characters) does not open. A board on the network is connected to afresh,
// which takes as long as an open.
PortDiagnosis diagnosePort(const char* name, std::size_t longestName);

// The reason in words, one line without the port's name or device: "no such
// device", "held by another program: kt246 (pid 4242)", ...
std::string describe(const PortDiagnosis& diagnosis);

// The port, the device it leads to and the reason: "COM3 (/dev/ttyUSB0):
// permission denied: add your user to the group 'dialout' and log in again".
std::string portProblem(const PortDiagnosis& diagnosis);

}  // namespace kt246
