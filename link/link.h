// The controller link: one port, one transaction at a time, and the outcome
// of the last transaction in ecode. Each deliverable keeps one Link as its
// module-level state, with its own settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec.h"
#include "serial_port.h"

namespace kt246 {

enum class EcodeForm {
  SetupFlag,    // 0, or 1 when the reply was incomplete, short, X-marked or garbled
  LibraryBits,  // bit 1 incomplete, bit 2 short, bit 4 X marker
};

struct LinkSettings {
  Timeouts timeouts;
  EcodeForm ecodeForm;
  std::size_t longestPortName;  // what the device path buffer holds after "\\.\"
};

// The setup program waits longer and reports one flag; its path buffer is 32.
inline constexpr LinkSettings kSetupLinkSettings{{5000, 100, 5000, 10, 200}, EcodeForm::SetupFlag, 27};
// The library waits less and reports three bits; its path buffer is 30.
inline constexpr LinkSettings kLibraryLinkSettings{{3000, 100, 3000, 10, 200}, EcodeForm::LibraryBits, 25};

inline constexpr std::uint8_t kEcodeIncomplete = 1;
inline constexpr std::uint8_t kEcodeShort = 2;
inline constexpr std::uint8_t kEcodeXMarker = 4;

class Link {
 public:
  Link(const LinkSettings& settings, SerialPort& port) : settings_(settings), port_(port) {}
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // 1 when the port was opened, else 0. A port that is already open stays
  // open and a second opencom is refused: callers close first.
  int opencom(const char* name);
  // 1 when an open port was closed; 0 when none was open or closing failed.
  int closecom();
  // Sends one frame and decodes the 12-character reply; sets ecode.
  std::int32_t transact(const char* frame);
  std::int32_t getcomval(const char* code);
  std::int32_t setint(const char* code, std::int32_t value);

  std::uint8_t ecode() const { return ecode_; }
  // Whether the last transaction got a reply to take a value from: all 12
  // characters, "*" and 8 lowercase hexadecimal digits, no X marker. The
  // setup program's ecode is 0 exactly then; the library's bits do not tell
  // a garbled reply from a sound one, so a program over the library's link
  // that must not take one for data asks here.
  bool replySound() const { return sound_; }
  // How many bytes the last transaction received: 0 when nothing at all came
  // (no port, or a controller that did not answer).
  std::size_t received() const { return received_; }
  // The bytes the last transaction received, received() of them.
  const char* reply() const { return receive_; }
  bool isOpen() const { return open_; }

 private:
  // A transaction that sent nothing and received nothing.
  std::int32_t failWithoutReply();

  const LinkSettings& settings_;
  SerialPort& port_;
  bool open_ = false;
  std::uint8_t ecode_ = 0;
  bool sound_ = false;
  std::size_t received_ = 0;
  char receive_[kReceiveBufferSize] = {};
};

}  // namespace kt246
