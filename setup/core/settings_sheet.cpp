/*
 * Builds the content of the printed sheet from the form's members without changing them or
 * checking the entries. MakeSettingsSheet fills in the title and facts, then one section for each
 * setting group, and last the live readings. ShownValue and UnitOf turn each row of the register
 * catalogue into text, so a row added to a setting group there appears on the sheet without a
 * change here.
 */
#include "settings_sheet.h"

#include <algorithm>

#include "catalogue.h"
#include "register_text.h"

namespace tecset {
namespace {

std::string Unpadded(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  // Text of blanks only must be caught here, as substr would throw for npos. For "  25.0 " first
  // is 2 and last is 5, which gives 4 characters.
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string TemperatureUnitText(const ViewMembers& view) {
  const TemperatureUnit* unit = TemperatureUnitOf(view.m_nUnits);
  // The fallback covers a unit selection that matches no known unit.
  return unit != nullptr ? unit->item : "deg";
}

std::string UnitOf(const Register& row, const ViewMembers& view) {
  switch (row.unit) {
    case Unit::Temperature: return TemperatureUnitText(view);
    case Unit::Percent: return "%";
    case Unit::Counts: return "counts";
    case Unit::None: break;
  }
  return {};
}

// The value as the row's control shows it.
std::string ShownValue(const Register& row, const ViewMembers& view) {
  // A row is bound either to a text member or to a number; a null text pointer means that the
  // number is the one to read.
  if (row.member.text != nullptr) {
    const std::string text = Unpadded(view.*row.member.text);
    return text.empty() ? "(empty)" : text;
  }
  const std::int32_t value = view.*row.member.number;
  if (const ItemList* list = ItemsOf(row)) {
    // The negative test has to come first, since the cast would turn -1 into a huge index. With
    // three items, 0 to 2 are valid.
    if (value < 0 || static_cast<std::size_t>(value) >= list->items.size()) return "(no selection)";
    return list->items[value];
  }
  return value > 0 ? "on" : "off";
}

const char* Heading(Group group) {
  switch (group) {
    case Group::Tuning: return "TUNING";
    case Group::Calibrate: return "CALIBRATE";
    case Group::Configure: return "CONFIGURE";
    case Group::Service: break;
    case Group::Live: return "LAST LIVE READINGS";
  }
  return "";
}

}  // namespace

SettingsSheet MakeSettingsSheet(const ViewMembers& view, const SheetContext& context) {
  SettingsSheet sheet;
  sheet.title = context.program + " - settings";
  sheet.facts = {
      {"File", context.file.empty() ? "(not saved)" : context.file, {}},
      {"Printed", context.printed, {}},
      {"Port", view.m_bPortOpen != 0 && !view.m_strComPort.empty() ? view.m_strComPort : "(none open)", {}},
  };
  for (const Group group : kSettingGroups) {
    SheetSection section{Heading(group), {}};
    for (const Register& row : GroupRows(group)) section.rows.push_back({row.caption, ShownValue(row, view), UnitOf(row, view)});
    sheet.sections.push_back(std::move(section));
  }
  // Unlike a setting, which prints "(empty)", a reading without text is left out, and with no
  // readings at all the section goes too.
  SheetSection live{Heading(Group::Live), {}};
  for (const Register& row : GroupRows(Group::Live)) {
    if (row.member.text == nullptr || Unpadded(view.*row.member.text).empty()) continue;
    live.rows.push_back({row.caption, Unpadded(view.*row.member.text), UnitOf(row, view)});
  }
  if (!live.rows.empty()) sheet.sections.push_back(std::move(live));
  return sheet;
}

}  // namespace tecset
