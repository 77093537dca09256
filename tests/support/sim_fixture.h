// Starts kt246-sim on a fresh pseudo-terminal for one test and stops it
// afterwards. The device's link and the frame log live in a temporary folder
// with a path short enough for the library's port names.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kt246test {

class Simulator {
 public:
  // Starts kt246-sim with extraArgs and waits (at most 5 s) until its link
  // exists; throws std::runtime_error when it does not come up. The link is
  // made in the simulator's own folder unless one is given.
  explicit Simulator(std::vector<std::string> extraArgs = {}, std::string link = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // The device link, at most 25 characters.
  const std::string& devicePath() const;
  // Every frame the simulator has received so far, one entry per frame,
  // without its carriage return; control characters, backslashes and bytes
  // above 126 appear as \xHH.
  std::vector<std::string> frames() const;
  // Sends SIGTERM and waits for the simulator to end; does nothing once it has.
  // The test fails when the simulator does not end with status 0.
  void stop();
  // Ends the simulator with SIGKILL, as a crash would: its link stays behind.
  void kill();
  // True while the simulator process is alive.
  bool running();
  pid_t pid() const { return pid_; }

 private:
  void reap(int options);
  void judgeEnd();
  std::string errors() const;  // what the simulator wrote to its standard error

  std::string folder_;
  std::string devicePath_;
  std::string logPath_;
  std::string errorsPath_;
  int endStatus_ = 0;
  bool judgeEnd_ = true;
  pid_t pid_ = -1;
  int output_ = -1;  // the simulator's stdout
};

}  // namespace kt246test
