// The catalogue's names and values as text, in the setup form's units.
#include <gtest/gtest.h>

#include <set>

#include "conversions.h"
#include "register_text.h"

namespace tecset {
namespace {

// Checks the translation between a register's raw integer and its text in both directions, and the
// lookup of a register by code or name. Tables of cases name a register by its read code; Read
// turns that into the catalogue's row, which goes on to the function under test. It dereferences
// the lookup unchecked, and the lookup gives nullptr for an unknown code, so a table may hold only
// the catalogue's read codes.
const Register& Read(const char* code) { return *FindByCode(code, CodeRole::Read); }

TEST(RegisterText, NamesFromCaptions) {
  EXPECT_EQ(NameOf("FIXED SET TEMP."), "fixed-set-temp");
  // Capitals become small and a run of other characters becomes one hyphen: the point and space
  // after "appx" give one, the point in 2.5A another, the closing bracket at the end none.
  EXPECT_EQ(NameOf("OUT SHUTDOWN CURRENT COUNTS (appx. 2.5A per count)"),
            "out-shutdown-current-counts-appx-2-5a-per-count");
  EXPECT_EQ(NameOf("  --A//b--  "), "a-b");
  EXPECT_EQ(NameOf("..."), "");

  struct Case {
    const char* readCode;
    const char* name;
  };
  const Case cases[] = {
      {"50", "fixed-set-temp"}, {"51", "proportional-bandwidth"}, {"03", "set-temp"},
      {"01", "temp"},           {"02", "output"},                 {"5f", "over-current-restart-attempts"},
      {"06", "input-2-as-temp"}, {"05", "status"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegisterName(Read(c.readCode)), c.name) << c.readCode;
    // Compares addresses: the name must lead back to the catalogue's own row, not to an equal
    // copy.
    EXPECT_EQ(FindByName(c.name), &Read(c.readCode)) << c.name;
  }

  // Every register and every item of a list by a name of its own.
  std::set<std::string> names;
  // insert gives false in second for a name already present; FindByName could not tell two such
  // registers apart.
  for (const Register& row : kRegisters) EXPECT_TRUE(names.insert(RegisterName(row)).second) << row.caption;
  for (const ItemList& list : kItemLists) {
    // A fresh set for each list: a name may recur in another list but not within its own.
    std::set<std::string> items;
    for (const char* item : list.items) EXPECT_TRUE(items.insert(NameOf(item)).second) << item;
  }
}

TEST(RegisterText, CodesInAnyCaseAndInTheirRole) {
  // One row carries both codes: 50 reads the register that 1c writes, and each is found only in
  // its own role.
  EXPECT_EQ(FindByCode("1C", CodeRole::Write), &Read("50"));
  EXPECT_EQ(FindByCode("5A", CodeRole::Read), &Read("5a"));
  EXPECT_EQ(FindByCode("1c", CodeRole::Read), nullptr);
  EXPECT_EQ(FindByCode("50", CodeRole::Write), nullptr);
  EXPECT_EQ(FindByCode("01", CodeRole::Write), nullptr) << "a live reading is never written";
  EXPECT_EQ(FindByCode("4f", CodeRole::Read), nullptr);
  EXPECT_EQ(FindByCode("", CodeRole::Read), nullptr);
}

TEST(RegisterText, ValuesShowAsTheFormShowsThem) {
  struct Case {
    const char* readCode;
    std::int32_t raw;
    const char* text;
  };
  // Raw 501 in a fiftieths row is 501 / 50 = 10.02. 0x48 has bits 3 and 6 set and 0xb7 is its
  // complement, so the last case shows that the other six bits switch neither flag on.
  const Case cases[] = {
      {"50", 2500, "25.00"},
      {"50", -150, "-1.50"},
      {"55", 10000, "100.00"},
      {"51", 500, "10.00"},  // fiftieths
      {"51", 501, "10.02"},
      {"49", 98, "98"},
      {"60", -7, "-7"},
      {"43", 1, "THERMISTOR 2 15K"},
      {"43", 7, "7"},  // outside the list
      {"43", -1, "-1"},
      {"4d", 5, "on"},
      {"4d", 0, "off"},
      {"4d", -1, "off"},  // the form clears the box at its next refresh
      {"4c", -1, "on"},   // the enable switch
      {"02", -511, "100.0"},
      {"02", 0, "0.0"},
      {"05", 0x48, "low-voltage on, over-current on"},
      {"05", 0xb7, "low-voltage off, over-current off"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueText(Read(c.readCode), c.raw), c.text) << c.readCode << " " << c.raw;
}

TEST(RegisterText, TextsInTheRowsUnits) {
  struct Case {
    const char* readCode;
    const char* text;
    std::optional<std::int32_t> raw;
  };
  // nullopt stands for a refused text. 10.02 * 50 = 501 is a whole step, 10.01 * 50 = 500.5 is
  // not. 21474836.47 * 100 is exactly INT32_MAX, so one hundredth more is refused, not wrapped.
  // List rows take an item's caption or name in any case, but not its number.
  const Case cases[] = {
      {"50", "25", 2500},
      {"50", "25.5", 2550},
      {"50", "-1.50", -150},
      {"50", "-.5", -50},
      {"50", "25.", 2500},
      {"50", "21474836.47", INT32_MAX},
      {"50", "-21474836.48", INT32_MIN},
      {"50", "21474836.48", std::nullopt},
      {"50", "25.001", std::nullopt},  // the form would drop the third decimal
      {"50", "+5", std::nullopt},
      {"50", " 25", std::nullopt},
      {"50", "1e3", std::nullopt},
      {"50", "1a2", std::nullopt},
      {"50", "", std::nullopt},
      {"50", "-", std::nullopt},
      {"50", ".", std::nullopt},
      {"51", "10.02", 501},
      {"51", "-0.02", -1},
      {"51", "10.01", std::nullopt},  // an odd hundredth is no step of a fiftieths row
      {"49", "98", 98},
      {"49", "12.5", std::nullopt},
      {"49", "2147483648", std::nullopt},
      {"60", "-2147483648", INT32_MIN},
      {"44", "pid control", 1},
      {"44", "PID-CONTROL", 1},
      {"42", "diff. set=inp2+fixed set", 4},
      {"42", "diff-set-inp2-fixed-set", 4},
      {"44", "PID", std::nullopt},
      {"44", "1", std::nullopt},
      {"44", "", std::nullopt},
      {"4d", "ON", 1},
      {"4d", "off", 0},
      {"4c", "on", 1},
      {"4d", "1", std::nullopt},
      {"01", "25", std::nullopt},  // a live reading is never written
  };
  for (const Case& c : cases) {
    const Register& row = Read(c.readCode);
    std::string error;
    const auto raw = ParseValueText(row, c.text, error);
    EXPECT_EQ(raw, c.raw) << c.readCode << " \"" << c.text << "\"";
    // The error is set exactly when no value comes back, so each case needs a new string.
    EXPECT_EQ(error.empty(), raw.has_value()) << c.readCode << " \"" << c.text << "\": " << error;
    // What the tool accepts, the form would send alike.
    if (raw && (row.kind == Kind::Hundredths || row.kind == Kind::WholeNumber)) {
      EXPECT_EQ(*raw, TypedValue(c.text, row.kind == Kind::Hundredths ? 100 : 1)) << c.text;
    }
  }
}

TEST(RegisterText, Defaults) {
  EXPECT_EQ(DefaultRaw(Read("50")), 2500);
  EXPECT_EQ(DefaultRaw(Read("43")), 1);
  EXPECT_EQ(DefaultRaw(Read("4c")), 1) << "DOWNLOAD DEFAULTS writes EEPROM WRITE ENABLE on its own";
  // Having no default is nullopt and not 0, which could be taken for a value to write.
  EXPECT_EQ(DefaultRaw(Read("60")), std::nullopt);
  EXPECT_EQ(DefaultRaw(Read("01")), std::nullopt);
}

}  // namespace
}  // namespace tecset
