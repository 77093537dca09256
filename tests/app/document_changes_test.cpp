// Edits are never dropped silently: the caption marks a modified document,
// and Open, Exit and closing the window ask to save it. Settings files look
// like files: the .tecset name proposed in the folder last used, the
// dialogs' filters, and Open Recent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app_fixture.h"
#include "main_frame.h"
#include "profile.h"
#include "resources.h"
#include "settings_file.h"
#include "tecset_app.h"
#include "tecset_doc.h"

using namespace tecset;
using apptest::ctl;

namespace {

// A settings file with FIXED SET TEMP. at value and the rest at the factory's.
QByteArray settingsWith(std::int32_t fixedSetTemp) {
  Settings settings;
  // The entries keep the address of their row, so the loop binds by reference. A copy would leave
  // every pointer dangling once its pass ends.
  for (const Register& row : SettingRows()) settings.push_back({&row, row.defaultRaw});
  // Relies on FIXED SET TEMP. being the first of SettingRows(). The raw value counts hundredths:
  // 1800 shows in the box as " 18.00".
  settings[0].raw = fixedSetTemp;
  return QByteArray::fromStdString(SettingsText(settings));
}

// Runs the program in the test process with link in place of a board, and with files in a folder
// of its own. A test calls InitInstance() first, since the frame, view and document it works on
// are used after that. It arms answerModals() before the command that opens a dialog, because the
// command does not return until the dialog is closed.
class DocumentChanges : public ::testing::Test {
 protected:
  DocumentChanges() {
    // The profile outlives the app, so a list left by an earlier test would turn up among the
    // entries that Open Recent shows.
    openProfile()->remove("Recent File List");
    app.setLink(link);
    app.setLockKeysFactory([] { return std::make_unique<apptest::LockKeysOff>(); });
  }
  ~DocumentChanges() override {
    // With this attribute set, Qt deletes the frame when it closes. It is cleared here, before the
    // member app is destroyed, so that a close during teardown deletes nothing by itself.
    if (app.frame()) app.frame()->setAttribute(Qt::WA_DeleteOnClose, false);
  }

  QString file(const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // WriteOnly truncates, so a name can be written again with fresh content. The file is closed
    // when f leaves scope, before the caller uses the path.
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
  }
  static QByteArray contentOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  // Types into FIXED SET TEMP. as the user does.
  void typeSetPoint(const QString& text) {
    auto* box = ctl<QLineEdit>(*app.view(), kIdFixedSetTemp);
    // Selecting everything makes the first key replace the old text. Key events make the box emit
    // textEdited(), which setText() would not do.
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  // Members are destroyed in reverse order: app goes first, while the link it was given and the
  // folder still exist.
  QTemporaryDir dir;
  apptest::CallLog link;
  CTECSETApp app;
};

TEST_F(DocumentChanges, TheCaptionMarksEditsAndWhatInitializeChanges) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString path = file("unit.tecset", settingsWith(2500));
  ASSERT_TRUE(app.OpenDocumentFile(path));
  // The blank at the end belongs to the title. The mark looked for below is a plain asterisk in
  // the string, as windowTitle() would return Qt's "[*]" placeholder unexpanded.
  EXPECT_EQ(app.frame()->windowTitle(), "unit.tecset - KT246 REVD ");
  EXPECT_FALSE(app.document()->IsModified());
  typeSetPoint("30");
  EXPECT_EQ(app.frame()->windowTitle(), "unit.tecset* - KT246 REVD ");

