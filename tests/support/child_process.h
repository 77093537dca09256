// Runs part of a test in a child process, where it may change what the
// whole process sees (its user, its mounts) without touching the test's.
#pragma once

#include <functional>
#include <string>

namespace kt246test {

// Runs body in a forked child. Returns what body returned, empty for
// success, or why the child could not run it.
std::string runInChild(const std::function<std::string()>& body);

// Runs body in a child that sees folder in the place of /etc (a mount
// namespace of its own; root only). Returns what body returned, or why the
// child could not run it; unavailable says that mounts could not be made.
std::string runWithEtcFrom(const std::string& folder, const std::function<std::string()>& body,
                           bool* unavailable = nullptr);

}  // namespace kt246test
