/*
 * Lists which handler of the view answers each button, list and timer of the form. Each row pairs
 * a source id and a kind of notification with the handler's name and a function that calls it on a
 * given view. The rows hold no view of their own, so one table serves whatever view the caller
 * passes.
 */
#include "routing_table.h"

#include <array>

#include "control_ids.h"
#include "tecset_view.h"

namespace tecset {

namespace {

// A lambda without captures converts to the plain function pointer that Route holds. The source id
// is dropped; OnTimer needs it, so its row spells out the lambda.
#define ON(member) [](CTECSETView& v, int) { v.member(); }

// In the order in which the view connects them.
const std::array kRoutes = {
    Route{kIdInitialize, Notify::Clicked, "OnInitialize", ON(OnInitialize)},
    Route{kIdSample, Notify::Clicked, "OnSample", ON(OnSample)},
    Route{kIdComPort, Notify::Activated, "OnSelchangeComPort", ON(OnSelchangeComPort)},
    Route{kIdSendTuning, Notify::Clicked, "OnSendTuning", ON(OnSendTuning)},
    Route{kIdSendCalibrate, Notify::Clicked, "OnSendCalibrate", ON(OnSendCalibrate)},
    Route{kIdSendConfigure, Notify::Clicked, "OnSendConfigure", ON(OnSendConfigure)},
    Route{kIdDownloadDefaults, Notify::Clicked, "OnDownloadDefaults", ON(OnDownloadDefaults)},
    Route{kIdVerifyDefaults, Notify::Clicked, "OnVerifyDefaults", ON(OnVerifyDefaults)},
    Route{kSamplingTimerId, Notify::Timer, "OnTimer", [](CTECSETView& v, int id) { v.OnTimer(id); }},
    Route{kIdEepromWriteEnable, Notify::Clicked, "OnEepromWriteEnable", ON(OnEepromWriteEnable)},
    Route{kIdSendLatchClear, Notify::Clicked, "OnSendLatchClear", ON(OnSendLatchClear)},
    Route{kIdCommCheck, Notify::Clicked, "OnCommCheck", ON(OnCommCheck)},
    Route{kIdSendSetRange, Notify::Clicked, "OnSendSetRange", ON(OnSendSetRange)},
    Route{kIdEnableCalibration, Notify::Clicked, "OnEnableCalibration", ON(OnEnableCalibration)},
    Route{kIdSendGain, Notify::Clicked, "OnSendGain", ON(OnSendGain)},
};

#undef ON

}  // namespace

// The span views a static array and keeps the row order.
std::span<const Route> routingTable() { return kRoutes; }

}  // namespace tecset
