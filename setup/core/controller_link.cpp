/*
 * Forwards the ControllerLink calls unchanged to the setuplink functions and sorts the result of
 * the last transaction into an Outcome.
 */
#include "controller_link.h"

#include "setup_link.h"

namespace tecset {
namespace {

class SetupLink final : public ControllerLink {
 public:
  int opencom(const char* name) override { return setuplink::opencom(name); }
  int closecom() override { return setuplink::closecom(); }
  std::int32_t getcomval(const char* code) override { return setuplink::getcomval(code); }
  std::int32_t setint(const char* code, std::int32_t value) override { return setuplink::setint(code, value); }
  std::uint8_t ecode() override { return setuplink::ecode(); }
  std::size_t received() override { return setuplink::received(); }
};

}  // namespace

// Call it before the next transaction, since both queries describe only the latest one. The byte
// count matters only after an error.
Outcome LastOutcome(ControllerLink& link) {
  if (link.ecode() == 0) return Outcome::Sound;
  return link.received() == 0 ? Outcome::NoReply : Outcome::Failed;
}

ControllerLink& SetupProgramLink() {
  // Constructed on the first call and shared by every caller.
  static SetupLink link;
  return link;
}

}  // namespace tecset
