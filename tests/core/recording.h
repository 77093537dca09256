// A recording link and a recording form that write one journal, so a test
// sees the form services and the transactions in the order they happened.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controller_link.h"
#include "core_clocks.h"
#include "view_core.h"

namespace coretest {

using Journal = std::vector<std::string>;

// The journal's entries for the form services that name a control.
inline std::string LampEntry(int control, bool on) { return "lamp " + std::to_string(control) + (on ? " on" : " off"); }
inline std::string EnableEntry(int control, bool enable) {
  return "enable " + std::to_string(control) + (enable ? " 1" : " 0");
}
inline std::string RefusalEntry(int control, const std::string& message) {
  return "refuse " + std::to_string(control) + " " + message;
}

// Answers reads from a table of raw values (0 for any code not in it) and
// records every call as "open NAME", "close", "read CODE", "write CODE=VALUE".
// A transaction fails as faults says for its code, and receives nothing from
// the deadAfter'th transaction on; a failed one answers 0.
class RecordingLink : public tecset::ControllerLink {
 public:
  explicit RecordingLink(Journal& journal) : journal_(journal) {}

  std::map<std::string, std::int32_t> values;
  std::map<std::string, tecset::Outcome> faults;
  int deadAfter = -1;  // -1: never
  int openResult = 1;
  std::uint8_t ecodeAfterRead = 0;
  // Runs at each write, once it is recorded.
  std::function<void()> onWrite;

  int opencom(const char* name) override {
    journal_.push_back(std::string("open ") + name);
    return openResult;
  }
  int closecom() override {
    journal_.push_back("close");
    return 0;
  }
  std::int32_t getcomval(const char* code) override {
    journal_.push_back(std::string("read ") + code);
    if (Fail(code)) return 0;
    ecode_ = ecodeAfterRead;
    const auto it = values.find(code);
    return it == values.end() ? 0 : it->second;
  }
  std::int32_t setint(const char* code, std::int32_t value) override {
    journal_.push_back(std::string("write ") + code + "=" + std::to_string(value));
    if (onWrite) onWrite();
    if (Fail(code)) return 0;
    return value;
  }
  std::uint8_t ecode() override { return ecode_; }
  std::size_t received() override { return received_; }

 private:
  // Sets the outcome of this transaction; true when it failed.
  bool Fail(const char* code) {
    tecset::Outcome outcome = tecset::Outcome::Sound;
    if (const auto it = faults.find(code); it != faults.end()) outcome = it->second;
    if (deadAfter >= 0 && transactions_++ >= deadAfter) outcome = tecset::Outcome::NoReply;
    ecode_ = outcome == tecset::Outcome::Sound ? 0 : 1;
    received_ = outcome == tecset::Outcome::NoReply ? 0 : outcome == tecset::Outcome::Failed ? 10 : 12;
    return outcome != tecset::Outcome::Sound;
  }

  Journal& journal_;
  std::uint8_t ecode_ = 0;
  std::size_t received_ = 12;
  int transactions_ = 0;
};

// Records every service; models lamps, timers by id (a start of a running id
// restarts it) and the progress bar. onReadForm stands for what the user or
// a validation message does inside a read of the form; onRefreshForm sees the
// members as a refresh puts them into the controls.
class RecordingForm : public tecset::ViewCore {
 public:
  RecordingForm(Journal& journal, tecset::ControllerLink& link, const tecset::CoreClocks& clocks)
      : ViewCore(link, clocks), journal_(journal) {}

  std::function<void()> onReadForm;
  std::function<void()> onRefreshForm;
  bool readFormResult = true;  // what every read of the form reports
  std::vector<tecset::PassReadings> passes;  // what each sampling pass handed on
  std::vector<std::vector<tecset::SettingDifference>> comparisons;  // what each Compare with Board showed
  tecset::ComparisonAnswer comparisonAnswer = tecset::ComparisonAnswer::Close;
  std::vector<bool> answers;  // what the questions are answered in turn; Yes once they run out
  std::vector<std::string> boardMessages;  // each word on the board in turn
  std::map<int, std::string> staleReadings;  // reading box -> its tool tip, while it is stale
  std::string defaultsDifferences;
  std::map<int, bool> lamps;
  std::map<int, int> timers;  // id -> period in ms
  std::map<int, bool> enabled;
  int progress = 0;

