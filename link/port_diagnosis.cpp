/*
 * Finds out why a port does not open by going through the steps of an open and stopping at the
 * first that fails, then words the result for the user. diagnosePort checks and resolves the name,
 * then either connects to the network address or examines, opens and locks the device node. The
 * PortDiagnosis record gathers facts on the way, and describe picks its text by the problem and
 * fills it from those facts. The probe lets go of what it opened, so its answer holds only for
 * that moment.
 */
#include "port_diagnosis.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "network_port.h"
#include "port_names.h"

namespace kt246 {
namespace {

// Works on a copy, so facts gathered earlier are carried along while problem and detail are
// replaced.
PortDiagnosis withProblem(PortDiagnosis diagnosis, OpenProblem problem, const std::string& detail = {}) {
  diagnosis.problem = problem;
  diagnosis.detail = detail;
  return diagnosis;
}

// An id without an entry in the group database is shown as its number. The name is copied into a
// string because getgrgid may reuse its storage on the next call.
std::string groupName(gid_t gid) {
  const group* entry = ::getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

std::string userName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

// The result is empty when the process has ended or its entry cannot be read; describe then prints
// "?" in place of the name.
std::string programName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The process holding a lock on the device node, from the kernel's lock table:
// "1: FLOCK  ADVISORY  WRITE 4242 00:19:5 0 EOF" names the pid and the node
// as major:minor (hex) of its file system and inode number.
void findLockHolder(const struct stat& node, PortDiagnosis& diagnosis) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    // Such a line would otherwise report a process that does not hold the lock.
    if (line.find("->") != std::string::npos) continue;  // a process waiting for the lock
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    // An entry without a positive pid names no process that could be reported, so the search goes
    // on.
    if (!(fields >> number >> kind >> mode >> access >> pid >> where) || pid <= 0) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    // Device and inode must both match, since inode numbers repeat across file systems. In
    // "00:19:5" the minor number is hex 19, which is 25, and the inode is decimal 5.
    if (makedev(major, minor) != node.st_dev || inode != node.st_ino) continue;
    diagnosis.holderPid = static_cast<pid_t>(pid);
    diagnosis.holder = programName(diagnosis.holderPid);
    return;
  }
}

PortDiagnosis heldByAnother(PortDiagnosis diagnosis, const struct stat& node) {
  findLockHolder(node, diagnosis);
  return withProblem(diagnosis, OpenProblem::HeldByAnother);
}

// Connects to the board's server as an open would, and lets go again.
PortDiagnosis diagnoseNetwork(PortDiagnosis diagnosis) {
  NetworkPort port;
  // A connection that succeeds leaves the problem as it was and is closed at once, so that the
  // probe does not occupy the server.
  if (port.open(diagnosis.device.c_str())) {
    port.close();
    return diagnosis;
  }
  const NetworkFailure& failure = port.lastFailure();
  diagnosis.timedOut = failure.timedOut;
  switch (failure.problem) {
    case NetworkProblem::None: return diagnosis;
    case NetworkProblem::NotAnAddress: return withProblem(diagnosis, OpenProblem::NotAnAddress);
    case NetworkProblem::HostUnknown: return withProblem(diagnosis, OpenProblem::HostUnknown, failure.detail);
    case NetworkProblem::ConnectionRefused: return withProblem(diagnosis, OpenProblem::ConnectionRefused);
    case NetworkProblem::NoAnswer: return withProblem(diagnosis, OpenProblem::NoAnswer);
    case NetworkProblem::OptionRefused: return withProblem(diagnosis, OpenProblem::OptionRefused);
    case NetworkProblem::ServerClosed: return withProblem(diagnosis, OpenProblem::ServerClosed, failure.detail);
    case NetworkProblem::Other: break;
  }
  return withProblem(diagnosis, OpenProblem::Other, failure.detail);
}

// What a server said as it turned the connection away, as one line.
std::string printable(const std::string& text) {
  std::string line;
  for (const char c : text) {
    // Only ASCII from space to "~" is kept, so line breaks and control bytes cannot disturb the
    // message.
    if (c >= 0x20 && c < 0x7f) line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

PortDiagnosis permissionDenied(PortDiagnosis diagnosis, const struct stat& node) {
  diagnosis.group = groupName(node.st_gid);
  diagnosis.owner = userName(node.st_uid);
  // The group needs both read and write, because the port is opened with O_RDWR: mode 0660
  // qualifies, 0640 does not.
  diagnosis.groupMayOpen = (node.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  return withProblem(diagnosis, OpenProblem::PermissionDenied);
}

}  // namespace

PortDiagnosis diagnosePort(const char* name, std::size_t longestName) {
  PortDiagnosis diagnosis;
  diagnosis.name = name != nullptr ? name : "";
  diagnosis.longestName = longestName;
  if (name == nullptr || *name == '\0') return withProblem(diagnosis, OpenProblem::UnknownName);
  // The scan is bounded: with a limit of 25 it looks at no more than 26 characters.
  if (strnlen(name, longestName + 1) > longestName) return withProblem(diagnosis, OpenProblem::NameTooLong);
  char path[PATH_MAX];
  if (!resolvePortName(name, path, sizeof path)) return withProblem(diagnosis, OpenProblem::UnknownName);
  diagnosis.device = path;
  // A network address is no path, so it must branch off before stat.
  if (isNetworkName(path)) return diagnoseNetwork(diagnosis);

  struct stat node {};
  if (::stat(path, &node) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return withProblem(diagnosis, OpenProblem::NoSuchDevice);
    return withProblem(diagnosis, OpenProblem::Other, std::strerror(errno));
  }
  // Checked before the open, so that a regular file or a FIFO is never opened by the probe.
  if (!S_ISCHR(node.st_mode)) return withProblem(diagnosis, OpenProblem::NotSerial);

  // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps the
  // open from waiting for a carrier signal.
  const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    switch (errno) {
      case EACCES:
      case EPERM: return permissionDenied(diagnosis, node);
      case EBUSY: return heldByAnother(diagnosis, node);  // another opener's TIOCEXCL
      // A node without hardware behind it (a ttyS of a UART that is not fitted).
      case ENXIO:
      case ENODEV:
      case EIO: return withProblem(diagnosis, OpenProblem::NoSuchDevice, std::strerror(errno));
      default: return withProblem(diagnosis, OpenProblem::Other, std::strerror(errno));
    }
  }
  // From here on the outcome is collected in result instead of returned, so that each branch
  // reaches the close below.
  PortDiagnosis result = diagnosis;
  // A character device need not be a terminal: /dev/null passes the S_ISCHR check and is turned
  // away here.
  if (!::isatty(fd)) {
    result = withProblem(diagnosis, OpenProblem::NotSerial);
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    result = heldByAnother(diagnosis, node);
  } else {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return result;
}

std::string describe(const PortDiagnosis& d) {
  switch (d.problem) {
    case OpenProblem::None: return "it opens now; another program may have held it a moment ago";
    case OpenProblem::NameTooLong:
      return "the name is longer than " + std::to_string(d.longestName) +
             " characters; give a COM port that the port map leads to the device";
    case OpenProblem::UnknownName: return "not a port name: COM1 to COM255, or a device path beginning with /";
    case OpenProblem::NoSuchDevice: return "no such device" + (d.detail.empty() ? "" : " (" + d.detail + ")");
    case OpenProblem::PermissionDenied:
      // Joining the group helps only when the node's mode lets the group read and write; otherwise
      // the text names the owner.
      if (d.groupMayOpen) return "permission denied: add your user to the group '" + d.group + "' and log in again";
      return "permission denied: only its owner '" + d.owner + "' may open it, not the group '" + d.group + "'";
    case OpenProblem::HeldByAnother:
      // flock also conflicts between two separate opens in one process, so the holder can be this
      // program itself.
      if (d.holderPid == ::getpid()) return "open in this program already";
      // A pid of 0 stands for a holder that the lock table did not reveal, for example when the
      // open failed with EBUSY and no lock entry matched.
      if (d.holderPid == 0) return "held by another program";
      return "held by another program: " + (d.holder.empty() ? std::string("?") : d.holder) + " (pid " +
             std::to_string(d.holderPid) + ")";
    case OpenProblem::NotSerial: return "not a serial device";
    case OpenProblem::NotAnAddress: return "not a network address: rfc2217://HOST:PORT or tcp://HOST:PORT";
    case OpenProblem::HostUnknown: return "host unknown" + (d.detail.empty() ? "" : " (" + d.detail + ")");
    case OpenProblem::ConnectionRefused: return "connection refused: nothing listens there";
    case OpenProblem::NoAnswer:
      // Whole seconds by integer division: 3000 ms reads "3 s".
      return "no answer within " + std::to_string(kNetworkOpenLimitMs / 1000) + " s";
    case OpenProblem::OptionRefused:
      return std::string(d.timedOut ? "the server did not answer the COM-PORT-OPTION within " +
                                          std::to_string(kNetworkOpenLimitMs / 1000) + " s"
                                    : "the server refused the COM-PORT-OPTION") +
             " (RFC 2217); a raw TCP port is mapped as tcp://HOST:PORT";
    case OpenProblem::ServerClosed: {
      const std::string said = printable(d.detail);
      return "the server closed the connection at once" + (said.empty() ? "" : ": \"" + said + "\"");
    }
    case OpenProblem::Other: return "cannot open it: " + d.detail;
  }
  return {};
}

std::string portProblem(const PortDiagnosis& d) {
  // The device is added only when resolving changed the name: COM3 leading to /dev/ttyUSB0 gives
  // "COM3 (/dev/ttyUSB0): no such device", while a path given directly appears once.
  const bool showDevice = !d.device.empty() && d.device != d.name;
  return d.name + (showDevice ? " (" + d.device + ")" : "") + ": " + describe(d);
}

}  // namespace kt246
