// The transaction's order of port operations and its outcomes, on a recording port.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "link.h"
#include "recording_port.h"

namespace kt246 {
namespace {

using kt246test::RecordingPort;
using Calls = std::vector<std::string>;

// The recorded calls are compared as one list, so an extra, a missing or a swapped port operation
// fails the test just as a wrong setting does.
TEST(LinkOrder, OpencomConfiguresThenPurges) {
  RecordingPort port;
  Link link(kSetupLinkSettings, port);
  ASSERT_EQ(link.opencom("COM1"), 1);
  EXPECT_EQ(port.calls, (Calls{"open COM1", "configure 9600 8N1 queues 4096/4096", "timeouts", "mask", "purge"}));
  // The setup settings carry 5000 in these two fields where the library settings of the next test
  // carry 3000. The two sets differ on purpose here and cannot be merged.
  EXPECT_EQ(port.timeouts.readInterval, 5000u);
  EXPECT_EQ(port.timeouts.readTotalConstant, 5000u);
  EXPECT_EQ(port.timeouts.readTotalMultiplier, 100u);
  EXPECT_EQ(port.timeouts.writeTotalMultiplier, 10u);
  EXPECT_EQ(port.timeouts.writeTotalConstant, 200u);
}

// The calls are checked in two parts, the transaction and then the close, with the record cleared
// before each so that the lists hold nothing from the step before.
TEST(LinkOrder, TransactionKeysRtsAroundTheWrites) {
  RecordingPort port;
  Link link(kLibraryLinkSettings, port);
  ASSERT_EQ(link.opencom("COM1"), 1);
  EXPECT_EQ(port.timeouts.readInterval, 3000u);
  EXPECT_EQ(port.timeouts.readTotalConstant, 3000u);
  port.calls.clear();
  port.reply = "*000004d2c3^";
  // The reader skips the star, drops the closing three characters and reads 000004d2: 4 * 256 + 13
  // * 16 + 2 = 1234.
  EXPECT_EQ(link.getcomval("01"), 1234);
  EXPECT_EQ(link.ecode(), 0);
  // The frame for "01" is *0001c1 and a carriage return, eight bytes in eight separate writes. RTS
  // rises before the first and falls after the last, before the read, which asks for the 12
  // characters of a full reply.
  EXPECT_EQ(port.calls, (Calls{"purge", "rts+", "w *", "w 0", "w 0", "w 0", "w 1", "w c", "w 1", "w \r", "rts-",
                               "read 12"}));

  port.calls.clear();
  ASSERT_EQ(link.closecom(), 1);
  // Closing drops RTS again although the transaction has dropped it already. The second close
  // returns 0 and reaches no port operation, so the record stays at two calls.
  EXPECT_EQ(port.calls, (Calls{"rts-", "close"}));
  EXPECT_EQ(link.closecom(), 0);
  EXPECT_EQ(port.calls.size(), 2u);
}

// After a failed open the link behaves as if opencom had not been called: the transaction gives 0
// with ecode 3, the library's code for an empty reply too, and closecom has nothing to close.
TEST(LinkOrder, FailedOpenHoldsNoPort) {
  RecordingPort port;
  port.opens = false;
  Link link(kLibraryLinkSettings, port);
  EXPECT_EQ(link.opencom("COM9"), 0);
  EXPECT_EQ(port.calls, (Calls{"open COM9"}));
  port.calls.clear();
  EXPECT_EQ(link.getcomval("01"), 0);
  EXPECT_EQ(link.ecode(), 3);
  EXPECT_TRUE(port.calls.empty()) << "a transaction without a port sends nothing";
  EXPECT_EQ(link.closecom(), 0);
}

// The limit comes from the settings: 25 characters for the library and 27 for the setup program.
// One character more is refused before the port is asked, hence the empty records.
TEST(LinkOrder, NameLongerThanThePathBufferIsNotOpened) {
  RecordingPort port;
  Link library(kLibraryLinkSettings, port);
  EXPECT_EQ(library.opencom(std::string(26, 'C').c_str()), 0);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_EQ(library.opencom(std::string(25, 'C').c_str()), 1);
  library.closecom();

  RecordingPort setupPort;
  Link setup(kSetupLinkSettings, setupPort);
  EXPECT_EQ(setup.opencom(std::string(28, 'C').c_str()), 0);
  EXPECT_TRUE(setupPort.calls.empty());
  EXPECT_EQ(setup.opencom(std::string(27, 'C').c_str()), 1);
}

// The refusal happens in the link itself. The port sees neither an open nor a close, so the first
// connection goes on undisturbed.
TEST(LinkOrder, SecondOpenKeepsTheFirstPort) {
  RecordingPort port;
  Link link(kLibraryLinkSettings, port);
  ASSERT_EQ(link.opencom("COM1"), 1);
  port.calls.clear();
  EXPECT_EQ(link.opencom("COM2"), 0);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_TRUE(link.isOpen());
}

// A 0 from closecom does not mean that the link is still open: when the port fails to close, the
// link reports it and counts as closed all the same.
TEST(LinkOrder, ClosingFailureIsReported) {
  RecordingPort port;
  port.closes = false;
  Link link(kLibraryLinkSettings, port);
  ASSERT_EQ(link.opencom("COM1"), 1);
  EXPECT_EQ(link.closecom(), 0);
  EXPECT_FALSE(link.isOpen());
}

// What each deliverable makes of the replies a controller can give.
TEST(LinkOutcome, EcodeByReply) {
  // Both deliverables get the same value from a reply and differ in the ecode alone, which is why
  // there is one value and two codes.
  struct Case {
    std::string_view reply;
    std::int32_t value;
    int libraryEcode;
    int setupEcode;
  };
  // The value comes from what is left after the closing three characters are dropped. "*000004d2c"
  // leaves 000004, hence 4. Characters that are no hex digits still count: the g stands for 16,
  // and 16 * 4096 + 1234 = 66770.
  const Case cases[] = {
      {"*000004d2c3^", 1234, 0, 0},
      {"*000004d2c", 4, 1, 1},
      {"*", 0, 3, 1},
      {"", 0, 3, 1},
      {"*X", 0, 7, 1},
      {"*X000000000^", 0x10000000, 4, 1},
      {"*ab", 0, 1, 1},
      // Twelve characters that the setup program cannot trust for a value.
      {"*0000g4d2c3^", 66770, 0, 1},
      {"*000004D2c3^", 722, 0, 1},
      {"#000004d2c3^", 1234, 0, 1},
      {"*0000 4d2c3^", -64302, 0, 1},
      // 12 bytes that begin with a zero byte: no value, but the X marker.
      {std::string_view("\0X000004d2c3", 12), 0, 6, 1},
  };
  for (const Case& c : cases) {
    for (const LinkSettings* settings : {&kLibraryLinkSettings, &kSetupLinkSettings}) {
      // A new port and link for each pair keep the ecode of one reply from showing up in the next.
      RecordingPort port;
      Link link(*settings, port);
      ASSERT_EQ(link.opencom("COM1"), 1);
      port.reply = c.reply;
      // PrintToString escapes the zero byte of the last case, so a failure message shows the whole
      // reply.
      const std::string shown = ::testing::PrintToString(port.reply);
      EXPECT_EQ(link.getcomval("01"), c.value) << shown;
      const int expected = settings == &kLibraryLinkSettings ? c.libraryEcode : c.setupEcode;
      EXPECT_EQ(link.ecode(), expected) << shown;
    }
  }
}

// What arrived at all tells a dead line from a bad reply.
TEST(LinkOutcome, ReceivedCountsTheBytesOfTheLastTransaction) {
  RecordingPort port;
  Link link(kSetupLinkSettings, port);
  // This call comes before opencom on purpose: without a port there is a count too, and it is 0.
  EXPECT_EQ(link.getcomval("01"), 0);
  EXPECT_EQ(link.received(), 0u) << "no port";
  ASSERT_EQ(link.opencom("COM1"), 1);
  // The empty reply follows one of three bytes, so a count left over from the transaction before
  // would show as 3 instead of 0.
  for (const std::string reply : {"*000004d2c3^", "*00", "", "*X000000000^"}) {
    port.reply = reply;
    link.getcomval("01");
    EXPECT_EQ(link.received(), reply.size()) << '"' << reply << '"';
  }
}

TEST(LinkOutcome, WriteSendsTheValueAndReturnsTheReply) {
  RecordingPort port;
  Link link(kLibraryLinkSettings, port);
  ASSERT_EQ(link.opencom("COM1"), 1);
  port.calls.clear();
  port.reply = "*ffffffffb8^";
  EXPECT_EQ(link.setint("1c", -1), -1);
  std::string sent;
  // Keeps the bytes written and leaves out the purge, RTS and read entries. The first two
  // characters of an entry are the "w " mark, not data.
  for (const std::string& call : port.calls) {
    if (call.rfind("w ", 0) == 0) sent += call.substr(2);
  }
  // The characters after the star sum to 1060, which is 0x424, so the checksum is 24.
  EXPECT_EQ(sent, "*001cffffffff" + std::string("24") + "\r");
}

TEST(LinkOutcome, CodesTooLongForTheFrameSendNothing) {
  RecordingPort port;
  Link link(kSetupLinkSettings, port);
  ASSERT_EQ(link.opencom("COM1"), 1);
  port.calls.clear();
  // A good reply stands ready, so a result of 0 shows that it was not read.
  port.reply = "*000004d2c3^";
  // 19 and 11 characters are one more than a read frame and a write frame can hold; the write
  // loses eight to its value.
  EXPECT_EQ(link.getcomval(std::string(19, '1').c_str()), 0);
  EXPECT_EQ(link.ecode(), 1);
  EXPECT_EQ(link.setint(std::string(11, '1').c_str(), 5), 0);
  EXPECT_TRUE(port.calls.empty());
}

}  // namespace
}  // namespace kt246
