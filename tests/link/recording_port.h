// A port that records what the link asks of it, for checking the order of
// purge, RTS and writes. It answers reads from a scripted reply.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "serial_port.h"

namespace kt246test {

class RecordingPort final : public kt246::SerialPort {
 public:
  std::vector<std::string> calls;
  std::string reply;       // what the next read delivers (at most what it asks for)
  bool opens = true;
  bool closes = true;
  kt246::Timeouts timeouts{};

  bool open(const char* name) override {
    calls.push_back(std::string("open ") + name);
    return opens;
  }
  void configure(const kt246::LineSettings& line, kt246::QueueSizes queues) override {
    calls.push_back("configure " + std::to_string(line.baudRate) + " " + std::to_string(line.dataBits) +
                    (line.parity ? "E" : "N") + std::to_string(line.stopBits) + (line.rtsByDriver ? " rts" : "") +
                    " queues " + std::to_string(queues.input) + "/" + std::to_string(queues.output));
  }
  void setTimeouts(const kt246::Timeouts& t) override {
    timeouts = t;
    calls.push_back("timeouts");
  }
  void setTxEmptyEventMask() override { calls.push_back("mask"); }
  void purge() override { calls.push_back("purge"); }
  void raiseRts() override { calls.push_back("rts+"); }
  void dropRts() override { calls.push_back("rts-"); }
  void writeByte(char byte) override { calls.push_back(std::string("w ") + byte); }
  std::size_t read(char* buffer, std::size_t count) override {
    calls.push_back("read " + std::to_string(count));
    const std::size_t n = reply.size() < count ? reply.size() : count;
    std::memcpy(buffer, reply.data(), n);
    return n;
  }
  bool close() override {
    calls.push_back("close");
    return closes;
  }
};

}  // namespace kt246test
