// The port map: its lines, its files as a whole, and changes to the user's
// map file. The order of the sources through opencom is the library's test.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ordinary_user.h"
#include "port_map.h"
#include "port_map_file.h"

namespace kt246 {
namespace {

namespace fs = std::filesystem;

// Gives the whole file, line ends included. A file that cannot be opened gives an empty string,
// the same as an empty file.
std::string contentOf(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PortMapLine, TakenApart) {
  struct Case {
    const char* line;
    MapLine::Kind kind;
    int com;
    const char* device;  // Entry: the device; Bad: words of the problem
  };
  // A # begins a comment only at the start or after a space, so usb-x#1 stays whole. Port numbers
  // run from 1 to 255, and a bad line keeps its number where one could be read, otherwise 0.
  // Network addresses need a port from 1 to 65535 and brackets around IPv6; the scheme may be in
  // capitals and is kept as written.
  const Case cases[] = {
      {"COM3 = /dev/ttyUSB0", MapLine::Entry, 3, "/dev/ttyUSB0"},
      {"  com12=/dev/serial/by-id/usb-x#1   # the bench adapter", MapLine::Entry, 12, "/dev/serial/by-id/usb-x#1"},
      {"COM255 = /dev/ttyACM0\r", MapLine::Entry, 255, "/dev/ttyACM0"},
      {"", MapLine::Blank, 0, ""},
      {" \t ", MapLine::Blank, 0, ""},
      {"# COM1 = /dev/ttyS0", MapLine::Blank, 0, ""},
      {"COM3 /dev/ttyUSB0", MapLine::Bad, 3, "no \"=\""},
      {"COM4 =", MapLine::Bad, 4, "no device"},
      {"COM4 = ttyUSB0", MapLine::Bad, 4, "beginning with /"},
      {"COM0 = /dev/ttyS0", MapLine::Bad, 0, "no port name"},
      {"COM256 = /dev/ttyS0", MapLine::Bad, 0, "no port name"},
      {"LPT1 = /dev/lp0", MapLine::Bad, 0, "no port name"},
      // Boards on the network.
      {"COM7 = rfc2217://rig-3.lab:2217", MapLine::Entry, 7, "rfc2217://rig-3.lab:2217"},
      {"COM8 = tcp://192.168.1.20:4001  # the rack", MapLine::Entry, 8, "tcp://192.168.1.20:4001"},
      {"COM9 = RFC2217://[fe80::1]:65535", MapLine::Entry, 9, "RFC2217://[fe80::1]:65535"},
      {"COM7 = rfc2217://rig-3.lab", MapLine::Bad, 7, "not a network address"},
      {"COM7 = tcp://rig-3.lab:0", MapLine::Bad, 7, "not a network address"},
      {"COM7 = tcp://rig-3.lab:65536", MapLine::Bad, 7, "not a network address"},
      {"COM7 = tcp://:2217", MapLine::Bad, 7, "not a network address"},
      {"COM7 = tcp://fe80::1:2217", MapLine::Bad, 7, "not a network address"},
      {"COM7 = tcp://rig 3:2217", MapLine::Bad, 7, "not a network address"},
      {"COM7 = telnet://rig-3.lab:23", MapLine::Bad, 7, "rfc2217://HOST:PORT or tcp://HOST:PORT"},
  };
  for (const Case& c : cases) {
    const MapLine line = parseMapLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.com, c.com) << c.line;
    if (c.kind == MapLine::Entry) {
      EXPECT_EQ(line.device, c.device) << c.line;
    } else if (c.kind == MapLine::Bad) {
      // The device field holds words of the expected problem here, and finding them anywhere in
      // the message is enough.
      EXPECT_NE(std::string(line.problem).find(c.device), std::string::npos) << c.line;
    }
  }
}

class PortMapFiles : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME leads the code under test to a temporary folder instead of the user's own map.
  // KT246_COM3 is cleared because a value from the environment would win over the file.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kt246-map-" + std::to_string(::getpid()));
    // A run that was cut short may have left a folder under the same process id, and its map would
    // mix with this test's.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "kt246");
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    ::unsetenv("KT246_COM3");
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(folder_);
  }
  // This has to match the path the code builds from XDG_CONFIG_HOME; the first test compares the
  // two through userFile.
  fs::path file() const { return folder_ / "kt246/ports.conf"; }
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before anything reads it. Earlier content is replaced.
  void write(const std::string& text) const { std::ofstream(file()) << text; }

  fs::path folder_;
};

