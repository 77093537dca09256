/*
 * Holds the fixed table that pairs each setting's write code with its read code, a factory value
 * and a name. The rows are compile-time constants private to this source, and callers reach them
 * through registerTable as a read-only view. Values are raw: the 2500 under read code "50" is
 * 25.00, and the 100 under "59", counted in fiftieths, is 2.00.
 */
#include "register_table.h"

namespace kt246sim {
namespace {

// Raw factory values: hundredths for temperatures and gains, fiftieths for the
// proportional band and control deadband, item indexes for lists.
constexpr RegisterRow kRows[] = {
    // write, read, default, name
    {"1c", "50", 2500, "FIXED SET TEMP"},
    {"1d", "51", 500, "PROPORTIONAL BANDWIDTH"},
    {"1e", "52", 0, "INTEGRAL GAIN"},
    {"1f", "53", 0, "DERIVATIVE GAIN"},
    {"25", "59", 100, "CONTROL DEADBAND"},
    {"26", "5a", 0, "INPUT1 OFFSET"},
    {"27", "5b", 0, "INPUT2 OFFSET"},
    {"0c", "5c", 100, "HEAT SIDE MULTIPLIER"},
    {"0d", "5d", 100, "COOL SIDE MULTIPLIER"},
    {"29", "42", 0, "SET TEMP TYPE INPUT2"},
    {"21", "55", 10000, "SET TEMP HIGH RANGE"},
    {"20", "54", 0, "SET TEMP LOW RANGE"},
    {"2b", "44", 1, "CONTROL TYPE"},
    {"2c", "45", 0, "CONTROL MODE"},
    {"28", "41", 0, "ALARM TYPE"},
    {"2e", "47", 0, "POWER OUT SHUT DOWN IF ALARM"},
    {"23", "57", 10000, "HIGH ALARM SETTING"},
    {"24", "58", 0, "LOW ALARM SETTING"},
    {"22", "56", 100, "ALARM DEADBAND"},
    {"2f", "48", 0, "ALARM LATCH"},
    {"2a", "43", 1, "SENSOR TYPE"},
    {"2d", "46", 0, "OUTPUT ON/OFF"},
    {"31", "4a", 0, "CHOOSE SENSOR FOR ALARM"},
    {"32", "4b", 0, "CHOOSE DEGC OR DEGF UNITS"},
    {"30", "49", 98, "COMM ADDRESS OF CONTROLLER"},
    {"0e", "5e", 14, "OUT SHUTDOWN CURRENT COUNTS"},
    {"35", "4d", 1, "CONTINUOUS"},
    {"0f", "5f", 300, "OVER-CURRENT RESTART ATTEMPTS"},
    {"36", "4e", 0, "DISPLAY FUNCTION ENABLE"},
    {"34", "4c", 0, "EEPROM WRITE ENABLE"},
    {"10", "60", 0, "OVER CURRENT GAIN"},
};

}  // namespace

// The array has static storage, so the span and the string views in its rows stay valid for the
// whole run.
std::span<const RegisterRow> registerTable() { return kRows; }

}  // namespace kt246sim
