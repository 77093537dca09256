// The document commands on settings files, the recent-file list in the
// profile, the command line, and printing the settings sheet.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <optional>

#include "app_fixture.h"
#include "file_error.h"
#include "main_frame.h"
#include "profile.h"
#include "resources.h"
#include "settings_file.h"
#include "tecset_app.h"
#include "tecset_doc.h"

using namespace tecset;

namespace {

// Runs the document commands in the test process, with link logging what would go to a board. The
// tests look at the results from outside: bytes in the files, keys in the profile, text in the
// printed PDF and the dialogs that answerModals() saw. Its answers are armed before the command,
// because a modal dialog keeps the command from returning.
class Documents : public ::testing::Test {
 protected:
  Documents() {
    openProfile()->remove("Recent File List");
    app.setLink(link);
    app.setLockKeysFactory([] { return std::make_unique<apptest::LockKeysOff>(); });
  }
  ~Documents() override {
    // The printer setup is static and outlives the app. Left in place, it would send the next
    // test's print into this test's PDF.
    CTECSETView::setPrinterSetup({});
    if (app.frame()) app.frame()->setAttribute(Qt::WA_DeleteOnClose, false);
  }

  // An empty file by default: it opens as files saved before settings files did.
  QString file(const QString& name, const QByteArray& content = {}) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
  }

  static QStringList profileList() {
    const auto s = openProfile();
    s->beginGroup("Recent File List");
    // Key and path are joined so that a comparison covers the numbers of the entries as well as
    // the files.
    QStringList list;
    for (const QString& key : s->childKeys()) list << key + "=" + s->value(key).toString();
    return list;
  }

