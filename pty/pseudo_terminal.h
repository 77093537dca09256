// The far end of a line: a pseudo-terminal whose other side is published as a
// symbolic link for clients to open like a serial device. kt246-sim is the
// board at such an end; kt246 share gives each of its clients one.
#pragma once

#include <string>

namespace kt246pty {

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal();

  // Opens the master, puts the device in raw mode and keeps it open as this
  // process's controlling terminal. False with a message in error.
  bool open(std::string& error);
  // Publishes the device at link, replacing an earlier symbolic link there
  // (never a file of another kind): a stale one, since the caller holds the
  // link's lock. False with a message in error.
  bool publish(const std::string& link, std::string& error);
  // Removes the link if it still points at this device.
  void unpublish();
  // Clears the exclusive flag that a client set and could not clear because
  // it died: this side holds the device open, so the flag would outlive the
  // client and turn every later opener but root away. A client counts as gone
  // once nobody holds the device's lock, which the link takes with the flag.
  void releaseAbandonedExclusive();
  // True while a client holds the device's lock, as the link takes it with
  // the port.
  bool inUse() const;
  // Closes both sides: clients see a hang-up.
  void close();

  int master() const { return master_; }
  const std::string& devicePath() const { return devicePath_; }

 private:
  int master_ = -1;
  int device_ = -1;  // held open so a client's close never hangs up the line
  std::string devicePath_;
  std::string link_;
};

}  // namespace kt246pty
