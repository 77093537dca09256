// The seam between the operations and the controller link: the five calls
// the operations make. The program uses SetupProgramLink(), which forwards to
// the setup program's own instance of the link; tests put a recording link in
// its place.
#pragma once

#include <cstdint>

namespace tecset {

class ControllerLink {
 public:
  virtual ~ControllerLink() = default;
  // 1 when the port was opened, else 0.
  virtual int opencom(const char* name) = 0;
  virtual int closecom() = 0;
  // One read transaction; 0 or a partial value when it failed.
  virtual std::int32_t getcomval(const char* code) = 0;
  // One write transaction; returns the reply's value.
  virtual std::int32_t setint(const char* code, std::int32_t value) = 0;
  // The outcome of the last transaction: 0, or nonzero when it failed.
  virtual std::uint8_t ecode() = 0;
};

// The process-wide link over setuplink::.
ControllerLink& SetupProgramLink();

}  // namespace tecset
