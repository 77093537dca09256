// Why a port does not open, found after the fact, for the programs that tell
// their user.
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "network_port.h"
#include "ordinary_user.h"
#include "port_holder.h"
#include "platform_port.h"
#include "port_diagnosis.h"
#include "ser2net_server.h"
#include "sim_fixture.h"

namespace kt246 {
namespace {

constexpr std::size_t kLongest = 25;  // the library's limit

// Each test gets a pseudo-terminal of its own, whose device side at path_ stands in for a serial
// port, and a folder for files that are no devices.
class Diagnosis : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[64];
    // openpty stores the device's path in name. Both descriptors stay open until TearDown, because
    // the path goes away once the master side is closed.
    ASSERT_EQ(::openpty(&master_, &device_, name, nullptr, nullptr), 0);
    path_ = name;
    // The process id keeps test programs that run at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("kt246-why-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    ::close(master_);
    ::close(device_);
    std::filesystem::remove_all(folder_);
  }
  // TearDown runs even if the assertion in SetUp fails. The descriptors are then still -1, and
  // closing that fails without touching another file.
  int master_ = -1;
  int device_ = -1;
  std::string path_;
  std::filesystem::path folder_;
};

TEST_F(Diagnosis, ReasonsByName) {
  // The content is a well-formed reply, yet the answer below is NotSerial: the kind of file
  // decides, not what it holds.
  std::ofstream(folder_ / "file") << "*000004d2c3^";
  ::setenv("KT246_COM9", "/nonexistent/tty", 1);
  struct Case {
    std::string name;
    OpenProblem problem;
    std::string words;
  };
  // The words are a part of the message, not the whole. The COM9 case shows that a mapped port is
  // named together with its device, and the long name has 5 + 21 = 26 characters, one over the
  // limit.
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
    // The temporary folder and the process id decide how long some names are:
    // "/tmp/kt246-why-12345/none" has exactly 25 characters. A much longer folder would give
    // NameTooLong instead of the reason under test, so this stops the test first. The 26 admits
    // the name that is too long on purpose.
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
  // The port has to be open in a different process, since one held by this process gets a
  // different answer, checked at the end of the test.
  kt246test::PortHolder holder([&] {
    PlatformPort port;  // left open: nothing closes a port implicitly
    return port.open(path_.c_str());
  });
  const PortDiagnosis why = diagnosePort(path_.c_str(), kLongest);
  EXPECT_EQ(why.problem, OpenProblem::HeldByAnother);
  EXPECT_EQ(why.holderPid, holder.pid());
  // The expected name is read from the kernel instead of written out, because it depends on how
  // the test program is called and is cut to 15 characters. The holder is expected to carry the
  // same name as this process.
  std::ifstream comm("/proc/self/comm");
  std::string self;
  std::getline(comm, self);
  EXPECT_EQ(why.holder, self);
  EXPECT_EQ(describe(why), "held by another program: " + self + " (pid " + std::to_string(holder.pid()) + ")");

  // A port this process holds itself is told as such.
  holder.end();
  // The other holder has to be gone before this open, which would otherwise fail on a port that is
  // still taken.
  PlatformPort mine;
  ASSERT_TRUE(mine.open(path_.c_str()));
  EXPECT_EQ(describe(diagnosePort(path_.c_str(), kLongest)), "open in this program already");
  mine.close();
}

// The device's group: members of it may open the port, others may not.
TEST_F(Diagnosis, PermissionDeniedNamesTheGroup) {
  // Only root may give a file to another owner, and root itself passes the permission bits, so the
  // diagnosis has to run as someone else.
  if (!kt246test::runningAsRoot()) GTEST_SKIP() << "needs root to give the device away";
  struct Case {
    mode_t mode;
    std::string words;
  };
  // The advice depends on the group's bits. With 0660 joining the group helps; with 0600 it would
  // not, so the words must not suggest it.
  const Case cases[] = {
      {0660, "permission denied: add your user to the group 'dialout' and log in again"},
      {0600, "permission denied: only its owner 'root' may open it, not the group 'dialout'"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chown(path_.c_str(), 0, 20), 0);  // root:dialout, as Debian has its serial ports
    ASSERT_EQ(::chmod(path_.c_str(), c.mode), 0);
    // The finding comes back as text, empty when it is as expected, and is checked outside the
    // lambda. A wrong reason and wrong words give different texts, so a failure shows which it
    // was.
    const std::string problem = kt246test::runAsOrdinaryUser([&]() -> std::string {
      const PortDiagnosis why = diagnosePort(path_.c_str(), kLongest);
      if (why.problem != OpenProblem::PermissionDenied) return "not refused for permission: " + describe(why);
      const std::string words = describe(why);
      return words.find(c.words) != std::string::npos ? "" : words;
    });
    EXPECT_EQ(problem, "") << std::oct << c.mode;
  }
}

