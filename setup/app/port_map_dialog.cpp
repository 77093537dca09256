/*
 * Shows the serial devices and the COM port map in two tables and changes the map from a row of
 * controls below them. Picking a table row only fills those controls; Assign and Remove read them,
 * change the user's map through changeUserMap and then call reload, which rebuilds both tables
 * from a new listing. reload and the two handlers share the note label, so a handler writes its
 * outcome after reload, or the skipped lines that reload reports would replace it.
 */
#include "port_map_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "link.h"
#include "network_address.h"
#include "port_diagnosis.h"
#include "port_listing.h"

namespace tecset {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

QTreeWidget* table(const QStringList& headers, const QString& name, QWidget* parent) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(name);
  t->setRootIsDecorated(false);
  t->setHeaderLabels(headers);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return t;
}

QString portsText(const std::vector<int>& coms) {
  QStringList names;
  for (const int com : coms) names << text(kt246::comName(com));
  return names.join(QStringLiteral(", "));
}

// What stands between a mapped port and its device: nothing when it would
// open; "not present", or the reason the device refuses the open.
QString stateOf(const kt246::MapEntry& entry) {
  // A board on the network is not connected to here: an answer may take seconds.
  if (kt246::isNetworkName(entry.device)) return QStringLiteral("on the network");
  if (!kt246::devicePresent(entry.device)) return QStringLiteral("not present");
  // Asked only once the device is known to be there, so that a missing one gets the short answer
  // above. Problems outside the four cases below count as present.
  const kt246::PortDiagnosis why =
      kt246::diagnosePort(kt246::comName(entry.com).c_str(), kt246::kSetupLinkSettings.longestPortName);
  switch (why.problem) {
    case kt246::OpenProblem::PermissionDenied:
    case kt246::OpenProblem::HeldByAnother:
    case kt246::OpenProblem::NotSerial:
    case kt246::OpenProblem::Other: return text(kt246::describe(why));
    default: return QStringLiteral("present");
  }
}

// The values of both enums are column numbers, so their order must match the headers given in the
// constructor and the cell texts built in reload.
enum DeviceColumn { kDevice, kPorts, kDriver, kUsb, kManufacturer, kProduct, kSerial, kById };
enum MapColumn { kMapPort, kMapDevice, kMapFrom, kMapState };

}  // namespace

CPortMapDialog::CPortMapDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CPortMapDialog"));
  setWindowTitle(tr("Port Map"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(new QLabel(tr("Serial devices present:"), this));
  devices_ = table({tr("Device"), tr("Port"), tr("Driver"), tr("USB"), tr("Manufacturer"), tr("Product"),
                    tr("Serial"), tr("Stable path")},
                   QStringLiteral("devices"), this);
  layout->addWidget(devices_);

  layout->addWidget(new QLabel(tr("Port map: KT246_COMn first, then your map file, then the system's; "
                                  "other ports are /dev/ttyS<n-1>."),
                               this));
  mapping_ = table({tr("Port"), tr("Device"), tr("From"), tr("State")}, QStringLiteral("mapping"), this);
  layout->addWidget(mapping_);

  auto* row = new QGridLayout;
  port_ = new QComboBox(this);
  port_->setObjectName(QStringLiteral("port"));
  // Starts at COM1 without gaps: OnAssign and OnRemove take the current index plus one as the port
  // number.
  for (int com = 1; com <= kt246::kHighestComNumber; ++com) port_->addItem(text(kt246::comName(com)));
  device_ = new QComboBox(this);
  device_->setObjectName(QStringLiteral("device"));
  device_->setEditable(true);
  device_->setMinimumContentsLength(40);
  assign_ = new QPushButton(tr("&Assign"), this);
  assign_->setObjectName(QStringLiteral("assign"));
  remove_ = new QPushButton(tr("&Remove"), this);
  remove_->setObjectName(QStringLiteral("remove"));
  auto* portLabel = new QLabel(tr("P&ort:"), this);
  portLabel->setBuddy(port_);
  auto* deviceLabel = new QLabel(tr("&Device:"), this);
  deviceLabel->setBuddy(device_);
  row->addWidget(portLabel, 0, 0);
  row->addWidget(port_, 0, 1);
  row->addWidget(deviceLabel, 0, 2);
  row->addWidget(device_, 0, 3);
  row->setColumnStretch(3, 1);
  row->addWidget(assign_, 0, 4);
  row->addWidget(remove_, 0, 5);
  layout->addLayout(row);

  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("note"));
  note_->setWordWrap(true);
  // Plain text, because the note shows file names and error texts that Qt could otherwise take for
  // markup.
  note_->setTextFormat(Qt::PlainText);
  layout->addWidget(note_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(buttons);
  // Close undoes nothing: Assign and Remove act on the map at once.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(assign_, &QPushButton::clicked, this, &CPortMapDialog::OnAssign);
  connect(remove_, &QPushButton::clicked, this, &CPortMapDialog::OnRemove);
  // A device or a mapping picked in a list is what the row below assigns.
  connect(devices_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // The user role holds the path a map should name, which can differ from the one shown in the
    // column. item is null when no row is current.
    if (item) device_->setCurrentText(item->data(kDevice, Qt::UserRole).toString());
  });
  connect(mapping_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item) return;
    port_->setCurrentText(item->text(kMapPort));
    device_->setCurrentText(item->text(kMapDevice));
  });
  // Last, because it fills both tables, the device box and the note, which must all exist by then.
  reload();
}

