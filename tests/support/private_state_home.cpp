// Backups go into a folder of the test program's own, never into the user's
// state folder: XDG_STATE_HOME points into a temporary folder for the whole
// run, which goes at its end. Linking this file is enough.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class PrivateStateHome : public ::testing::Environment {
 public:
  void SetUp() override {
    char name[] = "/tmp/kt246-state-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("no temporary folder for XDG_STATE_HOME");
    folder_ = name;
    ::setenv("XDG_STATE_HOME", name, 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new PrivateStateHome);

}  // namespace
