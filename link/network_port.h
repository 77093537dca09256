// A board on the network: a TCP connection to a terminal server (ser2net, or
// one in a box) in front of the board's serial line. Over RFC 2217 the line
// settings, RTS and the purge reach the board's line through the telnet
// COM-PORT-OPTION; over raw TCP the bytes go as they are, and a purge discards
// what the socket holds. Reads and writes keep the time-outs of a local port,
// and a connection that the server closed fails every read at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "network_address.h"
#include "serial_port.h"

namespace kt246 {

// How long an open may take, from the name's resolution to the server's
// answer to the COM-PORT-OPTION. The resolver's own time-outs
// (/etc/resolv.conf) bound the name's resolution.
inline constexpr int kNetworkOpenLimitMs = 3000;

enum class NetworkProblem {
  None,
  NotAnAddress,      // no rfc2217://HOST:PORT or tcp://HOST:PORT
  HostUnknown,       // the name does not resolve; detail: the resolver's reason
  ConnectionRefused, // nothing listens there
  NoAnswer,          // no connection within kNetworkOpenLimitMs
  OptionRefused,     // the server turned the COM-PORT-OPTION down, or did not answer it in time
  ServerClosed,      // the server closed the connection at once; detail: what it said first
  Other,             // the system's reason in detail
};

struct NetworkFailure {
  NetworkProblem problem = NetworkProblem::None;
  bool timedOut = false;  // OptionRefused: no answer in time, rather than a refusal
  char detail[128] = {};
};

class NetworkPort final : public SerialPort {
 public:
  NetworkPort() = default;
  // Like a device, a connection is not closed implicitly.
  ~NetworkPort() override = default;
  NetworkPort(const NetworkPort&) = delete;
  NetworkPort& operator=(const NetworkPort&) = delete;

  // Connects to a network address (network_address.h); false, with the
  // reason in lastFailure(), when it does not.
  bool open(const char* address) override;
  void configure(const LineSettings& line, QueueSizes queues) override;
  void setTimeouts(const Timeouts& timeouts) override;
  void setTxEmptyEventMask() override;
  void purge() override;
  void raiseRts() override;
  void dropRts() override;
  void writeByte(char byte) override;
  std::size_t read(char* buffer, std::size_t count) override;
  bool close() override;

  const NetworkFailure& lastFailure() const { return failure_; }

 private:
  bool fail(NetworkProblem problem, const char* detail = "");
  bool connectTo(const NetworkAddress& address, std::int64_t deadline);
  bool negotiate(std::int64_t deadline);
  bool settle(std::int64_t deadline);
  // Sends bytes whole by the deadline; a connection that failed is marked closed.
  void send(const unsigned char* bytes, std::size_t count, std::int64_t deadline);
  void sendComPort(unsigned char command, const unsigned char* value, std::size_t count);
  enum class Pumped { Bytes, TimedOut, Closed };
  // Takes what has arrived, waiting for it until the deadline: data bytes
  // into out (at most room, the number in *data; nullptr discards them),
  // telnet commands answered on the way. Closed at once on a connection that
  // the server closed or that failed.
  Pumped pump(std::int64_t deadline, char* out, std::size_t room, std::size_t* data = nullptr);
  // One received byte through the telnet decoder; true when it is data.
  bool decode(unsigned char byte);
  void answerOption(unsigned char verb, unsigned char option);
  void takeSubnegotiation();

  int fd_ = -1;
  NetworkProtocol protocol_ = NetworkProtocol::RawTcp;
  Timeouts timeouts_{};
  bool closed_ = false;  // the server closed the connection or it failed
  NetworkFailure failure_;

  // The telnet decoder and the options agreed.
  enum class Telnet : std::uint8_t { Data, Command, Option, Sub, SubCommand } telnet_ = Telnet::Data;
  unsigned char verb_ = 0;
  unsigned char sub_[16] = {};
  std::size_t subLength_ = 0;
  bool ourOptions_[256] = {};    // what we do: WILL given
  bool theirOptions_[256] = {};  // what the server does: DO given
  bool comPortAnswered_ = false; // a COM-PORT-OPTION reply came
  bool comPortRefused_ = false;
  std::uint32_t purgesAcknowledged_ = 0;
  bool serverAcknowledgesPurge_ = true;
  char said_[64] = {};  // what a server said before it closed the connection at once
  std::size_t saidLength_ = 0;
};

}  // namespace kt246
