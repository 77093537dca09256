// Every operation that talks to the controller, over the setup program's own
// link and a real pseudo-terminal, against kt246-sim sound and in each of its
// fault modes: the frames sent (an operation stops at a dead line), what the
// members hold afterwards (a failed read changes nothing), the status, and
// the data log row of a pass.
#include <gtest/gtest.h>

#include "comm_fault_cases.h"
#include "recording.h"
#include "sim_fixture.h"

using faultcases::FaultCase;
using faultcases::Operation;

namespace {

class FaultsInTheCore : public ::testing::TestWithParam<FaultCase> {
 protected:
  FaultsInTheCore() { clocks_.timingAdditions = 1000; }
  ~FaultsInTheCore() override { tecset::SetupProgramLink().closecom(); }

  coretest::Journal journal;
  tecset::CoreClocks clocks_ = tecset::ProgramClocks();
  coretest::RecordingForm form{journal, tecset::SetupProgramLink(), clocks_};
};

TEST_P(FaultsInTheCore, FramesMembersStatusAndLog) {
  const FaultCase& c = GetParam();
  const faultcases::OperationFrames& op = faultcases::FramesOf(c.op);
  kt246test::Simulator sim(c.simArgs);
  form.m_strComPort = sim.devicePath();
  form.OnSelchangeComPort();
  ASSERT_EQ(form.m_bPortOpen, 1);

  if (op.reads) {
    for (const std::string& code : op.codes) faultcases::PutSentinel(form, code);
  }
  form.m_strStatus = "before";
  switch (c.op) {
    case Operation::Initialize: form.OnInitialize(); break;
    case Operation::SendTuning:
      form.m_strFixedSetTemp = "25";
      form.m_strPropBand = "10";
      form.m_strIntegralGain = "0";
      form.m_strDerivativeGain = "0";
      form.m_strControlDeadband = "2";
      form.OnSendTuning();
      EXPECT_EQ(form.m_strFixedSetTemp, "25") << "a write leaves the boxes as typed";
      break;
    case Operation::DownloadDefaults: {
      form.m_strFixedSetTemp = "99";
      form.OnDownloadDefaults();
      // Once the board's settings are kept, the defaults show, whatever the line did.
      const bool kept = c.frames.size() > op.readsFirst;
      EXPECT_EQ(form.m_strFixedSetTemp, kept ? " 25.00" : "99");
      EXPECT_EQ(form.m_nSensorType, kept ? 1 : -1);
      break;
    }
    case Operation::VerifyDefaults: form.OnVerifyDefaults(); break;
    case Operation::CommCheck: form.OnCommCheck(); break;
    case Operation::SamplingPass:
      form.m_bLogEnable = 1;
      form.m_bLogSetTemp = form.m_bLogTemp = form.m_bLogOutput = form.m_bLogInput2 = 1;
      form.OnSample();
      form.m_bLogHeaderDue = false;  // the header is written: this pass writes a data row
      form.OnTimer(tecset::kSamplingTimerId);
      break;
  }

  EXPECT_EQ(faultcases::Codes(sim.frames()), c.frames);
  EXPECT_EQ(form.m_strStatus, c.status.value_or("before"));
  EXPECT_EQ(form.progress, 0);
  if (op.reads) {
    for (std::size_t i = 0; i < op.codes.size(); ++i) {
      EXPECT_EQ(faultcases::StillSentinel(form, op.codes[i]), i >= c.soundFirst) << "read " << op.codes[i];
    }
  }
  if (c.op == Operation::SamplingPass) {
    ASSERT_EQ(form.passes.size(), 1u);
    for (std::size_t i = 0; i < op.codes.size(); ++i) {
      EXPECT_EQ(form.passes[0].raw[i].has_value(), i < c.soundFirst) << "reading " << op.codes[i];
    }
    // One row, its four fields in place; those of failed or unmade reads empty.
    EXPECT_EQ(faultcases::EmptyLogFields(form.m_strLog), faultcases::FailedLogFields(c)) << form.m_strLog;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultsInTheCore, ::testing::ValuesIn(faultcases::AllCases()),
                         faultcases::TestName<::testing::TestParamInfo<FaultCase>>);

}  // namespace
