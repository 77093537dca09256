// The settings of the three groups as one set: taken from the form and put
// back, Send All and Compare with Board, on a recording form and link.
#include <gtest/gtest.h>

#include <string>

#include "recording.h"
#include "register_text.h"

using coretest::Defaults;
using coretest::Journal;
using coretest::Only;
using coretest::RefusalEntry;
using coretest::Rig;
using tecset::kIdCommAddress;
using tecset::kIdPropBand;

namespace {

std::vector<std::string> Codes(std::string (*code)(const tecset::Register&)) {
  std::vector<std::string> codes;
  for (const tecset::Register& row : tecset::SettingRows()) codes.push_back(code(row));
  return codes;
}

TEST(SettingsCommands, TakenSettingsPutBackGiveTheSameMembers) {
  Rig board;
  board.link.values = {{"50", -150}, {"51", 501}, {"42", 4}, {"43", 6}, {"4d", 5}, {"49", 7}, {"4e", 0}};
  board.form.OnInitialize();
  const auto settings = board.form.TakeSettings();
  ASSERT_TRUE(settings);
  ASSERT_EQ(settings->size(), 29u);
  Rig fresh;
  fresh.form.PutSettings(*settings);
  for (const tecset::Register& row : tecset::SettingRows()) {
    if (row.member.text != nullptr) {
      EXPECT_EQ(fresh.form.*row.member.text, board.form.*row.member.text) << row.caption;
    } else {
      EXPECT_EQ(fresh.form.*row.member.number, board.form.*row.member.number) << row.caption;
    }
  }
  EXPECT_TRUE(fresh.journal.empty()) << "no transaction, no form service";
}

TEST(SettingsCommands, SendAllWritesTheThreeGroupsInOrderInOneBusyFrame) {
  Rig rig;
  Defaults(rig);
  rig.link.values["50"] = 2000;  // the board differs in one setting
  rig.form.OnSendAll();
  const Journal journal = rig.Take();
  EXPECT_EQ(Only(journal, "write "),
            Codes([](const tecset::Register& r) { return std::string(r.writeCode) + "=" + std::to_string(r.defaultRaw); }));
  const Journal frame = {journal[0], journal[1], journal[2], journal[journal.size() - 2], journal.back()};
  EXPECT_EQ(frame, (Journal{"readform", "status Please Wait!!!", "repaint", "repaint", "refresh"}));
  EXPECT_EQ(rig.form.m_strStatus, "");
}

TEST(SettingsCommands, SendAllRefusesAnEntryOfAnyGroupBeforeItsFirstFrame) {
  Rig rig;
  Defaults(rig);
  rig.form.m_strCommAddress = "  ";
  rig.form.OnSendAll();
  EXPECT_EQ(rig.Take(),
            (Journal{"readform",
                     RefusalEntry(kIdCommAddress, "COMM ADDRESS OF CONTROLLER: the box is empty. Nothing was sent.")}));
}

TEST(SettingsCommands, CompareListsWhatDiffersAsTheFormShowsIt) {
  Rig rig;
  Defaults(rig);
  rig.link.values["50"] = 3000;  // FIXED SET TEMP.
  rig.link.values["43"] = 9;     // SENSOR TYPE: no item of the list
  rig.link.values["4d"] = 5;     // CONTINUOUS: on, as the form's 1
  rig.form.m_strIntegralGain = "abc";
  const std::string before = rig.form.m_strFixedSetTemp;
  rig.form.OnCompareWithBoard();
  const Journal journal = rig.Take();
  EXPECT_EQ(Only(journal, "read "), Codes([](const tecset::Register& r) { return std::string(r.readCode); }));
  EXPECT_EQ(journal.back(), "compare 3");
  ASSERT_EQ(rig.form.comparisons.size(), 1u);
  const auto& found = rig.form.comparisons[0];
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].row->caption, std::string("FIXED SET TEMP."));
  EXPECT_EQ(found[0].formValue, "25.00");
  EXPECT_EQ(found[0].boardValue, "30.00");
  EXPECT_EQ(found[1].formValue, "abc");
  EXPECT_EQ(found[1].boardValue, "0.00");
  EXPECT_EQ(found[2].row->caption, std::string("SENSOR TYPE"));
  EXPECT_EQ(found[2].formValue, "THERMISTOR 2 15K");
  EXPECT_EQ(found[2].boardValue, "raw 9") << "a value the form cannot show";
  EXPECT_EQ(rig.form.m_strFixedSetTemp, before) << "the board's values stay out of the form";
  EXPECT_EQ(rig.form.m_strStatus, "");
}

