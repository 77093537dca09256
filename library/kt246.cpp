// The five exports of KT246DLL over the library's own instance of the link.
#include "kt246.h"

#include <cstring>

#include "link.h"
#include "mapped_port.h"

namespace {

kt246::MappedPort port;
kt246::Link link{kt246::kLibraryLinkSettings, port};

bool fits(const char* text, std::size_t longest) {
  return text != nullptr && strnlen(text, longest + 1) <= longest;
}

}  // namespace

extern "C" {

int opencom(const char* name) {
  if (!fits(name, kt246::kLibraryLinkSettings.longestPortName)) return 0;
  return link.opencom(name);
}

int closecom(void) { return link.closecom(); }

// A code that is missing or too long sends nothing; getcomval and setint of
// the link then report it as a reply that never came.
int getcomval(const char* code) {
  return link.getcomval(fits(code, kt246::kMaxReadCodeLength) ? code : nullptr);
}

int setint(const char* code, int value) {
  return link.setint(fits(code, kt246::kMaxWriteCodeLength) ? code : nullptr, value);
}

int getecode(void) { return static_cast<int>(static_cast<unsigned>(link.ecode())); }

}  // extern "C"
