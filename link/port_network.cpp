// A board on the network over TCP: raw, or telnet with the COM-PORT-OPTION
// (RFC 2217). Every wait runs to a deadline on the monotonic clock, as the
// serial port's do; nothing here throws or allocates (the library's opencom
// runs it), except what the resolver does inside.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "deadline_wait.h"
#include "network_port.h"

namespace kt246 {
namespace {

// Telnet (RFC 854) and the COM-PORT-OPTION (RFC 2217).
constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kDo = 253;
constexpr unsigned char kWont = 252;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kBinary = 0;
constexpr unsigned char kSuppressGoAhead = 3;
constexpr unsigned char kComPort = 44;

constexpr unsigned char kSetBaudRate = 1;
constexpr unsigned char kSetDataSize = 2;
constexpr unsigned char kSetParity = 3;
constexpr unsigned char kSetStopSize = 4;
constexpr unsigned char kSetControl = 5;
constexpr unsigned char kPurgeData = 12;
constexpr unsigned char kServerReply = 100;  // the server answers command n with n + 100

constexpr unsigned char kParityNone = 1;
constexpr unsigned char kParityEven = 3;
constexpr unsigned char kNoFlowControl = 1;
constexpr unsigned char kRtsOn = 11;
constexpr unsigned char kRtsOff = 12;
constexpr unsigned char kPurgeBoth = 3;

// A server that turns a client away (ser2net's "Port already in use") does
// so as soon as it accepts; a raw connection waits this long for that.
constexpr std::int64_t kRawSettleMs = 200;
// A telnet server speaks first; what it says is taken before anything is
// sent, so that one that turns the client away closes with a clean end
// rather than a reset that would swallow its words. It has said all once it
// is quiet this long, or said nothing for the longer time.
constexpr std::int64_t kServerQuietMs = 20;
constexpr std::int64_t kServerFirstWordsMs = 200;
// Commands and telnet answers are a few bytes; the socket takes them at once
// unless the connection is stuck.
constexpr std::int64_t kCommandSendMs = 200;

// Options we take on: binary transmission both ways (a carriage return stays
// one byte) and no go-aheads; the COM-PORT-OPTION is ours only.
bool weTakeOn(unsigned char option) { return option == kBinary || option == kSuppressGoAhead || option == kComPort; }
bool theyMayTakeOn(unsigned char option) { return option == kBinary || option == kSuppressGoAhead; }

}  // namespace

bool NetworkPort::fail(NetworkProblem problem, const char* detail) {
  failure_.problem = problem;
  std::snprintf(failure_.detail, sizeof failure_.detail, "%s", detail);
  return false;
}

bool NetworkPort::open(const char* text) {
  failure_ = NetworkFailure{};
  if (fd_ >= 0) return fail(NetworkProblem::Other, "a connection is open already");
  NetworkAddress address;
  if (text == nullptr || !parseNetworkAddress(text, address)) return fail(NetworkProblem::NotAnAddress);

  closed_ = false;
  telnet_ = Telnet::Data;
  subLength_ = 0;
  std::memset(ourOptions_, 0, sizeof ourOptions_);
  std::memset(theirOptions_, 0, sizeof theirOptions_);
  comPortAnswered_ = comPortRefused_ = false;
  purgesAcknowledged_ = 0;
  serverAcknowledgesPurge_ = true;
  saidLength_ = 0;
  std::memset(said_, 0, sizeof said_);
  protocol_ = address.protocol;

  const std::int64_t deadline = nowMs() + kNetworkOpenLimitMs;
  if (!connectTo(address, deadline)) return false;
  const std::int64_t settled = nowMs() + kRawSettleMs;
  const bool ready = protocol_ == NetworkProtocol::Rfc2217 ? negotiate(deadline)
                                                           : settle(settled < deadline ? settled : deadline);
  if (!ready) {
    ::close(fd_);
    fd_ = -1;
  }
  return ready;
}

bool NetworkPort::connectTo(const NetworkAddress& address, std::int64_t deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;  // IPv4 and IPv6, in the resolver's order
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int resolved = ::getaddrinfo(address.host, address.port, &hints, &found);
  if (resolved != 0) {
    return fail(NetworkProblem::HostUnknown, resolved == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(resolved));
  }
  int lastError = 0;
  bool timedOut = false;
  for (const addrinfo* entry = found; entry != nullptr && fd_ < 0 && !timedOut; entry = entry->ai_next) {
    const int fd = ::socket(entry->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    int result = ::connect(fd, entry->ai_addr, entry->ai_addrlen);
    if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
      short revents = 0;
      if (waitFor(fd, POLLOUT, deadline, &revents)) {
        int error = 0;
        socklen_t length = sizeof error;
        result = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
        errno = error;
      } else {
        timedOut = true;
      }
    }
    if (result != 0) {
      lastError = errno;
      ::close(fd);
      continue;
    }
    fd_ = fd;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) {
    if (timedOut || lastError == ETIMEDOUT) return fail(NetworkProblem::NoAnswer);
    if (lastError == ECONNREFUSED) return fail(NetworkProblem::ConnectionRefused);
    return fail(NetworkProblem::Other, std::strerror(lastError));
  }
  // Each byte leaves when it is written, as on a serial line.
  const int on = 1;
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  (void)::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  return true;
}

// Offers binary transmission and the COM-PORT-OPTION and asks the server for
// its baud rate: its answer shows that it serves this connection.
bool NetworkPort::negotiate(std::int64_t deadline) {
  std::int64_t quietUntil = nowMs() + kServerFirstWordsMs;
  for (;;) {
    const Pumped pumped =
        pump(quietUntil < deadline ? quietUntil : deadline, said_ + saidLength_, sizeof said_ - 1 - saidLength_);
    if (pumped == Pumped::Closed) return fail(NetworkProblem::ServerClosed, said_);
    if (pumped == Pumped::TimedOut) break;
    quietUntil = nowMs() + kServerQuietMs;
  }
  const unsigned char offer[] = {kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill, kComPort};
  ourOptions_[kBinary] = ourOptions_[kComPort] = theirOptions_[kBinary] = true;
  send(offer, sizeof offer, deadline);
  const unsigned char current[4] = {0, 0, 0, 0};  // 0 asks for the rate in force
  sendComPort(kSetBaudRate, current, sizeof current);
  while (!comPortAnswered_ && !comPortRefused_) {
    const Pumped pumped = pump(deadline, said_ + saidLength_, sizeof said_ - 1 - saidLength_);
    if (pumped == Pumped::Closed) return fail(NetworkProblem::ServerClosed, said_);
    if (pumped == Pumped::TimedOut) {
      failure_.timedOut = true;
      return fail(NetworkProblem::OptionRefused);
    }
  }
  if (comPortRefused_) return fail(NetworkProblem::OptionRefused);
  return true;
}

// A raw connection is ready unless the server closes it at once.
bool NetworkPort::settle(std::int64_t deadline) {
  for (;;) {
    const Pumped pumped = pump(deadline, said_ + saidLength_, sizeof said_ - 1 - saidLength_);
    if (pumped == Pumped::Closed) return fail(NetworkProblem::ServerClosed, said_);
    if (pumped == Pumped::TimedOut) return true;
  }
}

NetworkPort::Pumped NetworkPort::pump(std::int64_t deadline, char* out, std::size_t room, std::size_t* data) {
  if (data != nullptr) *data = 0;
  if (fd_ < 0 || closed_) return Pumped::Closed;
  unsigned char raw[512];
  // Each received byte gives at most one data byte, so out never overflows.
  const std::size_t asked = out != nullptr && room > 0 && room < sizeof raw ? room : sizeof raw;
  ssize_t got = ::recv(fd_, raw, asked, MSG_DONTWAIT);
  while (got < 0 && (errno == EAGAIN || errno == EINTR)) {
    short revents = 0;
    if (!waitFor(fd_, POLLIN, deadline, &revents)) return Pumped::TimedOut;
    got = ::recv(fd_, raw, asked, MSG_DONTWAIT);
  }
  if (got <= 0) {
    closed_ = true;  // the server closed the connection, or it failed
    return Pumped::Closed;
  }
  // Acknowledged at once, every time: a server that holds back its next
  // bytes until the last ones are acknowledged (Nagle's rule) would otherwise
  // wait for the delayed acknowledgement, some 40 ms, in the middle of a reply.
  const int on = 1;
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  std::size_t taken = 0;
  for (ssize_t i = 0; i < got; ++i) {
    const bool isData = protocol_ == NetworkProtocol::RawTcp || decode(raw[i]);
    if (!isData) continue;
    if (out != nullptr && taken < room) out[taken] = static_cast<char>(raw[i]);
    ++taken;
  }
  if (out == said_ + saidLength_) saidLength_ += taken < room ? taken : room;
  if (data != nullptr) *data = taken;
  return Pumped::Bytes;
}

bool NetworkPort::decode(unsigned char byte) {
  switch (telnet_) {
    case Telnet::Data:
      if (byte != kIac) return true;
      telnet_ = Telnet::Command;
      return false;
    case Telnet::Command:
      telnet_ = Telnet::Data;
      if (byte == kIac) return true;  // an escaped 255
      if (byte >= kWill) {
        verb_ = byte;
        telnet_ = Telnet::Option;
      } else if (byte == kSb) {
        subLength_ = 0;
        telnet_ = Telnet::Sub;
      }
      return false;  // go-ahead, no-operation and the other bare commands
    case Telnet::Option:
      telnet_ = Telnet::Data;
      answerOption(verb_, byte);
      return false;
    case Telnet::Sub:
      if (byte == kIac) {
        telnet_ = Telnet::SubCommand;
      } else if (subLength_ < sizeof sub_) {
        sub_[subLength_++] = byte;
      }
      return false;
    case Telnet::SubCommand:
      if (byte == kSe) {
        telnet_ = Telnet::Data;
        takeSubnegotiation();
      } else {
        if (subLength_ < sizeof sub_) sub_[subLength_++] = byte;  // an escaped 255
        telnet_ = Telnet::Sub;
      }
      return false;
  }
  return false;
}

// Answers only what changes an option's state, so that two sides never
// answer each other's answers.
void NetworkPort::answerOption(unsigned char verb, unsigned char option) {
  unsigned char answer = 0;
  switch (verb) {
    case kWill:
      if (theirOptions_[option]) return;
      theirOptions_[option] = theyMayTakeOn(option);
      answer = theirOptions_[option] ? kDo : kDont;
      break;
    case kWont:
      if (!theirOptions_[option]) return;
      theirOptions_[option] = false;
      answer = kDont;
      break;
    case kDo:
      if (ourOptions_[option]) return;
      ourOptions_[option] = weTakeOn(option);
      answer = ourOptions_[option] ? kWill : kWont;
      break;
    default:  // DONT
      if (option == kComPort) comPortRefused_ = true;
      if (!ourOptions_[option]) return;
      ourOptions_[option] = false;
      answer = kWont;
      break;
  }
  const unsigned char bytes[] = {kIac, answer, option};
  send(bytes, sizeof bytes, nowMs() + kCommandSendMs);
}

void NetworkPort::takeSubnegotiation() {
  if (subLength_ < 2 || sub_[0] != kComPort || sub_[1] < kServerReply) return;
  comPortAnswered_ = true;
  if (sub_[1] == kServerReply + kPurgeData) ++purgesAcknowledged_;
}

void NetworkPort::send(const unsigned char* bytes, std::size_t count, std::int64_t deadline) {
  while (count > 0 && fd_ >= 0 && !closed_) {
    const ssize_t sent = ::send(fd_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes += sent;
      count -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN) {
      closed_ = true;  // reset or broken: every later read fails at once
      return;
    }
    short revents = 0;
    // Not sent in time: like an unwritten byte, it shows up as a missing reply.
    if (!waitFor(fd_, POLLOUT, deadline, &revents)) return;
  }
}

void NetworkPort::sendComPort(unsigned char command, const unsigned char* value, std::size_t count) {
  unsigned char bytes[4 + 2 * 4 + 2];
  std::size_t length = 0;
  for (const unsigned char b : {kIac, kSb, kComPort, command}) bytes[length++] = b;
  for (std::size_t i = 0; i < count && i < 4; ++i) {
    if (value[i] == kIac) bytes[length++] = kIac;
    bytes[length++] = value[i];
  }
  bytes[length++] = kIac;
  bytes[length++] = kSe;
  send(bytes, length, nowMs() + kCommandSendMs);
}

void NetworkPort::configure(const LineSettings& line, QueueSizes /*queues: the server keeps its own*/) {
  if (protocol_ != NetworkProtocol::Rfc2217) return;
  const unsigned char baud[4] = {static_cast<unsigned char>(line.baudRate >> 24),
                                 static_cast<unsigned char>(line.baudRate >> 16),
                                 static_cast<unsigned char>(line.baudRate >> 8),
                                 static_cast<unsigned char>(line.baudRate)};
  sendComPort(kSetBaudRate, baud, sizeof baud);
  const unsigned char dataSize = line.dataBits;
  const unsigned char parity = line.parity ? kParityEven : kParityNone;
  const unsigned char stopSize = line.stopBits;
  const unsigned char flow = kNoFlowControl;
  sendComPort(kSetDataSize, &dataSize, 1);
  sendComPort(kSetParity, &parity, 1);
  sendComPort(kSetStopSize, &stopSize, 1);
  sendComPort(kSetControl, &flow, 1);
  if (!line.rtsByDriver) dropRts();
}

void NetworkPort::setTimeouts(const Timeouts& timeouts) { timeouts_ = timeouts; }

void NetworkPort::setTxEmptyEventMask() {}  // nothing waits for the event

void NetworkPort::purge() {
  if (fd_ < 0 || closed_) return;
  if (protocol_ == NetworkProtocol::Rfc2217) {
    const std::uint32_t before = purgesAcknowledged_;
    sendComPort(kPurgeData, &kPurgeBoth, 1);
    // What the server sent before its acknowledgement left the line before
    // the purge, so everything up to it goes. A server that does not
    // acknowledge is not waited for again.
    if (serverAcknowledgesPurge_) {
      const std::int64_t deadline = nowMs() + timeouts_.readTotalConstant;
      while (purgesAcknowledged_ == before && pump(deadline, nullptr, 0) == Pumped::Bytes) {
      }
      if (purgesAcknowledged_ == before && !closed_) serverAcknowledgesPurge_ = false;
    }
  }
  // What the socket holds now.
  const std::int64_t now = nowMs();
  while (pump(now, nullptr, 0) == Pumped::Bytes) {
  }
}

void NetworkPort::raiseRts() {
  if (protocol_ == NetworkProtocol::Rfc2217) sendComPort(kSetControl, &kRtsOn, 1);
}

void NetworkPort::dropRts() {
  if (protocol_ == NetworkProtocol::Rfc2217) sendComPort(kSetControl, &kRtsOff, 1);
}

void NetworkPort::writeByte(char byte) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(byte), static_cast<unsigned char>(byte)};
  // Over telnet a 255 goes doubled.
  const bool doubled = protocol_ == NetworkProtocol::Rfc2217 && bytes[0] == kIac;
  send(bytes, doubled ? 2 : 1, byteWriteDeadline(timeouts_));
}

std::size_t NetworkPort::read(char* buffer, std::size_t count) {
  ReadDeadline deadline(timeouts_, count);
  std::size_t received = 0;
  while (received < count) {
    std::size_t got = 0;
    const Pumped pumped = pump(deadline.next(), buffer + received, count - received, &got);
    if (got > 0) {
      received += got;
      deadline.arrived();
    }
    if (pumped != Pumped::Bytes) break;  // time-out, or a connection the server closed
  }
  return received;
}

bool NetworkPort::close() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

}  // namespace kt246
