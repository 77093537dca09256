// The Trend window: the plot of the live readings with its controls (time
// span, pause, the series shown, the range of each axis), the cursor's
// read-out, and the trend's files: Export CSV, Save Image, and the recording
// to a file. Not modal: the form stays in use while it is open.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace tecset {

class RunWatch;
class TrendPlot;
enum class TrendAxis;

class TrendWindow : public QWidget {
  Q_OBJECT
 public:
  // The time spans offered, in ms (0: all passes held), and their names.
  struct Span {
    const char* name;
    std::int64_t ms;
  };
  static const std::array<Span, 5>& spans();

  // unit gives the board's temperature unit when the plot is drawn.
  TrendWindow(RunWatch& watch, std::function<QString()> unit, QWidget* parent = nullptr);

  TrendPlot* plot() const { return plot_; }

  // The commands of the window's buttons.
  void ExportCsv();
  void SaveImage();

 private:
  QWidget* makeAxisControls(TrendAxis axis, const QString& title);
  // A followed range shows in its axis's boxes.
  void showFollowedRanges();
  void recordingChanged(bool recording);
  void passAdded();

  RunWatch& watch_;
  std::function<QString()> unit_;
  TrendPlot* plot_ = nullptr;
  QComboBox* spanList_ = nullptr;
  QLabel* readout_ = nullptr;
  QPushButton* record_ = nullptr;
  QPushButton* stop_ = nullptr;
  struct AxisControls {
    QCheckBox* follow = nullptr;
    QDoubleSpinBox* ends[2] = {};
  };
  AxisControls axes_[2];
};

}  // namespace tecset
