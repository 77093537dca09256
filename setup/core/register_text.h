// The catalogue's registers and values as text, in the setup form's units:
// the names by which a command line or a file calls the rows, the value as the
// row's control shows it, and back. No window and no port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue.h"

namespace tecset {

// A caption as a name: lowercased, each run of characters other than letters
// and digits made one "-", none at either end. "FIXED SET TEMP." is
// fixed-set-temp.
std::string NameOf(std::string_view caption);
std::string RegisterName(const Register& row);

enum class CodeRole { Read, Write };
// The row with that code in that role, the case of the letters aside; nullptr
// when there is none.
const Register* FindByCode(std::string_view code, CodeRole role);
// The row of that name; nullptr when there is none.
const Register* FindByName(std::string_view name);

// The items of a list row; nullptr for the rows of other kinds.
const ItemList* ItemsOf(const Register& row);

// The value as the row's control shows it, without the padding of the form's
// formats: 25.00, 10.00, 98, PID CONTROL, on, -100.0. An index outside its
// list shows as the number; the status register shows its two lamps,
// "low-voltage off, over-current on".
std::string ValueText(const Register& row, std::int32_t raw);

// The raw value that a text in the row's units stands for: a number with at
// most the row's decimals (fiftieths in steps of 0.02) within the range whose
// texts read back (the error names it), a list item by its text or its name
// in any case, on or off. Nothing, with the reason in error, when the text is
// no value of the row or the row is never written.
std::optional<std::int32_t> ParseValueText(const Register& row, std::string_view text, std::string& error);

// Whether the value as the form shows it stands for raw, so that writing the
// shown value gives raw again: a number whose text converts back to it (a
// fiftieths row shows its raw value doubled in 32 bits, so only raw -2^30 to
// 2^30 - 1 do), a list index within its list. A switch shows its state, and
// a write sends back that state: it always reads back.
bool ReadsBack(const Register& row, std::int32_t raw);
// Why raw does not read back, to follow "the board holds RAW, which ": "is no
// item of its list", "lies beyond what the form can show (-21474836.48 to
// 21474836.46)". Empty when it does.
std::string ReadBackProblem(const Register& row, std::int32_t raw);
// The value as a comparison shows it: ValueText where it reads back, else
// "raw 1073741824", which no shown value equals.
std::string ComparedValueText(const Register& row, std::int32_t raw);

// What a row's values are, for a listing: "0.01", "0.02" and "1" (the steps of
// numbers), "on/off", "list", "0.1 %", "lamps".
std::string UnitsText(const Register& row);

// The raw value DOWNLOAD DEFAULTS puts into the row; nothing when it puts none.
std::optional<std::int32_t> DefaultRaw(const Register& row);

}  // namespace tecset
