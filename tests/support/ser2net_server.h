// Debian's ser2net on 127.0.0.1 in front of a device (kt246-sim's link), with
// a configuration written for the test, on a TCP port that was free when it
// started; and the network's other failures: a port where nothing listens
// and one that never answers.
#pragma once

#include <sys/types.h>

#include <string>

namespace kt246test {

class Ser2net {
 public:
  enum class Mode {
    Rfc2217,  // telnet with the COM-PORT-OPTION
    Raw,      // the bytes as they are
    Telnet,   // telnet without the COM-PORT-OPTION: it refuses it
  };
  // Starts ser2net and waits (at most 5 s) until it listens; throws
  // std::runtime_error when it does not.
  Ser2net(const std::string& device, Mode mode);
  ~Ser2net();
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  // rfc2217://127.0.0.1:PORT or tcp://127.0.0.1:PORT.
  std::string address() const;
  int port() const { return port_; }
  // Ends ser2net with SIGKILL: its connections drop.
  void kill();
  // Starts it again on the same port.
  void restart();

 private:
  void start();

  std::string folder_;
  std::string device_;
  Mode mode_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A TCP port on 127.0.0.1 where nothing listens now.
int closedPort();

// A port on 127.0.0.1 that takes no connection and answers none: its
// listening socket's queue is full. Closed with the object.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int fillers_[4] = {-1, -1, -1, -1};
  int port_ = 0;
};

}  // namespace kt246test
