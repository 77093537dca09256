// The setup form without a window: the view's members, its handlers and
// operations, and the form services they call. The window's view derives
// from ViewCore and implements the services on its controls; tests derive a
// recording form. Everything runs on the window's one thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_backup.h"
#include "catalogue.h"
#include "control_ids.h"
#include "controller_link.h"
#include "core_clocks.h"
#include "pass_readings.h"
#include "settings_file.h"
#include "view_members.h"

namespace tecset {

// A setting whose value on the board differs from the form's, both as the
// form shows values.
struct SettingDifference {
  const Register* row;
  std::string formValue;
  std::string boardValue;
};

// What the user does with Compare with Board's verdict.
enum class ComparisonAnswer { Close, SendDifferences, ReadBoardValues };

// The values of the setting members as the form last showed or read them,
// to tell whether the form's settings changed since.
using SettingMembers = std::vector<std::string>;
SettingMembers SettingMembersOf(const ViewMembers& view);

class ViewCore : public ViewMembers {
 public:
  ViewCore(ControllerLink& link, const CoreClocks& clocks);
  virtual ~ViewCore() = default;
  ViewCore(const ViewCore&) = delete;
  ViewCore& operator=(const ViewCore&) = delete;

  // --- Form services, implemented by the window; all act at once. ---
  // Control to member with validation; returns success. The commands on the
  // whole form (Send All, Compare, Save, Print) stop at a failure.
  virtual bool ReadForm() = 0;
  // Member to control.
  virtual void RefreshForm() = 0;
  // Sets the status box (kIdStatusBox) to m_strStatus directly, without an exchange.
  virtual void ShowStatusNow() = 0;
  // Paints whatever waits to be painted before returning.
  virtual void RepaintNow() = 0;
  // Lamps kIdSamplingIndicator, kIdLowVoltageLamp, kIdOverCurrentLamp.
  virtual void SetLamp(int id, bool on) = 0;
  virtual bool IsLampOn(int id) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  // Starts the view's window timer; starting a timer id that runs restarts
  // it with the new period, so there is never more than one timer per id.
  virtual void StartTimer(int id, int periodMs) = 0;
  virtual void StopTimer(int id) = 0;
  // Advances the progress bar (kIdProgressBar) by its step, 10 of 100.
  virtual void StepProgress() = 0;
  virtual void SetProgressPos(int pos) = 0;
  // Refuses the entry of control: shows message (caption the application
  // name, exclamation icon, OK) and waits for OK, then puts the focus on the
  // control with its text selected.
  virtual void RefuseEntry(int control, const std::string& message) = 0;
  // Called after every sampling pass with what it read; the window hands the
  // readings on to whatever follows them.
  virtual void ReadingsTaken(const PassReadings& /*readings*/) {}
  // Shows what Compare with Board found: the settings that differ, or none;
  // and what the user chose to do with them.
  virtual ComparisonAnswer ShowComparison(const std::vector<SettingDifference>& differences) = 0;
  // Called after each port choice once m_bPortOpen holds the open result;
  // the window tells beside the status box why a port did not open.
  virtual void ExplainOpenResult() {}
  // Asks before a write (caption the application name, Yes and Cancel,
  // Cancel the default) and waits; true for Yes.
  virtual bool AskUser(const std::string& question) = 0;
  // Tells what became of a command (OK) and waits.
  virtual void TellUser(const std::string& text) = 0;
  // The status bar's word on the board: what failed and where, empty once a
  // transaction is sound again.
  virtual void ShowBoardMessage(const std::string& /*text*/) {}
  // A reading box whose last read failed keeps its value, shown stale (its
  // tool tip says when it was read) until a read of it succeeds again.
  virtual void ShowReadingStale(int /*control*/, bool /*stale*/, const std::string& /*toolTip*/) {}
  // The settings VERIFY DEFAULTS found differing from the defaults, by
  // caption, for the status box's tool tip and the status bar; empty for none.
  virtual void ShowDefaultsDifferences(const std::string& /*list*/) {}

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
  // Puts back what the board held before the last bulk write, from its backup.
  void OnUndoLastWrite();
  // Whether a bulk write has been made whose backup Undo can put back.
  bool CanUndoLastWrite() const { return !lastBackup_.empty(); }
  // The backup taken before the last bulk write; empty before the first.
  const std::string& LastBackup() const { return lastBackup_; }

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

