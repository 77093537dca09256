#include "port_list_hints.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

#include "link.h"
#include "network_address.h"
#include "port_diagnosis.h"
#include "port_listing.h"

namespace tecset {

PortListHints::PortListHints(QComboBox* ports) : QObject(ports), ports_(ports), view_(ports->view()) {
  view_->installEventFilter(this);
  connect(ports_, &QComboBox::highlighted, this,
          [this](int index) { emit message(ports_->itemData(index, Qt::ToolTipRole).toString()); });
}

void PortListHints::refresh() {
  const kt246::PortMap map = kt246::readPortMap();
  for (int i = 0; i < ports_->count(); ++i) {
    const int com = kt246::comNumber(ports_->itemText(i).toStdString());
    ports_->setItemData(i, com != 0 ? portHint(map, com) : QString(), Qt::ToolTipRole);
  }
}

// The list's view is shown and hidden with its popup. The view's events go
// on while the list is destroyed, so the list is asked nothing but at Show.
bool PortListHints::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return false;
  if (event->type() == QEvent::Show) {
    open_ = true;
    refresh();
  } else if (event->type() == QEvent::Hide && open_) {
    open_ = false;
    emit message(QString());
  }
  return false;
}

QString portHint(const kt246::PortMap& map, int com) {
  const std::string device = map.deviceOf(com);
  // A board on the network is not looked for: an answer may take seconds.
  const QString state = kt246::isNetworkName(device)  ? QStringLiteral("on the network")
                        : kt246::devicePresent(device) ? QStringLiteral("present")
                                                       : QStringLiteral("not present");
  return QStringLiteral("COM%1: %2 (%3)").arg(com).arg(QString::fromStdString(device)).arg(state);
}

QString portOpenProblem(const std::string& name) {
  const kt246::PortDiagnosis why = kt246::diagnosePort(name.c_str(), kt246::kSetupLinkSettings.longestPortName);
  return QString::fromStdString(kt246::portProblem(why));
}

}  // namespace tecset
