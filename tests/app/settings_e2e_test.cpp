// Settings files and the Settings menu against kt246-sim: a board's settings
// saved and opened again, Send All's frames, Compare with Board's verdict.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>

#include "app_fixture.h"
#include "compare_dialog.h"
#include "resources.h"
#include "settings_file.h"
#include "sim_fixture.h"
#include "tecset_app.h"
#include "tecset_doc.h"

using namespace tecset;
using apptest::ctl;

namespace {

// TECSET on COM1, mapped to a simulator started with simArgs.
struct Tecset : apptest::Tecset {
  // The simulator's device path goes to the base, which maps the port to it. The default argument
  // list is the program name alone; a second entry is a settings file to open at the start.
  explicit Tecset(const kt246test::Simulator& sim, const QStringList& arguments = {"tecset"})
      : apptest::Tecset(sim.devicePath(), arguments) {}
  // The pointer is dereferenced unchecked, so a test asserts that the program started before it
  // calls this.
  CTECSETView& view() { return *app.view(); }
  // Selecting an entry from code does not open a port, so the handler is called by hand. A failed
  // ASSERT in here leaves only this helper, and the calling test goes on.
  void chooseCom1() {
    ctl<QComboBox>(view(), kIdComPort)->setCurrentIndex(0);
    view().OnSelchangeComPort();
    ASSERT_EQ(view().m_bPortOpen, 1);
  }
  // COM1 chosen and INITIALIZE read without a failure.
  void initialize() {
    chooseCom1();
    view().OnInitialize();
    ASSERT_EQ(view().m_strStatus, "");
  }
  // What Compare with Board showed: its verdict, then "caption: form / board" per row.
  QStringList compare() {
    QStringList shown;
    // Armed before the command, which does not return while the dialog is open. The rows are
    // copied out before accept(), as the dialog may be gone afterwards.
    auto seen = apptest::answerModals([&](QWidget* w) {
      auto* dialog = qobject_cast<CCompareDialog*>(w);
      if (!dialog) return;
      shown << dialog->findChild<QLabel*>(QStringLiteral("verdict"))->text();
      // With no table, or an empty one, the result is the verdict alone.
      for (int i = 0; dialog->table() && i < dialog->table()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = dialog->table()->topLevelItem(i);
        shown << row->text(0) + ": " + row->text(1) + " / " + row->text(2);
      }
      dialog->accept();
    });
    app.frame()->OnCommand(ids::kSettingsCompare);
    // EXPECT and not ASSERT, because a function that returns a value cannot hold a googletest
    // ASSERT.
    EXPECT_EQ(seen->size(), 1u);
    return shown;
  }
};

// Gives the codes of the frames the simulator received from position start on. A test notes the
// number of frames first and passes it here, which leaves out earlier traffic.
std::vector<std::string> codesFrom(const kt246test::Simulator& sim, std::size_t start) {
  std::vector<std::string> codes;
  const auto frames = sim.frames();
  // Characters 3 and 4 of a frame are its two-digit code, in the form the register table keeps as
  // readCode and writeCode.
  for (std::size_t i = start; i < frames.size(); ++i) codes.push_back(frames[i].substr(3, 2));
  return codes;
}

// A file that cannot be opened gives empty bytes and no failure here, so the caller's comparison
// has to catch it.
QByteArray contentOf(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TEST(SettingsAgainstTheSimulator, ABoardSavedAndOpenedAgainFillsEveryMemberAlike) {
  kt246test::Simulator sim({"--set", "50=3075", "--set", "51=251", "--set", "5b=-150", "--set", "42=4", "--set",
                            "43=6", "--set", "4b=1", "--set", "4d=0", "--set", "4e=1", "--set", "49=12", "--set",
                            "5f=25"});
  QTemporaryDir dir;
  const QString path = dir.filePath("unit12.cfg");
  Tecset board(sim);
  ASSERT_TRUE(board.started);
  board.initialize();
  auto seen = apptest::answerModals([&](QWidget* w) { apptest::chooseFile(w, path); });
  board.app.frame()->OnCommand(ids::kFileSaveAs);
  ASSERT_EQ(seen->size(), 1u);
  const QByteArray saved = contentOf(path);
  // The file names a setting by its write code, 1c, where the simulator was preset under the read
  // code, 50. Raw 3075 counts hundredths and is saved as 30.75.
  EXPECT_TRUE(saved.contains("\n1c = 30.75 ")) << saved.toStdString();
  // The file name is known from Save As, so no answer to a dialog is armed for this step.
  board.app.frame()->OnCommand(ids::kFileSave);
  EXPECT_EQ(contentOf(path), saved) << "saved twice, the same bytes";

  // No port is chosen in this second program, so the values in its members come from the file and
  // not from the board.
  Tecset fresh(sim, {"tecset", path});
  ASSERT_TRUE(fresh.started);
  for (const Register& row : SettingRows()) {
    // A row points either to a text member or to a number member of the view. The same member
    // pointer is applied to both views, so a row added to the table is compared without a change
    // here.
    if (row.member.text != nullptr) {
      EXPECT_EQ(fresh.view().*row.member.text, board.view().*row.member.text) << row.caption;
    } else {
      EXPECT_EQ(fresh.view().*row.member.number, board.view().*row.member.number) << row.caption;
    }
  }
  // The list is checked besides the members, since equal members alone would not show that the
  // form displays them.
  EXPECT_EQ(ctl<QComboBox>(fresh.view(), kIdSensorType)->currentText(), "THERMISTOR 7 100K");
}

TEST(SettingsAgainstTheSimulator, SendAllWritesTheThreeGroupsThenCompareFindsThemAlike) {
  kt246test::Simulator sim;
  QTemporaryDir dir;
  const QString path = dir.filePath("spare.cfg");
  {
    // The enclosing block closes the file and so flushes it before the program below opens it.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    Settings settings;
    for (const Register& row : SettingRows()) settings.push_back({&row, row.defaultRaw});
    settings[0].raw = 1999;  // FIXED SET TEMP. 19.99
    f.write(QByteArray::fromStdString(SettingsText(settings)));
  }
  Tecset tecset(sim, {"tecset", path});
  ASSERT_TRUE(tecset.started);
  tecset.chooseCom1();
  const std::size_t start = sim.frames().size();
  // The simulator runs without presets, so the one value changed above is the one row listed:
  // 19.99 in the form, 25.00 on the board.
  EXPECT_EQ(tecset.compare(), (QStringList{"One setting on the board differs from the form:",
                                           "FIXED SET TEMP.: 19.99 / 25.00"}));
  EXPECT_EQ(sim.frames().size() - start, 29u) << "29 reads";

  const std::size_t sendStart = sim.frames().size();
  // The command asks before it writes, and the handler has to be in place by then because the box
  // is modal.
  auto asked = apptest::answerModals(
      [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
  tecset.app.frame()->OnCommand(ids::kSettingsSendAll);
  ASSERT_EQ(asked->size(), 1u);
  EXPECT_TRUE((*asked)[0].text.startsWith("Send All to Board changes 1 of the board's 29 settings.")) << (*asked)[0].text.toStdString();
  // 58 codes are expected: 29 reads, then 29 writes, both in the order of the table. The 28
  // settings that already agree are written too.
  std::vector<std::string> expected;
  for (const Register& row : SettingRows()) expected.push_back(row.readCode);  // the backup
  for (const Register& row : SettingRows()) expected.push_back(row.writeCode);
  EXPECT_EQ(codesFrom(sim, sendStart), expected) << "the board kept, then TUNING, CALIBRATE, CONFIGURE in write order";
  EXPECT_EQ(tecset.view().m_strStatus, "");
  EXPECT_EQ(tecset.compare(), QStringList{"The board holds the settings shown."});
}

// COOL SIDE MULTIPLIER typed as 2.00 after SAMPLE TIME was typed as 0.05:
// the read of the form stops at the sample time, before the multiplier.
TEST(SettingsAgainstTheSimulator, ARejectedEntryStopsEveryCommandThatReadsTheForm) {
  kt246test::Simulator sim;
  QTemporaryDir dir;
  const QString path = dir.filePath("unit.cfg");
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    Settings settings;
    for (const Register& row : SettingRows()) settings.push_back({&row, row.defaultRaw});
    QByteArray text = QByteArray::fromStdString(SettingsText(settings));
    // A save would drop this line, so the byte comparison in the loop notices a save even when the
    // values written are the ones the file already had.
    text.insert(text.indexOf('\n') + 1, "# gone once the file is saved again\n");
    f.write(text);
  }
  const QByteArray saved = contentOf(path);
  const QString pdf = dir.filePath("sheet.pdf");
  // The printer setup is static and outlives a view, so the destructor resets it, also when an
  // ASSERT leaves the test early.
  struct PrintToPdf {
    explicit PrintToPdf(const QString& pdf) {
      // The path is captured by value, because the setup is called long after this constructor has
      // returned.
      CTECSETView::setPrinterSetup([pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
      });
    }
    ~PrintToPdf() { CTECSETView::setPrinterSetup({}); }
  } printToPdf(pdf);
  Tecset tecset(sim, {"tecset", path});
  ASSERT_TRUE(tecset.started);
  tecset.chooseCom1();
  CTECSETView& view = tecset.view();
  auto* multiplier = ctl<QLineEdit>(view, kIdCoolMultiplier);
  auto* sampleTime = ctl<QLineEdit>(view, kIdSampleTime);
  const struct {
    const char* command;
    int id;
  } commands[] = {
      {"Save", ids::kFileSave},
      {"Save As", ids::kFileSaveAs},
      {"Print", ids::kFilePrint},
      {"Send All to Board", ids::kSettingsSendAll},
      {"Compare with Board", ids::kSettingsCompare},
  };
  for (const auto& c : commands) {
    // Both boxes are set again for each command, so no round depends on what the one before left.
    // 0.05 lies just under the lowest sample time, 0.1.
    multiplier->setText("2.00");
    sampleTime->setText("0.05");
    const std::size_t frames = sim.frames().size();
    // A file, print or comparison dialog would be a second box (cancelled).
    auto seen = apptest::answerModals(
        [](QWidget* w) {
          // The handler allows for three boxes although one is expected: a surplus dialog is
          // closed and counted below and does not block the test.
          if (qobject_cast<QMessageBox*>(w)) {
            apptest::pressOk(w);
          } else {
            qobject_cast<QDialog*>(w)->reject();
          }
        },
        3, 10000);
    tecset.app.frame()->OnCommand(c.id);
    ASSERT_FALSE(seen->empty()) << c.command;
    EXPECT_EQ(seen->size(), 1u) << c.command << ", then " << seen->back().className.toStdString();
    EXPECT_EQ((*seen)[0].text, "Please enter a number between 0.1 and 60.") << c.command;
    EXPECT_EQ(tecset.app.frame()->focusWidget(), sampleTime) << c.command;
    EXPECT_EQ(sim.frames().size(), frames) << c.command << ": nothing sent or compared";
    EXPECT_EQ(contentOf(path).toStdString(), saved.toStdString()) << c.command;
    EXPECT_FALSE(QFile::exists(pdf)) << c.command;
    EXPECT_EQ(multiplier->text(), "2.00") << c.command << ": what was typed stays";
    EXPECT_EQ(view.m_strStatus, "") << c.command;
  }
  // Once the sample time is one the form takes, the typed value is saved.
  sampleTime->setText("1");
  tecset.app.frame()->OnCommand(ids::kFileSave);
  // 0d is the write code of the multiplier. The line break in front ties the match to the start of
  // a line.
  EXPECT_TRUE(contentOf(path).contains("\n0d = 2.00 ")) << contentOf(path).toStdString();
}

TEST(SettingsAgainstTheSimulator, CompareListsExactlyTheSettingPresetOnTheBoard) {
  kt246test::Simulator sim({"--set", "5d=101"});
  Tecset tecset(sim);
  ASSERT_TRUE(tecset.started);
  tecset.chooseCom1();
  tecset.view().OnInitialize();
  tecset.view().m_strCoolMultiplier = "  1.00";  // the factory value in the form
  // The assignment changed the member only, so the form has to be refreshed before the comparison
  // reads it.
  tecset.view().RefreshForm();
  // Raw 101 on the board reads 1.01. The form's value is listed as 1.00, without the blanks the
  // member was given.
  EXPECT_EQ(tecset.compare(), (QStringList{"One setting on the board differs from the form:",
                                           "COOL SIDE MULTIPLIER: 1.00 / 1.01"}));
}

// PROPORTIONAL BANDWIDTH at raw 2^30 shows as -21474836.48 (the display
// doubles the raw value in 32 bits), which is the text of -2^30: the box
// keeps showing it, but Save refuses it with its message and writes nothing,
// Send Box Values sends nothing, and Compare lists it.
TEST(SettingsAgainstTheSimulator, AValueThatDoesNotReadBackIsNeitherSavedNorSentAndDiffers) {
  // Doubled, this is 2147483648, one more than a signed 32-bit number holds, so it wraps to
  // -2147483648 and shows as -21474836.48 with two decimals.
  kt246test::Simulator sim({"--set", "51=1073741824"});
  QTemporaryDir dir;
  const QString path = dir.filePath("unit.cfg");
  Tecset tecset(sim);
  ASSERT_TRUE(tecset.started);
  tecset.initialize();
  auto* box = ctl<QLineEdit>(tecset.view(), kIdPropBand);
  EXPECT_EQ(box->text(), "-21474836.48") << "shown as before";

  // The upper end is 21474836.46 because the largest raw value that doubles without wrapping is
  // 1073741823, which gives 2147483646.
  const QString refused =
      "PROPORTIONAL BANDWIDTH: the board holds 1073741824, which lies beyond what the form can show "
      "(-21474836.48 to 21474836.46). Nothing was saved.";
  for (const int command : {ids::kFileSaveAs, ids::kFileSave}) {
    auto seen = apptest::answerModals(apptest::pressOk, 2, 1000);
    tecset.app.frame()->OnCommand(command);
    ASSERT_EQ(seen->size(), 1u) << "the message only, no file dialog: " << command;
    EXPECT_EQ((*seen)[0].text, refused);
  }
  EXPECT_FALSE(QFile::exists(path));
  // The folder has to be empty and not merely lack unit.cfg, so a partly written file under
  // another name would show up too.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());

  const std::size_t start = sim.frames().size();
  auto seen = apptest::answerModals(apptest::pressOk);
  tecset.view().OnSendTuning();
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_TRUE((*seen)[0].text.endsWith("Nothing was sent.")) << (*seen)[0].text.toStdString();
  EXPECT_EQ(sim.frames().size(), start) << "nothing sent";

  // The board's side is given as a raw number here, because its usual text would be the same as
  // the form's and the row would not show the difference.
  EXPECT_EQ(tecset.compare(), (QStringList{"One setting on the board differs from the form:",
                                           "PROPORTIONAL BANDWIDTH: -21474836.48 / raw 1073741824"}));
  EXPECT_EQ(box->text(), "-21474836.48") << "shown as before";
}

}  // namespace
