// The POSIX port over a real pseudo-terminal: names, exclusive use and the
// read that ends by the interval and the total time-out.
#include <fcntl.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform_port.h"
#include "port_names.h"

namespace kt246 {
namespace {

using Clock = std::chrono::steady_clock;

std::string resolved(const char* name) {
  char path[64];
  return resolvePortName(name, path, sizeof path) ? path : "<none>";
}

TEST(PortNames, Mapping) {
  ::setenv("XDG_CONFIG_HOME", "/nonexistent", 1);  // no user's map file
  ::unsetenv("KT246_COM7");
  ::setenv("KT246_COM12", "/dev/ttyUSB3", 1);
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},   {"com7", "/dev/ttyS6"},        {"Com255", "/dev/ttyS254"},
      {"COM12", "/dev/ttyUSB3"}, {"/dev/pts/3", "/dev/pts/3"}, {"COM0", "<none>"},
      {"COM256", "<none>"},     {"COM01", "<none>"},           {"COM", "<none>"},
      {"COM1x", "<none>"},      {"", "<none>"},                {"tty", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved(c.name), c.path) << c.name;
  ::unsetenv("KT246_COM12");
  ::unsetenv("XDG_CONFIG_HOME");
}

class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[64];
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
  }
  void TearDown() override {
    port_.close();  // nothing closes a port implicitly
    ::close(master_);
    ::close(slave_);
  }
  // Opens the pseudo-terminal as the link does and gives it these time-outs.
  void openWith(const Timeouts& timeouts) {
    ASSERT_TRUE(port_.open(path_.c_str()));
    port_.configure(kControllerLine, kControllerQueues);
    port_.setTimeouts(timeouts);
  }
  PlatformPort port_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST_F(Pty, SecondOpenerIsRefused) {
  PlatformPort first;
  PlatformPort second;
  ASSERT_TRUE(first.open(path_.c_str()));
  EXPECT_FALSE(second.open(path_.c_str()));
  EXPECT_TRUE(first.close());
  EXPECT_TRUE(second.open(path_.c_str()));
}

TEST(PortOpen, OnlyTerminals) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kt246-port-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "regular") << "*000004d2c3^";
  PlatformPort port;
  EXPECT_FALSE(port.open((dir / "regular").c_str()));
  EXPECT_FALSE(port.open(dir.c_str()));
  EXPECT_FALSE(port.open((dir / "missing").c_str()));
  EXPECT_FALSE(port.open("COM1x"));
  // Character devices, but no terminals: they would answer with nothing or with noise.
  EXPECT_FALSE(port.open("/dev/null"));
  EXPECT_FALSE(port.open("/dev/urandom"));
  std::filesystem::remove_all(dir);
}

TEST_F(Pty, ReadEndsByTheIntervalAfterTheFirstByte) {
  openWith({300, 100, 5000, 10, 200});
  ASSERT_EQ(::write(master_, "*0000", 5), 5);
  char buffer[16] = {};
  const auto start = Clock::now();
  EXPECT_EQ(port_.read(buffer, 12), 5u);
  const auto elapsed = Clock::now() - start;
  EXPECT_STREQ(buffer, "*0000");
  // The interval (300 ms) ends it long before the total (6200 ms).
  EXPECT_GE(elapsed, std::chrono::milliseconds(250));
  EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
}

TEST_F(Pty, IntervalClockStartsWithTheFirstByte) {
  openWith({300, 10, 2000, 10, 200});
  // Nothing for longer than the interval, then a whole reply: the read must still get it.
  std::thread late([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(::write(master_, "*000004d2c3^", 12), 12);
  });
  char buffer[16] = {};
  EXPECT_EQ(port_.read(buffer, 12), 12u);
  late.join();
  EXPECT_STREQ(buffer, "*000004d2c3^");
}

TEST_F(Pty, SilentLineEndsByTheTotal) {
  openWith({5000, 20, 200, 10, 200});
  char buffer[16] = {};
  const auto start = Clock::now();
  EXPECT_EQ(port_.read(buffer, 12), 0u);
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));  // 12 x 20 + 200 = 440 ms
  EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
}

volatile sig_atomic_t signalsCaught = 0;
void countSignal(int) { signalsCaught = signalsCaught + 1; }

// A handled signal interrupts poll; the read must still end by its one
// deadline, however often that happens.
TEST_F(Pty, SignalsDoNotRestartTheWait) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    const char* early;  // written before the read starts
    Timeouts timeouts;
    milliseconds firstSignal;
    milliseconds period;  // 0: one signal only
    milliseconds expected;
  };
  const Case cases[] = {
      {"one signal late in a silent read", "", {5000, 50, 400, 10, 200}, milliseconds(700), milliseconds(0),
       milliseconds(1000)},
      {"a signal every 150 ms in a silent read", "", {5000, 50, 400, 10, 200}, milliseconds(150), milliseconds(150),
       milliseconds(1000)},
      {"a signal every 150 ms while the interval runs", "*0000", {1000, 100, 8000, 10, 200}, milliseconds(150),
       milliseconds(150), milliseconds(1000)},
  };
  struct sigaction handler {}, previous{};
  handler.sa_handler = countSignal;
  sigemptyset(&handler.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &handler, &previous), 0);
  for (const Case& c : cases) {
    port_.close();
    openWith(c.timeouts);
    const std::size_t early = std::strlen(c.early);
    ASSERT_EQ(::write(master_, c.early, early), static_cast<ssize_t>(early));
    signalsCaught = 0;
    std::atomic<bool> done{false};
    const pthread_t reader = ::pthread_self();
    // Stops after 4 s at the latest, so a wait that restarts shows up as a late end rather than a hang.
    std::thread signaller([&] {
      std::this_thread::sleep_for(c.firstSignal);
      const auto giveUp = Clock::now() + std::chrono::seconds(4);
      while (!done && Clock::now() < giveUp) {
        ::pthread_kill(reader, SIGUSR1);
        if (c.period.count() == 0) break;
        std::this_thread::sleep_for(c.period);
      }
    });
    char buffer[16] = {};
    const auto start = Clock::now();
    EXPECT_EQ(port_.read(buffer, 12), early) << c.what;
    const auto elapsed = Clock::now() - start;
    done = true;
    signaller.join();
    EXPECT_GT(signalsCaught, 0) << c.what;
    EXPECT_GE(elapsed, c.expected - milliseconds(50)) << c.what;
    EXPECT_LT(elapsed, c.expected + milliseconds(600)) << c.what;
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(Pty, PurgeDiscardsWhatWaits) {
  openWith({100, 10, 100, 10, 200});
  ASSERT_EQ(::write(master_, "stale", 5), 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  port_.purge();
  char buffer[16] = {};
  EXPECT_EQ(port_.read(buffer, 12), 0u);
}

TEST_F(Pty, HangUpEndsTheReadAtOnce) {
  openWith({5000, 100, 5000, 10, 200});
  ::close(slave_);
  slave_ = -1;
  ::close(master_);
  master_ = -1;
  char buffer[16] = {};
  const auto start = Clock::now();
  EXPECT_EQ(port_.read(buffer, 12), 0u);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
  port_.writeByte('*');  // must not block or crash
  EXPECT_TRUE(port_.close());
}

}  // namespace
}  // namespace kt246
