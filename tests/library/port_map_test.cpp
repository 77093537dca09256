// COM names through the library's opencom, against simulators: where the
// port map leads each name, and a board that goes away and comes back under
// the same mapped path.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "library_loader.h"
#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kt246test::Simulator;

// A folder for a test's map files and links, removed afterwards.
struct Folder {
  Folder() {
    char name[] = "/tmp/kt246-ports-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Each simulator answers FIXED SET TEMP (50) with a value of its own, so a
// read tells which one the name led to.
TEST(LibraryPortMap, FirstMatchWins) {
  Simulator fromVariable({"--set", "50=111"}), fromUser({"--set", "50=222"}), fromSystem({"--set", "50=333"});
  Folder folder;
  // A by-id path is long: only the name the caller passes has the library's limit.
  const fs::path longPath = folder.path / "serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
  fs::create_directories(longPath.parent_path());
  fs::create_symlink(fromUser.devicePath(), longPath);
  ASSERT_GT(longPath.string().size(), 25u);

  const std::string user = "COM4 = " + fromUser.devicePath() + "\n";
  const std::string system = "COM4 = " + fromSystem.devicePath() + "\n";
  struct Case {
    const char* what;
    std::optional<std::string> variable;  // KT246_COM4; nothing: unset
    std::string userMap;   // in XDG_CONFIG_HOME, or in HOME/.config without it
    std::string systemMap;
    int expected;  // the value read, or 0 when com4 does not open
    bool xdg = true;
  };
  const std::vector<Case> cases = {
      {"the variable before both files", fromVariable.devicePath(), user, system, 111},
      {"the user's file", std::nullopt, user, "", 222},
      {"the system's file", std::nullopt, "", system, 333},
      {"the user's file before the system's", std::nullopt, user, system, 222},
      {"an empty variable counts as unset", "", user, system, 222},
      {"the user's file in HOME/.config", std::nullopt, user, system, 222, false},
      {"bad lines are skipped", std::nullopt,
       "# the bench\nCOM4 " + fromSystem.devicePath() + "\nCOM4 = relative/tty\nCOM4 = " + fromUser.devicePath() +
           "\nCOM4 = " + fromVariable.devicePath() + "\n",
       system, 222},
      {"a bad line alone leaves the port to the next file", std::nullopt, "COM4 " + fromUser.devicePath() + "\n", system, 333},
      {"a missing device never falls through", std::nullopt, "COM4 = " + (folder.path / "gone").string() + "\n", system, 0},
      {"a missing device in the variable neither", (folder.path / "gone").string(), user, system, 0},
      {"a long by-id path", std::nullopt, "COM4 = " + longPath.string() + "\n", system, 222},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const fs::path home = folder.path / ("home" + std::to_string(i)), etc = folder.path / ("etc" + std::to_string(i));
    fs::create_directories(home);
    fs::create_directories(etc);
    if (!c.userMap.empty()) writeFile((c.xdg ? home / "config" : home / ".config") / "kt246/ports.conf", c.userMap);
    if (!c.systemMap.empty()) writeFile(etc / "kt246/ports.conf", c.systemMap);

    bool noMounts = false;
    const std::string outcome = kt246test::runWithEtcFrom(
        etc.string(),
        [&]() -> std::string {
          ::setenv("HOME", home.c_str(), 1);
          if (c.xdg) {
            ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
          } else {
            ::unsetenv("XDG_CONFIG_HOME");
          }
          if (c.variable) {
            ::setenv("KT246_COM4", c.variable->c_str(), 1);
          } else {
            ::unsetenv("KT246_COM4");
          }
          LoadedLibrary kt;
          const int opened = kt.opencom("com4");
          const int value = opened ? kt.getcomval("50") : 0;
          kt.closecom();
          if (opened != (c.expected != 0)) return opened ? "opened" : "did not open";
          if (value != c.expected) return "read " + std::to_string(value);
          return "";
        },
        &noMounts);
    if (noMounts) GTEST_SKIP() << "a mount namespace is needed to stand a folder for /etc: " << outcome;
    EXPECT_EQ(outcome, "") << c.what;
  }
}

// The board goes away mid-session (a USB adapter pulled) and comes back
// under the same mapped path. Transactions fail at once, without waiting
// out the 4.2 s time-out; choosing the port again then works.
TEST(LibraryPortMap, UnplugAndReplug) {
  Folder folder;
  const std::string link = (folder.path / "serial/by-id/usb-KT246_bench_adapter-if00-port0").string();
  fs::create_directories(fs::path(link).parent_path());
  writeFile(folder.path / "config/kt246/ports.conf", "COM6 = " + link + "\n");
  ::setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
  ::unsetenv("KT246_COM6");
  LoadedLibrary kt;

  auto plugged = std::make_unique<Simulator>(std::vector<std::string>{}, link);
  ASSERT_EQ(kt.opencom("COM6"), 1);
  EXPECT_EQ(kt.getcomval("50"), 2500);
  plugged.reset();  // unplugged: the device and its path go

  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    EXPECT_EQ(kt.getcomval("50"), 0);
    EXPECT_EQ(kt.getecode(), 3) << "no reply";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "read " << i << " waited for its time-out";
    // Back under the same path, but the port still holds the device that went.
    if (i == 1) plugged = std::make_unique<Simulator>(std::vector<std::string>{}, link);
  }
  const auto start = Clock::now();
  kt.closecom();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(kt.opencom("COM6"), 1);
  EXPECT_EQ(kt.getcomval("50"), 2500);
  EXPECT_EQ(kt.getecode(), 0);
  EXPECT_EQ(kt.closecom(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
