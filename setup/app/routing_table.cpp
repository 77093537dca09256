#include "routing_table.h"

#include <array>

#include "tecset_view.h"

namespace tecset {

namespace {

#define ON(member) [](CTECSETView& v, int) { v.member(); }

// In the order in which the view connects them.
const std::array kRoutes = {
    Route{1001, Notify::Clicked, "OnInitialize", ON(OnInitialize)},
    Route{1027, Notify::Clicked, "OnSample", ON(OnSample)},
    Route{1025, Notify::Activated, "OnSelchangeComPort", ON(OnSelchangeComPort)},
    Route{1003, Notify::Clicked, "OnSendTuning", ON(OnSendTuning)},
    Route{1010, Notify::Clicked, "OnSendCalibrate", ON(OnSendCalibrate)},
    Route{1011, Notify::Clicked, "OnSendConfigure", ON(OnSendConfigure)},
    Route{1044, Notify::Clicked, "OnDownloadDefaults", ON(OnDownloadDefaults)},
    Route{1047, Notify::Clicked, "OnVerifyDefaults", ON(OnVerifyDefaults)},
    Route{kSamplingTimerId, Notify::Timer, "OnTimer", [](CTECSETView& v, int id) { v.OnTimer(id); }},
    Route{1040, Notify::Clicked, "OnEepromWriteEnable", ON(OnEepromWriteEnable)},
    Route{1035, Notify::Clicked, "OnSendLatchClear", ON(OnSendLatchClear)},
    Route{1033, Notify::Clicked, "OnCommCheck", ON(OnCommCheck)},
    Route{1064, Notify::Clicked, "OnSendSetRange", ON(OnSendSetRange)},
    Route{1062, Notify::Clicked, "OnEnableCalibration", ON(OnEnableCalibration)},
    Route{1061, Notify::Clicked, "OnSendGain", ON(OnSendGain)},
};

#undef ON

}  // namespace

std::span<const Route> routingTable() { return kRoutes; }

}  // namespace tecset