// Each reason a board on the network does not open, produced for real.
TEST(NetworkDiagnosis, ReasonsAndTheirWords) {
  // One simulated board stands behind three servers, which differ in how much telnet they speak.
  // Asking the telnet and the raw server for rfc2217 gives the two ways the option can fail: a
  // refusal and silence.
  kt246test::Simulator sim;
  kt246test::Ser2net telnet(sim.devicePath(), kt246test::Ser2net::Mode::Telnet);
  kt246test::Ser2net raw(sim.devicePath(), kt246test::Ser2net::Mode::Raw);
  kt246test::Ser2net rfc2217(sim.devicePath(), kt246test::Ser2net::Mode::Rfc2217);
  kt246test::SilentPort silent;
  const std::string loopback = "127.0.0.1:";
  struct Case {
    std::string address;
    OpenProblem problem;
    std::string words;
  };
  // The .invalid domain is reserved and has no hosts, so the first lookup fails on any network.
  // The address without a port number is turned down for its form, not for its host.
  const Case cases[] = {
      {"rfc2217://no-such-host.invalid:2217", OpenProblem::HostUnknown, "host unknown"},
      {"tcp://" + loopback + std::to_string(kt246test::closedPort()), OpenProblem::ConnectionRefused,
       "connection refused"},
      {"tcp://" + loopback + std::to_string(silent.port()), OpenProblem::NoAnswer, "no answer within 3 s"},
      {"rfc2217://" + loopback + std::to_string(telnet.port()), OpenProblem::OptionRefused,
       "the server refused the COM-PORT-OPTION"},
      {"rfc2217://" + loopback + std::to_string(raw.port()), OpenProblem::OptionRefused,
       "the server did not answer the COM-PORT-OPTION within 3 s"},
      {"tcp://no-port.invalid", OpenProblem::NotAnAddress, "not a network address"},
      {rfc2217.address(), OpenProblem::None, "it opens now"},
      {raw.address(), OpenProblem::None, "it opens now"},
  };
  for (const Case& c : cases) {
    ::setenv("KT246_COM7", c.address.c_str(), 1);
    const PortDiagnosis why = diagnosePort("COM7", kLongest);
    EXPECT_EQ(why.problem, c.problem) << c.address;
    EXPECT_EQ(why.device, c.address);
    EXPECT_NE(portProblem(why).find("COM7 (" + c.address + "): " + c.words), std::string::npos)
        << c.address << ": " << portProblem(why);
  }

  // A server that serves another client already turns the next one away.
  ::setenv("KT246_COM7", rfc2217.address().c_str(), 1);
  // This client keeps its connection while diagnosePort comes as the second one, so it must stay
  // open until the words have been taken.
  NetworkPort holder;
  ASSERT_TRUE(holder.open(rfc2217.address().c_str()));
  const PortDiagnosis why = diagnosePort("COM7", kLongest);
  EXPECT_EQ(why.problem, OpenProblem::ServerClosed);
  // What it said comes along unless a loaded machine delays it past the
  // moment the offer goes out, when the server's reset may swallow it.
  const std::string words = describe(why);
  EXPECT_TRUE(words == "the server closed the connection at once: \"Port already in use\"" ||
              words == "the server closed the connection at once")
      << words;
  holder.close();
  ::unsetenv("KT246_COM7");
}

// The open's time limit holds where nothing answers; a refusal comes at once.
TEST(NetworkPortOpen, FailsWithinTheOpensTimeLimit) {
  kt246test::SilentPort silent;
  const std::string silentAddress = "rfc2217://127.0.0.1:" + std::to_string(silent.port());
  const std::string refusedAddress = "tcp://127.0.0.1:" + std::to_string(kt246test::closedPort());
  NetworkPort port;
  // The steady clock is not moved by changes to the system time, which could otherwise break the
  // limits below.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.open(silentAddress.c_str()));
  const auto silentMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(port.lastFailure().problem, NetworkProblem::NoAnswer);
  // The lower bound shows that the open really waited for an answer and did not fail early for
  // another reason. The upper one leaves two seconds for a loaded machine.
  EXPECT_GE(silentMs, kNetworkOpenLimitMs - 100);
  EXPECT_LT(silentMs, kNetworkOpenLimitMs + 2000);

  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.open(refusedAddress.c_str()));
  EXPECT_EQ(port.lastFailure().problem, NetworkProblem::ConnectionRefused);
  // Two seconds is less than the 3 s after which silence is reported, so a refusal that was waited
  // out would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(port.close()) << "nothing is open after a failed open";
}

}  // namespace
}  // namespace kt246
