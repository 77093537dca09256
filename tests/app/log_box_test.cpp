// The DATA LOG BOX: what the member and the box hold after each exchange is
// what full exchanges would give, while only the new text is moved.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "app_fixture.h"
#include "log_box.h"

using namespace tecset;
using apptest::ctl;

namespace {

class LogBoxTest : public ::testing::Test {
 protected:
  apptest::CallLog link;
  std::unique_ptr<CTECSETView> view = apptest::makeView(link);
  QPlainTextEdit* box = ctl<QPlainTextEdit>(*view, kIdLog);
};

TEST_F(LogBoxTest, RowsEndInCrLfInTheMemberAndShowAsLines) {
  view->m_strLog = "SET\tTEMP1\r\n 25.00\t 24.10\r\n";
  view->RefreshForm();
  EXPECT_EQ(box->toPlainText(), "SET\tTEMP1\n 25.00\t 24.10\n");
  view->m_strLog.clear();
  view->ReadForm();
  EXPECT_EQ(view->m_strLog, "SET\tTEMP1\r\n 25.00\t 24.10\r\n");
}

TEST_F(LogBoxTest, EachExchangeGivesWhatAFullExchangeWould) {
  // Steps: what the core or the user does, then the exchange, then what
  // member and box must hold.
  view->show();
  view->m_strLog = "A\r\n";
  view->RefreshForm();
  view->m_strLog += "B\r\n";  // appended by a pass
  view->RefreshForm();
  EXPECT_EQ(box->toPlainText(), "A\nB\n");

  // The user types at the end; the next read takes it.
  box->moveCursor(QTextCursor::End);
  QTest::keyClicks(box, "typed");
  view->ReadForm();
  EXPECT_EQ(view->m_strLog, "A\r\nB\r\ntyped");
  view->m_strLog += "\r\nC\r\n";
  view->RefreshForm();
  EXPECT_EQ(box->toPlainText(), "A\nB\ntyped\nC\n");

  // The user deletes everything; the member follows.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  view->ReadForm();
  EXPECT_EQ(view->m_strLog, "");

  // The member replaced by something that is not a continuation.
  view->m_strLog = "X\r\nY\r\n";
  view->RefreshForm();
  view->m_strLog = "Z\r\n";
  view->RefreshForm();
  EXPECT_EQ(box->toPlainText(), "Z\n");

  // A member changed behind the box's back is put back by a read, as a full
  // read would: the member takes the box's text.
  view->m_strLog = "changed";
  view->ReadForm();
  EXPECT_EQ(view->m_strLog, "Z\r\n");
}

TEST_F(LogBoxTest, NewRowsFollowAViewAtTheEndAndLeaveOneScrolledBack) {
  view->resize(900, 900);
  view->show();
  std::string log;
  for (int i = 0; i < 200; ++i) log += "row " + std::to_string(i) + "\r\n";
  view->m_strLog = log;
  view->RefreshForm();
  auto* bar = box->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);

  bar->setValue(bar->maximum());  // the user watches the end
  view->m_strLog += "row 200\r\n";
  view->RefreshForm();
  EXPECT_EQ(bar->value(), bar->maximum()) << "the new row goes beyond the edge and the box follows";

  QTextCursor selection(box->document());  // the user selects and reads back
  selection.setPosition(5);
  selection.setPosition(9, QTextCursor::KeepAnchor);
  box->setTextCursor(selection);
  bar->setValue(10);
  view->m_strLog += "row 201\r\n";
  view->RefreshForm();
  EXPECT_EQ(bar->value(), 10);
  EXPECT_EQ(box->textCursor().selectionStart(), 5);
  EXPECT_EQ(box->textCursor().selectionEnd(), 9);
  EXPECT_TRUE(box->toPlainText().endsWith("row 199\nrow 200\nrow 201\n"));
}

}  // namespace
