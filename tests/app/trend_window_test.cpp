// The View menu, the Trend window and the recording to a file, on passes of
// the real sampling code over a recording link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app_fixture.h"
#include "profile.h"
#include "resources.h"
#include "run_watch.h"
#include "trend_plot.h"
#include "trend_scale.h"
#include "trend_window.h"

using namespace tecset;
using apptest::ctl;

namespace {

// Indexes of the series in TrendBuffer, TrendValueText and the plot's columns. The tick boxes use
// the same numbers, so "series3" shows and hides kInput2. The 1 in "autoRange1" and "rangeMin1"
// numbers an axis instead, the Output one.
constexpr std::size_t kSet = 0, kTemp = 1, kOutput = 2, kInput2 = 3;

// Splits a CSV file into its rows. A file that can't be opened gives an empty list, the same as an
// empty file, so tests compare the count with the number of rows they expect.
QStringList fileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
  // The CRLF that ends the last row leaves an empty string behind it: "a\r\nb\r\n" splits into
  // three and is cut to two. A row broken off before its CRLF stays and raises the count, which
  // the write error test depends on.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A file that holds "kept" and only its owner may read.
QString keptReadOnly(const QString& path) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write("kept");
  f.close();
  // Set last, because the file has to be writable while "kept" goes in. A test that reads "kept"
  // back afterwards knows that the failed save changed nothing.
  f.setPermissions(QFile::ReadOwner);
  return path;
}

// Chooses path in a file dialog, replaces a file that is there, and closes
// the messages that follow with OK.
std::function<void(QWidget*)> chooseThenOk(const QString& path) {
  // Called once for each modal window, and tells them apart by kind: anything but a message box is
  // taken for the file dialog, a box with a Yes button for the question whether to replace the
  // file, and any other box for a plain message. The path is captured by value because the
  // function is used after this one has returned.
  return [path](QWidget* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (!box) {
      apptest::chooseFile(d, path);
    } else if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
      yes->click();
    } else {
      apptest::pressOk(d);
    }
  };
}

// Where Qt's file dialog would keep its history, were it let.
QString qtDialogSettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QtProject.conf");
}

TEST(TrendScale, RangesFollowTheDataAndTicksFallOnRoundValuesAndClockTimes) {
  // The first and last cases are narrower than their minSpan, 0.2 and 0.02 against 1.0, so the
  // range has to grow well past the data. The checks are strict at both ends: the extreme values
  // must not lie on the edge.
  struct {
    double lo, hi, minSpan;
  } ranges[] = {{24.9, 25.1, 1.0}, {18.0, 30.0, 1.0}, {-100, 47.3, 10.0}, {-0.02, 0.0, 1.0}};
  for (const auto& c : ranges) {
    const ValueRange r = FollowData(c.lo, c.hi, c.minSpan);
    EXPECT_LT(r.lo, c.lo) << c.lo << " " << c.hi;
    EXPECT_GT(r.hi, c.hi) << c.lo << " " << c.hi;
    EXPECT_GE(r.hi - r.lo, c.minSpan) << c.lo << " " << c.hi;
    double step = 0;
    // Six is a wish, not a promise: from 2 to 13 ticks pass the test.
    const std::vector<double> ticks = ValueTicks(r, 6, &step);
    ASSERT_GE(ticks.size(), 2u) << c.lo << " " << c.hi;
    EXPECT_LE(ticks.size(), 13u) << c.lo << " " << c.hi;
    // std::remainder measures to the nearest multiple, so a tick a rounding error below one gives
    // a tiny negative number, where fmod would give almost a whole step.
    for (double t : ticks) EXPECT_NEAR(std::remainder(t, step), 0.0, step * 1e-9) << t;
  }
  // A start at an odd moment; ticks on whole local minutes, then seconds.
  const std::int64_t start = 1'700'000'017'345;
  // The start lies 37.345 s into a minute and the span begins 5 s later, at 42.345 s. With steps
  // of 10 s the first tick therefore belongs at 50 s, which is 12'655 ms after the start, not at a
  // round number of elapsed seconds.
  const struct {
    std::int64_t spanMs;
    int stepSeconds;
  } spans[] = {{600'000, 120}, {60'000, 10}, {28'800'000, 3600}};
  for (const auto& c : spans) {
    const std::vector<TimeTick> ticks = TimeTicks(5'000, 5'000 + c.spanMs, start, 8);
    ASSERT_GE(ticks.size(), 3u) << c.spanMs;
    for (const TimeTick& t : ticks) {
      const QTime local = QDateTime::fromMSecsSinceEpoch(start + t.ms).time();
      EXPECT_EQ(local.msecsSinceStartOfDay() % (c.stepSeconds * 1000), 0) << t.label.toStdString();
      // Labels show seconds just where the step is under a minute; the two longer spans end at the
      // minutes.
      EXPECT_EQ(t.label, local.toString(c.stepSeconds < 60 ? "HH:mm:ss" : "HH:mm"));
    }
  }
}

