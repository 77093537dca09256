// The same table of operations and kt246-sim faults as the core's, through
// the real window: buttons clicked, the boxes and the status box afterwards,
// the DATA LOG BOX of a pass.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app_fixture.h"
#include "comm_fault_cases.h"
#include "tecset_app.h"
#include "tecset_on_sim.h"
#include "tecset_doc.h"

using namespace tecset;
using apptest::ctl;
using faultcases::FaultCase;
using faultcases::Operation;

namespace {

class FaultsInTheWindow : public ::testing::TestWithParam<FaultCase>, public apptest::TecsetOnSim {
 protected:
  FaultsInTheWindow() : TecsetOnSim(GetParam().simArgs) {}

  void click(int id) { QTest::mouseClick(view->control(id), Qt::LeftButton); }

};

TEST_P(FaultsInTheWindow, FramesBoxesStatusAndLog) {
  ASSERT_TRUE(started);
  const FaultCase& c = GetParam();
  const faultcases::OperationFrames& op = faultcases::FramesOf(c.op);
  auto* ports = ctl<QComboBox>(*view, kIdComPort);
  ports->setFocus();
  QTest::keyClick(ports, Qt::Key_Down);  // COM1
  ASSERT_EQ(view->m_bPortOpen, 1);

  // What the boxes show before the operation.
  if (op.reads) {
    for (const std::string& code : op.codes) faultcases::PutSentinel(*view, code);
  }
  view->m_strStatus = "before";
  view->RefreshForm();
  // The questions before a write are answered Yes; what became of it, OK.
  auto answered = apptest::answerModals(
      [](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->button(QMessageBox::Yes)) {
          box->button(QMessageBox::Yes)->click();
        } else {
          apptest::pressOk(w);
        }
      },
      3);
  switch (c.op) {
    case Operation::Initialize: click(kIdInitialize); break;
    case Operation::SendTuning:
      for (int id : {kIdFixedSetTemp, kIdPropBand, kIdIntegralGain, kIdDerivativeGain, kIdControlDeadband})
        ctl<QLineEdit>(*view, id)->setText("2");
      click(kIdSendTuning);
      EXPECT_EQ(ctl<QLineEdit>(*view, kIdFixedSetTemp)->text(), "2") << "a write leaves the boxes as typed";
      break;
    case Operation::DownloadDefaults: {
      click(kIdDownloadDefaults);
      // Once the board's settings are kept, the defaults show, whatever the line did.
      const bool kept = c.frames.size() > op.readsFirst;
      EXPECT_EQ(ctl<QLineEdit>(*view, kIdFixedSetTemp)->text(), kept ? " 25.00" : "")
          << "the defaults show, whatever the line did";
      EXPECT_EQ(ctl<QComboBox>(*view, kIdSensorType)->currentText(), kept ? "THERMISTOR 2 15K" : "");
      break;
    }
    case Operation::VerifyDefaults: click(kIdVerifyDefaults); break;
    case Operation::CommCheck: click(kIdCommCheck); break;
    case Operation::SamplingPass:
      for (int id : {kIdLogBoxEnable, kIdLogSetTemp, kIdLogTemp, kIdLogOutput, kIdLogInput2}) click(id);
      ctl<QLineEdit>(*view, kIdSampleTime)->setText("60");  // no expiry while the test runs
      click(kIdSample);
      view->m_bLogHeaderDue = false;  // the header is written: this pass writes a data row
      view->OnTimer(kSamplingTimerId);
      click(kIdSample);
      break;
  }

  EXPECT_EQ(faultcases::Codes(sim.frames()), c.frames);
  EXPECT_EQ(ctl<QLineEdit>(*view, kIdStatusBox)->text().toStdString(), c.status.value_or("before"));
  if (op.reads) {
    for (std::size_t i = 0; i < op.codes.size(); ++i) {
      EXPECT_EQ(faultcases::StillSentinel(*view, op.codes[i]), i >= c.soundFirst) << "read " << op.codes[i];
      const Register& row = *FindByReadCode(op.codes[i].c_str());
      if (row.member.text) {
        EXPECT_EQ(ctl<QLineEdit>(*view, row.control)->text().toStdString(), view->*row.member.text)
            << "the box of " << row.caption << " shows its member";
      }
    }
  }
  if (c.op == Operation::SamplingPass) {
    EXPECT_EQ(faultcases::EmptyLogFields(view->m_strLog), faultcases::FailedLogFields(c)) << view->m_strLog;
    EXPECT_EQ(ctl<QPlainTextEdit>(*view, kIdLog)->toPlainText(),
              QString::fromStdString(view->m_strLog).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultsInTheWindow, ::testing::ValuesIn(faultcases::AllCases()),
                         faultcases::TestName<::testing::TestParamInfo<FaultCase>>);

}  // namespace
