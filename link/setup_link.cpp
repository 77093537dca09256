/*
 * Forwards plain function calls to one file-local link, so all callers in the process share its
 * state.
 */
#include "setup_link.h"

#include "link.h"
#include "mapped_port.h"

namespace setuplink {
namespace {
kt246::MappedPort port;
// Defined after port, because it is constructed with it.
kt246::Link link{kt246::kSetupLinkSettings, port};
}  // namespace

int opencom(const char* name) { return link.opencom(name); }
int closecom() { return link.closecom(); }
std::int32_t getcomval(const char* code) { return link.getcomval(code); }
std::int32_t setint(const char* code, std::int32_t value) { return link.setint(code, value); }
std::uint8_t ecode() { return link.ecode(); }
std::size_t received() { return link.received(); }
kt246::Link& instance() { return link; }

}  // namespace setuplink
