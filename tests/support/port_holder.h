// Another process that holds a port: a forked child opens it and keeps it
// open until the holder is ended.
#pragma once

#include <sys/types.h>

#include <functional>

namespace kt246test {

class PortHolder {
 public:
  // Forks a child that runs open (which leaves the port open and returns
  // whether it opened) and then waits; returns once the child has opened.
  // Throws std::runtime_error when it did not.
  explicit PortHolder(const std::function<bool()>& open);
  ~PortHolder() { end(); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

  pid_t pid() const { return pid_; }
  // Ends the child (the kernel then lets the port go); does nothing once it has.
  void end();

 private:
  pid_t pid_ = -1;
};

}  // namespace kt246test
