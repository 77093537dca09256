#include "view_core.h"

namespace tecset {

bool g_bLogHeaderDue = true;

ViewCore::ViewCore(ControllerLink& link, const CoreClocks& clocks) : link_(link), clocks_(clocks) {}

}  // namespace tecset