  // Saved: no longer modified. INITIALIZE then changes the form again.
  app.frame()->OnCommand(ids::kFileSave);
  EXPECT_EQ(app.frame()->windowTitle(), "unit.tecset - KT246 REVD ");
  // A value other than the 30 just saved, so that INITIALIZE has something to change in the form.
  link.values["50"] = 3100;
  app.view()->OnInitialize();
  EXPECT_EQ(app.frame()->windowTitle(), "unit.tecset* - KT246 REVD ");
  // A sampling pass alone changes no setting.
  ASSERT_TRUE(app.OpenDocumentFile(path));
  // Opening the file again has cleared the mark, so a change made by the pass would show.
  app.view()->OnTimer(kSamplingTimerId);
  EXPECT_FALSE(app.document()->IsModified());
}

// Open, Exit and the window's close each ask "Save changes to FILE?": Cancel
// keeps everything, Discard loses the edits, Save writes them first.
TEST_F(DocumentChanges, OpenExitAndCloseAskToSaveTheChanges) {
  enum class Way { Open, Exit, Close };
  // Nine rounds, each with its own app that hides the fixture's, because Exit and Close end the
  // frame. Both files are written anew each round, which undoes what a Save wrote before.
  for (const Way way : {Way::Open, Way::Exit, Way::Close}) {
    for (const auto answer : {QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Save}) {
      CTECSETApp app;
      app.setLink(link);
      app.setLockKeysFactory([] { return std::make_unique<apptest::LockKeysOff>(); });
      ASSERT_TRUE(app.InitInstance({"tecset"}));
      const QString path = file("unit.tecset", settingsWith(2500));
      const QString other = file("other.tecset", settingsWith(1800));
      ASSERT_TRUE(app.OpenDocumentFile(path));
      auto* box = ctl<QLineEdit>(*app.view(), kIdFixedSetTemp);
      box->selectAll();
      QTest::keyClicks(box, "30");
      const QString what = QStringLiteral("way %1 answer %2").arg(static_cast<int>(way)).arg(answer);

      // Room for two dialogs: the question and, for Open after Discard or Save, the file dialog.
      // Saving itself needs none, since the document already has its path.
      auto seen = apptest::answerModals(
          [&](QWidget* w) {
            if (auto* ask = qobject_cast<QMessageBox*>(w)) {
              ask->button(answer)->click();
            } else {
              apptest::chooseFile(w, other);
            }
          },
          2);
      // QPointer turns null when the frame is deleted, so the checks below can tell a deleted
      // frame from a hidden one.
      QPointer<CMainFrame> frame = app.frame();
      switch (way) {
        case Way::Open: app.OnFileOpen(); break;
        case Way::Exit: frame->OnCommand(ids::kAppExit); break;
        case Way::Close: frame->close(); break;
      }
      apptest::waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000);
      ASSERT_GE(seen->size(), 1u) << what.toStdString();
      EXPECT_EQ((*seen)[0].text, "Save changes to " + path + "?") << what.toStdString();
      EXPECT_EQ((*seen)[0].icon, QMessageBox::Warning);

      // The line break anchors the entry at the start of a line. The typed 30 is written as 30.00,
      // while a file not saved still holds 25.00.
      const bool saved = contentOf(path).contains("\n1c = 30.00 ");
      EXPECT_EQ(saved, answer == QMessageBox::Save) << what.toStdString();
      if (answer == QMessageBox::Cancel) {
        EXPECT_EQ(seen->size(), 1u) << "no file dialog";
        ASSERT_FALSE(frame.isNull()) << what.toStdString();
        EXPECT_TRUE(frame->isVisible()) << what.toStdString();
        EXPECT_EQ(box->text(), "30") << what.toStdString();
        EXPECT_EQ(app.document()->GetPathName(), path);
        EXPECT_TRUE(app.document()->IsModified());
        EXPECT_EQ(link.count("close"), 0) << "the port stays as it was";
      } else if (way == Way::Open) {
        EXPECT_EQ(app.document()->GetPathName(), other) << what.toStdString();
        EXPECT_EQ(box->text(), " 18.00") << what.toStdString();
        EXPECT_FALSE(app.document()->IsModified());
      } else {
        // Both outcomes count as closed: the frame may already be deleted, or hidden with its
        // deletion still pending.
        EXPECT_TRUE(frame.isNull() || !frame->isVisible()) << what.toStdString();
      }
      if (!frame.isNull()) frame->setAttribute(Qt::WA_DeleteOnClose, false);
      // Clears the mark so that this app's teardown finds no edits to ask about.
      app.document()->SetModifiedFlag(false);
      // link is shared by all rounds. A "close" logged in one of them would otherwise be counted
      // in the next Cancel round.
      link.calls.clear();
    }
  }
}

