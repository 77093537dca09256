// The board's reading of frames and the form of its replies.
#include <gtest/gtest.h>

#include "frame_text.h"
#include "raw_line.h"

namespace kt246sim {
namespace {

using Kind = Request::Kind;

TEST(FrameText, ReadsTheFramesTheLinkBuilds) {
  struct Case {
    std::string frame;
    Kind kind;
    std::string code;
    std::int32_t value;
  };
  const Case cases[] = {
      {"*0001c1", Kind::Read, "01", 0},
      {"*001cf4", Kind::Read, "1c", 0},
      {"*0070000000044b", Kind::Write, "70", 4},
      {"*001cffffff9cf4", Kind::Write, "1c", -100},
      {"*001d000004d2af", Kind::Write, "1d", 1234},
      {"*001c800000007c", Kind::Write, "1c", INT32_MIN},
      // The checksum may come in capitals.
      {"*001cF4", Kind::Read, "1c", 0},
      // Another station's frame is answered all the same.
      {"*0150c6", Kind::Read, "50", 0},
  };
  for (const Case& c : cases) {
    const Request request = parseRequest(c.frame);
    EXPECT_EQ(request.kind, c.kind) << c.frame;
    EXPECT_EQ(request.code, c.code) << c.frame;
    EXPECT_EQ(request.value, c.value) << c.frame;
  }
}

TEST(FrameText, SortsOutFramesItCannotUse) {
  struct Case {
    std::string frame;
    Kind kind;
  };
  const Case cases[] = {
      {"*0001c2", Kind::BadChecksum},         // one off
      {"*0001zz", Kind::BadChecksum},         // not hex
      {"*0001C1", Kind::Read},                // capitals are still the same number
      {"*", Kind::Unreadable},                // no room for a checksum
      {"*0060", Kind::Unreadable},                             // empty code
      {kt246test::frameText("5"), Kind::Unreadable},           // odd length
      {kt246test::frameText("501"), Kind::Unreadable},
      {kt246test::frameText("1c0000"), Kind::Unreadable},
      {kt246test::frameText("1c00000g00"), Kind::Unreadable},  // value not hex
      {kt246test::frameText("1c000000000"), Kind::Unreadable}, // 11 characters
  };
  for (const Case& c : cases) EXPECT_EQ(parseRequest(c.frame).kind, c.kind) << c.frame;
}

TEST(FrameText, RepliesAreTwelveCharactersWithTheDigitSum) {
  struct Case {
    std::int32_t value;
    std::string reply;
  };
  const Case cases[] = {
      {2500, "*000009c4c0^"},
      {0, "*0000000080^"},    // eight "0" sum to 384
      {-1, "*ffffffff30^"},   // eight "f" sum to 816
      {1234, "*000004d2ba^"},
      {INT32_MIN, "*8000000088^"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatReply(c.value), c.reply) << c.value;
  const std::string marked = formatXMarkerReply();
  EXPECT_EQ(marked.size(), kReplyLength);
  EXPECT_EQ(marked.substr(0, 2), "*X");
  EXPECT_EQ(marked.back(), '^');
}

}  // namespace
}  // namespace kt246sim