  // Prints into pdf from now on; the number of pages of a printed PDF.
  void printTo(const QString& pdf) {
    // The path is captured by value because the function is kept and runs later, when a sheet is
    // printed.
    CTECSETView::setPrinterSetup([pdf](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(pdf);
    });
  }
  // The text of a printed PDF, as pdftotext extracts it.
  static QString pdfText(const QString& pdf) {
    QProcess extract;
    // The last argument "-" sends the text to standard output, and -layout keeps a row's caption,
    // value and unit on one line.
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished() also returns false when the program could not be started. The failure is
    // recorded without ending the test, and the empty text then fails the caller's checks.
    if (!extract.waitForFinished(20000) || extract.exitCode() != 0) {
      ADD_FAILURE() << "pdftotext (Debian: poppler-utils) did not run: " << extract.errorString().toStdString();
      return {};
    }
    // Ligatures ("ﬀ") read as their letters.
    return QString::fromUtf8(extract.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  }
  static QByteArray contentOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  static int pages(const QString& pdf) {
    QFile f(pdf);
    // -1 tells a PDF that cannot be read from one without pages.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QString data = QString::fromLatin1(f.readAll());
    // Each page object holds "/Type /Page"; the lookahead leaves out the "/Type /Pages" node of
    // the page tree. Latin-1 maps every byte to one character, so binary streams in the file do no
    // harm to the search.
    return static_cast<int>(data.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
  }

  QTemporaryDir dir;
  apptest::CallLog link;
  CTECSETApp app;
};

// Every setting at its factory value.
QByteArray factorySettings() {
  // Built with SettingsText(), so tests can compare it byte for byte with what the program saves.
  Settings settings;
  for (const Register& row : SettingRows()) settings.push_back({&row, row.defaultRaw});
  return QByteArray::fromStdString(SettingsText(settings));
}

TEST_F(Documents, FiveOpensLeaveTheLastFourMostRecentFirst) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  QStringList paths;
  // The list holds four, so f5 ends up as File1 and f2 as File4, while f1 drops out.
  for (int i = 1; i <= 5; ++i) {
    paths << file(QStringLiteral("f%1.txt").arg(i));
    ASSERT_TRUE(app.OpenDocumentFile(paths.last()));
  }
  app.ExitInstance();
  EXPECT_EQ(profileList(), (QStringList{"File1=" + paths[4], "File2=" + paths[3], "File3=" + paths[2],
                                        "File4=" + paths[1]}));
  // A second app reads the list back from the profile, which shows that the order survives a
  // restart. It needs no window for that.
  CTECSETApp again;
  again.LoadStdProfileSettings(4);
  EXPECT_EQ(again.recentFiles(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
}

TEST_F(Documents, OpenThroughTheDialogReadsTheSettingsAndNamesTheWindow) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  CTECSETView* view = app.view();
  // The file does not name this setting, so the value has to survive the opening.
  view->m_strPropBand = " 12.00";
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Comments and loose number formats are accepted on reading: 30.5 appears in the form as "
  // 30.50". The file itself must keep these bytes, since opening does not rewrite it.
  const QByteArray content = "KT246 SETTINGS 1\n# the spare unit\n1c = 30.5\n2a = THERMISTOR 6  # SENSOR TYPE\n";
  const QString path = file("board.cfg", content);
  auto seen = apptest::answerModals([&](QWidget* w) { apptest::chooseFile(w, path); });
  QTest::keyClick(app.frame(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].className, "QFileDialog");
  EXPECT_EQ(app.frame()->windowTitle(), "board.cfg - KT246 REVD ");
  EXPECT_EQ(app.recentFiles(), QStringList{path});
  // The settings it names show in the form; the others keep what they held.
  EXPECT_EQ(apptest::ctl<QLineEdit>(*view, kIdFixedSetTemp)->text(), " 30.50");
  EXPECT_EQ(apptest::ctl<QComboBox>(*view, kIdSensorType)->currentText(), "THERMISTOR 6");
  EXPECT_EQ(apptest::ctl<QLineEdit>(*view, kIdPropBand)->text(), " 12.00");
  EXPECT_TRUE(link.calls.empty()) << "nothing goes to the board";
  EXPECT_EQ(contentOf(path), content);
  // The file dialog has gone and kept no history of its own: the profile is
  // all that the program leaves in the user's configuration.
  app.ExitInstance();
  QStringList stored;
  QDirIterator it(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) stored << QDir(config).relativeFilePath(it.next());
  // Compares every file below the configuration folder, hidden ones included, so any additional
  // file there fails the test.
  EXPECT_EQ(stored, QStringList{"Local LUMO APPLICATION/KT246 REV D SETUP FOR TEC CONTROL.conf"});
}

TEST_F(Documents, OpenShowsTheMembersAgainWithoutResettingThem) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  CTECSETView* view = app.view();
  view->m_strPropBand = " 10.00";
  view->m_nUnits = 1;
  view->RefreshForm();
  // Changes the controls behind the members' back. Opening a file that names no setting must show
  // the members again: the box returns to " 10.00" and the units to index 1.
  apptest::ctl<QLineEdit>(*view, kIdPropBand)->setText("typed, never read");
  apptest::ctl<QComboBox>(*view, kIdUnits)->setCurrentIndex(0);
  ASSERT_TRUE(app.OpenDocumentFile(file("again.txt")));
  EXPECT_EQ(apptest::ctl<QLineEdit>(*view, kIdPropBand)->text(), " 10.00");
  EXPECT_EQ(apptest::ctl<QComboBox>(*view, kIdUnits)->currentIndex(), 1);
  EXPECT_EQ(view->m_strPropBand, " 10.00");
  EXPECT_TRUE(link.calls.empty());
}

TEST_F(Documents, RecentFilesKeepTheirNumbers) {
  const QString old = file("old.txt");
  {
    // The inner scope destroys the settings object, which writes the key out before the app reads
    // the profile.
    const auto profile = openProfile();
    profile->setValue("Recent File List/File2", old);
  }
  // Starts and ends without opening anything. Slot 1 is empty and has to stay so; closing the gap
  // would turn File2 into File1.
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  app.ExitInstance();
  EXPECT_EQ(profileList(), QStringList{"File2=" + old}) << "written back under its own name";

  CTECSETApp again;
  again.setLink(link);
  again.setLockKeysFactory([] { return std::make_unique<apptest::LockKeysOff>(); });
  ASSERT_TRUE(again.InitInstance({"tecset"}));
  const QString fresh = file("fresh.txt");
  ASSERT_TRUE(again.OpenDocumentFile(fresh));
  again.ExitInstance();
  // The new file takes slot 1 and pushes the empty slot to 2 and the old file from 2 to 3. Empty
  // slots are not written, so File2 is missing here.
  EXPECT_EQ(profileList(), (QStringList{"File1=" + fresh, "File3=" + old})) << "everything moves down one";
  // The fixture's destructor looks after its own app only, so this one needs the same treatment.
  again.frame()->setAttribute(Qt::WA_DeleteOnClose, false);
}

// Drops the effective user to nobody while it lives, so that a root test
// meets the permission checks that a technician meets.
struct AsNobody {
  // Only the effective user changes. The real user stays root, which is what allows the way back.
  // Without root nothing is done, as the permission checks apply anyway.
  AsNobody() : was(geteuid()) {
    if (was == 0 && seteuid(65534) != 0) ADD_FAILURE() << "seteuid";
  }
  ~AsNobody() {
    // ADD_FAILURE is used because the ASSERT macros return from the function, which constructors
    // and destructors do not allow.
    if (was == 0 && seteuid(0) != 0) ADD_FAILURE() << "seteuid back";
  }
  uid_t was;
};

TEST_F(Documents, AFileThatCannotBeOpenedIsNamedWithTheReasonAndChangesNothing) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  CTECSETView* view = app.view();
  // Gives the form a value that no case may change, and makes the document count as modified
  // before the first file is tried.
  view->m_strFixedSetTemp = "  1.00";
  view->RefreshForm();
  const QString locked = file("locked.cfg");
  QFile::setPermissions(locked, QFileDevice::Permissions());
  QDir(dir.path()).mkdir("folder.cfg");
  // asNobody marks the case that depends on permission bits, which root would pass. The PNG bytes
  // are given with their length of 16, because the zeros among them would otherwise end the string
  // early.
  struct Case {
    QString path;
    QString reason;
    bool asNobody;
  } const cases[] = {
      {dir.filePath("missing.cfg"), "The file or its folder does not exist.", false},
      {dir.filePath("folder.cfg"), "It is a folder, not a file.", false},
      {locked, "Permission denied.", true},
      {"/dev/null", "It is a device, not a file.", false},
      {file("log.txt", "SET\tTEMP\tOUTPUT\r\n 25.00\t 24.98\t  3.1\r\n"),
       "Line 1: this is not a settings file: its first line is not \"KT246 SETTINGS 1\".", false},
      {file("image.bin", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
       "Line 1: this is not a settings file: its first line is not \"KT246 SETTINGS 1\".", false},
      {file("bad.cfg", "KT246 SETTINGS 1\n1c = 30.00\n2a = THERMISTOR 9\n"),
       "Line 3: sensor-type is one of \"THERMISTOR 1 5K\", \"THERMISTOR 2 15K\", \"THERMISTOR 3 10K\", "
       "\"THERMISTOR 4 230K\", \"THERMISTOR 5 50K\", \"THERMISTOR 6\", \"THERMISTOR 7 100K\"; not \"THERMISTOR 9\".",
       false},
  };
  for (const auto& c : cases) {
    // Read before the user is dropped and again after it is restored, so that root can compare the
    // locked file too. What cannot be read gives empty content both times.
    const QByteArray before = contentOf(c.path);
    auto seen = apptest::answerModals(apptest::pressOk);
    {
      // The optional limits the change of user to this one call and this one case. It ends with
      // the block, before the checks run.
      std::optional<AsNobody> nobody;
      if (c.asNobody) nobody.emplace();
      EXPECT_FALSE(app.OpenDocumentFile(c.path)) << c.reason.toStdString();
    }
    ASSERT_EQ(seen->size(), 1u) << c.reason.toStdString();
    EXPECT_EQ((*seen)[0].title, "KT246 REV D SETUP FOR TEC CONTROL");
    EXPECT_EQ((*seen)[0].icon, QMessageBox::Warning);
    EXPECT_EQ((*seen)[0].text, "Failed to open document.\n\n" + c.path + "\n" + c.reason);
    // The form's change of FIXED SET TEMP. stays marked as not saved.
    EXPECT_EQ(app.frame()->windowTitle(), "  TEC CONTROL SETUP PROGRAM* - KT246 REVD ");
    EXPECT_TRUE(app.recentFiles().isEmpty());
    EXPECT_TRUE(app.document()->GetPathName().isEmpty()) << "never the document's file";
    EXPECT_EQ(view->m_strFixedSetTemp, "  1.00");
    EXPECT_EQ(contentOf(c.path), before);
  }
}

TEST_F(Documents, AFileThatCannotBeSavedIsNamedWithTheReason) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("board.cfg", factorySettings());
  ASSERT_TRUE(app.OpenDocumentFile(path));
  // Done after the opening, so that the document already has its path when the save is refused.
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  auto seen = apptest::answerModals(apptest::pressOk);
  {
    AsNobody nobody;
    app.frame()->OnCommand(ids::kFileSave);  // the document has its file: no dialog
  }
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].text, "Failed to save document.\n\n" + path + "\nPermission denied.");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The bytes are unchanged, so the refused save did not truncate the file first.
  EXPECT_EQ(contentOf(path), factorySettings()) << "nothing emptied";
}

