// KT246DLL's exports, loaded from the built shared object, against the
// simulated controller over a real pseudo-terminal, directly and through
// ser2net on the network (RFC 2217 and raw TCP).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library_loader.h"
#include "port_holder.h"
#include "ser2net_server.h"
#include "sim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using kt246test::Ser2net;
using kt246test::Simulator;

// Fixture with the library loaded and no port open. The open port and ecode live in the library,
// not in this object, so they outlast a test if another follows in the same process.
class Library : public ::testing::Test {
 protected:
  // Runs also after a failed assertion. With no port open closecom just returns 0.
  void TearDown() override { kt.closecom(); }

  void open(const Simulator& sim) { ASSERT_EQ(kt.opencom(sim.devicePath().c_str()), 1); }

  // Reads "50" (FIXED SET TEMP, 2500 from the factory) and times it.
  int timedRead(milliseconds* elapsed) {
    const auto start = Clock::now();
    const int value = kt.getcomval("50");
    *elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    return value;
  }

  LoadedLibrary kt;
};

// How the port leads to the board: its pseudo-terminal, or COM7 mapped to
// ser2net in front of it.
enum class Route { Local, Rfc2217, Raw };

// Runs each test once per Route. The simulator is a local of the test body, so it is already gone
// when TearDown closes the port; server_ lives until the fixture is destroyed.
class Transactions : public Library, public ::testing::WithParamInterface<Route> {
 protected:
  void TearDown() override {
    Library::TearDown();
    ::unsetenv("KT246_COM7");
  }

  // On a network route each call starts a new server in place of the last one, so a test that
  // opens the port again must keep the returned name and not call this twice.
  std::string portOf(const Simulator& sim) {
    if (GetParam() == Route::Local) return sim.devicePath();
    server_.emplace(sim.devicePath(), GetParam() == Route::Rfc2217 ? Ser2net::Mode::Rfc2217 : Ser2net::Mode::Raw);
    ::setenv("KT246_COM7", server_->address().c_str(), 1);
    return "COM7";
  }
  // Hides Library::open, so that the tests written for one device path also run through COM7.
  void open(const Simulator& sim) { ASSERT_EQ(kt.opencom(portOf(sim).c_str()), 1); }

  std::optional<Ser2net> server_;
};

const char* RouteText(Route route) {
  return route == Route::Local ? "Local" : route == Route::Rfc2217 ? "Rfc2217" : "RawTcp";
}
// GoogleTest finds this by argument-dependent lookup and prints the route's name in its messages.
void PrintTo(Route route, std::ostream* out) { *out << RouteText(route); }
// Becomes the suffix of the test's name, where only letters, digits and underscores may stand.
std::string RouteName(const ::testing::TestParamInfo<Route>& info) { return RouteText(info.param); }

TEST_P(Transactions, CompleteReply) {
  Simulator sim;
  EXPECT_EQ(kt.getecode(), 0) << "before any transaction";
  open(sim);
  EXPECT_EQ(kt.getecode(), 0) << "after opencom alone";
  EXPECT_EQ(kt.getcomval("50"), 2500);
  EXPECT_EQ(kt.getecode(), 0);
  EXPECT_EQ(kt.setint("1c", -1), -1);
  EXPECT_EQ(kt.getecode(), 0);
  EXPECT_EQ(kt.getcomval("50"), -1);
  const std::vector<std::string> frames = sim.frames();
  ASSERT_EQ(frames.size(), 3u);
  // The last two characters equal the sum of the ASCII codes of "0050" in hex: 30 + 30 + 35 + 30 =
  // c5.
  EXPECT_EQ(frames[0], "*0050c5");
  // The value goes out as eight hex digits in two's complement, so -1 is ffffffff. The 13
  // characters are the star, "00", the code "1c" and those digits; what follows is not compared.
  EXPECT_EQ(frames[1].substr(0, 13), "*001cffffffff");
}