// Skipped lines are named with their file and number and never stop a sound
// line; a second line for a port is skipped, a line too long for the reader
// too, and a last line without its end still counts.
TEST_F(PortMapFiles, SoundLinesCountAndTheOthersAreNamed) {
  write("# the bench\n"
        "COM3 /dev/ttyUSB1\n"
        "COM3 = /dev/ttyUSB0\n"
        "COM3 = /dev/ttyUSB2\n"
        "COM4 = " + std::string(kLongestMapLine, 'x') + "\n"
        "COM5 = /dev/ttyACM0");
  const PortMap map = readPortMap();
  EXPECT_EQ(map.userFile, file().string());
  // Asserted, because the next lines dereference the result.
  ASSERT_NE(map.find(3), nullptr);
  EXPECT_EQ(map.find(3)->device, "/dev/ttyUSB0");
  EXPECT_EQ(originText(*map.find(3)), file().string() + " line 3");
  EXPECT_EQ(map.find(4), nullptr);
  // A port without a usable line falls back to the built-in device, whose number is one lower:
  // COM4 gives ttyS3.
  EXPECT_EQ(map.deviceOf(4), "/dev/ttyS3");
  EXPECT_EQ(map.deviceOf(5), "/dev/ttyACM0");
  // The size is asserted before the entries are indexed. The comment line is not among the skipped
  // ones.
  ASSERT_EQ(map.skipped.size(), 3u);
  EXPECT_EQ(map.skipped[0].line, 2);
  EXPECT_EQ(map.skipped[0].text, "COM3 /dev/ttyUSB1");
  EXPECT_EQ(map.skipped[1].line, 4);
  EXPECT_EQ(map.skipped[1].problem, "COM3 is mapped already on line 3");
  EXPECT_EQ(map.skipped[2].line, 5);
  EXPECT_EQ(map.skipped[2].problem, "the line is too long");

  // resolveComPort reads the same lines without allocating.
  char path[64];
  ComMapping mapping;
  ASSERT_TRUE(resolveComPort(5, path, sizeof path, &mapping));
  EXPECT_STREQ(path, "/dev/ttyACM0");
  EXPECT_EQ(mapping.source, MapSource::UserFile);
  EXPECT_EQ(mapping.line, 6);
  ::setenv("KT246_COM3", "/dev/pts/9", 1);
  ASSERT_TRUE(resolveComPort(3, path, sizeof path, &mapping));
  EXPECT_STREQ(path, "/dev/pts/9");
  EXPECT_EQ(mapping.source, MapSource::Environment);
  ::setenv("KT246_COM3", "", 1);  // empty counts as unset
  ASSERT_TRUE(resolveComPort(3, path, sizeof path, &mapping));
  EXPECT_STREQ(path, "/dev/ttyUSB0");
  ::unsetenv("KT246_COM3");
  // "/dev/ttyACM0" needs 13 bytes with its closing zero and gets 8. The mapping is filled in all
  // the same, so a caller can still tell where the device came from.
  EXPECT_FALSE(resolveComPort(5, path, 8, &mapping)) << "a device that does not fit opens nothing";
  EXPECT_EQ(mapping.source, MapSource::UserFile);
}

