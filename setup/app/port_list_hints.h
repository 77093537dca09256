// The port list's hints. Each item's tool tip names the device its COM port
// leads to and whether that is present, taken afresh whenever the list opens
// (the tips show only there, so start-up does not look); while the list is
// open, the item it is on is told as a message for the status bar.
#pragma once

#include <QObject>
#include <QString>
#include <string>

class QAbstractItemView;
class QComboBox;

namespace kt246 {
struct PortMap;
}

namespace tecset {

class PortListHints : public QObject {
  Q_OBJECT
 public:
  explicit PortListHints(QComboBox* ports);
  // The map and the devices taken afresh into the tool tips.
  void refresh();

 signals:
  // The hint of the item the open list is on; empty when the list closes.
  void message(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* ports_;
  QAbstractItemView* view_;  // the list's, for telling its events apart
  bool open_ = false;
};

// "COM3: /dev/ttyUSB0 (present)".
QString portHint(const kt246::PortMap& map, int com);

// Why the port of that name does not open, as the setup program's link takes
// names: "COM3 (/dev/ttyUSB0): permission denied: add your user to ...".
QString portOpenProblem(const std::string& name);

}  // namespace tecset