// The document's file has become what no settings file may replace: Save
// says why, with the words kt246 backup uses, and asks nothing.
TEST_F(Documents, WhatNoSettingsFileMayReplaceIsRefusedWithTheReason) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("board.cfg", factorySettings());
  ASSERT_TRUE(app.OpenDocumentFile(path));
  // mkfifo() takes the name as the file system's own bytes, not as a QString.
  const std::string local = QFile::encodeName(path).toStdString();
  struct Case {
    std::function<void()> make;
    QString reason;
  } const cases[] = {
      {[&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther); }, "The file is read-only."},
      {[&] { ::mkfifo(local.c_str(), 0666); }, "It is a pipe (FIFO), not a file."},
      {[&] { QDir(dir.path()).mkdir("board.cfg"); }, "It is a folder, not a file."},
  };
  for (const Case& c : cases) {
    c.make();
    // Allows a second dialog, so that an unexpected question would be answered and then counted by
    // the check on the size.
    auto seen = apptest::answerModals(apptest::pressOk, 2, 1000);
    app.frame()->OnCommand(ids::kFileSave);
    ASSERT_EQ(seen->size(), 1u) << c.reason.toStdString();
    EXPECT_EQ((*seen)[0].text, "Failed to save document.\n\n" + path + "\n" + c.reason);
    // One cleanup for all cases. rmdir() takes away only the folder and remove() only the file or
    // pipe; the call that does not fit fails without effect.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(dir.path()).rmdir("board.cfg");
    QFile::remove(path);
  }
  // QDir::System makes the listing include pipes. An empty result also shows that the refused
  // saves left no temporary file.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST_F(Documents, SaveWritesTheFormsSettingsAndAsksBeforeReplacingAnythingElse) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  CTECSETView* view = app.view();
  ASSERT_TRUE(app.OpenDocumentFile(file("factory.cfg", factorySettings())));
  app.OnFileNew();  // the settings stay in the form; the document has no file
  apptest::ctl<QLineEdit>(*view, kIdPropBand)->setText("10.01");  // typed: saved as the group write sends it
  apptest::ctl<QComboBox>(*view, kIdSensorType)->setCurrentIndex(3);
  const QByteArray log = "SET\tTEMP\r\n 25.00\t 24.98\r\n";
  const QString path = file("saved.txt", log);
  // Ctrl+S asks for a name; the file there is no settings file: No keeps it.
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    auto seen = apptest::answerModals(
        [&](QWidget* w) {
          if (qobject_cast<QFileDialog*>(w)) {
            apptest::chooseFile(w, path);
          } else if (auto* replace = qobject_cast<QMessageBox*>(w)) {
            replace->button(answer)->click();
          }
        },
        2);
    QTest::keyClick(app.frame(), Qt::Key_S, Qt::ControlModifier);
    apptest::waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000);
    // First the file dialog, then the question about replacing.
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[1].text, path + " is not a settings file.\nLine 1: this is not a settings file: its first "
                                      "line is not \"KT246 SETTINGS 1\".\n\nReplacing it loses what it holds. Do you "
                                      "want to replace it?");
    if (answer == QMessageBox::No) {
      EXPECT_EQ(contentOf(path), log);
      EXPECT_TRUE(app.document()->GetPathName().isEmpty());
    }
  }
  const QByteArray saved = contentOf(path);
  EXPECT_TRUE(saved.startsWith("KT246 SETTINGS 1\n")) << saved.toStdString();
  // The typed 10.01 arrives as 10.00: the file gets the converted value, not the text of the box.
  EXPECT_TRUE(saved.contains("\n1d = 10.00 ")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("\n2a = THERMISTOR 4 230K ")) << saved.toStdString();
  EXPECT_EQ(app.frame()->windowTitle(), "saved.txt - KT246 REVD ");
  EXPECT_EQ(app.recentFiles(), (QStringList{path, dir.filePath("factory.cfg")}));
  EXPECT_TRUE(link.calls.empty());
  // Saved again without a question: the document's file is a settings file.
  auto none = apptest::answerModals(apptest::pressOk, 1, 300);
  // The document now has a path and its file is recognized, so no dialog is due. Answers are armed
  // all the same, so that an unwanted one gets closed and recorded.
  QTest::keyClick(app.frame(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(contentOf(path), saved) << "the same settings, the same bytes";
  // The two are factory.cfg and saved.txt.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file stays";
}

TEST_F(Documents, SaveAsOverASettingsFileAsksAsUsual) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("factory.cfg", factorySettings());
  ASSERT_TRUE(app.OpenDocumentFile(path));
  // A valid settings file, so the question is the ordinary one and not the warning about losing
  // foreign content.
  const QString other = file("other.cfg", "KT246 SETTINGS 1\n1c = 20\n");
  auto seen = apptest::answerModals(
      [&](QWidget* w) {
        if (qobject_cast<QFileDialog*>(w)) {
          apptest::chooseFile(w, other);
        } else if (auto* replace = qobject_cast<QMessageBox*>(w)) {
          replace->button(QMessageBox::Yes)->click();
        }
      },
      2);
  app.frame()->OnCommand(ids::kFileSaveAs);
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[1].text, other + " already exists.\nDo you want to replace it?");
  // The file is replaced as a whole: its former 20 for 1c is gone and the factory values stand in
  // its place.
  EXPECT_EQ(contentOf(other), factorySettings());
  // After Save As the document belongs to the new file, which the next Save will write.
  EXPECT_EQ(app.document()->GetPathName(), other);
}

