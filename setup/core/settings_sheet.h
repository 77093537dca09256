// The settings sheet that Print puts on one page: the program, the file, the
// time and the port, then every setting of the three groups with its caption,
// its value as the form shows it and its unit, and the last live readings
// when there are any. Only the content: the window draws it.
#pragma once

#include <string>
#include <vector>

#include "view_members.h"

namespace tecset {

struct SheetRow {
  std::string caption;
  std::string value;
  std::string unit;  // empty where a value has none
};

struct SheetSection {
  std::string heading;
  std::vector<SheetRow> rows;
};

// What the sheet tells apart from the members.
struct SheetContext {
  std::string program;  // the program's name
  std::string file;     // the document's file, empty when it has none
  std::string printed;  // date and time
};

struct SettingsSheet {
  std::string title;
  std::vector<SheetRow> facts;  // file, printed, port
  std::vector<SheetSection> sections;
};

// The sheet of the members as they stand.
SettingsSheet MakeSettingsSheet(const ViewMembers& view, const SheetContext& context);

}  // namespace tecset