// Fixture with the program's window on a recording link and its Trend window already open. Tests
// set raw values in link.values, call pass() to sample them, and look at the outcome in the buffer
// of watch(), in the plot or in the widgets.
class Trend : public ::testing::Test {
 protected:
  Trend() : window(link) {
    // Temperatures are raw hundredths of a degree: 2431 reads 24.31. The output runs from -511 to
    // 511 with its sign turned round: -256 reads 256 / 511 = 50.1 %, and 511 reads -100.0 %.
    link.values = {{"01", 2431}, {"02", -256}, {"03", 2500}, {"06", 2200}, {"07", 0}, {"05", 0}};
    // The command has to come before trendWindow() is asked for, since it is what opens the
    // window.
    frame()->OnCommand(ids::kViewTrend);
    trend = frame()->trendWindow();
  }

  CMainFrame* frame() { return window.frame; }
  RunWatch& watch() { return *frame()->watch(); }
  TrendPlot* plot() { return trend->plot(); }
  template <typename T>
  T* in(const char* name) {
    // Finds a widget by object name and type together. A wrong name or type gives null, which the
    // tests use without a check.
    return trend->findChild<T*>(QString::fromLatin1(name));
  }
  // A sampling pass of the form, as its timer makes it.
  void pass() { window.view->OnTimer(kSamplingTimerId); }
  // The View menu's title in the menu bar; the shell's tests pin the bar's order.
  QAction* viewMenu() {
    // The text is compared with its ampersand, the mark of the menu's access key.
    for (QAction* a : frame()->menuBar()->actions())
      if (a->text() == "&View") return a;
    return nullptr;
  }
  // 0 is Trend, 1 Record to File and 2 Stop Recording, the order that the menu test pins.
  QAction* viewItem(int index) { return viewMenu()->menu()->actions().at(index); }

  // Declared before the window, which is built on it and must be destroyed first.
  apptest::CallLog link;
  apptest::Window window;
  // Not deleted here: the window is a child of the frame, where findChildren finds it.
  TrendWindow* trend = nullptr;
  QTemporaryDir dir;
};

TEST_F(Trend, TheViewMenuHasItsItemsPromptsAndCtrlT) {
  ASSERT_NE(viewMenu(), nullptr);
  const struct {
    const char* text;
    const char* prompt;
    bool enabled;
  } items[] = {
      {"&Trend\tCtrl+T", "Show the trend of the live readings", true},
      {"Record to File...", "Record every sampling pass to a CSV file", true},
      {"Stop Recording", "Stop recording to the file", false},
  };
  QMenu* view = viewMenu()->menu();
  ASSERT_EQ(view->actions().size(), 3);
  // Opens the menu, so that highlighting an item below puts its prompt in the first pane of the
  // status bar.
  frame()->menuBar()->setActiveAction(viewMenu());
  apptest::waitFor([&] { return view->isVisible(); }, 1000);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(viewItem(i)->text(), items[i].text);
    EXPECT_EQ(viewItem(i)->isEnabled(), items[i].enabled) << items[i].text;
    if (!items[i].enabled) continue;
    view->setActiveAction(viewItem(i));
    EXPECT_EQ(frame()->paneTexts()[0], items[i].prompt);
  }
  view->hide();

  // Ctrl+T on the form brings back the one Trend window, not a second one.
  trend->close();
  ASSERT_FALSE(trend->isVisible());
  // The key goes to an edit box of the form, so the shortcut has to work while a control has the
  // focus.
  QTest::keyClick(window.view->control(kIdFixedSetTemp), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(trend->isVisible());
  EXPECT_EQ(trend->windowTitle(), "Trend");
  EXPECT_FALSE(trend->isModal());
  EXPECT_EQ(frame()->findChildren<TrendWindow*>().size(), 1);
}

