// A drop-down list of the form: the user picks an item and cannot type.
// Opened, it drops below the closed box as a plain list with a vertical
// scroll bar (disabled while every item fits), and the closed box and the
// opened list together are as high as the template gives; the opened list
// is at least as wide as its longest item.
#pragma once

#include <QComboBox>
#include <QRect>

namespace tecset {

class SettingList : public QComboBox {
  Q_OBJECT
 public:
  // templateHeight: the closed box and the opened list together, in pixels.
  explicit SettingList(int templateHeight, QWidget* parent = nullptr);

  void showPopup() override;
  void hidePopup() override;

  // Where the opened list is or was last shown, in global coordinates.
  QRect popupArea() const { return popupArea_; }

 protected:
  // The mouse wheel changes the list only while it has the focus: a wheel
  // turned to scroll the form must not pick a port or change a setting that
  // the next group write would send.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void placePopup();
  void repaintUnderPopup();

  int templateHeight_;
  QRect popupArea_;
};

}  // namespace tecset