TEST_F(Documents, AnEntryThatCannotBeSentStopsTheSaveWithItsMessage) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("factory.cfg", factorySettings());
  ASSERT_TRUE(app.OpenDocumentFile(path));
  auto* box = apptest::ctl<QLineEdit>(*app.view(), kIdRestartAttempts);
  // Digits followed by a letter: the entry must be refused rather than read as 3.
  box->setText("3x");
  auto seen = apptest::answerModals(apptest::pressOk, 2, 1000);
  app.frame()->OnCommand(ids::kFileSave);
  ASSERT_EQ(seen->size(), 1u) << "the message, and no file dialog";
  EXPECT_EQ((*seen)[0].text,
            "OVER-CURRENT RESTART ATTEMPTS: the box does not hold a decimal number. Nothing was saved.");
  // Asks the frame for its focus widget, which does not depend on the window being active as
  // QApplication::focusWidget() does. The focus leads the user to the box at fault.
  EXPECT_EQ(app.frame()->focusWidget(), box);
  EXPECT_EQ(contentOf(path), factorySettings());
}

TEST_F(Documents, AFileNameOnTheCommandLineOpensIt) {
  const QString path = file("start.txt", "KT246 SETTINGS 1\n2b = computer control\n");
  ASSERT_TRUE(app.InitInstance({"tecset", path}));
  EXPECT_EQ(app.frame()->windowTitle(), "start.txt - KT246 REVD ");
  EXPECT_EQ(app.recentFiles(), QStringList{path});
  // The file spells the choice in lower case; it is matched regardless of case and shown in the
  // form's own spelling.
  EXPECT_EQ(apptest::ctl<QComboBox>(*app.view(), kIdControlType)->currentText(), "COMPUTER CONTROL");
}

