/*
 * Reports the lock keys through a provider picked once, when makePlatformLockKeys() runs. On the
 * xcb platform that provider resolves its Xlib functions at run time, opens its own display
 * connection and works out one bit mask per key. Each state() call then queries the server afresh
 * and tests the masks. If any setup step fails, the caller gets a provider that reports all keys
 * off.
 */
#include "lock_keys.h"

#include <QGuiApplication>
#include <dlfcn.h>

namespace tecset {

namespace {

class NoLockKeys : public LockKeyProvider {
 public:
  LockState state() override { return {}; }
};

// Reads the indicators through Xkb. libX11 is loaded when needed, so the
// program neither links against it nor needs it off X11.
class X11LockKeys : public LockKeyProvider {
 public:
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using GetIndicatorState = int (*)(void*, unsigned, unsigned*);
  using InternAtom = unsigned long (*)(void*, const char*, int);
  using GetNamedIndicator = int (*)(void*, unsigned long, int*, int*, void*, int*);

  static std::unique_ptr<X11LockKeys> open() {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    // Owned from here on, so a half-built object still unloads the library on the early return
    // below.
    auto keys = std::unique_ptr<X11LockKeys>(new X11LockKeys(lib));
    if (!keys->display_) return nullptr;
    return keys;
  }

  ~X11LockKeys() override {
    // The display goes first: close_ points into the library that dlclose may unmap.
    if (display_) close_(display_);
    dlclose(lib_);
  }

  LockState state() override {
    unsigned bits = 0;
    if (getState_(display_, kUseCoreKbd, &bits) != 0) return {};
    // With masks 1, 2 and 4, bits of 3 mean caps and num on, scroll off.
    return {(bits & capsMask_) != 0, (bits & numMask_) != 0, (bits & scrollMask_) != 0};
  }

 private:
  static constexpr unsigned kUseCoreKbd = 0x0100;

  explicit X11LockKeys(void* lib) : lib_(lib) {
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(lib, "XOpenDisplay"));
    close_ = reinterpret_cast<CloseDisplay>(dlsym(lib, "XCloseDisplay"));
    getState_ = reinterpret_cast<GetIndicatorState>(dlsym(lib, "XkbGetIndicatorState"));
    auto internAtom = reinterpret_cast<InternAtom>(dlsym(lib, "XInternAtom"));
    auto named = reinterpret_cast<GetNamedIndicator>(dlsym(lib, "XkbGetNamedIndicator"));
    // Leaves display_ null, which open() takes as failure.
    if (!openDisplay || !close_ || !getState_ || !internAtom || !named) return;
    display_ = openDisplay(nullptr);
    if (!display_) return;
    capsMask_ = mask(internAtom, named, "Caps Lock", 1u << 0);
    numMask_ = mask(internAtom, named, "Num Lock", 1u << 1);
    scrollMask_ = mask(internAtom, named, "Scroll Lock", 1u << 2);
  }

  // The indicator's bit by its name; the usual bit when the server has none.
  unsigned mask(InternAtom internAtom, GetNamedIndicator named, const char* name, unsigned fallback) {
    int index = -1;
    const unsigned long atom = internAtom(display_, name, 0);
    // The range check keeps the shift within 32 bits; index 1 gives mask 2.
    if (atom && named(display_, atom, &index, nullptr, nullptr, nullptr) && index >= 0 && index < 32)
      return 1u << index;
    return fallback;
  }

  void* lib_;
  void* display_ = nullptr;
  CloseDisplay close_ = nullptr;
  GetIndicatorState getState_ = nullptr;
  unsigned capsMask_ = 1, numMask_ = 2, scrollMask_ = 4;
};

}  // namespace

std::unique_ptr<LockKeyProvider> makePlatformLockKeys() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (auto keys = X11LockKeys::open()) return keys;
  }
  return std::make_unique<NoLockKeys>();
}

}  // namespace tecset
