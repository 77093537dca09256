// kt246 share in front of a board for one test: started with its links in a
// folder of its own (paths short enough for the library's port names) and a
// transaction log, and stopped with SIGTERM.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kt246test {

class SharedBoard {
 public:
  // Starts kt246 share PORT with links named by linkNames (a, b, ...) and
  // waits (at most 5 s) until it says they are ready; throws
  // std::runtime_error when it does not. environment adds NAME=VALUE entries.
  SharedBoard(const std::string& port, const std::vector<std::string>& linkNames,
              const std::vector<std::string>& environment = {});
  ~SharedBoard();
  SharedBoard(const SharedBoard&) = delete;
  SharedBoard& operator=(const SharedBoard&) = delete;

  // The path of a link by its name.
  std::string link(const std::string& name) const { return folder_ + "/" + name; }
  // The transaction log's lines so far.
  std::vector<std::string> log() const;
  // What it wrote to standard error.
  std::string errors() const;
  // Sends signal and waits for the end; the wait status. Nothing once it has ended.
  int stop(int signal);
  pid_t pid() const { return pid_; }

 private:
  std::string folder_;
  pid_t pid_ = -1;
  int status_ = 0;
};

}  // namespace kt246test
