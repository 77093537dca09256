// Where the status bar learns whether CAPS LOCK, NUM LOCK and SCROLL LOCK
// are on. On X11 the keyboard's indicators tell; elsewhere nothing does and
// the panes stay blank. Tests put a provider of their own in its place.
#pragma once

#include <memory>

namespace tecset {

struct LockState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

class LockKeyProvider {
 public:
  virtual ~LockKeyProvider() = default;
  virtual LockState state() = 0;
};

// The X11 keyboard indicators when the program runs on X11, else all off.
std::unique_ptr<LockKeyProvider> makePlatformLockKeys();

}  // namespace tecset
