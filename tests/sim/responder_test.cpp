// Frames in, answers out: the receiver's cutting of the byte stream and the
// fault modes applied to replies.
#include <gtest/gtest.h>

#include "fault.h"
#include "frame_receiver.h"
#include "frame_text.h"
#include "raw_line.h"
#include "responder.h"

namespace kt246sim {
namespace {

using kt246test::frameText;

// Feeds the bytes to a fresh receiver one at a time, as a line would deliver them, and collects
// each frame that take() hands back. A frame still open when the bytes end is not in the result.
std::vector<std::string> framesOf(const std::string& bytes) {
  FrameReceiver receiver;
  std::vector<std::string> frames;
  for (char byte : bytes) {
    if (auto frame = receiver.take(byte)) frames.push_back(*frame);
  }
  return frames;
}

TEST(FrameReceiver, CutsFramesAndSkipsNoise) {
  struct Case {
    std::string bytes;
    std::vector<std::string> frames;
  };
  // Frames keep their "*" but lose the carriage return, and the receiver checks neither length nor
  // checksum, so "*00" comes through. The last case gives its lengths because a plain literal
  // would end at the zero byte.
  const Case cases[] = {
      {"*0050c5\r", {"*0050c5"}},
      {"noise\r\n*0050c5\r\r", {"*0050c5"}},
      {"*00\r*0001c1\r", {"*00", "*0001c1"}},
      // A frame cut off before its carriage return gives way to the next "*".
      {"*0050*0001c1\r", {"*0001c1"}},
      {"*0050", {}},
      {std::string("*0\0x\r", 5), {std::string("*0\0x", 4)}},
  };
  for (const Case& c : cases) EXPECT_EQ(framesOf(c.bytes), c.frames) << c.bytes;

  // An overlong frame is cut to kLongestFrame, neither dropped nor split: 1001 characters before
  // the carriage return still make one frame.
  const auto longFrame = framesOf("*" + std::string(1000, '0') + "\r");
  ASSERT_EQ(longFrame.size(), 1u);
  EXPECT_EQ(longFrame[0].size(), FrameReceiver::kLongestFrame);
}

TEST(Fault, ParsesTheModes) {
  struct Case {
    std::string text;
    std::optional<Fault> fault;
  };
  // A reply has 12 characters, so "short:13" is refused. Modes that take no number report count 0
  // and refuse one ("vanish:1"), while "stale" is refused without its number. Names are case
  // sensitive.
  const Case cases[] = {
      {"silent", Fault{Fault::Mode::Silent, 0}},  {"short:10", Fault{Fault::Mode::Short, 10}},
      {"short:0", Fault{Fault::Mode::Short, 0}},  {"xmarker", Fault{Fault::Mode::XMarker, 0}},
      {"garbage", Fault{Fault::Mode::Garbage, 0}}, {"stale:5", Fault{Fault::Mode::Stale, 5}},
      {"delay:250", Fault{Fault::Mode::Delay, 250}}, {"vanish", Fault{Fault::Mode::Vanish, 0}},
      {"short:13", std::nullopt},  {"short:", std::nullopt},   {"short:-1", std::nullopt},
      {"short:3x", std::nullopt},  {"stale", std::nullopt},    {"delay:99999999999", std::nullopt},
      {"Silent", std::nullopt},    {"", std::nullopt},         {"vanish:1", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto fault = parseFault(c.text);
    // Must stop the test on a mismatch, since the lines below dereference both optionals.
    ASSERT_EQ(fault.has_value(), c.fault.has_value()) << c.text;
    if (!fault) continue;
    EXPECT_EQ(fault->mode, c.fault->mode) << c.text;
    EXPECT_EQ(fault->count, c.fault->count) << c.text;
  }
}

TEST(Responder, AnswersEveryFrameOnce) {
  RegisterFile registers(Clock::time_point{});
  Responder responder(registers, Fault{}, 0);
  struct Case {
    std::string frame;
    std::string reply;
  };
  // The cases share one register file, so their order matters: the write of 0xbb8 (3000) under
  // "1c" changes what the next "50" reads. The checksum is the low byte of the sum of the
  // characters: "0050" gives 3 * 0x30 + 0x35 = 0xc5, so "c6" fails.
  const Case cases[] = {
      {frameText("50"), formatReply(2500)},
      {frameText("1c00000bb8"), formatReply(3000)},  // a write replies with the value
      {frameText("50"), formatReply(3000)},
      {frameText("99"), formatReply(0)},             // unknown code
      {frameText("99000000ff"), formatReply(0)},     // unknown write code: nothing stored
      {frameText("5"), formatReply(0)},              // odd body
      {"*0050c6", formatXMarkerReply()},             // checksum one off
      {"*", formatReply(0)},
  };
  for (const Case& c : cases) {
    const Answer answer = responder.answer(c.frame, Clock::time_point{});
    EXPECT_EQ(answer.bytes, c.reply) << c.frame;
    EXPECT_FALSE(answer.vanish);
  }
}

TEST(Responder, FaultsStartAfterTheFramesLetThrough) {
  const std::string sound = formatReply(2500);
  struct Case {
    Fault fault;
    std::string faulty;  // the second reply, when it is fixed
  };
  // For 2500 the sound reply is "*000009c4c0^". Short keeps its first 10 characters, and Stale
  // appends the first 4 characters of a further reply.
  const Case cases[] = {
      {{Fault::Mode::Silent, 0}, ""},
      {{Fault::Mode::Short, 10}, sound.substr(0, 10)},
      {{Fault::Mode::Short, 0}, ""},
      {{Fault::Mode::XMarker, 0}, formatXMarkerReply()},
      {{Fault::Mode::Stale, 4}, sound + "*000"},
      {{Fault::Mode::Delay, 300}, sound},
  };
  // Each case needs a new responder, because the count of frames let through runs on inside it.
  // With 1 let through, the first reply is sound and the second faulty.
  for (const Case& c : cases) {
    RegisterFile registers(Clock::time_point{});
    Responder responder(registers, c.fault, 1);
    EXPECT_EQ(responder.answer(frameText("50"), {}).bytes, sound);
    const Answer second = responder.answer(frameText("50"), {});
    EXPECT_EQ(second.bytes, c.faulty) << static_cast<int>(c.fault.mode);
    // The responder does not wait itself but returns the delay with the unchanged bytes. Other
    // modes must leave it at zero, even when they carry a count.
    const auto delay = c.fault.mode == Fault::Mode::Delay ? std::chrono::milliseconds(300) : std::chrono::milliseconds(0);
    EXPECT_EQ(second.delay, delay);
  }
}

TEST(Responder, AFaultOfTheMountBeginsAfterTheFramesLetThrough) {
  const auto at = [](int ms) { return Clock::time_point{} + std::chrono::milliseconds(ms); };
  RegisterFile registers(Clock::time_point{});
  // The third frame starts the fault at 1000 ms but still reads status 0, as no simulated time has
  // passed since. By 1100 ms the status shows 0x40.
  Responder responder(registers, Fault{Fault::Mode::LowVoltage, 0}, 2);
  EXPECT_EQ(responder.answer(frameText("05"), at(0)).bytes, formatReply(0));
  EXPECT_EQ(responder.answer(frameText("05"), at(1000)).bytes, formatReply(0));
  EXPECT_EQ(responder.answer(frameText("05"), at(1000)).bytes, formatReply(0)) << "the fault begins with this frame";
  EXPECT_EQ(responder.answer(frameText("05"), at(1100)).bytes, formatReply(0x40));

  // With no frames let through, the fault does not wait for a frame: the very first one, at 100
  // ms, already shows it.
  RegisterFile fromTheStart(Clock::time_point{});
  Responder faulty(fromTheStart, Fault{Fault::Mode::LowVoltage, 0}, 0);
  EXPECT_EQ(faulty.answer(frameText("05"), at(100)).bytes, formatReply(0x40));
}

TEST(Responder, GarbageAndVanish) {
  RegisterFile registers(Clock::time_point{});
  Responder garbled(registers, Fault{Fault::Mode::Garbage, 0}, 0);
  const std::string garbage = garbled.answer(frameText("50"), {}).bytes;
  EXPECT_EQ(garbage.size(), kReplyLength);
  EXPECT_EQ(garbage.find('\0'), std::string::npos);

  Responder vanishing(registers, Fault{Fault::Mode::Vanish, 0}, 2);
  EXPECT_FALSE(vanishing.answer(frameText("50"), {}).vanish);
  EXPECT_FALSE(vanishing.answer(frameText("50"), {}).vanish);
  // The third frame is a write on purpose: the board vanishes before carrying it out. The check
  // below reads the register file directly, as this responder answers no more.
  const Answer last = vanishing.answer(frameText("1c00000001"), {});
  EXPECT_TRUE(last.vanish);
  EXPECT_TRUE(last.bytes.empty());
  EXPECT_EQ(registers.read("50", {}), 2500);  // the vanishing board took no write
}

TEST(Responder, WritesTakeEffectEvenWhenTheReplyIsLost) {
  RegisterFile registers(Clock::time_point{});
  Responder responder(registers, Fault{Fault::Mode::Silent, 0}, 0);
  // Silent drops only the reply, unlike Vanish: the frame is still carried out, so a client that
  // times out cannot conclude that its write failed.
  EXPECT_EQ(responder.answer(frameText("1c00000bb8"), {}).bytes, "");
  EXPECT_EQ(registers.read("50", {}), 3000);
}

}  // namespace
}  // namespace kt246sim