TEST_F(Trend, EachPassReachesTheTrendWithTheValuesOfTheBoxes) {
  // Opening the window may already have used the link, so the calls are counted from here: three
  // passes of six reads make 18.
  const std::size_t before = link.calls.size();
  for (int i = 0; i < 3; ++i) {
    // TEMP differs in each pass, 2431, 2432 and 2433, so the checks below can tell the passes
    // apart: index 0 is the oldest, and index 2 is the one the boxes still show.
    link.values["01"] = 2431 + i;
    pass();
  }
  // The trend adds no transaction: a pass makes its six reads and no more.
  EXPECT_EQ(link.calls.size() - before, 18u);
  const TrendBuffer& t = watch().trend();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(TrendValueText(kTemp, t.raw(2, kTemp)),
            ctl<QLineEdit>(*window.view, kIdTemp)->text().trimmed().toStdString());
  EXPECT_EQ(TrendValueText(kOutput, t.raw(2, kOutput)),
            ctl<QLineEdit>(*window.view, kIdOutput)->text().trimmed().toStdString());
  EXPECT_EQ(TrendValueText(kSet, t.raw(2, kSet)),
            ctl<QLineEdit>(*window.view, kIdSetTemp)->text().trimmed().toStdString());
  EXPECT_EQ(TrendValueText(kInput2, t.raw(2, kInput2)),
            ctl<QLineEdit>(*window.view, kIdInput2Temp)->text().trimmed().toStdString());
  EXPECT_EQ(t.raw(0, kTemp), 2431);
}

TEST_F(Trend, PausingFreezesTheViewWhilePassesKeepArriving) {
  pass();
  // Puts the passes at different milliseconds. With equal times the window would stand still even
  // without the pause, and the test would prove nothing.
  QTest::qWait(20);
  pass();
  const auto shown = plot()->timeWindow();
  QTest::mouseClick(in<QPushButton>("pauseButton"), Qt::LeftButton);
  ASSERT_TRUE(plot()->paused());
  for (int i = 0; i < 3; ++i) {
    QTest::qWait(20);
    pass();
  }
  EXPECT_EQ(plot()->timeWindow(), shown);
  EXPECT_EQ(watch().trend().size(), 5u) << "no pass is dropped while paused";
  QTest::mouseClick(in<QPushButton>("pauseButton"), Qt::LeftButton);
  // Resuming catches up at once, without a new pass. The window ends 1 ms after the newest pass,
  // here the fifth, at index 4.
  EXPECT_EQ(plot()->timeWindow().second, watch().trend().timeMs(4) + 1);
}

TEST_F(Trend, SpansSeriesAndAxisRangesChangeWhatThePlotShows) {
  for (int i = 0; i < 3; ++i) pass();
  const std::int64_t newest = watch().trend().timeMs(2);
  auto* spans = in<QComboBox>("spanList");
  EXPECT_EQ(spans->currentText(), "10 min");
  const std::pair<const char*, std::int64_t> cases[] = {
      {"1 min", 60'000}, {"10 min", 600'000}, {"1 h", 3'600'000}, {"8 h", 28'800'000}};
  for (const auto& [name, ms] : cases) {
    spans->setCurrentText(name);
    // With the newest pass at 1'000 ms, "1 min" shows -58'999 to 1'001. A window may begin before
    // the first pass; it isn't cut to the data.
    EXPECT_EQ(plot()->timeWindow(), std::make_pair(newest + 1 - ms, newest + 1)) << name;
  }
  spans->setCurrentText("All");
  EXPECT_EQ(plot()->timeWindow().second, newest + 1);
  EXPECT_LE(plot()->timeWindow().first, watch().trend().timeMs(0));

  // A far INPUT 2 widens the temperature axis until it is hidden.
  link.values["06"] = 9000;
  pass();
  EXPECT_GE(plot()->range(TrendAxis::Temperature).hi, 90.0);
  in<QCheckBox>("series3")->click();
  EXPECT_FALSE(plot()->seriesShown(kInput2));
  // TEMP at 24.31 and SET at 25.00 remain, so the axis closes in on them as soon as the series is
  // hidden, with no pass in between.
  EXPECT_LT(plot()->range(TrendAxis::Temperature).hi, 30.0);
  EXPECT_GT(plot()->range(TrendAxis::Temperature).lo, 20.0);

  // A manual range holds whatever the data do.
  in<QCheckBox>("autoRange1")->click();
  in<QDoubleSpinBox>("rangeMin1")->setValue(-20);
  in<QDoubleSpinBox>("rangeMax1")->setValue(20);
  link.values["02"] = -511;  // 100 %
  pass();
  EXPECT_EQ(plot()->range(TrendAxis::Output).lo, -20);
  EXPECT_EQ(plot()->range(TrendAxis::Output).hi, 20);
  in<QCheckBox>("autoRange1")->click();
  // Back on automatic, the range takes in the 100 % that came while it was held.
  EXPECT_GE(plot()->range(TrendAxis::Output).hi, 100.0);
}