  bool ReadForm() override {
    journal_.push_back("readform");
    if (onReadForm) onReadForm();
    return readFormResult;
  }
  void RefreshForm() override {
    journal_.push_back("refresh");
    if (onRefreshForm) onRefreshForm();
  }
  void ShowStatusNow() override { journal_.push_back("status " + m_strStatus); }
  void RepaintNow() override { journal_.push_back("repaint"); }
  void SetLamp(int id, bool on) override {
    journal_.push_back(LampEntry(id, on));
    lamps[id] = on;
  }
  bool IsLampOn(int id) override { return lamps[id]; }
  void EnableControl(int id, bool enable) override {
    journal_.push_back(EnableEntry(id, enable));
    enabled[id] = enable;
  }
  void StartTimer(int id, int periodMs) override {
    journal_.push_back("start " + std::to_string(id) + " " + std::to_string(periodMs));
    timers[id] = periodMs;
  }
  void StopTimer(int id) override {
    journal_.push_back("stop " + std::to_string(id));
    timers.erase(id);
  }
  void StepProgress() override {
    journal_.push_back("step");
    progress += 10;
  }
  void SetProgressPos(int pos) override {
    journal_.push_back("progress " + std::to_string(pos));
    progress = pos;
  }
  void RefuseEntry(int control, const std::string& message) override {
    journal_.push_back(RefusalEntry(control, message));
  }
  void ReadingsTaken(const tecset::PassReadings& readings) override { passes.push_back(readings); }
  tecset::ComparisonAnswer ShowComparison(const std::vector<tecset::SettingDifference>& differences) override {
    journal_.push_back("compare " + std::to_string(differences.size()));
    comparisons.push_back(differences);
    return comparisonAnswer;
  }
  // A backup's name, which carries the time, is journalled as BACKUP.
  bool AskUser(const std::string& question) override {
    std::string text = question;
    const std::string folder = tecset::BackupFolder() + "/";
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
      const std::size_t end = text.find(tecset::kSettingsExtension, at);
      if (end == std::string::npos) break;
      text.replace(at, end + std::string(tecset::kSettingsExtension).size() - at, "BACKUP");
    }
    journal_.push_back("ask " + text);
    if (asked_ >= answers.size()) return true;
    return answers[asked_++];
  }
  void TellUser(const std::string& text) override { journal_.push_back("tell " + text); }
  void ShowBoardMessage(const std::string& text) override { boardMessages.push_back(text); }
  void ShowReadingStale(int control, bool stale, const std::string& toolTip) override {
    if (stale) {
      staleReadings[control] = toolTip;
    } else {
      staleReadings.erase(control);
    }
  }
  void ShowDefaultsDifferences(const std::string& list) override { defaultsDifferences = list; }

 private:
  Journal& journal_;
  std::size_t asked_ = 0;
};

// Clocks for tests: the wall clock returns the scripted readings in turn,
// the elapsed clock stands still except that a wait moves it to the reading
// waited for, and the workload only counts its additions.
struct FakeClocks {
  static inline std::vector<std::int64_t> wallReadings;
  static inline std::size_t wallIndex = 0;
  static inline std::int64_t elapsed = 0;  // nanoseconds
  static inline Journal* journal = nullptr;  // where "wall", "elapsed", "wait N" and "workload N" go

  static void Note(const std::string& event) {
    if (journal) journal->push_back(event);
  }
  static std::int64_t Wall() {
    Note("wall");
    return wallReadings.at(wallIndex++);
  }
  static std::int64_t Elapsed() {
    Note("elapsed");
    return elapsed;
  }
  static void WaitUntil(std::int64_t nanoseconds) {
    Note("wait " + std::to_string(nanoseconds));
    elapsed = std::max(elapsed, nanoseconds);
  }
  static void Workload(std::uint64_t additions) { Note("workload " + std::to_string(additions)); }

  static tecset::CoreClocks Make(std::vector<std::int64_t> wall = {100, 100}) {
    wallReadings = std::move(wall);
    wallIndex = 0;
    elapsed = 1000 * tecset::kNanosecondsPerSecond;
    journal = nullptr;
    return {Wall, Elapsed, WaitUntil, Workload, 1000};
  }
};

// One recording form over one recording link, with fake clocks.
struct Rig {
  Journal journal;
  RecordingLink link{journal};
  tecset::CoreClocks clocks = FakeClocks::Make();
  RecordingForm form{journal, link, clocks};

  ~Rig() { FakeClocks::journal = nullptr; }

  // Makes the fake clocks and workload write into the journal too.
  void RecordClocks() { FakeClocks::journal = &journal; }

  // The journal so far, emptied.
  Journal Take() {
    Journal taken;
    taken.swap(journal);
    return taken;
  }
};

// The journal's entries that begin with prefix, without it.
inline Journal Only(const Journal& journal, const std::string& prefix) {
  Journal picked;
  for (const std::string& entry : journal) {
    if (entry.starts_with(prefix)) picked.push_back(entry.substr(prefix.size()));
  }
  return picked;
}

// The factory settings, on the board and in the form; the journal emptied.
inline void Defaults(Rig& rig) {
  tecset::Settings settings;
  for (const tecset::Register& row : tecset::SettingRows()) {
    settings.push_back({&row, row.defaultRaw});
    rig.link.values[row.readCode] = row.defaultRaw;
  }
  rig.form.PutSettings(settings);
  rig.Take();
}

}  // namespace coretest
