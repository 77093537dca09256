/*
 * Forks a child that opens the port, reports one byte over a pipe and then sleeps until it is
 * killed; the constructor blocks on that byte.
 */
#include "port_holder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace kt246test {

PortHolder::PortHolder(const std::function<bool()>& open) {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    const char opened = open() ? '1' : '0';
    // Unwritten, the parent reads no answer and takes the port for not opened.
    if (::write(ready[1], &opened, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char opened = 0;
  const bool told = pid_ > 0 && ::read(ready[0], &opened, 1) == 1;
  ::close(ready[0]);
  if (!told || opened != '1') {
    // A constructor that throws gets no destructor call, so the child is killed and reaped here.
    end();
    throw std::runtime_error("the holding process did not open the port");
  }
}

void PortHolder::end() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace kt246test
