// The entries of a group write: what each box or list sends, and what is
// refused before anything is sent.
#include <gtest/gtest.h>

#include <string>

#include "conversions.h"
#include "group_entries.h"
#include "recording.h"

using coretest::Journal;
using coretest::RefusalEntry;
using coretest::Rig;
using tecset::EntryFault;
using tecset::kIdCommAddress;
using tecset::kIdInput2Offset;
using tecset::kIdIntegralGain;
using tecset::kIdRestartAttempts;
using tecset::kIdSetLowRange;
using tecset::kIdSetTempType;
using tecset::kIdUnits;

namespace {

// The raw value is the number times the scale, cut toward zero: 1.239 at 100 gives 123. Blanks
// around the number are allowed, blanks inside it are not. At scale 1 a fraction must be zero, so
// 98.0 passes and 98.5 is NotWhole. The limits are those of a signed 32-bit integer after scaling,
// so 21474836.47 is the largest text at scale 100. Exponents are refused as NotANumber, not as too
// large.
TEST(GroupEntries, DecimalTextsByScale) {
  struct Case {
    const char* text;
    int scale;
    std::int32_t raw;
    EntryFault fault;
  } const cases[] = {
      {"25", 100, 2500, EntryFault::None},        {" 25.00", 100, 2500, EntryFault::None},
      {"\t-1.5 ", 100, -150, EntryFault::None},    {".5", 100, 50, EntryFault::None},
      {"25.", 100, 2500, EntryFault::None},        {"+3", 100, 300, EntryFault::None},
      {"1.239", 100, 123, EntryFault::None},       {"-0", 100, 0, EntryFault::None},
      {"21474836.47", 100, 2147483647, EntryFault::None},
      {"-21474836.48", 100, -2147483647 - 1, EntryFault::None},
      {"21474836.48", 100, 0, EntryFault::TooLarge},
      {"99999999999999999999", 100, 0, EntryFault::TooLarge},
      {"", 100, 0, EntryFault::Empty},             {" \t ", 100, 0, EntryFault::Empty},
      {"abc", 100, 0, EntryFault::NotANumber},     {"12x", 100, 0, EntryFault::NotANumber},
      {"1e999", 100, 0, EntryFault::NotANumber},   {"1 2", 100, 0, EntryFault::NotANumber},
      {"-", 100, 0, EntryFault::NotANumber},       {".", 100, 0, EntryFault::NotANumber},
      {"1,5", 100, 0, EntryFault::NotANumber},     {"--1", 100, 0, EntryFault::NotANumber},
      {"    98", 1, 98, EntryFault::None},         {"98.0", 1, 98, EntryFault::None},
      {"98.5", 1, 0, EntryFault::NotWhole},        {"2147483648", 1, 0, EntryFault::TooLarge},
  };
  for (const Case& c : cases) {
    const tecset::Entry entry = tecset::DecimalEntry(c.text, c.scale);
    EXPECT_EQ(entry.fault, c.fault) << '"' << c.text << '"';
    // Checked for refused texts as well: an entry with a fault carries raw 0, never a partly read
    // number such as the 12 of "12x".
    EXPECT_EQ(entry.raw, c.raw) << '"' << c.text << '"';
  }
}

// Compares two routes from the same text to a raw value: ReadEntry, which can refuse, and RawOf,
// which returns just a number. For texts that are accepted they must agree, or a group write would
// send something different from RawOf's value.
TEST(GroupEntries, AcceptedTextsSendWhatTheyAlwaysSent) {
  // Every row kind of a group, with texts the form shows or a user types.
  tecset::ViewMembers view;
  // The padded texts have the shape the form shows after a read. Whole-number rows are compared
  // only for the three texts without a point: "25", "   300" and "-7".
  for (const char* text : {"25", " 25.00", "-1.50", "10.01", "0.03", ".5", "   300", "-7", "2."}) {
    for (tecset::Group group : {tecset::Group::Tuning, tecset::Group::Configure}) {
      for (const tecset::Register& row : tecset::GroupRows(group)) {
        // List rows have no text member; AListNeedsASelectedItem covers that kind.
        if (!row.member.text) continue;
        // The row names its box by a pointer to member, so one loop serves every box. The view can
        // be reused because each box is set just before it is read.
        view.*row.member.text = text;
        // A point in a whole-number box made parsedec take a fraction digit
        // into the number (98.0 sent 980); it now sends 98 or is refused.
        if (row.kind == tecset::Kind::WholeNumber && std::string(text).find('.') != std::string::npos) continue;
        const tecset::Entry entry = tecset::ReadEntry(row, view);
        EXPECT_EQ(entry.fault, EntryFault::None) << row.caption << " \"" << text << '"';
        EXPECT_EQ(entry.raw, tecset::RawOf(row, view)) << row.caption << " \"" << text << '"';
      }
    }
  }
}

TEST(GroupEntries, AListNeedsASelectedItem) {
  const tecset::Register& sensor = *tecset::FindByReadCode("43");
  tecset::ViewMembers view;
  // -1 is a list with nothing selected and 7 is one past the last item. With 6 accepted below, the
  // upper limit is checked from both sides.
  for (std::int32_t index : {-1, 7}) {
    view.m_nSensorType = index;
    EXPECT_EQ(tecset::ReadEntry(sensor, view).fault, EntryFault::NoSelection) << index;
  }
  view.m_nSensorType = 6;
  EXPECT_EQ(tecset::ReadEntry(sensor, view).raw, 6);
}

// A group whose boxes and lists all hold something sendable.
void FillEveryGroup(tecset::ViewMembers& view) {
  for (tecset::Group group : {tecset::Group::Tuning, tecset::Group::Calibrate, tecset::Group::Configure}) {
    for (const tecset::Register& row : tecset::GroupRows(group)) {
      // "1" suits every box, because it is a whole number and so is valid at any scale. Index 0
      // does the same for the lists. Rows of other kinds keep what they had.
      if (row.member.text) view.*row.member.text = "1";
      if (row.kind == tecset::Kind::ListIndex) view.*row.member.number = 0;
    }
  }
}

TEST(GroupEntries, ABadEntrySendsNothingAndNamesTheFirstInWriteOrder) {
  // The handler is the button pressed, spoil damages a form that was otherwise sendable, and
  // refusal is the exact journal entry expected, with the control's id and the message. Where
  // spoil damages two entries, the one written first must be named: in TUNING abc that is the
  // integral gain, not the emptied deadband.
  struct Case {
    const char* name;
    void (tecset::ViewCore::*handler)();
    void (*spoil)(tecset::ViewMembers&);
    std::string refusal;
  };
  const Case cases[] = {
      {"TUNING abc", &tecset::ViewCore::OnSendTuning,
       [](tecset::ViewMembers& v) { v.m_strIntegralGain = "abc"; v.m_strControlDeadband = ""; },
       RefusalEntry(kIdIntegralGain, "INTEGRAL GAIN: the box does not hold a decimal number. Nothing was sent.")},
      {"CALIBRATE empty", &tecset::ViewCore::OnSendCalibrate,
       [](tecset::ViewMembers& v) { v.m_strInput2Offset = "  "; },
       RefusalEntry(kIdInput2Offset, "INPUT2 OFFSET: the box is empty. Nothing was sent.")},
      {"CONFIGURE 1e999 before a list", &tecset::ViewCore::OnSendConfigure,
       [](tecset::ViewMembers& v) { v.m_strSetLowRange = "1e999"; v.m_nAlarmType = -1; },
       RefusalEntry(kIdSetLowRange, "SET TEMP LOW RANGE: the box does not hold a decimal number. Nothing was sent.")},
      {"CONFIGURE no selection", &tecset::ViewCore::OnSendConfigure,
       [](tecset::ViewMembers& v) { v.m_nUnits = -1; },
       RefusalEntry(kIdUnits, "CHOOSE DEGC OR DEGF UNITS: no item is selected. Nothing was sent.")},
      {"CONFIGURE too large", &tecset::ViewCore::OnSendConfigure,
       [](tecset::ViewMembers& v) { v.m_strCommAddress = "4294967296"; },
       RefusalEntry(kIdCommAddress,
                    "COMM ADDRESS OF CONTROLLER: the number is too large for the controller. Nothing was sent.")},
      {"CONFIGURE, a caption that ends in its colon", &tecset::ViewCore::OnSendConfigure,
       [](tecset::ViewMembers& v) { v.m_strRestartAttempts = "3x"; },
       RefusalEntry(kIdRestartAttempts,
                    "OVER-CURRENT RESTART ATTEMPTS: the box does not hold a decimal number. Nothing was sent.")},
      {"CONFIGURE before any INITIALIZE", &tecset::ViewCore::OnSendConfigure,
       [](tecset::ViewMembers& v) { v = tecset::ViewMembers{}; },
       RefusalEntry(kIdSetTempType, "SET TEMP TYPE INPUT2: no item is selected. Nothing was sent.")},
  };
  // A new rig for each case, so damage done by one spoil cannot cause the refusal seen in the
  // next.
  for (const Case& c : cases) {
    Rig rig;
    // Sampling has to be running, or a handler that wrongly paused it before refusing would leave
    // no trace in the journal.
    rig.form.OnSample();
    FillEveryGroup(rig.form);
    // spoil receives the form as its ViewMembers base. The case that assigns a fresh ViewMembers
    // therefore resets only those members and leaves the link, the journal and the running timer
    // alone.
    c.spoil(rig.form);
    // Discards the entries made by OnSample, so the comparison below sees only what the handler
    // did.
    rig.Take();
    (rig.form.*c.handler)();
    // No "Please Wait!!!", no pause of sampling, no frame.
    EXPECT_EQ(rig.Take(), (Journal{"readform", c.refusal})) << c.name;
  }
}

TEST(GroupEntries, DownloadDefaultsIsNotRefused) {
  Rig rig;
  // The form was never filled, a state in which OnSendConfigure is refused. The defaults do not
  // come from the boxes and lists, so the download goes ahead.
  rig.form.OnDownloadDefaults();
  int writes = 0;
  // rfind with position 0 can match only at the start, so this is a prefix test; its bool adds 1
  // for each write. The backup's reads are journalled as "read" and are not counted.
  for (const std::string& event : rig.Take()) writes += event.rfind("write ", 0) == 0;
  EXPECT_EQ(writes, 30);
}

}  // namespace