TEST_F(Documents, AFileOnTheCommandLineThatIsNoSettingsFileEndsTheProgram) {
  const QByteArray data = "SET\tTEMP\r\n 25.00\t 24.98\r\n";
  const QString path = file("data.log", data);
  auto seen = apptest::answerModals(apptest::pressOk);
  // False tells the caller not to enter the event loop. Unlike a failed Open from the menu, this
  // one leaves no program running with an empty document.
  EXPECT_FALSE(app.InitInstance({"tecset", path}));
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_TRUE((*seen)[0].text.startsWith("Failed to open document.\n\n" + path + "\nLine 1: "));
  // Holds whether the frame was not created at all or was created but not shown.
  EXPECT_FALSE(app.frame() && app.frame()->isVisible());
  EXPECT_EQ(contentOf(path), data) << "no Save can reach it";
  EXPECT_TRUE(app.recentFiles().isEmpty());
}

// The first argument is the program's name and is skipped. A switch starts with "/" or "-" in
// either case, yet "/tmp/a.txt" has to count as a file although it starts with a slash. The
// unknown -x is passed over, and of two files the first one wins.
TEST_F(Documents, CommandLineParsing) {
  struct Case {
    QStringList args;
    CCommandLineInfo::Command command;
    QString file;
  } cases[] = {
      {{"tecset"}, CCommandLineInfo::FileNew, ""},
      {{"tecset", "/tmp/a.txt"}, CCommandLineInfo::FileOpen, "/tmp/a.txt"},
      {{"tecset", "/p", "/tmp/a.txt"}, CCommandLineInfo::FilePrint, "/tmp/a.txt"},
      {{"tecset", "-p", "a.txt"}, CCommandLineInfo::FilePrint, "a.txt"},
      {{"tecset", "/P", "a.txt"}, CCommandLineInfo::FilePrint, "a.txt"},
      {{"tecset", "-x", "a.txt", "b.txt"}, CCommandLineInfo::FileOpen, "a.txt"},
  };
  for (const auto& c : cases) {
    const CCommandLineInfo info = CTECSETApp::ParseCommandLine(c.args);
    EXPECT_EQ(info.shellCommand, c.command) << c.args.join(' ').toStdString();
    EXPECT_EQ(info.fileName, c.file) << c.args.join(' ').toStdString();
  }
}

