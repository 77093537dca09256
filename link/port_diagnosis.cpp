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

#include "port_names.h"

namespace kt246 {
namespace {

PortDiagnosis withProblem(PortDiagnosis diagnosis, OpenProblem problem, const std::string& detail = {}) {
  diagnosis.problem = problem;
  diagnosis.detail = detail;
  return diagnosis;
}

std::string groupName(gid_t gid) {
  const group* entry = ::getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

std::string userName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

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
    if (line.find("->") != std::string::npos) continue;  // a process waiting for the lock
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> where) || pid <= 0) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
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

PortDiagnosis permissionDenied(PortDiagnosis diagnosis, const struct stat& node) {
  diagnosis.group = groupName(node.st_gid);
  diagnosis.owner = userName(node.st_uid);
  diagnosis.groupMayOpen = (node.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  return withProblem(diagnosis, OpenProblem::PermissionDenied);
}

}  // namespace

PortDiagnosis diagnosePort(const char* name, std::size_t longestName) {
  PortDiagnosis diagnosis;
  diagnosis.name = name != nullptr ? name : "";
  diagnosis.longestName = longestName;
  if (name == nullptr || *name == '\0') return withProblem(diagnosis, OpenProblem::UnknownName);
  if (strnlen(name, longestName + 1) > longestName) return withProblem(diagnosis, OpenProblem::NameTooLong);
  char path[PATH_MAX];
  if (!resolvePortName(name, path, sizeof path)) return withProblem(diagnosis, OpenProblem::UnknownName);
  diagnosis.device = path;

  struct stat node {};
  if (::stat(path, &node) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return withProblem(diagnosis, OpenProblem::NoSuchDevice);
    return withProblem(diagnosis, OpenProblem::Other, std::strerror(errno));
  }
  if (!S_ISCHR(node.st_mode)) return withProblem(diagnosis, OpenProblem::NotSerial);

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
  PortDiagnosis result = diagnosis;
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
      if (d.groupMayOpen) return "permission denied: add your user to the group '" + d.group + "' and log in again";
      return "permission denied: only its owner '" + d.owner + "' may open it, not the group '" + d.group + "'";
    case OpenProblem::HeldByAnother:
      if (d.holderPid == ::getpid()) return "open in this program already";
      if (d.holderPid == 0) return "held by another program";
      return "held by another program: " + (d.holder.empty() ? std::string("?") : d.holder) + " (pid " +
             std::to_string(d.holderPid) + ")";
    case OpenProblem::NotSerial: return "not a serial device";
    case OpenProblem::Other: return "cannot open it: " + d.detail;
  }
  return {};
}

std::string portProblem(const PortDiagnosis& d) {
  const bool showDevice = !d.device.empty() && d.device != d.name;
  return d.name + (showDevice ? " (" + d.device + ")" : "") + ": " + describe(d);
}

}  // namespace kt246