  // A header row is due before the next data row of the data log: from the
  // start, and again after sampling starts or a pass finds the log disabled.
  bool m_bLogHeaderDue = true;

  // The sampling timer's period in ms from m_dSampleTime.
  int SamplingPeriodMs() const;
  // The link the operations talk through, for the tuning's own transactions.
  ControllerLink& link() { return link_; }

  // The raw values of group's settings as the members stand after a read of
  // the form; nothing after refusing the first entry that cannot be sent.
  // The refusal's message ends with outcome.
  std::optional<std::vector<std::int32_t>> TakeGroupValues(Group group, std::string_view outcome = "Nothing was sent.");
  // The settings of all three group writes, taken the same way; the
  // refusal ends with outcome.
  std::optional<Settings> TakeSettings(std::string_view outcome = "Nothing was saved.");
  // Puts settings into their members, as a read of the board would.
  void PutSettings(const Settings& settings);
  // The raw value a setting's box shows, when it is one the box cannot show
  // so that it reads back (ReadsBack) and the box still shows it as it came;
  // nothing otherwise.
  std::optional<std::int32_t> ShownUnreadable(const Register& row) const;

 private:
  // How the link answered lately, for the status bar's word on the board.
  enum class LinkTrouble { None, NoPort, NoReply, Garbled };

  // The board's settings read and kept in a backup before written goes to
  // the board, then the questions: how many settings it changes (none: the
  // board already holds them, and nothing is written), and a set point
  // outside the board's range. False, with the reason told, when the write
  // is not to be made. what names the command in the texts; undo says that
  // the write puts back the last backup.
  bool KeepBoardAndAsk(const std::string& what, const Settings& written, TransactionTally& tally, bool undo = false);
  // Writes settings in their order, sampling paused around them.
  void WriteSettings(const Settings& settings, TransactionTally& tally);
  // Before a TUNING write: FIXED SET TEMP. against the range the board
  // holds, read first when not known; false when it is not to be sent.
  bool ConfirmSetPoint(std::int32_t setPoint, TransactionTally& tally);
  // Compare's Send Differences to Board: the form's values of the settings
  // that differ, after the backup and the question.
  void SendDifferences(const std::vector<SettingDifference>& differences);
  // What a sound or failed transaction of an operation tells of the board:
  // the range it holds, and the status bar's word on the link, which a sound
  // transaction clears unless its operation has failed already.
  void NoteTransaction(const char* code, bool written, std::int32_t raw, const TransactionTally& tally);
  void NoteOutcome(Outcome outcome, const TransactionTally& tally);
  std::string BoardMessageText() const;
  // The reading boxes of a sampling pass, stale where their read failed.
  void NoteReadings(const PassReadings& readings);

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
  // SET TEMP LOW and HIGH RANGE as the board on the open port holds them,
  // from its last sound read or write of them; unknown after a port choice.
  std::optional<std::int32_t> boardSetLow_;
  std::optional<std::int32_t> boardSetHigh_;
  // The backup taken before the last bulk write, and that write's name.
  std::string lastBackup_;
  std::string lastWrite_;
  LinkTrouble trouble_ = LinkTrouble::None;
  std::string troubleSince_;  // HH:MM:SS of the first transaction without a reply
  // When each reading of a pass (in pass order) was last read soundly, and
  // whether its box shows it stale.
  std::array<std::optional<std::chrono::system_clock::time_point>, PassReadings::kCount> lastRead_{};
  std::array<bool, PassReadings::kCount> readingStale_{};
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
