// CPortMapDialog: the Port Map command's dialog. It lists the serial devices
// present and the port map as it stands, with why a mapped port would not
// open, and assigns a device to a COM port (or removes the assignment) in
// the user's map file.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace tecset {

class CPortMapDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CPortMapDialog(QWidget* parent = nullptr);
  int DoModal() { return exec(); }

  // The Assign and Remove buttons: the port chosen gets the device typed or
  // chosen, or loses its line in the user's map file.
  void OnAssign();
  void OnRemove();
  // The devices and the map taken afresh.
  void reload();

  QTreeWidget* devices() const { return devices_; }
  QTreeWidget* mapping() const { return mapping_; }
  QComboBox* portChoice() const { return port_; }
  QComboBox* deviceChoice() const { return device_; }
  // The outcome of the last change, or what to know about the map.
  QLabel* note() const { return note_; }

 private:
  void tell(const QString& text);

  QTreeWidget* devices_;
  QTreeWidget* mapping_;
  QComboBox* port_;
  QComboBox* device_;
  QPushButton* assign_;
  QPushButton* remove_;
  QLabel* note_;
};

}  // namespace tecset
