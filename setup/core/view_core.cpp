#include "view_core.h"

namespace tecset {

ViewCore::ViewCore(ControllerLink& link, const CoreClocks& clocks) : link_(link), clocks_(clocks) {}

void ViewCore::ShowVerdictAndResume() {
  RepaintNow();
  ShowStatusNow();
  ResumeSampling();
  RepaintNow();
  RefreshForm();
}

}  // namespace tecset