TEST_P(Transactions, RefusedArguments) {
  Simulator sim;
  open(sim);
  struct Case {
    const char* what;
    int (*call)(LoadedLibrary&);
  };
  const std::string code19(19, '5'), code11(11, '5');
  static std::string long19, long11;
  // A lambda converts to a plain function pointer only if it captures nothing, so the codes have
  // to be in static strings.
  long19 = code19;
  long11 = code11;
  const Case cases[] = {
      {"getcomval(NULL)", [](LoadedLibrary& k) { return k.getcomval(nullptr); }},
      {"setint(NULL, 1)", [](LoadedLibrary& k) { return k.setint(nullptr, 1); }},
      {"getcomval of 19 characters", [](LoadedLibrary& k) { return k.getcomval(long19.c_str()); }},
      {"setint of 11 characters", [](LoadedLibrary& k) { return k.setint(long11.c_str(), 1); }},
  };
  for (const Case& c : cases) {
    // A good read first sets ecode back to 0, so the 3 below can come only from the refused call.
    // These four reads are also the four frames counted after the loop.
    EXPECT_EQ(kt.getcomval("50"), 2500);
    ASSERT_EQ(kt.getecode(), 0);
    EXPECT_EQ(c.call(kt), 0) << c.what;
    EXPECT_EQ(kt.getecode(), 3) << c.what;
  }
  EXPECT_EQ(sim.frames().size(), 4u) << "refused calls send nothing";

  // Names: missing or too long are refused without touching ecode.
  EXPECT_EQ(kt.opencom(nullptr), 0);
  EXPECT_EQ(kt.opencom(std::string(26, 'C').c_str()), 0);
  EXPECT_EQ(kt.getecode(), 3);
}

TEST_P(Transactions, LongestCodesMakeFullFrames) {
  Simulator sim;
  open(sim);
  kt.getcomval(std::string(18, '1').c_str());
  kt.setint(std::string(10, '2').c_str(), 7);
  const std::vector<std::string> frames = sim.frames();
  ASSERT_EQ(frames.size(), 2u);
  // Star, "00", 18 characters of code, two of checksum and the carriage return: 1 + 2 + 18 + 2 + 1
  // = 24. A write has room for 10, as its value takes the other eight.
  EXPECT_EQ(frames[0].size() + 1, 24u);  // the log leaves out the carriage return
  EXPECT_EQ(frames[1].size() + 1, 24u);
  // The value starts after the star, "00" and the ten characters of code: 1 + 2 + 10 = 13.
  EXPECT_EQ(frames[1].substr(13, 8), "00000007");
}

TEST_F(Library, WithoutAPort) {
  EXPECT_EQ(kt.closecom(), 0);
  EXPECT_EQ(kt.getcomval("50"), 0);
  EXPECT_EQ(kt.getecode(), 3);
  EXPECT_EQ(kt.opencom(""), 0);
  EXPECT_EQ(kt.opencom("COM255"), 0) << "no such device here";
  EXPECT_EQ(kt.opencom("LPT1"), 0);

  Simulator sim;
  open(sim);
  // closecom returns 1 only when it had a port to close, so the second call gives 0 and the
  // library is back in the state tested above.
  EXPECT_EQ(kt.closecom(), 1);
  EXPECT_EQ(kt.closecom(), 0);
  EXPECT_EQ(kt.getcomval("50"), 0);
  EXPECT_EQ(kt.getecode(), 3);
}

