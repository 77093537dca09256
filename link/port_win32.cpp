// The serial port on the Win32 communications API. Every setting is given and
// none is checked: once the device has opened, the port counts as open. Some
// drivers refuse a few of them (Wine's pseudo-terminals refuse SETRTS and
// CLRRTS), and the link carries on regardless.
#include <windows.h>

#include <cstring>

#include "platform_port.h"

namespace kt246 {
namespace {

// "\\.\" + a name of at most 25 characters + the terminating zero.
constexpr char kDevicePrefix[] = "\\\\.\\";
constexpr std::size_t kDevicePathSize = 30;

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The header's initial -1 is the same value.
std::intptr_t noPort() { return reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE); }

BYTE parityOf(const LineSettings& line) { return line.parity ? EVENPARITY : NOPARITY; }

BYTE stopBitsOf(const LineSettings& line) { return line.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT; }

}  // namespace

// The port is not closed when the module is unloaded: a caller that unloads
// the library without closecom keeps the port held until its process ends.
PlatformPort::~PlatformPort() = default;

bool PlatformPort::open(const char* name) {
  if (handle_ != noPort()) return false;
  // The link has already refused names too long for the path buffer.
  char path[kDevicePathSize] = {};
  std::strncpy(path, kDevicePrefix, sizeof path - 1);
  std::strncat(path, name, sizeof path - 1 - std::strlen(path));

  const HANDLE port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(port);
  return true;
}

void PlatformPort::configure(const LineSettings& line, QueueSizes queues) {
  const HANDLE port = handleOf(handle_);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  (void)GetCommState(port, &dcb);
  dcb.BaudRate = line.baudRate;
  dcb.ByteSize = line.dataBits;
  dcb.Parity = parityOf(line);
  dcb.StopBits = stopBitsOf(line);
  dcb.fRtsControl = line.rtsByDriver ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  (void)SetupComm(port, queues.input, queues.output);
  (void)SetCommState(port, &dcb);
}

void PlatformPort::setTimeouts(const Timeouts& timeouts) {
  COMMTIMEOUTS record{};
  record.ReadIntervalTimeout = timeouts.readInterval;
  record.ReadTotalTimeoutMultiplier = timeouts.readTotalMultiplier;
  record.ReadTotalTimeoutConstant = timeouts.readTotalConstant;
  record.WriteTotalTimeoutMultiplier = timeouts.writeTotalMultiplier;
  record.WriteTotalTimeoutConstant = timeouts.writeTotalConstant;
  (void)SetCommTimeouts(handleOf(handle_), &record);
}

void PlatformPort::setTxEmptyEventMask() { (void)SetCommMask(handleOf(handle_), EV_TXEMPTY); }

void PlatformPort::purge() { (void)PurgeComm(handleOf(handle_), PURGE_TXCLEAR | PURGE_RXCLEAR); }

void PlatformPort::raiseRts() { (void)EscapeCommFunction(handleOf(handle_), SETRTS); }

void PlatformPort::dropRts() { (void)EscapeCommFunction(handleOf(handle_), CLRRTS); }

void PlatformPort::writeByte(char byte) {
  DWORD written = 0;
  // A byte that is not written shows up as a missing or incomplete reply.
  (void)WriteFile(handleOf(handle_), &byte, 1, &written, nullptr);
}

std::size_t PlatformPort::read(char* buffer, std::size_t count) {
  DWORD received = 0;
  // One read; the driver ends it by the count or by the time-outs set at opening.
  (void)ReadFile(handleOf(handle_), buffer, static_cast<DWORD>(count), &received, nullptr);
  return received;
}

bool PlatformPort::close() {
  if (handle_ == noPort()) return false;
  const HANDLE port = handleOf(handle_);
  handle_ = noPort();
  return CloseHandle(port) != 0;
}

}  // namespace kt246
