/*
 * Lists the serial terminals found in sysfs with their driver, USB details and the COM ports that
 * lead to them, and answers smaller questions about a single device path. Paths go through Tree,
 * which puts the optional root folder in front and takes it off again after symbolic links are
 * followed, so results read like paths on the real system. listPorts joins three sources by
 * resolved path: the folders under /sys/class/tty, the links in /dev/serial/by-id and the port
 * map. Folders or attributes that cannot be read give empty results, not errors.
 */
#include "port_listing.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "network_address.h"

namespace kt246 {
namespace {

namespace fs = std::filesystem;

// The folder that stands for /; empty for / itself.
std::string systemRoot() {
  // The variable is read again for each Tree, so each public call that makes one sees its present
  // value.
  const char* root = std::getenv("KT246_SYS_ROOT");
  std::string text = root != nullptr ? root : "";
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// Paths handed to the methods begin with "/", because the root is joined to them as plain text.
struct Tree {
  std::string root = systemRoot();

  // Joined as strings on purpose: the / operator of fs::path would drop the root when its right
  // side is absolute.
  fs::path at(const std::string& path) const { return root + path; }

  // The path that path leads to in the tree, as seen from its root; empty
  // when it leads nowhere.
  std::string resolved(const std::string& path) const {
    std::error_code error;
    const std::string real = fs::canonical(at(path), error).string();
    if (error) return {};
    if (root.empty()) return real;
    // With root /tmp/t, the real path /tmp/t/dev/ttyUSB0 becomes /dev/ttyUSB0. The "/" added to
    // the root keeps /tmp/t2 from matching, and a path outside the root is returned whole.
    return real.starts_with(root + "/") ? real.substr(root.size()) : real;
  }

  // A built-in port without hardware: the serial core says type 0.
  bool unfitted(const std::string& name) const {
    // A type file that is missing or unreadable gives false, so a device without one counts as
    // fitted.
    std::ifstream type(at("/sys/class/tty/" + name + "/type"));
    std::string value;
    return std::getline(type, value) && value == "0";
  }
};

// A missing file gives an empty line, which is how an unknown manufacturer or serial ends up
// empty.
std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// ttyS2 before ttyS10: runs of digits compare as numbers.
bool naturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      // Without leading zeros a longer run is the larger number, and runs of equal length sort
      // correctly as text. So "2" comes before "10" by length alone, and no number can overflow.
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name is used up here; the one with less left over comes first, so "ttyS" sorts before
  // "ttyS1".
  return a.size() - i < b.size() - j;
}

// A folder that does not exist gives no names. Directory order is unspecified, so sorting is what
// makes the listing and the choice among by-id links repeatable.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(), naturalLess);
  return names;
}

// The USB device above a tty's device in sysfs: the first folder upwards
// that has an idVendor.
void readUsbDevice(const Tree& tree, const std::string& name, SerialDevice& device) {
  std::error_code error;
  // The link has to be resolved first: the parents of the real folder are the device's parents,
  // while those of the link are only the class folders.
  fs::path folder = fs::canonical(tree.at("/sys/class/tty/" + name + "/device"), error);
  if (error) return;
  const fs::path top = fs::path(tree.root + "/sys");
  // Stops at the tree's /sys, or at the file system's root should that not be met. A device that
  // is not on USB then keeps its fields empty.
  for (; folder.has_relative_path() && folder != top && folder != folder.parent_path(); folder = folder.parent_path()) {
    if (!fs::exists(folder / "idVendor", error)) continue;
    device.usbId = firstLine(folder / "idVendor") + ":" + firstLine(folder / "idProduct");
    device.manufacturer = firstLine(folder / "manufacturer");
    device.product = firstLine(folder / "product");
    device.serial = firstLine(folder / "serial");
    return;
  }
}

// The driver of a tty's device. Newer kernels put a serial port's device on
// the serial-base bus, whose own drivers ("port", "ctrl") say nothing: the
// driver that counts is the first one above them.
std::string driverOf(const Tree& tree, const std::string& name) {
  std::error_code error;
  fs::path folder = fs::canonical(tree.at("/sys/class/tty/" + name + "/device"), error);
  if (error) return {};
  std::string found;
  for (; folder.has_relative_path() && folder != folder.parent_path(); folder = folder.parent_path()) {
    // The driver link leads to /sys/bus/BUS/drivers/NAME, so the last part is the driver's name
    // and the folder two levels above it is the bus.
    const fs::path driver = fs::canonical(folder / "driver", error);
    // A folder without a driver is passed over, and the climb goes on with its parent.
    if (error) continue;
    found = driver.filename().string();
    if (driver.parent_path().parent_path().filename() != "serial-base") return found;
  }
  // Reached when no driver outside serial-base was found: the last serial-base name, or empty when
  // there was none.
  return found;
}

// Each /dev/serial/by-id link by the device it leads to.
std::map<std::string, std::string> byIdLinks(const Tree& tree) {
  std::map<std::string, std::string> links;
  for (const std::string& name : namesIn(tree.at("/dev/serial/by-id"))) {
    const std::string link = "/dev/serial/by-id/" + name;
    const std::string device = tree.resolved(link);
    // Keyed by the resolved device, so look-ups must resolve their path first. Dangling links are
    // left out.
    if (!device.empty()) links.emplace(device, link);  // the first by name
  }
  return links;
}

bool presentIn(const Tree& tree, const std::string& path) {
  const std::string device = tree.resolved(path);
  if (device.empty()) return false;
  // Only the last part of the path is looked up in sysfs. For /dev/pts/3 that is "3", which
  // normally has no type file there, so the terminal counts as present.
  return !(device.starts_with("/dev/") && tree.unfitted(fs::path(device).filename().string()));
}

}  // namespace