TEST_F(Library, PortNamesByLength) {
  Simulator sim;
  // Links of exactly 25 and 26 characters to the same pseudo-terminal.
  const std::filesystem::path dir = std::filesystem::path(sim.devicePath()).parent_path();
  // Pads the name with 'n' up to the length. The folder and its slash must be no longer than that,
  // or the unsigned subtraction wraps round: 16 characters leave 9 to add for 25.
  auto linkOfLength = [&](std::size_t length) {
    std::string path = dir.string() + "/";
    path.append(length - path.size(), 'n');
    // The simulator's path must itself be a link, as read_symlink throws on anything else.
    std::filesystem::create_symlink(std::filesystem::read_symlink(sim.devicePath()), path);
    return path;
  };
  const std::string name25 = linkOfLength(25), name26 = linkOfLength(26);
  EXPECT_EQ(kt.opencom(name26.c_str()), 0);
  EXPECT_EQ(kt.opencom(name25.c_str()), 1);
  EXPECT_EQ(kt.getcomval("50"), 2500);
  std::filesystem::remove(name25);
  std::filesystem::remove(name26);
}

TEST_F(Library, ComNameMapsThroughTheEnvironment) {
  Simulator sim;
  ::setenv("KT246_COM3", sim.devicePath().c_str(), 1);
  // The lower-case name finds KT246_COM3, so case does not matter in a COM name.
  EXPECT_EQ(kt.opencom("com3"), 1);
  EXPECT_EQ(kt.getcomval("50"), 2500);
  ::unsetenv("KT246_COM3");
}

TEST_F(Library, RefusesWhatIsNoSerialDevice) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kt246-lib-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The text has the shape of a reply, so the refusal has to come from the kind of file and not
  // from what it holds.
  std::ofstream(dir / "reply") << "*000004d2c3^";
  EXPECT_EQ(kt.opencom((dir / "reply").c_str()), 0);
  EXPECT_EQ(kt.opencom(dir.c_str()), 0);
  EXPECT_EQ(kt.opencom((dir / "none").c_str()), 0);
  EXPECT_EQ(kt.opencom("/dev/urandom"), 0) << "a character device that is no terminal";
  std::filesystem::remove_all(dir);
}

TEST_P(Transactions, PortHeldByAnotherProcessIsRefused) {
  Simulator sim;
  // Asked for once, so that the holder and this process compete for the same server.
  const std::string port = portOf(sim);
  kt246test::PortHolder holder([&] { return kt.opencom(port.c_str()) == 1; });
  EXPECT_EQ(kt.opencom(port.c_str()), 0);
  holder.end();
  // A server learns of the holder's end from the network, a moment later.
  const auto deadline = Clock::now() + milliseconds(GetParam() == Route::Local ? 0 : 3000);
  while (kt.opencom(port.c_str()) == 0 && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(50));
  // A result of 1 shows that the last opencom in the loop succeeded. On the local route the
  // deadline has passed at once, so there the first attempt has to succeed.
  EXPECT_EQ(kt.closecom(), 1) << "free again once the holder has gone";
}