TEST_F(Documents, CtrlPPrintsTheSettingsSheetOnOnePage) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("unit7.cfg", factorySettings());
  ASSERT_TRUE(app.OpenDocumentFile(path));
  CTECSETView* view = app.view();
  view->m_strTemp = " 24.98";
  view->m_strOutput = "  12.3";
  view->RefreshForm();
  // Set after RefreshForm(), so the box and its member differ. The sheet has to show 31.5 as it
  // stands in the box, without the two decimals a file would get.
  apptest::ctl<QLineEdit>(*view, kIdFixedSetTemp)->setText("31.5");  // printed as the form shows it
  const QString pdf = dir.filePath("out.pdf");
  printTo(pdf);
  auto seen = apptest::answerModals([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
  QTest::keyClick(app.frame(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].className, "QPrintDialog");
  EXPECT_EQ(pages(pdf), 1);
  // Each row reads caption, value, unit; blanks between them as laid out.
  const QString text = pdfText(pdf).simplified();
  for (const char* expected :
       {"TECSET - KT246 REV D SETUP FOR TEC CONTROL - settings", "File ", "unit7.cfg", "Port (none open)",
        "TUNING FIXED SET TEMP. 31.5 DEG F PROPORTIONAL BANDWIDTH 10.00 DEG F", "HEAT SIDE MULTIPLIER 1.00",
        "CONTROL TYPE PID CONTROL", "CONTINUOUS on", "OUT SHUTDOWN CURRENT COUNTS (appx. 2.5A per count) 14 counts",
        "DISPLAY FUNCTION ENABLE off", "LAST LIVE READINGS TEMP 24.98 DEG F OUTPUT 12.3 %"}) {
    EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\nin\n" << text.toStdString();
  }
  // The time differs from run to run, so only its form is checked.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Printed \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"))))
      << text.toStdString();
}

TEST_F(Documents, ThePrintDialogPrintsToAPdfFile) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  ASSERT_TRUE(app.OpenDocumentFile(file("unit7.cfg", factorySettings())));
  const QString pdf = dir.filePath("chosen.pdf");
  // As a user does it: the dialog's PDF printer, a file name, Print.
  auto seen = apptest::answerModals([&](QWidget* w) {
    if (auto* printers = w->findChild<QComboBox*>(QStringLiteral("printers"))) {
      printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
    }
    if (auto* name = w->findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(pdf);
    qobject_cast<QDialog*>(w)->accept();
  });
  app.frame()->OnCommand(ids::kFilePrint);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ(pages(pdf), 1);
  EXPECT_TRUE(pdfText(pdf).simplified().contains("SENSOR TYPE THERMISTOR 2 15K"));
}

TEST_F(Documents, CancellingThePrintDialogPrintsNothing) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString pdf = dir.filePath("none.pdf");
  // The PDF is set up although nothing should be printed, so that a sheet printed by mistake would
  // appear under a known name.
  printTo(pdf);
  auto seen = apptest::answerModals([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  app.frame()->OnCommand(ids::kFilePrint);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Documents, PrintSwitchPrintsTheFilesSheetWithoutDialogAndEnds) {
  const QString path = file("job.txt", "KT246 SETTINGS 1\n2c = HEAT WP2+ AND WP1-\n");
  const QString pdf = dir.filePath("direct.pdf");
  printTo(pdf);
  // Armed for a dialog that should not come; rejecting it keeps the test going and records it.
  auto seen = apptest::answerModals([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }, 1, 500);
  // False also after a successful print, because the program ends without its event loop. The exit
  // status is what tells success from failure.
  EXPECT_FALSE(app.InitInstance({"tecset", "/p", path}));
  EXPECT_EQ(app.exitStatus(), 0);
  EXPECT_TRUE(seen->empty()) << "no dialog";
  EXPECT_EQ(pages(pdf), 1);
  const QString text = pdfText(pdf).simplified();
  EXPECT_TRUE(text.contains("CONTROL MODE HEAT WP2+ AND WP1-")) << text.toStdString();
  // The file names just the control mode, and a setting without a value is printed as "(empty)".
  EXPECT_TRUE(text.contains("FIXED SET TEMP. (empty) deg")) << text.toStdString();
  EXPECT_FALSE(app.frame() && app.frame()->isVisible());
}


// A folder where writing fails as on a full disk while the object lives: a
// small tmpfs where the test may mount one (root), else a file-size limit
// for the whole process. reason is what the failed write says.
struct FullDisk {
  explicit FullDisk(const QString& path) : folder(path) {
    // The folder has to exist before something can be mounted on it.
    QDir().mkpath(folder);
    // Mounting needs privileges; when it is refused, the file-size limit below takes over.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4k") == 0) {
      mounted = true;
      reason = fileErrorReason(ENOSPC);
      return;
    }
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    struct rlimit small = old;
    small.rlim_cur = 4096;
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
    // limit fails with EFBIG, which is the reason stored below.
    oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    reason = fileErrorReason(EFBIG);
  }
  ~FullDisk() {
    // MNT_DETACH takes the folder out of the tree at once, even while a file in it is still open.
    if (mounted) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    if (limited) ::setrlimit(RLIMIT_FSIZE, &old);
    if (oldHandler != SIG_ERR) ::signal(SIGXFSZ, oldHandler);
  }
  // False when neither way worked; the caller checks this before relying on reason.
  bool ready() const { return mounted || limited; }
  QString folder;
  QString reason;
  bool mounted = false;
  bool limited = false;
  struct rlimit old {};
  // SIG_ERR means that no handler was replaced, as on the tmpfs path, so the destructor leaves the
  // signal alone.
  void (*oldHandler)(int) = SIG_ERR;
};

// The names in folder, hidden ones too.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(Documents, APrintThatFailsSaysWhyAndLeavesNoFileUnderItsName) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  ASSERT_TRUE(app.OpenDocumentFile(file("unit7.cfg", factorySettings())));
  QDir(dir.path()).mkpath("folder.pdf");
  const QString readOnly = file("kept.pdf", "an older sheet");
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
  // reason is left empty for the full disk, because it depends on which way FullDisk found to make
  // the write fail.
  struct Case {
    QString pdf;
    QString reason;
    bool full;  // printed onto a full disk
  } const cases[] = {
      {dir.filePath("missing/p.pdf"), "The file or its folder does not exist.", false},
      {dir.filePath("folder.pdf"), "It is a folder, not a file.", false},
      {readOnly, "The file is read-only.", false},
      {dir.filePath("full/p.pdf"), {}, true},
  };
  for (const Case& c : cases) {
    // Taken before the disk is made full. A missing file or folder gives empty content and an
    // empty list, which must still be so afterwards.
    const QByteArray before = contentOf(c.pdf);
    const QStringList namesBefore = namesIn(QFileInfo(c.pdf).path());
    printTo(c.pdf);
    QString reason = c.reason;
    std::optional<FullDisk> full;
    if (c.full) {
      // Created as late as possible, since the file-size limit would hit every file the process
      // writes.
      full.emplace(QFileInfo(c.pdf).path());
      ASSERT_TRUE(full->ready());
      reason = full->reason;
    }
    // Two dialogs are due: the print dialog, which is accepted, and the message with the reason.
    // The third place lets an extra one be counted.
    auto seen = apptest::answerModals(
        [](QWidget* w) {
          if (qobject_cast<QMessageBox*>(w)) {
            apptest::pressOk(w);
          } else {
            qobject_cast<QDialog*>(w)->accept();  // the print dialog: Print
          }
        },
        3, 10000);
    QTest::keyClick(app.frame(), Qt::Key_P, Qt::ControlModifier);
    // Ends the full disk before the checks, so that they see the real folder and can write their
    // own output again.
    full.reset();
    ASSERT_EQ(seen->size(), 2u) << c.pdf.toStdString();
    EXPECT_EQ((*seen)[1].text, "Failed to print document.\n\n" + c.pdf + "\n" + reason);
    EXPECT_EQ((*seen)[1].title, "KT246 REV D SETUP FOR TEC CONTROL");
    // The older sheet in kept.pdf must keep its bytes, so a failed print may not empty the file it
    // was to replace.
    EXPECT_EQ(contentOf(c.pdf), before) << c.pdf.toStdString() << ": as it was, or still no file";
    EXPECT_EQ(namesIn(QFileInfo(c.pdf).path()), namesBefore) << "no temporary file stays";
  }
}

