// Runs part of a test as an ordinary user. The tests run as root, whom
// neither file permissions nor a terminal's exclusive flag bind; what those
// do to everyone else is seen only without root's rights.
#pragma once

#include <functional>
#include <string>

namespace kt246test {

// Runs body in a child process that has given up root's rights for those of
// nobody (it runs as it is when the tests do not run as root). Returns what
// body returned, empty for success, or why the child could not run it.
std::string runAsOrdinaryUser(const std::function<std::string()>& body);

// True when the tests run as root, so that runAsOrdinaryUser drops rights.
bool runningAsRoot();

}  // namespace kt246test