// Uses no fixture, because its LoadedLibrary would keep the library in memory and dlclose would
// then unload nothing. For the same reason no earlier test in this process may have left it
// loaded.
TEST(LibraryUnload, LeavesThePortHeldUntilTheProcessEnds) {
  Simulator sim;
  {
    LoadedLibrary first;
    ASSERT_EQ(first.opencom(sim.devicePath().c_str()), 1);
    ::dlclose(first.handle);
  }
  // RTLD_NOLOAD loads nothing and gives null when the library is not in memory.
  ASSERT_EQ(::dlopen(KT246_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library was really unloaded";
  LoadedLibrary again;
  EXPECT_EQ(again.opencom(sim.devicePath().c_str()), 0);
  EXPECT_EQ(again.getecode(), 0) << "a fresh load starts with ecode 0";
}

TEST_P(Transactions, SilentController) {
  Simulator sim({"--fault", "silent"});
  open(sim);
  milliseconds elapsed{};
  EXPECT_EQ(timedRead(&elapsed), 0);
  EXPECT_EQ(kt.getecode(), 3);
  // 12 x 100 + 3000 ms.
  EXPECT_GE(elapsed.count(), 4000);
  // The time-out comes to 4200 ms; the bounds allow 200 ms less and 3800 ms more.
  EXPECT_LT(elapsed.count(), 8000);
}

// 2500 is 9c4 in hex. The last three characters received are not taken as digits: a full reply of
// 12 leaves "*000009c4", while these ten leave "*000009", which reads as 9.
TEST_P(Transactions, ReplyThatStopsAfterTenCharacters) {
  Simulator sim({"--fault", "short:10"});
  open(sim);
  milliseconds elapsed{};
  // "*000009c4" and one more: the value comes from "*000009".
  EXPECT_EQ(timedRead(&elapsed), 9);
  EXPECT_EQ(kt.getecode(), 1);
  // The interval time-out (3000 ms) after the last byte ends the read.
  EXPECT_GE(elapsed.count(), 2800);
  // Stays below the 4200 ms of the whole time-out, so it must have been the interval that ended
  // the read.
  EXPECT_LT(elapsed.count(), 4150);
}

// One character leaves no digits to read, so the result is the same as for no reply and not the 1
// of a short one.
TEST_P(Transactions, ReplyOfOneCharacter) {
  Simulator sim({"--fault", "short:1"});
  open(sim);
  EXPECT_EQ(kt.getcomval("50"), 0);
  EXPECT_EQ(kt.getecode(), 3);
}

TEST_P(Transactions, XMarker) {
  Simulator sim({"--fault", "xmarker"});
  open(sim);
  kt.getcomval("50");
  EXPECT_EQ(kt.getecode(), 4);
}

TEST_P(Transactions, StaleBytesArePurged) {
  Simulator sim({"--fault", "stale:7"});
  open(sim);
  // Bytes left over from one exchange would spoil the next, so a single good read would not be
  // enough.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kt.getcomval("50"), 2500) << "read " << i;
    EXPECT_EQ(kt.getecode(), 0) << "read " << i;
  }
}

TEST_P(Transactions, ControllerVanishesMidSession) {
  Simulator sim({"--fault", "vanish", "--fault-after", "1"});
  open(sim);
  EXPECT_EQ(kt.getcomval("50"), 2500);
  const auto start = Clock::now();
  EXPECT_EQ(kt.getcomval("50"), 0);
  EXPECT_EQ(kt.getecode(), 3);
  EXPECT_LT(Clock::now() - start, milliseconds(8000));
  EXPECT_EQ(kt.getcomval("50"), 0);
  EXPECT_EQ(kt.getecode(), 3);
  // The port counts as open until it is closed, even when its device has gone.
  EXPECT_EQ(kt.closecom(), 1);
}

// A server that goes away fails the transaction at once; once it is back,
// the next open connects anew.
TEST_P(Transactions, ServerKilledMidTransaction) {
  if (GetParam() == Route::Local) GTEST_SKIP() << "a network route only";
  Simulator sim({"--fault", "delay:2000"});
  open(sim);
  // getcomval blocks this thread, so another one kills the server. After 300 ms the read is still
  // waiting for the reply, which is delayed by 2000 ms.
  std::thread killer([&] {
    std::this_thread::sleep_for(milliseconds(300));
    server_->kill();
  });
  milliseconds elapsed{};
  EXPECT_EQ(timedRead(&elapsed), 0);
  killer.join();
  EXPECT_EQ(kt.getecode(), 3);
  EXPECT_LT(elapsed.count(), 1500) << "not the 4.2 s of a silent board";
  EXPECT_EQ(kt.getcomval("50"), 0) << "the connection stays failed";
  EXPECT_EQ(kt.getecode(), 3);

  server_->restart();
  EXPECT_EQ(kt.closecom(), 1);
  // Opened by name, because open would start another server. KT246_COM7 still holds the address
  // from before the restart.
  ASSERT_EQ(kt.opencom("COM7"), 1);
  EXPECT_EQ(kt.getcomval("50"), 2500);
  EXPECT_EQ(kt.getecode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Routes, Transactions, ::testing::Values(Route::Local, Route::Rfc2217, Route::Raw), RouteName);

}  // namespace
