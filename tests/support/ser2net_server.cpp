#include "ser2net_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "run_program.h"

namespace kt246test {
namespace {

constexpr const char* kSer2net = "/usr/sbin/ser2net";
constexpr auto kStartTimeout = std::chrono::seconds(5);

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A socket bound to a port the system picked.
int boundSocket(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error(std::string("cannot bind a socket: ") + std::strerror(errno));
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// Whether something listens on 127.0.0.1:port, from the kernel's table (a
// probing connection would make ser2net open the device).
bool listening(int port) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::ifstream table("/proc/net/tcp");
  for (std::string line; std::getline(table, line);) {
    if (line.find(local) != std::string::npos && line.find(" 0A ") != std::string::npos) return true;
  }
  return false;
}

bool alive(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

}  // namespace

Ser2net::Ser2net(const std::string& device, Mode mode) : device_(device), mode_(mode) {
  char folder[] = "/tmp/kt246-s2n-XXXXXX";
  if (::mkdtemp(folder) == nullptr) throw std::runtime_error("cannot make a folder for ser2net");
  folder_ = folder;
  // Another program may take the port between its pick and ser2net's bind: then a new one.
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    ::close(boundSocket(&port_));
    start();
  }
  if (pid_ < 0) {
    std::filesystem::remove_all(folder_);
    throw std::runtime_error("ser2net did not come up");
  }
}

Ser2net::~Ser2net() {
  kill();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string Ser2net::address() const {
  return std::string(mode_ == Mode::Raw ? "tcp" : "rfc2217") + "://127.0.0.1:" + std::to_string(port_);
}

void Ser2net::start() {
  const char* accepter = mode_ == Mode::Rfc2217 ? "telnet(rfc2217),tcp" : mode_ == Mode::Telnet ? "telnet,tcp" : "tcp";
  const std::string config = folder_ + "/ser2net.yaml";
  std::ofstream(config) << "connection: &board\n"
                        << "  accepter: " << accepter << ",127.0.0.1," << port_ << "\n"
                        << "  connector: serialdev," << device_ << ",9600n81,local\n"
                        // A reply goes on as it arrives, not gathered for up to 20 ms.
                        << "  options:\n"
                        << "    chardelay: false\n";
  // No lock files in /var/lock, no pid file outside the folder: tests run side by side.
  pid_ = startProgram(kSer2net, {"-n", "-u", "-P", folder_ + "/pid", "-c", config});
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!listening(port_)) {
    if (!alive(pid_) || std::chrono::steady_clock::now() > deadline) {
      kill();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Ser2net::kill() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  waitForProgram(pid_);
  pid_ = -1;
}

void Ser2net::restart() {
  kill();
  start();
  if (pid_ < 0) throw std::runtime_error("ser2net did not come up again on port " + std::to_string(port_));
}

int closedPort() {
  int port = 0;
  ::close(boundSocket(&port));
  return port;
}

SilentPort::SilentPort() {
  listener_ = boundSocket(&port_);
  // A queue of one that the fillers take: the kernel then drops every further SYN.
  ::listen(listener_, 0);
  const sockaddr_in address = loopback(port_);
  for (int& filler : fillers_) {
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    (void)::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

SilentPort::~SilentPort() {
  for (const int filler : fillers_) ::close(filler);
  ::close(listener_);
}

}  // namespace kt246test
