// The document commands, the recent-file list in the profile, the command
// line, and printing one blank page.
#include <gtest/gtest.h>

#include <unistd.h>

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
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>
#include <optional>

#include "app_fixture.h"
#include "main_frame.h"
#include "profile.h"
#include "resources.h"
#include "tecset_app.h"
#include "tecset_doc.h"

using namespace tecset;

namespace {

class NoLockKeys : public LockKeyProvider {
  LockState state() override { return {}; }
};

class Documents : public ::testing::Test {
 protected:
  Documents() {
    openProfile()->remove("Recent File List");
    app.setLink(link);
    app.setLockKeysFactory([] { return std::make_unique<NoLockKeys>(); });
  }
  ~Documents() override {
    CTECSETView::setPrinterSetup({});
    if (app.frame()) app.frame()->setAttribute(Qt::WA_DeleteOnClose, false);
  }

  QString file(const QString& name, const QByteArray& content = "content") {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
  }

  static QStringList profileList() {
    const auto s = openProfile();
    s->beginGroup("Recent File List");
    QStringList list;
    for (const QString& key : s->childKeys()) list << key + "=" + s->value(key).toString();
    return list;
  }

  // Prints into pdf from now on; the number of pages of a printed PDF.
  void printTo(const QString& pdf) {
    CTECSETView::setPrinterSetup([pdf](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(pdf);
    });
  }
  static int pages(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QString data = QString::fromLatin1(f.readAll());
    return static_cast<int>(data.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
  }

  QTemporaryDir dir;
  apptest::CallLog link;
  CTECSETApp app;
};

TEST_F(Documents, FiveOpensLeaveTheLastFourMostRecentFirst) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  QStringList paths;
  for (int i = 1; i <= 5; ++i) {
    paths << file(QStringLiteral("f%1.txt").arg(i));
    ASSERT_TRUE(app.OpenDocumentFile(paths.last()));
  }
  app.ExitInstance();
  EXPECT_EQ(profileList(), (QStringList{"File1=" + paths[4], "File2=" + paths[3], "File3=" + paths[2],
                                        "File4=" + paths[1]}));
  CTECSETApp again;
  again.LoadStdProfileSettings(4);
  EXPECT_EQ(again.recentFiles(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
}

TEST_F(Documents, OpenThroughTheDialogReadsNothingAndNamesTheWindow) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  const QString path = file("board.cfg", "whatever is in it");
  auto seen = apptest::answerModals([&](QWidget* w) { apptest::chooseFile(w, path); });
  QTest::keyClick(app.frame(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].className, "QFileDialog");
  EXPECT_EQ(app.frame()->windowTitle(), "board.cfg - KT246 REVD ");
  EXPECT_EQ(app.recentFiles(), QStringList{path});
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), "whatever is in it");
  // The file dialog has gone and kept no history of its own: the profile is
  // all that the program leaves in the user's configuration.
  app.ExitInstance();
  QStringList stored;
  QDirIterator it(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) stored << QDir(config).relativeFilePath(it.next());
  EXPECT_EQ(stored, QStringList{"Local LUMO APPLICATION/KT246 REV D SETUP FOR TEC CONTROL.conf"});
}

TEST_F(Documents, OpenShowsTheMembersAgainWithoutResettingThem) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  CTECSETView* view = app.view();
  view->m_strPropBand = " 10.00";
  view->m_nUnits = 1;
  view->RefreshForm();
  apptest::ctl<QLineEdit>(*view, 1002)->setText("typed, never read");
  apptest::ctl<QComboBox>(*view, 1030)->setCurrentIndex(0);
  ASSERT_TRUE(app.OpenDocumentFile(file("again.txt")));
  EXPECT_EQ(apptest::ctl<QLineEdit>(*view, 1002)->text(), " 10.00");
  EXPECT_EQ(apptest::ctl<QComboBox>(*view, 1030)->currentIndex(), 1);
  EXPECT_EQ(view->m_strPropBand, " 10.00");
  EXPECT_TRUE(link.calls.empty());
}

TEST_F(Documents, RecentFilesKeepTheirNumbers) {
  const QString old = file("old.txt");
  {
    const auto profile = openProfile();
    profile->setValue("Recent File List/File2", old);
  }
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  app.ExitInstance();
  EXPECT_EQ(profileList(), QStringList{"File2=" + old}) << "written back under its own name";

  CTECSETApp again;
  again.setLink(link);
  again.setLockKeysFactory([] { return std::make_unique<NoLockKeys>(); });
  ASSERT_TRUE(again.InitInstance({"tecset"}));
  const QString fresh = file("fresh.txt");
  ASSERT_TRUE(again.OpenDocumentFile(fresh));
  again.ExitInstance();
  EXPECT_EQ(profileList(), (QStringList{"File1=" + fresh, "File3=" + old})) << "everything moves down one";
  again.frame()->setAttribute(Qt::WA_DeleteOnClose, false);
}

