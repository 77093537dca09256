// The frame codec against the protocol's worked examples and its edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "codec.h"

namespace kt246 {
namespace {

std::string readFrameOf(const char* code) {
  FrameBuffer frame;
  EXPECT_TRUE(readframe(code, frame)) << code;
  return frame;
}

std::string writeFrameOf(const char* code, std::int32_t value) {
  FrameBuffer frame;
  EXPECT_TRUE(writeframe(code, value, frame)) << code;
  return frame;
}

TEST(Frames, WorkedExamples) {
  struct Case {
    bool write;
    const char* code;
    std::int32_t value;
    const char* expected;
  };
  const Case cases[] = {
      {false, "01", 0, "*0001c1\r"},
      {false, "1c", 0, "*001cf4\r"},
      {false, "", 0, "*0060\r"},
      {true, "70", 4, "*0070000000044b\r"},
      {true, "1c", -100, "*001cffffff9cf4\r"},
      {true, "1d", 1234, "*001d000004d2af\r"},
      {true, "1c", -1, nullptr},
      {true, "1c", INT32_MIN, nullptr},
  };
  for (const Case& c : cases) {
    const std::string frame = c.write ? writeFrameOf(c.code, c.value) : readFrameOf(c.code);
    if (c.expected != nullptr) {
      EXPECT_EQ(frame, c.expected) << c.code;
    }
    // Every frame re-parses: its checksum is the low byte of the sum before it.
    ASSERT_GE(frame.size(), 6u);
    const std::string body = frame.substr(0, frame.size() - 3);
    char sum[3];
    std::snprintf(sum, sizeof sum, "%02x", static_cast<unsigned>(framesum(body.c_str())) & 0xffu);
    EXPECT_EQ(frame.substr(frame.size() - 3, 2), sum) << frame;
    EXPECT_EQ(frame.back(), '\r');
  }
  EXPECT_EQ(writeFrameOf("1c", -1).substr(5, 8), "ffffffff");
  EXPECT_EQ(writeFrameOf("1c", INT32_MIN).substr(5, 8), "80000000");
}

TEST(Frames, ChecksumKeepsItsLeadingZero) {
  // "00" sums to 96 and "UU" to 170: 266, whose low byte is 0x0a.
  EXPECT_EQ(readFrameOf("UU"), "*00UU0a\r");
}

TEST(Frames, LengthLimits) {
  const std::string code18(18, 'a'), code19(19, 'a'), code10(10, 'a'), code11(11, 'a');
  FrameBuffer frame;
  ASSERT_TRUE(readframe(code18.c_str(), frame));
  EXPECT_EQ(std::strlen(frame), 24u);
  EXPECT_FALSE(readframe(code19.c_str(), frame));
  EXPECT_STREQ(frame, "");
  ASSERT_TRUE(writeframe(code10.c_str(), 7, frame));
  EXPECT_EQ(std::strlen(frame), 24u);
  EXPECT_FALSE(writeframe(code11.c_str(), 7, frame));
}

TEST(Codec, Framesum) {
  struct Case {
    const char* text;
    std::int32_t sum;
  };
  const Case cases[] = {
      {"*0001", 193},
      {"*0^0\r*1", 145},
      {"", 0},
      {"*", 0},
      {"\xff", -1},           // bytes above 127 count as negative
      {"**\x80", -128},
  };
  for (const Case& c : cases) EXPECT_EQ(framesum(c.text), c.sum) << c.text;
}

TEST(Codec, Appendhex) {
  char text[32] = "ab";
  appendhex(1234, text);
  EXPECT_STREQ(text, "ab000004d2");
  text[0] = '\0';
  appendhex(0xffffff9cu, text);
  EXPECT_STREQ(text, "ffffff9c");
}

TEST(Codec, Parsehex) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"*12^34", 18},
      {"**1", -95},
      {"*123456789", 591751049},
      {"*ffffff9c", -100},
      {"*000004d2", 1234},
      {"", 0},
      {"*", 0},
      {"^", 94 - 87},  // the first character is always taken
      {"*A", -22},
  };
  for (const Case& c : cases) EXPECT_EQ(parsehex(c.text), c.value) << c.text;
}

TEST(Codec, Decodereply) {
  struct Case {
    std::string_view received;  // the bytes of the read, zero bytes included
    std::int32_t value;
    bool isShort;
    bool hasX;
  };
  const Case cases[] = {
      {"*000004d2c3^", 1234, false, false},
      {"*000004d2zzz", 1234, false, false},
      {"", 0, true, false},
      {"*", 0, true, false},
      {"*X", 0, true, true},
      {"*X12", 0, false, false},  // four characters: the X is dropped with the closing three
      {"*X00000000^^", 0x10000000, false, true},  // "X" counts as the digit 1
      {"*000004d2c", 4, false, false},  // stopped after 10 characters
      {"*000004d2c3^trailing", 1234, false, false},
      // A zero byte first: the text is empty, but the second byte received is still the X.
      {std::string_view("\0X000004d2c3", 12), 0, true, true},
      {std::string_view("*X\0\0", 4), 0, true, true},  // four bytes, but the text is only "*X"
  };
  for (const Case& c : cases) {
    char buffer[kReceiveBufferSize] = {};
    std::memcpy(buffer, c.received.data(), std::min(c.received.size(), kReplyLength));
    const DecodedReply reply = decodereply(buffer);
    const std::string shown = ::testing::PrintToString(std::string(c.received));
    EXPECT_EQ(reply.isShort, c.isShort) << shown;
    EXPECT_EQ(reply.hasXMarker, c.hasX) << shown;
    EXPECT_EQ(reply.value, c.value) << shown;
  }
}

TEST(Codec, Parsedec) {
  struct Case {
    const char* text;
    std::int32_t scale;
    std::int32_t value;
  };
  const Case cases[] = {
      {"12", 100, 1200},        {"12.5", 100, 1250},   {"12.55", 100, 1255},   {"12.559", 100, 1255},
      {"12.", 100, 1200},       {"  -3.14159", 100, -314}, {"-.5", 100, -50},   {"0.01", 100, 1},
      {"1 2", 1, 12},           {"12 ", 1, 12},        {"12.5", 1, 125},       {"12.", 1, 120},
      {"1a2", 1, 102},          {"1.5.5", 100, 1550},  {"1. 5", 100, 105},     {"", 100, 0},
      {"   ", 1, 0},            {"-", 100, 0},         {".", 100, 0},          {".", 1, 0},
      {" 25.00", 100, 2500},    {"25", 100, 2500},     {"25.5", 100, 2550},    {"-1.50", 100, -150},
      {"    98", 1, 98},        {"99999999999", 100, 1316134812},
  };
  for (const Case& c : cases) EXPECT_EQ(parsedec(c.text, c.scale), c.value) << '"' << c.text << "\" scale " << c.scale;
}

TEST(Codec, ParsedecStopsAtTheEndOfItsText) {
  // Texts that end in "." or spaces end the number exactly there; the bytes
  // after the zero must never be taken as digits.
  char text[8] = {'1', '2', '.', '\0', '9', '9', '9', '9'};
  EXPECT_EQ(parsedec(text, 100), 1200);
  char spaced[8] = {'1', '2', ' ', '\0', '9', '9', '9', '9'};
  EXPECT_EQ(parsedec(spaced, 1), 12);
}

}  // namespace
}  // namespace kt246