TEST_F(DocumentChanges, SaveProposesThePortAndDateInTheFolderLastUsed) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  ASSERT_TRUE(app.OpenDocumentFile(file("earlier.tecset", settingsWith(2500))));
  app.OnFileNew();
  // The index counts from 0, so 2 is COM3. setCurrentIndex() does not emit activated(), the signal
  // for a choice made by the user.
  ctl<QComboBox>(*app.view(), kIdComPort)->setCurrentIndex(2);  // COM3, shown without opening it
  const QString proposed = QStringLiteral("COM3 %1.tecset").arg(QDate::currentDate().toString("yyyy-MM-dd"));
  QString named, folder;
  QStringList filters;
  auto seen = apptest::answerModals([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // fileNameEdit is the object name inside Qt's own file dialog; a native dialog has no such
    // child.
    named = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    folder = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    apptest::chooseFile(w, dir.filePath("unit7"));  // typed without the extension
  });
  app.frame()->OnCommand(ids::kFileSave);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ(named, proposed);
  EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
  EXPECT_EQ(filters, (QStringList{"Settings files (*.tecset)", "All files (*)"}));
  // The name typed as "unit7" gets the suffix added.
  EXPECT_EQ(app.document()->GetPathName(), dir.filePath("unit7.tecset"));
  EXPECT_TRUE(contentOf(dir.filePath("unit7.tecset")).startsWith("KT246 SETTINGS 1\n"));

  // Open starts in the same folder with the same filters; a file without the
  // extension still opens.
  const QString plain = file("plain", settingsWith(1500));
  seen = apptest::answerModals([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    folder = dialog->directory().absolutePath();
    apptest::chooseFile(w, plain);
  });
  app.frame()->OnCommand(ids::kFileOpen);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ(filters, (QStringList{"Settings files (*.tecset)", "All files (*)"}));
  EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
  EXPECT_EQ(app.document()->GetPathName(), plain);
}

TEST_F(DocumentChanges, OpenRecentOffersTheListAndClearEmptiesIt) {
  ASSERT_TRUE(app.InitInstance({"tecset"}));
  const QString first = file("first.tecset", settingsWith(2000));
  const QString second = file("second.tecset", settingsWith(2100));
  ASSERT_TRUE(app.OpenDocumentFile(first));
  ASSERT_TRUE(app.OpenDocumentFile(second));
  QMenu* recent = app.frame()->recentFilesMenu();
  ASSERT_NE(recent, nullptr);
  const auto entries = [recent] {
    // Emitted by hand because the menu is brought up to date when it is about to show. The actions
    // indexed further down are those of the latest entries() call.
    emit recent->aboutToShow();
    QStringList texts;
    for (QAction* a : recent->actions()) texts << (a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " (off)"));
    return texts;
  };
  EXPECT_EQ(entries(), (QStringList{"&1 " + second, "&2 " + first, "-", "&Clear"}));

  // An entry opens its file, asking first for the changes of the document.
  typeSetPoint("30");
  auto seen = apptest::answerModals(
      [](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Discard)->click(); });
  // Index 1 is the second entry, here first. Opening it moves it to the top of the list instead of
  // adding it twice.
  recent->actions()[1]->trigger();
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ(app.document()->GetPathName(), first);
  EXPECT_EQ(ctl<QLineEdit>(*app.view(), kIdFixedSetTemp)->text(), " 20.00");
  EXPECT_EQ(entries(), (QStringList{"&1 " + first, "&2 " + second, "-", "&Clear"}));

  // A file that no longer opens leaves the list.
  QFile::remove(second);
  seen = apptest::answerModals(apptest::pressOk);
  recent->actions()[1]->trigger();
  EXPECT_EQ(seen->size(), 1u) << "the file-error message";
  EXPECT_EQ(entries(), (QStringList{"&1 " + first, "-", "&Clear"}));

  // Found by object name, since its position depends on how many files are listed.
  for (QAction* a : recent->actions()) {
    if (a->objectName() == "clearRecentFiles") a->trigger();
  }
  EXPECT_EQ(entries(), (QStringList{"No recent files (off)", "-", "&Clear (off)"}));
  // ExitInstance() writes the list to the profile. An emptied list has to remove the old keys too,
  // or the files would be back at the next start.
  app.ExitInstance();
  const auto profile = openProfile();
  profile->beginGroup("Recent File List");
  EXPECT_TRUE(profile->childKeys().isEmpty());
}

}  // namespace