void CPortMapDialog::reload() {
  const kt246::PortListing listing = kt246::listPorts();
  // Kept because clear empties the edit field too, and the first item added to the empty box
  // becomes current. On the constructor's call it is empty, so the box opens blank rather than on
  // the first device.
  const QString typed = device_->currentText();
  devices_->clear();
  device_->clear();
  for (const kt246::SerialDevice& d : listing.devices) {
    auto* item = new QTreeWidgetItem(devices_, QStringList{text(d.device), portsText(d.coms), text(d.driver),
                                                            text(d.usbId), text(d.manufacturer), text(d.product),
                                                            text(d.serial), text(d.byId)});
    // What a map should name: the stable path where there is one.
    const QString stable = text(d.byId.empty() ? d.device : d.byId);
    item->setData(kDevice, Qt::UserRole, stable);
    device_->addItem(stable);
  }
  device_->setCurrentText(typed);

  mapping_->clear();
  for (int com = 1; com <= kt246::kHighestComNumber; ++com) {
    const kt246::MapEntry* winner = listing.map.find(com);
    if (!winner) continue;
    const kt246::MapEntry& entry = *winner;
    new QTreeWidgetItem(mapping_, QStringList{text(kt246::comName(entry.com)), text(entry.device),
                                              text(kt246::originText(entry)), stateOf(entry)});
  }
  QStringList skipped;
  for (const kt246::SkippedLine& line : listing.map.skipped) {
    skipped << tr("Skipped %1 line %2: %3").arg(text(line.file)).arg(line.line).arg(text(line.problem));
  }
  for (const std::string& file : listing.map.unreadable) skipped << tr("Not read: %1").arg(text(file));
  // With nothing skipped the note keeps its last text.
  if (!skipped.isEmpty()) tell(skipped.join(QLatin1Char('\n')));
}

void CPortMapDialog::OnAssign() {
  const int com = port_->currentIndex() + 1;
  const std::string typed = device_->currentText().trimmed().toStdString();
  if (typed.empty()) {
    tell(tr("Choose or type a device for %1.").arg(port_->currentText()));
    return;
  }
  // From here on only the resolved path is used: in the map, in the presence test and in the
  // message.
  const std::string device = kt246::stablePath(kt246::devicePathOf(typed));
  const kt246::MapChange change = kt246::changeUserMap(com, device);
  // Runs after a failed change too, so the tables show the map as it now stands.
  reload();
  if (!change.done) {
    tell(tr("The map is unchanged: %1").arg(text(change.error)));
    return;
  }
  // One arg call with three texts replaces the marks in a single pass, so a "%2" inside a path is
  // left alone.
  QString said = tr("%1 = %2, in %3.").arg(port_->currentText(), text(device), text(change.file));
  if (!kt246::devicePresent(device)) said += tr(" The device is not present now.");
  // Read again to see which entry is in force after the change. An environment entry for the port
  // outranks the assignment just saved, and the user is told which one.
  const kt246::PortMap map = kt246::readPortMap();
  if (const kt246::MapEntry* entry = map.find(com); entry && entry->source == kt246::MapSource::Environment) {
    said += tr(" %1 is set and still wins over the map.").arg(text(entry->origin));
  }
  tell(said);
}

void CPortMapDialog::OnRemove() {
  const int com = port_->currentIndex() + 1;
  const kt246::MapChange change = kt246::changeUserMap(com, std::string());
  reload();
  if (!change.done) {
    tell(tr("The map is unchanged: %1").arg(text(change.error)));
    return;
  }
  // The port may still lead somewhere through the environment or the system's map, so its device
  // is looked up anew.
  const kt246::PortMap map = kt246::readPortMap();
  tell(tr("%1 now leads to %2.").arg(port_->currentText(), text(map.deviceOf(com))));
}

void CPortMapDialog::tell(const QString& text) { note_->setText(text); }

}  // namespace tecset
