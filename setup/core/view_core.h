// The setup form without a window: the view's members, its handlers and
// operations, and the form services they call. The window's view derives
// from ViewCore and implements the services on its controls; tests derive a
// recording form. Everything runs on the window's one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "control_ids.h"
#include "controller_link.h"
#include "core_clocks.h"
#include "pass_readings.h"
#include "settings_file.h"
#include "view_members.h"

namespace tecset {

// A header row is due before the next data row of the data log; one for the
// whole program.
extern bool g_bLogHeaderDue;

// A setting whose value on the board differs from the form's, both as the
// form shows values.
struct SettingDifference {
  const Register* row;
  std::string formValue;
  std::string boardValue;
};

class ViewCore : public ViewMembers {
 public:
  explicit ViewCore(ControllerLink& link = SetupProgramLink(), const CoreClocks& clocks = ProgramClocks());
  virtual ~ViewCore() = default;
  ViewCore(const ViewCore&) = delete;
  ViewCore& operator=(const ViewCore&) = delete;

  // --- Form services, implemented by the window; all act at once. ---
  // Control to member with validation; returns success. The commands on the
  // whole form (Send All, Compare, Save, Print) stop at a failure.
  virtual bool ReadForm() = 0;
  // Member to control.
  virtual void RefreshForm() = 0;
  // Sets the status box (1043) to m_strStatus directly, without an exchange.
  virtual void ShowStatusNow() = 0;
  // Paints whatever waits to be painted before returning.
  virtual void RepaintNow() = 0;
  // Lamps 1053, 1055, 1056.
  virtual void SetLamp(int id, bool on) = 0;
  virtual bool IsLampOn(int id) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  // Starts the view's window timer; starting a timer id that runs restarts
  // it with the new period, so there is never more than one timer per id.
  virtual void StartTimer(int id, int periodMs) = 0;
  virtual void StopTimer(int id) = 0;
  // Advances the progress bar (1038) by its step, 10 of 100.
  virtual void StepProgress() = 0;
  virtual void SetProgressPos(int pos) = 0;
  // Refuses the entry of control: shows message (caption the application
  // name, exclamation icon, OK) and waits for OK, then puts the focus on the
  // control with its text selected.
  virtual void RefuseEntry(int control, const std::string& message) = 0;
  // Called after every sampling pass with what it read; the window hands the
  // readings on to whatever follows them.
  virtual void ReadingsTaken(const PassReadings& /*readings*/) {}
  // Shows what Compare with Board found: the settings that differ, or none.
  virtual void ShowComparison(const std::vector<SettingDifference>& differences) = 0;
  // Called after each port choice once m_bPortOpen holds the open result;
  // the window tells beside the status box why a port did not open.
  virtual void ExplainOpenResult() {}

  // --- Handlers, routed from the form's controls and timer. ---
  void OnInitialize();
  void OnSample();
  void OnSelchangeComPort();
  void OnSendTuning();
  void OnSendCalibrate();
  void OnSendConfigure();
  void OnDownloadDefaults();
  void OnVerifyDefaults();
  void OnTimer(int id);
  void OnEepromWriteEnable();
  void OnSendLatchClear();
  void OnCommCheck();
  void OnSendSetRange();
  void OnEnableCalibration();
  void OnSendGain();
  // The Settings menu's commands on the board.
  void OnSendAll();
  void OnCompareWithBoard();

  // --- Operations behind the handlers. Those that make transactions
  // return how they went; an operation stops at a dead line. ---
  void RunSpeedTest();
  TransactionTally ReadAllParameters();
  TransactionTally SendTuningGroup();
  TransactionTally SendCalibrateGroup();
  TransactionTally SendConfigureGroup();
  void SampleOnce();
  void SuspendSampling();
  void ResumeSampling();

  // The sampling timer's period in ms from m_dSampleTime.
  int SamplingPeriodMs() const;
  // The link the operations talk through, for the tuning's own transactions.
  ControllerLink& link() { return link_; }

  // The raw values of group's settings as the members stand after a read of
  // the form; nothing after refusing the first entry that cannot be sent.
  // The refusal's message ends with outcome.
  std::optional<std::vector<std::int32_t>> TakeGroupValues(Group group, std::string_view outcome = "Nothing was sent.");
  // The settings of all three group writes, taken the same way, for a
  // settings file: a refusal ends "Nothing was saved."
  std::optional<Settings> TakeSettings();
  // Puts settings into their members, as a read of the board would.
  void PutSettings(const Settings& settings);
  // The raw value a setting's box shows, when it is one the box cannot show
  // so that it reads back (ReadsBack) and the box still shows it as it came;
  // nothing otherwise.
  std::optional<std::int32_t> ShownUnreadable(const Register& row) const;

 private:
  // The busy frame around INITIALIZE, the three Send Box Values and the
  // Settings menu's commands on the board.
  void RunBusy(const std::function<TransactionTally()>& work);
  // Send Box Values of a group: its entries checked, then the busy frame.
  void SendBoxValues(Group group);
  // Writes group's settings unless the line is already dead.
  void SendGroup(Group group, TransactionTally& tally);
  // One transaction, noted in tally; a read's raw value only when sound.
  std::optional<std::int32_t> ReadRaw(const char* code, TransactionTally& tally);
  void WriteRaw(const char* code, std::int32_t raw, TransactionTally& tally);
  // A value read or opened into its member, noted when it does not read back.
  void ShowRaw(const Register& row, std::int32_t raw);
  // A failed transaction of a service command shows in the status box.
  void ReportServiceWrite(const TransactionTally& tally);
  // Sampling off, as SAMPLE switches it off.
  void StopSampling();
  // The close of CommCheck and VERIFY DEFAULTS: the verdict in m_strStatus
  // shown, sampling resumed, the form refreshed.
  void ShowVerdictAndResume();

  ControllerLink& link_;
  const CoreClocks& clocks_;
  // A sampling pass is running (a pass can be asked for again from inside
  // the modal loop of a validation message of its own read of the form).
  bool passRunning_ = false;
  // The settings whose box shows a value that does not read back (a
  // fiftieths register at raw 2^30 shows -21474836.48, which is -2^30): the
  // raw value and the text it was shown as, so that no write, file or
  // comparison takes the text for the value.
  struct Unreadable {
    const Register* row;
    std::int32_t raw;
    std::string text;
  };
  std::vector<Unreadable> unreadable_;
};

}  // namespace tecset