// Drops the effective user to nobody while it lives, so that a root test
// meets the permission checks that a technician meets.
struct AsNobody {
  AsNobody() : was(geteuid()) {
    if (was == 0 && seteuid(65534) != 0) ADD_FAILURE() << "seteuid";
  }
  ~AsNobody() {
    if (was == 0 && seteuid(0) != 0) ADD_FAILURE() << "seteuid back";
  }
  uid_t was;
};

TEST_F(Documents, AFileThatCannotBeOpenedIsNamedWithTheReasonAndChangesNothing) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString locked = file("locked.cfg");
  QFile::setPermissions(locked, QFileDevice::Permissions());
  QDir(dir.path()).mkdir("folder.cfg");
  struct Case {
    QString path;
    const char* reason;
    bool asNobody;
  } const cases[] = {
      {dir.filePath("missing.cfg"), "The file or its folder does not exist.", false},
      {dir.filePath("folder.cfg"), "This is a folder, not a file.", false},
      {locked, "Permission denied.", true},
      {"/dev/null", "This is not a file.", false},
  };
  for (const auto& c : cases) {
    auto seen = apptest::answerModals(apptest::pressOk);
    {
      std::optional<AsNobody> nobody;
      if (c.asNobody) nobody.emplace();
      EXPECT_FALSE(app.OpenDocumentFile(c.path)) << c.reason;
    }
    ASSERT_EQ(seen->size(), 1u) << c.reason;
    EXPECT_EQ((*seen)[0].title, "KT246 REV D SETUP FOR TEC CONTROL");
    EXPECT_EQ((*seen)[0].icon, QMessageBox::Warning);
    EXPECT_EQ((*seen)[0].text, "Failed to open document.\n\n" + c.path + "\n" + c.reason);
    EXPECT_EQ(app.frame()->windowTitle(), "  TEC CONTROL SETUP PROGRAM - KT246 REVD ");
    EXPECT_TRUE(app.recentFiles().isEmpty());
  }
}

TEST_F(Documents, AFileThatCannotBeSavedIsNamedWithTheReason) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("board.cfg", "kept");
  ASSERT_TRUE(app.OpenDocumentFile(path));
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  auto seen = apptest::answerModals(apptest::pressOk);
  {
    AsNobody nobody;
    app.frame()->OnCommand(ids::kFileSave);  // the document has its file: no dialog
  }
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].text, "Failed to save document.\n\n" + path + "\nPermission denied.");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(QFileInfo(path).size(), 4) << "nothing emptied";
}

TEST_F(Documents, SaveAsksForANameThenEmptiesTheFileWritingNothing) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("saved.txt", "old content");
  auto seen = apptest::answerModals(
      [&](QWidget* w) {
        if (qobject_cast<QFileDialog*>(w)) {
          apptest::chooseFile(w, path);
        } else if (auto* replace = qobject_cast<QMessageBox*>(w)) {
          replace->button(QMessageBox::Yes)->click();  // the file exists: replace it
        }
      },
      2);
  QTest::keyClick(app.frame(), Qt::Key_S, Qt::ControlModifier);
  apptest::waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000);
  ASSERT_GE(seen->size(), 1u);
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_EQ(app.frame()->windowTitle(), "saved.txt - KT246 REVD ");
  EXPECT_EQ(app.recentFiles(), QStringList{path});
  // Saved again without a dialog: the document has its file now.
  file("saved.txt", "more");
  auto none = apptest::answerModals(apptest::pressOk, 1, 300);
  QTest::keyClick(app.frame(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(Documents, AFileNameOnTheCommandLineOpensIt) {
  const QString path = file("start.txt");
  ASSERT_TRUE(app.InitInstance({"tecset", path}));
  EXPECT_EQ(app.frame()->windowTitle(), "start.txt - KT246 REVD ");
  EXPECT_EQ(app.recentFiles(), QStringList{path});
}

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

TEST_F(Documents, CtrlPPrintsOneBlankPageAfterTheDialog) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString pdf = dir.filePath("out.pdf");
  printTo(pdf);
  auto seen = apptest::answerModals([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
  QTest::keyClick(app.frame(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].className, "QPrintDialog");
  EXPECT_EQ(pages(pdf), 1);
}

TEST_F(Documents, CancellingThePrintDialogPrintsNothing) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString pdf = dir.filePath("none.pdf");
  printTo(pdf);
  auto seen = apptest::answerModals([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  app.frame()->OnCommand(ids::kFilePrint);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Documents, PrintSwitchPrintsWithoutDialogAndEnds) {
  const QString path = file("job.txt");
  const QString pdf = dir.filePath("direct.pdf");
  printTo(pdf);
  auto seen = apptest::answerModals([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }, 1, 500);
  EXPECT_FALSE(app.InitInstance({"tecset", "/p", path}));
  EXPECT_TRUE(seen->empty()) << "no dialog";
  EXPECT_EQ(pages(pdf), 1);
  EXPECT_FALSE(app.frame() && app.frame()->isVisible());
}

}  // namespace
