// The tuning's line in the setup program: single transactions over the
// view's link, and TUNING's path through the form, as TUNING's Send Box
// Values sends it: the five settings go into their members and the TUNING
// group write sends them. The form then shows what the board holds.
#pragma once

#include "tuning_line.h"
#include "view_core.h"

namespace tecset {

class FormTuningLine : public TuningLine {
 public:
  explicit FormTuningLine(ViewCore& view) : view_(view) {}
  LineReply Read(const char* readCode) override;
  LineReply Write(const char* writeCode, std::int32_t raw) override;
  LineOutcome WriteTuning(const TuningSettings& settings) override;

 private:
  ViewCore& view_;
};

}  // namespace tecset
