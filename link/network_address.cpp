/*
 * Recognises network port names and splits them into protocol, host and port without allocating.
 * isNetworkName looks only at the scheme, so a malformed address is still treated as a network
 * name; parseNetworkAddress then applies the full rules.
 */
#include "network_address.h"

#include <cstring>

namespace kt246 {
namespace {

constexpr std::string_view kRfc2217Scheme = "rfc2217://";
constexpr std::string_view kTcpScheme = "tcp://";

// Only text is folded to lowercase, so prefix must already be lowercase.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isNameCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_';
}

bool allOf(std::string_view text, bool (*allowed)(char)) {
  for (const char c : text) {
    if (!allowed(c)) return false;
  }
  return true;
}

bool isIpv6Character(char c) { return isHexDigit(c) || c == ':' || c == '.'; }

}  // namespace

bool isNetworkName(std::string_view text) {
  return startsWithNoCase(text, kRfc2217Scheme) || startsWithNoCase(text, kTcpScheme);
}

bool parseNetworkAddress(std::string_view text, NetworkAddress& address) {
  NetworkAddress parsed;
  if (startsWithNoCase(text, kRfc2217Scheme)) {
    parsed.protocol = NetworkProtocol::Rfc2217;
    text.remove_prefix(kRfc2217Scheme.size());
  } else if (startsWithNoCase(text, kTcpScheme)) {
    parsed.protocol = NetworkProtocol::RawTcp;
    text.remove_prefix(kTcpScheme.size());
  } else {
    return false;
  }
  // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:2000"
  // splits into "[::1]" and "2000".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host(text.data(), colon);
  const std::string_view port(text.data() + colon + 1, text.size() - colon - 1);

  if (!host.empty() && host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    host = std::string_view(host.data() + 1, host.size() - 2);
    if (!allOf(host, isIpv6Character) || host.find(':') == std::string_view::npos) return false;
  } else if (host.empty() || !allOf(host, isNameCharacter)) {
    return false;  // an IPv6 address without brackets lands here too
  }
  if (host.size() > kLongestHostName) return false;

  // At most 5 digits keeps the number at 99999 or less before the range check; refusing a leading
  // 0 also rules out port 0.
  if (port.empty() || port.size() > 5 || port.front() == '0' || !allOf(port, isDigit)) return false;
  long number = 0;
  for (const char c : port) number = number * 10 + (c - '0');
  if (number > 65535) return false;

  // The copies bring no terminator: the arrays are zero-filled, and the length checks above leave
  // at least one zero behind the text.
  std::memcpy(parsed.host, host.data(), host.size());
  std::memcpy(parsed.port, port.data(), port.size());
  // The caller's address is written only here, so a refused text leaves it unchanged.
  address = parsed;
  return true;
}

}  // namespace kt246
