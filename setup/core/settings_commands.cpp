// The settings of the three group writes as one set: taken from the form for
// a settings file and put back from one, sent to the board all at once, and
// compared with what the board holds.
#include "conversions.h"
#include "group_entries.h"
#include "register_text.h"
#include "status_texts.h"
#include "view_core.h"

namespace tecset {
namespace {

// What the form shows for an entry, also for one that cannot be sent.
std::string FormValueText(const Register& row, const ViewMembers& view, const Entry& entry) {
  if (entry.fault == EntryFault::None) return ValueText(row, entry.raw);
  if (entry.fault == EntryFault::NoSelection) return "(no selection)";
  if (entry.fault == EntryFault::Empty) return "(empty)";
  return view.*row.member.text;
}

}  // namespace

std::optional<Settings> ViewCore::TakeSettings() {
  Settings settings;
  for (const Group group : kSettingGroups) {
    const auto values = TakeGroupValues(group, "Nothing was saved.");
    if (!values) return std::nullopt;
    const auto rows = GroupRows(group);
    for (std::size_t i = 0; i < rows.size(); ++i) settings.push_back({&rows[i], (*values)[i]});
  }
  return settings;
}

void ViewCore::PutSettings(const Settings& settings) {
  for (const Setting& setting : settings) ShowRaw(*setting.row, setting.raw);
}

void ViewCore::OnSendAll() {
  // An entry the form rejected (its message shown) sends nothing.
  if (!ReadForm()) return;
  // Every entry is checked before the first frame: all three groups go, or none.
  for (const Group group : kSettingGroups) {
    if (!TakeGroupValues(group)) return;
  }
  RunBusy([this] {
    TransactionTally tally;
    for (const Group group : kSettingGroups) SendGroup(group, tally);
    return tally;
  });
}

void ViewCore::OnCompareWithBoard() {
  // An entry the form rejected (its message shown) is compared with nothing:
  // its member may still hold an older value.
  if (!ReadForm()) return;
  std::vector<SettingDifference> differences;
  bool complete = false;
  RunBusy([&] {
    TransactionTally tally;
    SuspendSampling();
    for (const Register& row : SettingRows()) {
      const auto board = ReadRaw(row.readCode, tally);
      if (!board) {
        if (tally.lineDead()) break;
        continue;
      }
      const Entry entry = ReadEntry(row, *this);
      // A value that does not read back, on either side, is a difference:
      // the form could neither save it nor send it back as it is.
      const std::string boardValue = ComparedValueText(row, *board);
      std::string formValue = FormValueText(row, *this, entry);
      const bool unreadable = !ReadsBack(row, *board) || ShownUnreadable(row);
      if (formValue != boardValue || unreadable) differences.push_back({&row, std::move(formValue), boardValue});
    }
    ResumeSampling();
    complete = !tally.anyFailed();
    return tally;
  });
  // A comparison with a board that did not answer every read would tell
  // half the story: the status box says COMM ERROR!!! instead.
  if (complete) ShowComparison(differences);
}

}  // namespace tecset
