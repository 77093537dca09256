// kt246 ports: the serial devices present and the COM ports that lead to
// them, the boards on the network and, with --check, whether each answers;
// set and unset change the user's port map.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue.h"
#include "commands.h"
#include "link.h"
#include "network_address.h"
#include "port_diagnosis.h"
#include "port_listing.h"
#include "port_session.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 ports [--check]\n"
    "       kt246 ports set COMn DEVICE\n"
    "       kt246 ports unset COMn\n"
    "  ports lists the serial devices present, each with its driver, USB\n"
    "  vendor:product, manufacturer, product and serial number where known, its\n"
    "  stable /dev/serial/by-id path and the COM ports that lead to it; then the\n"
    "  COM ports mapped to a board on the network (rfc2217://HOST:PORT or\n"
    "  tcp://HOST:PORT) with their map line, every mapped COM port whose device is\n"
    "  missing, and the map lines skipped. --check opens each network port and\n"
    "  reads TEMP: it says whether the board answers, or why not; one that does not\n"
    "  gives the status of a failed transaction.\n"
    "  set maps COMn to DEVICE (ttyUSB0, a path, or a network address) in the\n"
    "  user's map file, a device by its /dev/serial/by-id path where it has one;\n"
    "  unset removes COMn from it.\n"
    "  COMn leads to KT246_COMn when that is set, else to its line in\n"
    "  $XDG_CONFIG_HOME/kt246/ports.conf (~/.config/kt246/ports.conf), else in\n"
    "  /etc/kt246/ports.conf, else to /dev/ttyS<n-1>.\n";

// A property that is not known prints no line at all, rather than an empty one.
void field(const char* name, const std::string& value) {
  if (!value.empty()) std::printf("  %-14s%s\n", name, value.c_str());
}

// Joins the COM ports with commas, each followed by where its mapping comes from. A port without a
// map entry leads to the device by default and gets no origin. With no port at all, the text is
// the command that would map one.
std::string portsOf(const kt246::SerialDevice& device, const kt246::PortMap& map) {
  std::string text;
  for (const int com : device.coms) {
    const kt246::MapEntry* entry = map.find(com);
    text += (text.empty() ? "" : ", ") + kt246::comName(com) +
            (entry != nullptr ? " (" + kt246::originText(*entry) + ")" : "");
  }
  return text.empty() ? "none (kt246 ports set COMn " + device.device + ")" : text;
}

// Whether the board behind a network port answers a read of TEMP, or why not.
bool checkNetworkPort(int com, std::string& verdict) {
  kt246::PortDiagnosis why;
  // This form of openPort prints nothing itself, so the reason can go on the port's own line of
  // the listing.
  if (!openPort(kt246::comName(com), &why)) {
    verdict = kt246::describe(why);
    return false;
  }
  // The value is dropped: only whether the reply was sound counts, and failureReason judges that
  // from this last transaction.
  getcomval(tecset::LinkCheckRow().readCode);
  const std::string failure = failureReason();
  closecom();
  // The port did open, so a failure from here on lies beyond the server, and the verdict says so.
  verdict = failure.empty() ? "the board answers" : "the server answers, the board does not: " + failure;
  return failure.empty();
}

int list(bool check) {
  const kt246::PortListing listing = kt246::listPorts();
  if (listing.devices.empty()) std::printf("no serial devices found\n");
  for (const kt246::SerialDevice& device : listing.devices) {
    std::printf("%s\n", device.device.c_str());
    field("port:", portsOf(device, listing.map));
    field("driver:", device.driver);
    field("usb:", device.usbId);
    field("manufacturer:", device.manufacturer);
    field("product:", device.product);
    field("serial:", device.serial);
    field("by-id:", device.byId);
  }
  // Stays true without --check, so a plain listing exits 0 whatever it finds.
  bool allAnswer = true;
  if (!listing.network.empty()) std::printf("\nnetwork ports:\n");
  for (const kt246::MapEntry& entry : listing.network) {
    std::string verdict;
    // The check stands to the left of && so that it runs for every network port. The other way
    // round, the first failure would skip the checks of the ports after it.
    if (check) allAnswer = checkNetworkPort(entry.com, verdict) && allAnswer;
    std::printf("  %-7s%s  (%s)%s%s\n", kt246::comName(entry.com).c_str(), entry.device.c_str(),
                kt246::originText(entry).c_str(), check ? ": " : "", verdict.c_str());
    // Shows each verdict as soon as it is known, even when output goes to a pipe, since the next
    // check may have to wait for its port.
    std::fflush(stdout);
  }
  if (!listing.missing.empty()) std::printf("\nmapped, device missing:\n");
  for (const kt246::MapEntry& entry : listing.missing) {
    std::printf("  %-7s%s  (%s)\n", kt246::comName(entry.com).c_str(), entry.device.c_str(),
                kt246::originText(entry).c_str());
  }
  // One heading serves both single lines that were skipped and whole files that could not be read.
  if (!listing.map.skipped.empty() || !listing.map.unreadable.empty()) std::printf("\nmap lines skipped:\n");
  for (const kt246::SkippedLine& line : listing.map.skipped) {
    std::printf("  %s line %d: \"%s\": %s\n", line.file.c_str(), line.line, line.text.c_str(), line.problem.c_str());
  }
  for (const std::string& file : listing.map.unreadable) std::printf("  %s\n", file.c_str());
  return allAnswer ? kSucceeded : kLinkFailed;
}