TEST_F(Documents, APrintSwitchThatFailsEndsWithTheReasonOnStandardError) {
  const QString job = file("job.txt", "KT246 SETTINGS 1\n1c = 20\n");
  const QString pdf = dir.filePath("missing/direct.pdf");
  printTo(pdf);
  auto seen = apptest::answerModals(apptest::pressOk, 1, 500);
  // Captures only the messages of InitInstance(); it has to be ended by GetCapturedStderr() before
  // the text can be looked at.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(app.InitInstance({"tecset", "/p", job}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(app.exitStatus(), 1);
  // The message names both the settings file and the PDF, because no window is there to show which
  // job failed.
  EXPECT_NE(err.find("tecset: cannot print " + job.toStdString() + " into " + pdf.toStdString() +
                     ": The file or its folder does not exist.\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(seen->empty()) << "no box without the window";
  EXPECT_FALSE(QFile::exists(pdf));
}

// Starts the built program as a process of its own, so that the exit code checked is the one a
// calling script gets, and not just the value of exitStatus().
TEST_F(Documents, TheProgramsPrintSwitchExitsNonZeroWhenThereIsNoPrinter) {
  const QString job = file("job.txt", "KT246 SETTINGS 1\n1c = 20\n");
  QProcess tecset;
  // Starts from the test's own environment and replaces single entries, so that everything else
  // the program needs stays set.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the program start without a display.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // No print server and no printer settings of the user's: no printer at all.
  environment.insert("CUPS_SERVER", dir.filePath("no-cups.sock"));
  environment.insert("HOME", dir.path());
  tecset.setProcessEnvironment(environment);
  tecset.start(QStringLiteral(TECSET_PATH), {"/p", job});
  ASSERT_TRUE(tecset.waitForFinished(30000));
  // Checked apart from the code: a crashed process has no meaningful exit code.
  EXPECT_EQ(tecset.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tecset.exitCode(), 1);
  const QString err = QString::fromLocal8Bit(tecset.readAllStandardError());
  // Without a printer there is no output file either, so this message has no "into" part.
  EXPECT_TRUE(err.contains("tecset: cannot print " + job + ": There is no printer to print on.\n")) << err.toStdString();
}

}  // namespace