TEST_F(Trend, AFailedReadIsAGapAndTheCursorReadsOutThePassUnderThePointer) {
  trend->resize(900, 500);
  apptest::waitFor([&] { return plot()->isVisible(); });
  pass();
  PassReadings failed;  // TEMP not read soundly, the rest as before
  // The order is that of link.values in the fixture: TEMP, OUTPUT, SET TEMP, INPUT 2, then the
  // last two reads.
  failed.raw = {std::nullopt, -256, 2500, 2200, 0, 0};
  QTest::qWait(30);
  // Handed straight to the watch, past the form and the link, so one value can be missing from an
  // otherwise good pass.
  watch().takePass(failed);
  QTest::qWait(30);
  pass();
  in<QComboBox>("spanList")->setCurrentText("All");
  const TrendBuffer& t = watch().trend();
  EXPECT_FALSE(t.present(1, kTemp));
  EXPECT_TRUE(t.present(1, kSet));

  const QRect area = plot()->plotArea();
  // Maps a pass to its pixel: in a window of 0 to 61 ms drawn 800 wide, a pass at 30 ms lies 30 *
  // 800 / 61 = 393 pixels from the left. Multiplying first keeps the precision of the whole-number
  // division. As the window ends 1 ms after the newest pass, that one still falls inside the area.
  const auto xOf = [&](std::size_t i) {
    const auto [from, to] = plot()->timeWindow();
    return area.left() + static_cast<int>((t.timeMs(i) - from) * area.width() / (to - from));
  };
  // The pointer's move straight to the plot: the offscreen platform's own
  // pointer may be taken to leave the window again on a loaded machine.
  const auto pointAt = [&](int x) {
    const QPointF at(x, area.center().y());
    QMouseEvent move(QEvent::MouseMove, at, plot()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent returns after the plot has handled the move, so the read-out can be read on the
    // next line without waiting.
    QCoreApplication::sendEvent(plot(), &move);
  };
  pointAt(xOf(1));
  const QString failedReadout = in<QLabel>("readout")->text();
  EXPECT_TRUE(failedReadout.contains("TEMP \u2014")) << failedReadout.toStdString();
  EXPECT_TRUE(failedReadout.contains("SET TEMP 25.00")) << failedReadout.toStdString();
  EXPECT_TRUE(failedReadout.contains("OUTPUT 50.1\u00a0%")) << failedReadout.toStdString();
  pointAt(xOf(2));
  const QString soundReadout = in<QLabel>("readout")->text();
  EXPECT_TRUE(soundReadout.contains("TEMP 24.31")) << soundReadout.toStdString();
  EXPECT_TRUE(soundReadout.startsWith(ClockTime(t.timeMs(2), watch().startWallMs()))) << soundReadout.toStdString();

  // TEMP's line breaks at the failed read; the other series run on.
  const TrendColumns& columns = plot()->columns();
  // The plot keeps one column per pixel of its area, counted from the left edge.
  const auto column = [&](std::size_t i) { return static_cast<std::size_t>(xOf(i) - area.left()); };
  EXPECT_FALSE(columns[kTemp][column(1)].hasValues);
  // openStart marks a column that isn't joined to what came before it. TEMP has it after the gap,
  // SET does not.
  EXPECT_TRUE(columns[kTemp][column(2)].openStart);
  EXPECT_FALSE(columns[kSet][column(2)].openStart);
}

// At the window's own size the read-out of every series shows whole, with
// each value beside its unit, and the legend stands outside the plot, where
// it hides none of the newest passes.
TEST_F(Trend, TheReadOutShowsWholeAndTheLegendHidesNoData) {
  apptest::waitFor([&] { return plot()->isVisible(); });
  trend->setFont(QFont(trend->font().family(), 11));  // a larger desktop font than the form's
  for (int i = 0; i < 3; ++i) {
    link.values["01"] = -1234567 - i;  // the widest values a pass gives
    link.values["03"] = -7654321;
    link.values["06"] = -1111111;
    link.values["02"] = 511;
    QTest::qWait(20);
    pass();
  }
  in<QComboBox>("spanList")->setCurrentText("All");
  const QRect area = plot()->plotArea();
  // The newest pass lies at the right edge, so the read-out shows the third one: raw -1234569, or
  // -12345.69.
  QTest::mouseMove(plot(), QPoint(area.right() - 1, area.center().y()));
  auto* readout = in<QLabel>("readout");
  ASSERT_TRUE(apptest::waitFor([&] { return !readout->text().isEmpty(); }));
  QApplication::processEvents();
  const QString text = readout->text();
  for (const char* part : {"SET TEMP -76543.21", "TEMP -12345.69", "INPUT 2 AS TEMP. -11111.11", "OUTPUT -100.0\u00a0%"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << text.toStdString();
  }
  // Measures the wrapped text at the label's real width with height to spare. A result taller than
  // the label means that lines are cut off.
  const QRect needed = readout->fontMetrics().boundingRect(QRect(0, 0, readout->contentsRect().width(), 10000),
                                                            Qt::TextWordWrap, text);
  EXPECT_LE(needed.height(), readout->contentsRect().height()) << "every line of it shows";
  EXPECT_LE(needed.width(), readout->contentsRect().width());
  EXPECT_LE(readout->geometry().right(), trend->width());

  EXPECT_FALSE(plot()->legendArea().isEmpty());
  EXPECT_FALSE(plot()->legendArea().intersects(area)) << "the legend stands outside the plot";
  EXPECT_GE(area.top(), plot()->legendArea().bottom());
}

TEST_F(Trend, ExportCsvAndSaveImageWriteTheirFilesAndNoDialogSettings) {
  keepToolkitSettingsOff();  // as the program does when it starts
  for (int i = 0; i < 4; ++i) pass();
  // Removes what an earlier run may have left, so that the check at the end speaks for this one.
  QFile::remove(qtDialogSettingsFile());
  const QString csv = dir.filePath("trend.csv");
  // Set up before the click, because the click doesn't return until the dialog has been answered.
  auto seen = apptest::answerModals([&](QWidget* d) { apptest::chooseFile(d, csv); });
  QTest::mouseClick(in<QPushButton>("exportButton"), Qt::LeftButton);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].title, "Export CSV");
  const QStringList rows = fileLines(csv);
  // The header and four passes.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0], "time,seconds,SET,TEMP1,POWER,TEMP2");
  // Raw 2500, 2431, -256 and 2200 in the order of the header. The time columns change from run to
  // run, so the end of the row is compared.
  EXPECT_TRUE(rows[4].endsWith(",25.00,24.31,50.1,22.00")) << rows[4].toStdString();

  const QString png = dir.filePath("trend.png");
  seen = apptest::answerModals([&](QWidget* d) { apptest::chooseFile(d, png); });
  QTest::mouseClick(in<QPushButton>("saveImageButton"), Qt::LeftButton);
  const QImage saved(png);
  ASSERT_FALSE(saved.isNull());
  // The image is saved in device pixels, which outnumber the widget's own on a scaled screen.
  EXPECT_EQ(saved.size(), plot()->size() * plot()->devicePixelRatio());
  EXPECT_FALSE(QFile::exists(qtDialogSettingsFile())) << qtDialogSettingsFile().toStdString();

  // A file that cannot be written is reported, and nothing else happens.
  seen = apptest::answerModals(chooseThenOk(QStringLiteral("/proc/trend.csv")), 2);
  QTest::mouseClick(in<QPushButton>("exportButton"), Qt::LeftButton);
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_TRUE((*seen)[1].text.startsWith("Cannot export to /proc/trend.csv: ")) << (*seen)[1].text.toStdString();
  // The image too, with its reason, in the words of every file.
  const QString readOnly = keptReadOnly(dir.filePath("kept.png"));
  seen = apptest::answerModals(chooseThenOk(readOnly), 3);
  QTest::mouseClick(in<QPushButton>("saveImageButton"), Qt::LeftButton);
  ASSERT_EQ(seen->size(), 3u) << "the dialog, its question whether to replace the file, the message";
  EXPECT_EQ(seen->back().text, "Cannot save the image to " + readOnly + ": the file is read-only.");
  QFile kept(readOnly);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "kept");
}

