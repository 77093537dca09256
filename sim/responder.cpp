/*
 * Turns one received frame into the bytes, delay or hang-up that go back. The frame is counted,
 * the fault is judged due or not, the registers supply the sound reply, and the fault's mode then
 * alters it. Faults of the mount take another path: they are handed to the registers, and the
 * reply is left as formatted.
 */
#include "responder.h"

#include "frame_text.h"

namespace kt246sim {
namespace {

PlantFault plantFault(Fault::Mode mode) {
  if (mode == Fault::Mode::OverCurrent) return PlantFault::OverCurrent;
  if (mode == Fault::Mode::LowVoltage) return PlantFault::LowVoltage;
  return PlantFault::None;
}

}  // namespace

Responder::Responder(RegisterFile& registers, Fault fault, int faultAfter)
    : registers_(registers), fault_(fault), faultAfter_(faultAfter) {
  // A fault of the mount without frames let through is there from the start.
  if (faultAfter_ == 0) registers_.setPlantFault(plantFault(fault_.mode), Clock::time_point::min());
}

std::string Responder::soundReply(std::string_view frame, Clock::time_point now) {
  const Request request = parseRequest(frame);
  switch (request.kind) {
    case Request::Kind::Read:
      // A code the registers lack is answered with 0, as an unreadable frame is.
      return formatReply(registers_.read(request.code, now).value_or(0));
    case Request::Kind::Write:
      return formatReply(registers_.write(request.code, request.value, now).value_or(0));
    case Request::Kind::BadChecksum:
      return formatXMarkerReply();
    case Request::Kind::Unreadable:
      break;
  }
  return formatReply(0);
}

std::string Responder::garbage() {
  std::uniform_int_distribution<int> byte(1, 255);  // never zero: it would end the reader's text
  std::string bytes(kReplyLength, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random_));
  return bytes;
}

Answer Responder::answer(std::string_view frame, Clock::time_point now) {
  // Compared before this frame is counted: with faultAfter 2, the first two frames pass and the
  // third is the first faulty one.
  const bool faulty = framesAnswered_ >= faultAfter_;
  // Equality hands the fault over just once; a faultAfter of 0 was dealt with in the constructor.
  if (framesAnswered_ == faultAfter_ && faultAfter_ > 0) registers_.setPlantFault(plantFault(fault_.mode), now);
  ++framesAnswered_;
  const Fault::Mode mode = faulty ? fault_.mode : Fault::Mode::None;
  // Returning before soundReply keeps the frame from the registers, so a write in it is not
  // stored.
  if (mode == Fault::Mode::Vanish) return Answer{"", {}, true};

  Answer answer{soundReply(frame, now)};
  switch (mode) {
    case Fault::Mode::None:
    case Fault::Mode::Vanish:
    case Fault::Mode::OverCurrent:
    case Fault::Mode::LowVoltage:
      break;
    case Fault::Mode::Silent:
      answer.bytes.clear();
      break;
    case Fault::Mode::Short:
      // Keeps the first count bytes; a count above the reply's length would pad it with zero
      // bytes.
      answer.bytes.resize(static_cast<std::size_t>(fault_.count));
      break;
    case Fault::Mode::XMarker:
      answer.bytes = formatXMarkerReply();
      break;
    case Fault::Mode::Garbage:
      answer.bytes = garbage();
      break;
    case Fault::Mode::Stale:
      answer.bytes += staleBytes(fault_.count);
      break;
    case Fault::Mode::Delay:
      answer.delay = std::chrono::milliseconds(fault_.count);
      break;
  }
  return answer;
}

}  // namespace kt246sim