// What COMn leads to now, after a change of the user's map.
void tellWhereItLeads(int com) {
  // The map is read afresh, so the message tells what is in force after the change and not what
  // was asked for. After an unset, that may be another map's line or the default.
  const kt246::PortMap map = kt246::readPortMap();
  const kt246::MapEntry* entry = map.find(com);
  std::printf("%s now leads to %s (%s)\n", kt246::comName(com).c_str(), map.deviceOf(com).c_str(),
              entry != nullptr ? kt246::originText(*entry).c_str() : "default");
  // The user's map was changed, yet the variable still decides where the port leads; without this
  // note the change would seem to have had no effect.
  if (entry != nullptr && entry->source == kt246::MapSource::Environment) {
    std::fprintf(stderr, "kt246: note: %s is set and wins over the map files\n", entry->origin.c_str());
  }
}

// An empty device removes the mapping, which is how unset uses this.
int change(int com, const std::string& device) {
  const kt246::MapChange change = kt246::changeUserMap(com, device);
  if (!change.done) {
    std::fprintf(stderr, "kt246: the map is unchanged: %s\n", change.error.c_str());
    return kUsageError;
  }
  // A device that is absent is noted but mapped all the same, so a port can be set up before its
  // adapter is plugged in. Network addresses and removals have no local device to look for.
  if (!device.empty() && !kt246::isNetworkName(device) && !kt246::devicePresent(device)) {
    std::fprintf(stderr, "kt246: note: %s is not present now\n", device.c_str());
  }
  tellWhereItLeads(com);
  return kSucceeded;
}

int run(const Invocation& call) {
  const auto& args = call.operands;
  if (args.empty()) return list(false);
  if (args.size() == 1 && args[0] == "--check") return list(true);
  // 0 stands for both a missing and an unusable COM number; the tests below tell them apart by the
  // count of arguments.
  const int com = args.size() >= 2 ? kt246::comNumber(args[1]) : 0;
  if (args[0] == "set" && args.size() == 3 && com != 0 && !args[2].empty()) {
    const bool network = kt246::isNetworkName(args[2]);
    // A network address is stored as typed. A device name is first made a path and then exchanged
    // for its stable path, so the mapping need not depend on the order in which devices are
    // plugged in.
    return change(com, network ? args[2] : kt246::stablePath(kt246::devicePathOf(args[2])));
  }
  if (args[0] == "unset" && args.size() == 2 && com != 0) return change(com, "");
  // What is left is an error, and the most basic one is named first: an unknown word, then a bad
  // COM number, then a wrong count. So ports set xyz ttyUSB0 is told that xyz is no port, while
  // ports set COM3 is told that a DEVICE is wanted.
  if (args[0] != "set" && args[0] != "unset") {
    return usageError("ports takes --check, set or unset, not \"" + args[0] + "\"", kUsage);
  }
  if (args.size() >= 2 && com == 0) return usageError("\"" + args[1] + "\" is no port COM1 to COM255", kUsage);
  return usageError(args[0] == "set" ? "set wants COMn and a DEVICE" : "unset wants COMn", kUsage);
}

}  // namespace

const Command kPortsCommand{"ports", "ports [--check | set COMn DEVICE | unset COMn]",
                              "the serial devices present and the COM ports that lead to them,\nthe boards on the network; set and unset change the user's port map", kUsage, run};

}  // namespace kt246tool
