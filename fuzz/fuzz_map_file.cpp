#include <sys/mman.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "network_address.h"
#include "port_map.h"

// A map file of any bytes: the reader gives back exactly its lines (a line
// too long cut at the reader's buffer and marked), numbered in order, and
// every sound line is a port and a path or a sound network address with
// nothing around them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("ports.conf", 0);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  ::lseek(fd, 0, SEEK_SET);

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> expected;
  for (std::size_t start = 0; start < size;) {
    const std::size_t end = std::min(input.find('\n', start), size);
    expected.push_back(input.substr(start, end - start));
    start = end + 1;
  }

  std::size_t count = 0;
  kt246::forEachMapLine(fd, [&](const kt246::MapLine& line, int number, std::string_view text) {
    FUZZ_CHECK(count < expected.size() && number == static_cast<int>(count) + 1);
    const std::string_view whole = expected[count++];
    const bool tooLong = whole.size() > kt246::kLongestMapLine;
    FUZZ_CHECK(text == (tooLong ? whole.substr(0, kt246::kLongestMapLine + 1) : whole));
    FUZZ_CHECK(!tooLong || line.kind == kt246::MapLine::Bad);
    if (line.kind == kt246::MapLine::Entry) {
      FUZZ_CHECK(line.com >= 1 && line.com <= kt246::kHighestComNumber);
      kt246::NetworkAddress address;
      FUZZ_CHECK(!line.device.empty() &&
                 (line.device.front() == '/' || kt246::parseNetworkAddress(line.device, address)));
      FUZZ_CHECK(line.device.data() >= text.data() && line.device.data() + line.device.size() <= text.data() + text.size());
      FUZZ_CHECK(line.device.back() != ' ' && line.device.back() != '\t' && line.device.back() != '\r');
    }
    if (line.kind == kt246::MapLine::Bad) FUZZ_CHECK(line.problem != nullptr);
    return true;
  });
  FUZZ_CHECK(count == expected.size());
  return 0;
}
