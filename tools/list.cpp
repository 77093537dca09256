// kt246 list: the register catalogue, with the names and codes that get and
// set take, the units of the values and the factory defaults.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [--raw] list\n"
    "  Prints every register: its name, read code, write code (- for a live reading),\n"
    "  units (\u00b0C/\u00b0F for temperatures, in the unit the board is set to; % for\n"
    "  OUTPUT; counts of the over-current detector; on/off; a list whose items follow\n"
    "  on the next line; - for a plain number) and the default that DOWNLOAD DEFAULTS\n"
    "  writes (- for none). With --raw the defaults are the plain integers.\n";

using Row = std::vector<std::string>;

// The items of a list, or the lamps of the status register, for the line below its row.
std::string detailLine(const tecset::Register& row) {
  std::string line;
  if (const tecset::ItemList* list = tecset::ItemsOf(row)) {
    for (const char* item : list->items) line += (line.empty() ? "items: " : " | ") + std::string(item);
  }
  if (row.kind == tecset::Kind::StatusBits) {
    for (const tecset::StatusLamp& lamp : tecset::kStatusLamps) {
      char bit[16];
      std::snprintf(bit, sizeof bit, " (bit 0x%02x)", static_cast<unsigned>(lamp.bit));
      line += (line.empty() ? "lamps: " : " | ") + tecset::NameOf(lamp.caption) + bit;
    }
  }
  return line;
}

int run(const Invocation& call) {
  if (!call.operands.empty()) return usageError("list takes no operands", kUsage);
  std::vector<Row> rows = {{"NAME", "READ", "WRITE", "UNITS", "DEFAULT"}};
  for (const tecset::Register& row : tecset::kRegisters) {
    const auto defaultRaw = tecset::DefaultRaw(row);
    rows.push_back({tecset::RegisterName(row), row.readCode, row.writeCode != nullptr ? row.writeCode : "-",
                    tecset::UnitsText(row),
                    defaultRaw ? valueText(Target{row.readCode, &row}, *defaultRaw, call.raw) : "-"});
  }
  const std::vector<std::string> lines = columnLines(rows);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::printf("%s\n", lines[r].c_str());
    if (r > 0) {
      const std::string detail = detailLine(tecset::kRegisters[r - 1]);
      if (!detail.empty()) std::printf("    %s\n", detail.c_str());
    }
  }
  return kSucceeded;
}

}  // namespace

const Command kListCommand{"list", "list",
                              "the registers: names, codes, units and defaults", kUsage, run};

}  // namespace kt246tool
