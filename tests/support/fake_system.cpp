/*
 * Builds a small copy of the /sys and /dev trees under a temporary folder, with USB, built-in and
 * plain terminals, for programs that look up serial ports. The helpers write attribute files and
 * relative links, and the constructor puts the devices together from them. environment() names the
 * variables that point a program at the tree, and setEnvironment() applies them to this process
 * until the destructor puts the old values back and deletes the folder.
 */
#include "fake_system.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kt246test {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A relative link, as sysfs and udev make them, so that it stays inside the tree.
void link(const fs::path& from, const fs::path& to) {
  fs::create_directories(from.parent_path());
  fs::create_directories(to);
  fs::create_symlink(fs::relative(to, from.parent_path()), from);
}

// Unlike link(), this does not create the target, which would become a folder. The file has to be
// written first, as addTty does for the /dev nodes.
void linkFile(const fs::path& from, const fs::path& to) {
  fs::create_directories(from.parent_path());
  fs::create_symlink(fs::relative(to, from.parent_path()), from);
}

struct UsbDevice {
  const char* path;  // under /sys/devices
  const char* vendor;
  const char* product;
  const char* manufacturer;
  const char* name;
  const char* serial;
};

void addUsb(const fs::path& sys, const UsbDevice& usb) {
  const fs::path folder = sys / "devices" / usb.path;
  write(folder / "idVendor", std::string(usb.vendor) + "\n");
  write(folder / "idProduct", std::string(usb.product) + "\n");
  write(folder / "manufacturer", std::string(usb.manufacturer) + "\n");
  write(folder / "product", std::string(usb.name) + "\n");
  write(folder / "serial", std::string(usb.serial) + "\n");
}

// class/tty/NAME with its device, the device's driver and the /dev node.
void addTty(const fs::path& root, const std::string& name, const fs::path& device, const std::string& driverPath) {
  const fs::path sys = root / "sys";
  fs::create_directories(sys / "class/tty" / name);
  link(sys / "class/tty" / name / "device", device);
  // A second link of the same name would make create_symlink throw.
  if (!fs::exists(device / "driver")) link(device / "driver", sys / "bus" / driverPath);
  write(root / "dev" / name, "");
}

}  // namespace

FakeSystem::FakeSystem() {
  char folder[] = "/tmp/kt246-sys-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so folder has to be a writable array.
  if (::mkdtemp(folder) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  folder_ = folder;
  root_ = folder_ + "/root";
  config_ = folder_ + "/config";
  const fs::path root = root_, sys = root / "sys";
  fs::create_directories(config_);

  const char* usbBus = "pci0000:00/0000:00:14.0/usb1";
  addUsb(sys, {"pci0000:00/0000:00:14.0/usb1/1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A10K1234"});
  addTty(root, "ttyUSB0", sys / "devices" / usbBus / "1-2/1-2:1.0/ttyUSB0", "usb-serial/drivers/ftdi_sio");
  addUsb(sys, {"pci0000:00/0000:00:14.0/usb1/1-3", "2341", "0043", "Arduino (www.arduino.cc)", "Arduino Uno", "7563331"});
  addTty(root, "ttyACM0", sys / "devices" / usbBus / "1-3/1-3:1.0", "usb/drivers/cdc_acm");
  // A built-in port as newer kernels show it: its device on the serial-base
  // bus, the UART's own driver two folders up.
  const fs::path uart = sys / "devices/pnp0/00:00";
  addTty(root, "ttyS0", uart / "00:00:0/00:00:0.0", "serial-base/drivers/port");
  link(uart / "00:00:0/driver", sys / "bus/serial-base/drivers/ctrl");
  link(uart / "driver", sys / "bus/pnp/drivers/serial");
  write(sys / "class/tty/ttyS0/type", "4\n");
  addTty(root, "ttyS1", sys / "devices/platform/serial8250/tty/ttyS1", "platform/drivers/serial8250");
  write(sys / "class/tty/ttyS1/type", "0\n");
  // Has a class entry and a /dev node but, unlike the ports made by addTty, no device link.
  fs::create_directories(sys / "class/tty/tty1");
  write(root / "dev/tty1", "");

  // substr(1) drops the leading slash: joining an absolute path with operator/ would discard root
  // and aim at the real /dev.
  linkFile(root / std::string(kAdapterById).substr(1), root / "dev/ttyUSB0");
  linkFile(root / std::string(kBoardById).substr(1), root / "dev/ttyACM0");
}

FakeSystem::~FakeSystem() {
  for (const auto& [name, value] : saved_) {
    // A variable that was not set before is removed again, since an empty value is not the same as
    // none.
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // With an error code, remove_all reports a failed deletion without throwing, which in a
  // destructor would end the program.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void FakeSystem::writeUserMap(const std::string& text) const { write(userMapFile(), text); }

std::string FakeSystem::userMap() const {
  std::ifstream in(userMapFile());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FakeSystem::environment() const {
  return {"KT246_SYS_ROOT=" + root_, "XDG_CONFIG_HOME=" + config_, "HOME=" + folder_};
}

void FakeSystem::setEnvironment() const {
  for (const std::string& entry : environment()) {
    // Only the first equals sign splits the entry, so a value may contain others.
    const std::size_t equals = entry.find('=');
    const std::string name = entry.substr(0, equals);
    const char* old = ::getenv(name.c_str());
    // The old value is copied before setenv, which may make the pointer from getenv invalid.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
}

}  // namespace kt246test