TEST_F(Trend, RecordingAppendsOneRowPerPassAndShowsItsFileInTheStatusBar) {
  const QString path = dir.filePath("run.csv");
  auto seen = apptest::answerModals([&](QWidget* d) { apptest::chooseFile(d, path); });
  frame()->OnCommand(ids::kViewRecordToFile);
  ASSERT_EQ(seen->size(), 1u);
  ASSERT_TRUE(watch().recording());
  EXPECT_EQ(frame()->paneTexts()[0], "Recording to " + path);
  EXPECT_FALSE(viewItem(1)->isEnabled());
  EXPECT_TRUE(viewItem(2)->isEnabled());
  EXPECT_FALSE(in<QPushButton>("recordButton")->isEnabled());
  EXPECT_TRUE(in<QPushButton>("stopRecordingButton")->isEnabled());
  EXPECT_EQ(fileLines(path).size(), 1) << "the header, before any pass";
  for (int i = 1; i <= 3; ++i) {
    pass();
    EXPECT_EQ(fileLines(path).size(), 1 + i) << "the row is in the file as soon as the pass ends";
  }
  QTest::mouseClick(in<QPushButton>("stopRecordingButton"), Qt::LeftButton);
  pass();
  // The header and three rows: the pass made after the stop adds none.
  EXPECT_EQ(fileLines(path).size(), 4);
  EXPECT_EQ(frame()->paneTexts()[0], "Ready");
  EXPECT_TRUE(viewItem(1)->isEnabled());
  EXPECT_FALSE(viewItem(2)->isEnabled());
}