TEST(SettingsCommands, CompareWithABoardThatFailsShowsNoVerdict) {
  for (const tecset::Outcome outcome : {tecset::Outcome::Failed, tecset::Outcome::NoReply}) {
    Rig rig;
    Defaults(rig);
    rig.link.faults["55"] = outcome;
    rig.form.OnCompareWithBoard();
    EXPECT_TRUE(rig.form.comparisons.empty());
    EXPECT_EQ(rig.form.m_strStatus, "COMM ERROR!!!");
    const std::size_t reads = Only(rig.Take(), "read ").size();
    EXPECT_EQ(reads, outcome == tecset::Outcome::NoReply ? 11u : 29u) << "a dead line ends the reads";
  }
}

// PROPORTIONAL BANDWIDTH read at raw 2^30 shows as -21474836.48, the text of
// -2^30: the box keeps it, but no group write or settings file takes it for
// the board's value, and Compare counts it as a difference. A value put into
// the box from a file, or typed, is the box's own again.
TEST(SettingsCommands, AValueThatDoesNotReadBackIsRefusedAndDiffers) {
  Rig rig;
  Defaults(rig);
  rig.link.values["51"] = 1 << 30;
  rig.form.OnInitialize();
  EXPECT_EQ(rig.form.m_strPropBand, "-21474836.48");
  rig.Take();
  const std::string refusal = RefusalEntry(kIdPropBand,
                                           "PROPORTIONAL BANDWIDTH: the board holds 1073741824, which lies beyond what "
                                           "the form can show (-21474836.48 to 21474836.46). ");
  EXPECT_FALSE(rig.form.TakeSettings());
  EXPECT_EQ(rig.Take(), (Journal{refusal + "Nothing was saved."}));
  rig.form.OnSendTuning();
  EXPECT_EQ(rig.Take(), (Journal{"readform", refusal + "Nothing was sent."}));
  rig.form.OnSendAll();
  EXPECT_EQ(rig.Take(), (Journal{"readform", refusal + "Nothing was sent."}));

  rig.form.OnCompareWithBoard();
  ASSERT_EQ(rig.form.comparisons.size(), 1u);
  ASSERT_EQ(rig.form.comparisons[0].size(), 1u);
  EXPECT_EQ(rig.form.comparisons[0][0].formValue, "-21474836.48");
  EXPECT_EQ(rig.form.comparisons[0][0].boardValue, "raw 1073741824");
  EXPECT_EQ(rig.form.m_strPropBand, "-21474836.48") << "shown as before";

  // The board now holds -2^30, whose text the box shows: the box still stands
  // for the 2^30 it was read as, and differs.
  rig.link.values["51"] = -(1 << 30);
  rig.form.OnCompareWithBoard();
  ASSERT_EQ(rig.form.comparisons.size(), 2u);
  EXPECT_EQ(rig.form.comparisons[1].size(), 1u);

  // Opened from a file, the same text is -2^30 and goes.
  const tecset::Register& band = *tecset::FindByCode("1d", tecset::CodeRole::Write);
  rig.form.PutSettings({{&band, -(1 << 30)}});
  EXPECT_EQ(rig.form.m_strPropBand, "-21474836.48");
  const auto settings = rig.form.TakeSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)[1].raw, -(1 << 30));
  rig.form.comparisons.clear();
  rig.form.OnCompareWithBoard();
  ASSERT_EQ(rig.form.comparisons.size(), 1u);
  EXPECT_TRUE(rig.form.comparisons[0].empty());
}

}  // namespace
