// The setup program's instance of the controller link: module-level state for
// the whole process, reached through these plain functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kt246 {
class Link;
}

namespace setuplink {

int opencom(const char* name);
int closecom();
std::int32_t getcomval(const char* code);
std::int32_t setint(const char* code, std::int32_t value);
// The outcome of the last transaction: 0, or 1 when the reply was incomplete,
// short, X-marked or garbled.
std::uint8_t ecode();
// How many bytes the last transaction received; 0 when nothing at all came.
std::size_t received();

kt246::Link& instance();

}  // namespace setuplink
