// The network port's telnet: what it puts on the connection around each frame
// (recorded on the way to a real ser2net) and the escaping of byte 255 both
// ways (against a small server of the test's own).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link.h"
#include "network_port.h"
#include "ser2net_server.h"
#include "sim_fixture.h"

namespace kt246 {
namespace {

constexpr unsigned char kIac = 255;

int listenOnLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "cannot listen";
  }
  *port = ntohs(address.sin_port);
  return fd;
}

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "cannot connect";
  return fd;
}

// Passes one connection on to a server and keeps what the client sent.
class RecordingProxy {
 public:
  explicit RecordingProxy(int serverPort) {
    listener_ = listenOnLoopback(&port_);
    thread_ = std::thread([this, serverPort] { run(serverPort); });
  }
  ~RecordingProxy() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  // What the client sent, once it has closed the connection.
  std::string sent() {
    if (thread_.joinable()) thread_.join();
    return sent_;
  }

 private:
  void run(int serverPort) {
    pollfd waiting{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&waiting, 1, 50) == 0) {
    }
    if (stop_) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    const int server = connectTo(serverPort);
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char bytes[512];
    while (!stop_) {
      if (::poll(ends, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (ends[i].revents == 0) continue;
        const ssize_t got = ::read(ends[i].fd, bytes, sizeof bytes);
        if (got <= 0) {
          stop_ = true;
          break;
        }
        if (i == 0) sent_.append(bytes, static_cast<std::size_t>(got));
        (void)!::write(ends[1 - i].fd, bytes, static_cast<std::size_t>(got));
      }
    }
    ::close(client);
    ::close(server);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::string sent_;
  std::thread thread_;
};

// The client's stream as events: "purge", "rts on", "rts off", "set" for the
// other COM-PORT-OPTION commands, "option" for negotiations, and each data
// byte as itself.
std::vector<std::string> events(const std::string& stream) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const auto byte = static_cast<unsigned char>(stream[i]);
    if (byte != kIac) {
      out.emplace_back(1, stream[i]);
    } else if (static_cast<unsigned char>(stream[i + 1]) == kIac) {
      out.emplace_back(1, stream[++i]);
    } else if (static_cast<unsigned char>(stream[i + 1]) == 250) {  // IAC SB 44 command value... IAC SE
      const auto command = static_cast<unsigned char>(stream[i + 3]);
      const auto value = static_cast<unsigned char>(stream[i + 4]);
      out.push_back(command == 12 ? "purge" : command == 5 && value == 11 ? "rts on"
                                            : command == 5 && value == 12 ? "rts off"
                                                                          : "set");
      i = stream.find("\xff\xf0", i) + 1;
    } else {
      out.push_back("option");
      i += 2;
    }
  }
  return out;
}

// Each frame goes out after a purge, between RTS raised and dropped, and the
// simulator behind ser2net receives it whole.
TEST(NetworkPortRfc2217, PurgeAndRtsFrameEveryFrame) {
  kt246test::Simulator sim;
  kt246test::Ser2net server(sim.devicePath(), kt246test::Ser2net::Mode::Rfc2217);
  RecordingProxy proxy(server.port());
  NetworkPort port;
  Link link(kLibraryLinkSettings, port);
  const std::string address = "rfc2217://127.0.0.1:" + std::to_string(proxy.port());
  ASSERT_EQ(link.opencom(address.c_str()), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(link.getcomval("50"), 2500);
    EXPECT_EQ(link.ecode(), 0);
  }
  EXPECT_EQ(link.closecom(), 1);

  std::vector<std::string> seen = events(proxy.sent());
  std::string flow;
  for (const std::string& e : seen) {
    if (e != "option" && e != "set") flow += e.size() == 1 ? e : "[" + e + "]";
  }
  const std::string frame = "[purge][rts on]*0050c5\r[rts off]";
  EXPECT_EQ(flow, "[rts off][purge]" + frame + frame + "[rts off]")
      << "opening drops RTS and purges; closing drops RTS";
  EXPECT_EQ(sim.frames(), (std::vector<std::string>{"*0050c5", "*0050c5"}));
}

// A 255 goes doubled and a doubled one comes back as one byte.
TEST(NetworkPortRfc2217, ByteTwoHundredFiftyFiveIsEscapedBothWays) {
  int serverPort = 0;
  const int listener = listenOnLoopback(&serverPort);
  std::string received;
  std::thread server([&] {
    const int client = ::accept(listener, nullptr, nullptr);
    // Takes the COM-PORT-OPTION and answers the baud rate query.
    const unsigned char hello[] = {kIac, 253, 44, kIac, 250, 44, 101, 0, 0, 0x25, 0x80, kIac, 240};
    (void)!::write(client, hello, sizeof hello);
    char bytes[256];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.find("\r") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd readable{client, POLLIN, 0};
      if (::poll(&readable, 1, 100) <= 0) continue;
      const ssize_t got = ::read(client, bytes, sizeof bytes);
      if (got <= 0) break;
      received.append(bytes, static_cast<std::size_t>(got));
    }
    const unsigned char reply[] = {'*', kIac, kIac, '1', kIac, 241, '2'};  // with a no-operation inside
    (void)!::write(client, reply, sizeof reply);
    ::shutdown(client, SHUT_WR);
    ::close(client);
  });
  NetworkPort port;
  ASSERT_TRUE(port.open(("rfc2217://127.0.0.1:" + std::to_string(serverPort)).c_str()));
  port.setTimeouts(kLibraryLinkSettings.timeouts);
  for (const char c : std::string("*\xff\r")) port.writeByte(c);
  char reply[8] = {};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.read(reply, 5), 4u) << "the server closed after four data bytes";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "a closed connection ends the read";
  EXPECT_EQ(std::string(reply), "*\xff" "12");
  port.close();
  server.join();
  ::close(listener);
  EXPECT_NE(received.find("*\xff\xff\r"), std::string::npos);
}

// A host by its IPv6 address.
TEST(NetworkPortOpen, Ipv6) {
  const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (listener >= 0) ::close(listener);
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin6_port));
  NetworkPort network;
  EXPECT_TRUE(network.open(("tcp://[::1]:" + port).c_str())) << network.lastFailure().detail;
  network.close();
  ::close(listener);
}

}  // namespace
}  // namespace kt246