bool devicePresent(const std::string& path) { return presentIn(Tree{}, path); }

// Resolving first lets another symbolic link to the same device find its by-id link too. Without a
// match the path comes back as given, not resolved.
std::string stablePath(const std::string& device) {
  const Tree tree;
  const std::string resolved = tree.resolved(device);
  if (resolved.empty()) return device;
  const auto links = byIdLinks(tree);
  const auto link = links.find(resolved);
  return link != links.end() ? link->second : device;
}

std::string devicePathOf(const std::string& text) {
  // Empty text stays empty instead of turning into the folder "/dev/".
  return text.empty() || text.front() == '/' ? text : "/dev/" + text;
}

PortListing listPorts() {
  const Tree tree;
  PortListing listing;
  listing.map = readPortMap();
  const auto links = byIdLinks(tree);

  for (const std::string& name : namesIn(tree.at("/sys/class/tty"))) {
    std::error_code error;
    // Virtual consoles such as tty1 have no device/driver entry and drop out here.
    if (!fs::exists(tree.at("/sys/class/tty/" + name + "/device/driver"), error) || tree.unfitted(name)) continue;
    SerialDevice device;
    device.device = "/dev/" + name;
    device.driver = driverOf(tree, name);
    readUsbDevice(tree, name, device);
    listing.devices.push_back(device);
  }
  // Where each port leads, once.
  std::vector<std::string> leadsTo(kHighestComNumber + 1);
  // Indexed by COM number, with slot 0 unused. A port that leads nowhere keeps an empty string.
  for (int com = 1; com <= kHighestComNumber; ++com) leadsTo[com] = tree.resolved(listing.map.deviceOf(com));
  // A pseudo-terminal (a simulated board) counts where the map names it.
  for (int com = 1; com <= kHighestComNumber; ++com) {
    const std::string& device = leadsTo[com];
    // The second test leaves out ports that have only their default device.
    if (!device.starts_with("/dev/pts/") || listing.map.find(com) == nullptr) continue;
    const bool listed = std::any_of(listing.devices.begin(), listing.devices.end(),
                                    [&](const SerialDevice& d) { return d.device == device; });
    // Two COM ports may name the same pseudo-terminal; it is added once and gets both numbers
    // below.
    if (!listed) listing.devices.push_back(SerialDevice{device, "pty", {}, {}, {}, {}, {}, {}});
  }
  for (SerialDevice& device : listing.devices) {
    const std::string resolved = tree.resolved(device.device);
    if (const auto link = links.find(resolved); link != links.end()) device.byId = link->second;
    for (int com = 1; com <= kHighestComNumber; ++com) {
      // Without the test for empty, a device that has just vanished would match each COM port that
      // leads nowhere.
      if (!resolved.empty() && leadsTo[com] == resolved) device.coms.push_back(com);
    }
  }
  for (const MapEntry& entry : listing.map.entries) {
    // Compares addresses, so only the entry that find returns passes. If KT246_COM3 overrides a
    // COM3 line in the user's file, that line is not reported as missing.
    if (listing.map.find(entry.com) != &entry) continue;
    if (isNetworkName(entry.device)) {
      listing.network.push_back(entry);
    } else if (!presentIn(tree, entry.device)) {
      listing.missing.push_back(entry);
    }
  }
  return listing;
}

}  // namespace kt246
