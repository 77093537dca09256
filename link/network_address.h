// A board on the network as a port map names it: rfc2217://HOST:PORT (a
// terminal server that speaks the telnet COM-PORT-OPTION) or tcp://HOST:PORT
// (the line's bytes as they are). HOST is a name, an IPv4 address, or an IPv6
// address in brackets ([::1]); PORT is 1 to 65535.
//
// Parsed with fixed buffers and without exceptions: the library's opencom
// calls it.
#pragma once

#include <cstddef>
#include <string_view>

namespace kt246 {

enum class NetworkProtocol {
  Rfc2217,  // telnet with the COM-PORT-OPTION: line settings, RTS and purge reach the board
  RawTcp,   // the bytes as they are
};

// The longest host name DNS allows.
inline constexpr std::size_t kLongestHostName = 253;

struct NetworkAddress {
  NetworkProtocol protocol = NetworkProtocol::RawTcp;
  char host[kLongestHostName + 1] = {};  // without the brackets of an IPv6 address
  char port[6] = {};                     // decimal
};

// True when text begins with one of the network forms' schemes: it is meant
// as a network address, sound or not.
bool isNetworkName(std::string_view text);

// Takes a network address apart; false when text is none or not sound.
bool parseNetworkAddress(std::string_view text, NetworkAddress& address);

}  // namespace kt246