TEST_F(Trend, ATargetThatTakesNoFileIsReportedAndNothingIsRecorded) {
  const QString readOnly = keptReadOnly(dir.filePath("ro.csv"));
  auto seen = apptest::answerModals(chooseThenOk(readOnly), 3);
  QTest::mouseClick(in<QPushButton>("recordButton"), Qt::LeftButton);
  ASSERT_EQ(seen->size(), 3u) << "the dialog, its question whether to replace the file, the message";
  EXPECT_EQ(seen->back().text, "Cannot record to " + readOnly + ": the file is read-only.");
  EXPECT_EQ(seen->back().title, "KT246 REV D SETUP FOR TEC CONTROL");
  EXPECT_FALSE(watch().recording());
  EXPECT_EQ(frame()->paneTexts()[0], "Ready");
}

TEST_F(Trend, AWriteErrorStopsTheRecordingWithAMessageAndSamplingGoesOn) {
  const QString path = dir.filePath("full.csv");
  ASSERT_TRUE(watch().StartRecording(path, frame()));
  pass();
  // From here the disk is full for this process, 20 bytes into the next row.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit full = old;
  // Lowers the soft limit alone. The hard limit stays, or the process might not be allowed to
  // raise the soft one again.
  full.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size()) + 20;
  // The signal's default action ends the process. Ignored, it lets the write fail with an error
  // that the recording can report.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  ctl<QLineEdit>(*window.view, kIdSampleTime)->setText("0.1");
  window.view->OnSample();
  // The message waits for OK while the sampling timer goes on making passes.
  std::size_t passesWhileShown = 0;
  auto seen = apptest::answerModals([&](QWidget* d) {
    // Counted from the moment the message appears, so passes made before it don't help the test to
    // succeed.
    const std::size_t at = watch().trend().size();
    apptest::waitFor([&] { return watch().trend().size() >= at + 2; }, 3000);
    passesWhileShown = watch().trend().size() - at;
    apptest::pressOk(d);
  });
  // Waits for the message to be closed as well as seen, because its handler is still counting
  // passes after it appears.
  apptest::waitFor([&] { return seen->size() == 1 && !QApplication::activeModalWidget(); }, 5000);
  // The limit holds for any file the process writes, and a failing ASSERT leaves the test at once.
  // It is therefore lifted before the checks, or later tests would run under it.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  window.view->OnSample();

  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].text, "Recording to " + path + " stopped: the file is larger than the system allows.");
  EXPECT_GE(passesWhileShown, 2u);
  EXPECT_FALSE(watch().recording());
  EXPECT_EQ(frame()->paneTexts()[0], "Ready");
  // A leftover piece of the failed row would count as a third line here.
  EXPECT_EQ(fileLines(path).size(), 2) << "the header and the row written before";
  QFile recorded(path);
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  EXPECT_TRUE(recorded.readAll().endsWith("\r\n")) << "the part of a row that fitted is taken out";
}

}  // namespace
