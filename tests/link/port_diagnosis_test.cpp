// Why a port does not open, found after the fact, for the programs that tell
// their user.
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ordinary_user.h"
#include "port_holder.h"
#include "platform_port.h"
#include "port_diagnosis.h"

namespace kt246 {
namespace {

constexpr std::size_t kLongest = 25;  // the library's limit

class Diagnosis : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[64];
    ASSERT_EQ(::openpty(&master_, &device_, name, nullptr, nullptr), 0);
    path_ = name;
    folder_ = std::filesystem::temp_directory_path() / ("kt246-why-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    ::close(master_);
    ::close(device_);
    std::filesystem::remove_all(folder_);
  }
  int master_ = -1;
  int device_ = -1;
  std::string path_;
  std::filesystem::path folder_;
};

TEST_F(Diagnosis, ReasonsByName) {
  std::ofstream(folder_ / "file") << "*000004d2c3^";
  ::setenv("KT246_COM9", "/nonexistent/tty", 1);
  struct Case {
    std::string name;
    OpenProblem problem;
    std::string words;
  };
  const Case cases[] = {
      {"", OpenProblem::UnknownName, "not a port name"},
      {"LPT1", OpenProblem::UnknownName, "not a port name"},
      {"/tmp/" + std::string(21, 'n'), OpenProblem::NameTooLong, "longer than 25 characters"},
      {"COM9", OpenProblem::NoSuchDevice, "COM9 (/nonexistent/tty): no such device"},
      {(folder_ / "none").string(), OpenProblem::NoSuchDevice, (folder_ / "none").string() + ": no such device"},
      {(folder_ / "file").string(), OpenProblem::NotSerial, "file: not a serial device"},
      {folder_.string(), OpenProblem::NotSerial, "not a serial device"},
      {"/dev/null", OpenProblem::NotSerial, "/dev/null: not a serial device"},
      {path_, OpenProblem::None, "it opens now"},
  };
  for (const Case& c : cases) {
    ASSERT_LE(c.name.size(), 26u);
    const PortDiagnosis why = diagnosePort(c.name.c_str(), kLongest);
    EXPECT_EQ(why.problem, c.problem) << c.name;
    EXPECT_NE(portProblem(why).find(c.words), std::string::npos) << c.name << ": " << portProblem(why);
  }
  ::unsetenv("KT246_COM9");
  // Looking leaves a free port free.
  PlatformPort port;
  EXPECT_TRUE(port.open(path_.c_str()));
  port.close();
}

TEST_F(Diagnosis, HeldByAnotherProgramNamesIt) {
  kt246test::PortHolder holder([&] {
    PlatformPort port;  // left open: nothing closes a port implicitly
    return port.open(path_.c_str());
  });
  const PortDiagnosis why = diagnosePort(path_.c_str(), kLongest);
  EXPECT_EQ(why.problem, OpenProblem::HeldByAnother);
  EXPECT_EQ(why.holderPid, holder.pid());
  std::ifstream comm("/proc/self/comm");
  std::string self;
  std::getline(comm, self);
  EXPECT_EQ(why.holder, self);
  EXPECT_EQ(describe(why), "held by another program: " + self + " (pid " + std::to_string(holder.pid()) + ")");

  // A port this process holds itself is told as such.
  holder.end();
  PlatformPort mine;
  ASSERT_TRUE(mine.open(path_.c_str()));
  EXPECT_EQ(describe(diagnosePort(path_.c_str(), kLongest)), "open in this program already");
  mine.close();
}

// The device's group: members of it may open the port, others may not.
TEST_F(Diagnosis, PermissionDeniedNamesTheGroup) {
  if (!kt246test::runningAsRoot()) GTEST_SKIP() << "needs root to give the device away";
  struct Case {
    mode_t mode;
    std::string words;
  };
  const Case cases[] = {
      {0660, "permission denied: add your user to the group 'dialout' and log in again"},
      {0600, "permission denied: only its owner 'root' may open it, not the group 'dialout'"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chown(path_.c_str(), 0, 20), 0);  // root:dialout, as Debian has its serial ports
    ASSERT_EQ(::chmod(path_.c_str(), c.mode), 0);
    const std::string problem = kt246test::runAsOrdinaryUser([&]() -> std::string {
      const PortDiagnosis why = diagnosePort(path_.c_str(), kLongest);
      if (why.problem != OpenProblem::PermissionDenied) return "not refused for permission: " + describe(why);
      const std::string words = describe(why);
      return words.find(c.words) != std::string::npos ? "" : words;
    });
    EXPECT_EQ(problem, "") << std::oct << c.mode;
  }
}

}  // namespace
}  // namespace kt246