TEST_F(PortMapFiles, ChangesKeepTheRestOfTheFileAndReplaceItWhole) {
  // COM3 stands here twice, once without its "=". The change puts the new line in the place of the
  // first and removes the second, while the comment, the empty line and the other ports stay where
  // they are.
  const std::string before = "# my ports\nCOM3 /dev/old\nCOM1 = /dev/ttyS0\n\nCOM3 = /dev/ttyUSB9\nCOM7 = /dev/ttyACM1\n";
  write(before);
  ::chmod(file().c_str(), 0640);
  MapChange change = changeUserMap(3, "/dev/serial/by-id/usb-FTDI-if00-port0");
  ASSERT_TRUE(change.done) << change.error;
  EXPECT_EQ(change.file, file().string());
  EXPECT_EQ(contentOf(file()), "# my ports\nCOM3 = /dev/serial/by-id/usb-FTDI-if00-port0\nCOM1 = /dev/ttyS0\n\nCOM7 = "
                               "/dev/ttyACM1\n");
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // The mask leaves out the file type, which st_mode holds as well. 0640 differs from the 0644 a
  // new file commonly gets, so a replacement that forgot the mode would show.
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its mode";

  // An empty device removes the port's line. A port that has no line yet, such as COM9 next, is
  // added at the end.
  ASSERT_TRUE(changeUserMap(7, "").done);
  ASSERT_TRUE(changeUserMap(9, "/dev/ttyUSB1").done);
  EXPECT_EQ(contentOf(file()), "# my ports\nCOM3 = /dev/serial/by-id/usb-FTDI-if00-port0\nCOM1 = /dev/ttyS0\n\nCOM9 = "
                               "/dev/ttyUSB1\n");
  // Counts what is in the folder, so a working copy left over from one of the three changes would
  // make it more than one.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_ / "kt246")) ++files;
  EXPECT_EQ(files, 1) << "no file left beside the map";

  // What cannot stand in a map line is refused, and the file stays.
  const std::string now = contentOf(file());
  // The first device does not begin with a slash. In the second the " #" would start a comment and
  // cut the device short. The leading space would be lost on reading, and the line end would
  // smuggle in a second entry, for COM1.
  for (const char* device : {"ttyUSB0", "/dev/x # y", " /dev/x", "/dev/x\nCOM1 = /dev/y"}) {
    change = changeUserMap(4, device);
    EXPECT_FALSE(change.done) << device;
    EXPECT_FALSE(change.error.empty()) << device;
  }
  EXPECT_EQ(contentOf(file()), now);
}

TEST_F(PortMapFiles, ANewMapAndOneThatIsALink) {
  // Takes away the kt246 folder that SetUp made as well, so the change has to create the whole
  // path.
  fs::remove_all(folder_);
  ASSERT_TRUE(changeUserMap(2, "/dev/ttyUSB0").done) << "the folders are made";
  EXPECT_NE(contentOf(file()).find("\nCOM2 = /dev/ttyUSB0\n"), std::string::npos) << contentOf(file());

  // Kept elsewhere and linked: the link stays, the file it names changes.
  const fs::path kept = folder_ / "dotfiles-ports.conf";
  fs::rename(file(), kept);
  fs::create_symlink(kept, file());
  ASSERT_TRUE(changeUserMap(2, "").done);
  // is_symlink looks at the link itself. Replacing the file under the link's own name would have
  // left a plain file here and the kept one unchanged.
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(contentOf(kept).find("COM2"), std::string::npos) << contentOf(kept);
}

TEST_F(PortMapFiles, AFolderThatCannotBeWrittenLeavesTheMapAsItWas) {
  if (!kt246test::runningAsRoot()) GTEST_SKIP() << "needs root to give the folder away";
  // With the modes set below, another user can read the map and enter the folder but write to
  // neither. The change therefore gets as far as writing before it fails.
  write("COM1 = /dev/ttyS0\n");
  ::chmod(file().c_str(), 0644);
  ::chmod((folder_ / "kt246").c_str(), 0755);
  // An empty text stands for the expected refusal; anything else is the wrong outcome in words and
  // ends up in the failure message.
  const std::string outcome = kt246test::runAsOrdinaryUser([&]() -> std::string {
    const MapChange change = changeUserMap(1, "/dev/ttyUSB0");
    if (change.done) return "changed";
    return change.error == "cannot write " + file().string() + ": permission denied" ? "" : change.error;
  });
  EXPECT_EQ(outcome, "");
  EXPECT_EQ(contentOf(file()), "COM1 = /dev/ttyS0\n");
}

}  // namespace
}  // namespace kt246
