// The setup program's own instance of the link against the simulated controller.
#include <gtest/gtest.h>

#include <chrono>

#include "setup_link.h"
#include "sim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using kt246test::Simulator;

// The fault starts after two exchanges, so the read and the write succeed and the third reply
// carries the marker. The flag is 1 here, where the library's ecode tells this case apart as 4.
TEST(SetupLink, ReadsWritesAndReportsOneFlag) {
  Simulator sim({"--fault", "xmarker", "--fault-after", "2"});
  ASSERT_EQ(setuplink::opencom(sim.devicePath().c_str()), 1);
  EXPECT_EQ(setuplink::getcomval("50"), 2500);
  EXPECT_EQ(setuplink::ecode(), 0);
  EXPECT_EQ(setuplink::setint("1c", 2600), 2600);
  setuplink::getcomval("50");
  EXPECT_EQ(setuplink::ecode(), 1) << "a reply with the X marker carries no value";
  // The whole reply of 12 characters arrived, so the flag comes from the marker and not from a
  // short read.
  EXPECT_EQ(setuplink::received(), 12u);
  EXPECT_EQ(setuplink::closecom(), 1);
  EXPECT_EQ(setuplink::getcomval("50"), 0);
  EXPECT_EQ(setuplink::ecode(), 1);
}

TEST(SetupLink, SilentController) {
  Simulator sim({"--fault", "silent"});
  ASSERT_EQ(setuplink::opencom(sim.devicePath().c_str()), 1);
  const auto start = Clock::now();
  EXPECT_EQ(setuplink::getcomval("01"), 0);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_EQ(setuplink::ecode(), 1);
  // 12 x 100 + 5000 ms.
  EXPECT_GE(elapsed.count(), 6000);
  // The time-out comes to 6200 ms, 2000 more than the library's.
  EXPECT_LT(elapsed.count(), 10000);
  setuplink::closecom();
}

TEST(SetupLink, ReplyThatStopsAfterTenCharacters) {
  Simulator sim({"--fault", "short:10"});
  ASSERT_EQ(setuplink::opencom(sim.devicePath().c_str()), 1);
  // 2500 is 9c4 in hex, and as in the library only the 9 is left of a reply cut at ten characters.
  EXPECT_EQ(setuplink::getcomval("50"), 9);
  EXPECT_EQ(setuplink::ecode(), 1);
  setuplink::closecom();
}

}  // namespace
