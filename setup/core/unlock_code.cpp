#include "unlock_code.h"

#include <cstdlib>
#include <cstring>

namespace tecset {

bool UnlockCodeMatches(const std::string& entry) {
  const char* code = std::getenv("TECSET_UNLOCK_CODE");
  // An empty setting is no code at all: the shipped one holds, and an empty
  // entry never unlocks.
  if (code == nullptr || *code == '\0') code = "lumo";
  // A code with a zero inside cannot come from the environment; the entry's
  // whole length must match, so an entry holding a zero never matches.
  return entry.size() == std::strlen(code) && entry.compare(0, entry.size(), code) == 0;
}

}  // namespace tecset
