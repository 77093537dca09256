// The kt246 command-line tool against the simulator, over its own instance of
// the library's link.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_system.h"
#include "kt246_version.h"
#include "ordinary_user.h"
#include "run_program.h"
#include "ser2net_server.h"
#include "sim_fixture.h"
#include "tool_run.h"

namespace {

using namespace std::chrono_literals;
using kt246test::ProgramRun;
using kt246test::Simulator;
using kt246test::tool;
using Args = std::vector<std::string>;

// A newline ends a line rather than separating two, so "a\n\nb\n" gives "a", "" and "b" with no
// empty fourth entry. Empty text gives no lines, and a last line without its newline still counts.
// The tests that count rows rely on this.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// "2025-03-01T14:05:09.250+01:00": local time with milliseconds and offset.
bool isIsoTime(const std::string& text) {
  // In the shape, d stands for a digit and + for either sign; other characters stand for
  // themselves. Only the form is checked, so a month of 99 would pass.
  const std::string shape = "dddd-dd-ddTdd:dd:dd.ddd+dd:dd";
  // Equal lengths are settled first: the loop indexes both strings with one counter and would
  // otherwise run past the end of a short text.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast matters because isdigit is undefined for a negative char, which a byte above 127
    // can be where char is signed.
    const bool fits = shape[i] == 'd'   ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                      : shape[i] == '+' ? text[i] == '+' || text[i] == '-'
                                        : text[i] == shape[i];
    if (!fits) return false;
  }
  return true;
}

// The columns of a line of the list: separated by two spaces or more.
std::vector<std::string> columnsOf(const std::string& line) {
  // Single spaces stay inside a column, so "THERMISTOR 2 15K" remains one entry. For "gain  60"
  // the first pass takes "gain" up to the gap at 4 and moves on to 6; the second finds no gap and
  // takes "60" to the end. Leading and trailing spaces produce no empty columns.
  std::vector<std::string> columns;
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string::npos) {
    const std::size_t gap = line.find("  ", at);
    columns.push_back(line.substr(at, gap == std::string::npos ? std::string::npos : gap - at));
    // With no further gap this column was the last, and npos ends the loop. After a gap made of
    // trailing spaces the search returns npos as well.
    at = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
  }
  return columns;
}

// One command after another against one board, each with its exit status and
// what it prints.
struct Step {
  // The arguments go after the program's name, without -p: the tool then uses COM1, which the
  // helper maps to the simulator.
  Args args;
  int exitCode;
  // Compared whole with standard output, the final newline included.
  std::string out;
};

// Every step is a new process of the tool, so what one step leaves for the next is held by the
// simulator alone. The order of the steps is therefore part of a test. A mismatch does not stop
// the run, and one failed set can make the gets after it fail too.
void runSteps(const Simulator& sim, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    const ProgramRun run = tool(step.args, sim);
    const std::string shown = ::testing::PrintToString(step.args);
    EXPECT_EQ(run.exitCode, step.exitCode) << shown << "\n" << run.err;
    EXPECT_EQ(run.out, step.out) << shown;
  }
}

TEST(Kt246Tool, RegistersByCodeOrNameInTheFormsUnits) {
  // SET TEMP LOW RANGE -10.00 holds the set points below.
  Simulator sim({"--set", "05=0x48", "--set", "02=-511", "--set", "54=-1000"});
  // The values follow from one step to the next. Temperatures travel in hundredths: -1.5 is read
  // back raw as -150, and a raw 30 is later shown as 0.30. The proportional bandwidth travels in
  // fiftieths, so 10.02 becomes 10.02 x 50 = 501. With --raw the number passes unscaled in both
  // directions, and set prints the value in the same form as get would.
  runSteps(sim, {
      {{"get", "50"}, 0, "25.00\n"},
      {{"get", "fixed-set-temp"}, 0, "25.00\n"},
      {{"set", "1C", "-1.5"}, 0, "-1.50\n"},  // codes in any case
      {{"get", "--raw", "fixed-set-temp"}, 0, "-150\n"},
      {{"set", "fixed-set-temp", "30", "--raw"}, 0, "30\n"},
      {{"get", "set-temp"}, 0, "0.30\n"},  // the live SET TEMP, read 03
      {{"set", "proportional-bandwidth", "10.02"}, 0, "10.02\n"},
      {{"get", "--raw", "51"}, 0, "501\n"},  // fiftieths
      {{"set", "sensor-type", "thermistor 4 230k"}, 0, "THERMISTOR 4 230K\n"},
      {{"set", "2a", "THERMISTOR-6"}, 0, "THERMISTOR 6\n"},
      {{"get", "43"}, 0, "THERMISTOR 6\n"},
      {{"set", "--raw", "sensor-type", "9"}, 0, "9\n"},
      {{"get", "sensor-type"}, 0, "9\n"},  // no item: the number
      {{"set", "continuous", "OFF"}, 0, "off\n"},
      {{"get", "--raw", "4d"}, 0, "0\n"},
      {{"set", "eeprom-write-enable", "on"}, 0, "on\n"},
      {{"set", "gain", "-7"}, 0, "-7\n"},
      {{"get", "status"}, 0, "low-voltage on, over-current on\n"},
      {{"get", "output"}, 0, "100.0\n"},
      {{"get", "--raw", "zz"}, 0, "0\n"},  // outside the catalogue, sent as given
  });
}

TEST(Kt246Tool, UsageErrorsSendNothing) {
  // One simulator serves all the cases, so the single look at its frames after the loop covers
  // every command line.
  Simulator sim;
  // The cases range from missing words to values that cannot be expressed: 25.001 is finer than a
  // hundredth. An unknown code such as zz is refused here, while get --raw takes it; even with
  // --raw, set accepts no fraction and get no code of nineteen digits. An interval of 0.05 is
  // refused, though other tests watch at 0.1.
  const std::vector<Args> cases = {
      {},
      {"frob"},
      {"-p"},
      {"get"},
      {"get", "zz"},
      {"get", "4f"},
      {"get", ""},
      {"get", "1c"},  // a write code
      {"set", "1c"},
      {"set", "50", "25"},  // a read code
      {"set", "temp", "3"},  // a live reading
      {"set", "1c", "x"},
      {"set", "1c", "25.001"},
      {"set", "1c", "99999999"},
      {"set", "1d", "10.01"},  // fiftieths move in steps of 0.02
      {"set", "sensor-type", "thermistor 9"},
      {"set", "continuous", "yes"},
      {"set", "--raw", "1c", "25.5"},
      {"get", "--raw", std::string(19, '1')},
      {"watch", "-n"},
      {"watch", "-n", "0"},
      {"watch", "-i", "0.05"},
      {"watch", "--frob"},
      {"list", "extra"},
      {"ports", "frob"},
      {"ports", "set", "COM4"},
      {"ports", "set", "COM0", "ttyUSB0"},
      {"ports", "unset"},
      {"ports", "unset", "LPT1"},
  };
  for (const Args& args : cases) {
    const ProgramRun run = tool(args, sim);
    // Status 2 marks a command line that was refused, as distinct from 3 for a port or a board
    // that failed. The usage text goes to standard error, so a caller reading standard output gets
    // nothing.
    EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.err.find("usage"), std::string::npos) << ::testing::PrintToString(args) << run.err;
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
  }
  EXPECT_TRUE(sim.frames().empty()) << sim.frames().size() << " frames sent";
}

TEST(Kt246Tool, FailedTransactionsExitWithThree) {
  struct Case {
    std::vector<std::string> fault;
    Args args;
    std::string reason;
  };
  // The fault counts place the failure inside set. Its 29 reads come first, so with --fault-after
  // 29 the thirtieth transaction, the write, is the first to fail. With 30 the write's own reply
  // is still good and the next one is spoiled. If the number of settings kept changes, both counts
  // must change with it.
  const Case cases[] = {
      {{"--fault", "silent"}, {"get", "50"}, "reading fixed-set-temp (50): no reply from the controller (ecode 3)"},
      {{"--fault", "xmarker"}, {"get", "temp"}, "the controller marked its reply with X (ecode 4)"},
      // set first keeps the board's 29 settings: a failed read there writes nothing.
      {{"--fault", "xmarker"}, {"set", "1c", "20"}, "nothing was written: the board's settings could not be read"},
      {{"--fault", "xmarker", "--fault-after", "29"}, {"set", "1c", "20"}, "writing fixed-set-temp (1c)"},
      // The write goes through, the reply read back is garbled: the board does
      // not hold what was written, or its reply says so.
      {{"--fault", "garbage", "--fault-after", "30"}, {"set", "1c", "20"}, "fixed-set-temp"},
  };
  for (const Case& c : cases) {
    // Each case needs a simulator of its own: the fault is chosen at its start, and the count of
    // good replies before it must begin anew.
    Simulator sim(c.fault);
    const ProgramRun run = tool(c.args, sim);
    EXPECT_EQ(run.exitCode, 3) << ::testing::PrintToString(c.args);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Kt246Tool, OpenFailuresSayWhy) {
  Simulator sim;
  // A watch holds the port while get tries it.
  const pid_t holder =
      kt246test::startProgram(KT246_TOOL_PATH, {"watch", "-i", "0.1"}, {"KT246_COM1=" + sim.devicePath()});
  // The first frame proves that the watch has opened the port. Without this wait, of at most some
  // 5 s, get could reach the port before the watch and succeed, or make the watch itself fail.
  for (int i = 0; i < 500 && sim.frames().empty(); ++i) std::this_thread::sleep_for(10ms);

  struct Case {
    std::string port;
    std::string reason;
  };
  // The reasons cover names refused as such and ports that fail on opening. The long name has 5 +
  // 21 = 26 characters, one more than allowed. The last reason names the holder's pid, so the
  // table can be built only after the watch has started.
  const Case cases[] = {
      {"COM9", "cannot open COM9 (/nonexistent/tty): no such device\n"},
      {"/dev/null", "cannot open /dev/null: not a serial device\n"},
      {"/tmp/" + std::string(21, 'n'), "the name is longer than 25 characters"},
      {"LPT1", "not a port name"},
      {"COM1", "cannot open COM1 (" + sim.devicePath() + "): held by another program: kt246 (pid " +
                   std::to_string(holder) + ")\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, {"-p", c.port, "get", "50"},
                                                 {"KT246_COM1=" + sim.devicePath(), "KT246_COM9=/nonexistent/tty"});
    // A bad port given with -p ends with 3, even LPT1, which is no port name. The same word given
    // to ports unset is a usage error and ends with 2.
    EXPECT_EQ(run.exitCode, 3) << c.port;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  ::kill(holder, SIGTERM);
  // The watch has no -n and goes on until the signal. Waiting for it here collects the process
  // before the simulator it talks to is destroyed.
  kt246test::waitForProgram(holder);
}

TEST(Kt246Tool, HelpAndVersion) {
  for (const Args& args : std::vector<Args>{{"-h"}, {"--help"}, {"get", "--help"}, {"--help", "watch"}}) {
    const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, args);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(args);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the usage line. Help that was asked for goes to standard output with
    // status 0, unlike the usage shown for an error.
    EXPECT_EQ(run.out.rfind("usage: kt246", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // Help after a command describes that command's own options.
  EXPECT_NE(kt246test::runProgram(KT246_TOOL_PATH, {"watch", "-h"}).out.find("--timestamps"), std::string::npos);

  const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, {"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string("kt246 ") + KT246_VERSION + "\n");
}

TEST(Kt246Tool, WatchAsTextAndCsv) {
  Simulator sim({"--set", "01=2200", "--set", "02=-511"});
  const auto start = std::chrono::steady_clock::now();
  ProgramRun run = tool({"watch", "-n", "3", "-i", "0.2"}, sim);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Three passes, 0.2 s apart.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  for (const std::string& line : linesOf(run.out)) {
    // The setup program's formats: "%6.2f" and "%6.1f".
    EXPECT_EQ(line, "TEMP  22.00  SET TEMP  25.00  OUTPUT  100.0");
  }
  // The loop above passes on empty output too; this count makes sure that there were three lines
  // to compare.
  EXPECT_EQ(linesOf(run.out).size(), 3u) << run.out;
  // Three passes of three registers make 9 frames. The count has to be taken before the second
  // watch, which sends more to the same simulator.
  EXPECT_EQ(sim.frames().size(), 9u);

  run = tool({"watch", "-n", "1", "--csv", "--timestamps"}, sim);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "time,temp,set-temp,output");
  // The time holds no comma, so the first one ends it. The rest of the row is compared with its
  // leading comma, since the time itself cannot be predicted.
  const std::size_t comma = lines[1].find(',');
  EXPECT_TRUE(isIsoTime(lines[1].substr(0, comma))) << lines[1];
  EXPECT_EQ(lines[1].substr(comma), ",22.00,25.00,100.0");
}

TEST(Kt246Tool, WatchGoesOnOverFailedReads) {
  // Four good replies, then every reply carries the X marker.
  Simulator sim({"--fault", "xmarker", "--fault-after", "4", "--set", "01=2200", "--set", "02=0"});
  ProgramRun run = tool({"watch", "-n", "3", "-i", "0.1", "--csv"}, sim);
  EXPECT_EQ(run.exitCode, 3);
  // The first pass uses three of the good replies and the temperature of the second pass the
  // fourth. From there on a failed read leaves its field empty but keeps its comma, so the columns
  // stay in place: "22.00,," and then ",,". The later passes still run, and the failure shows in
  // the exit status.
  EXPECT_EQ(run.out, "temp,set-temp,output\n22.00,25.00,0.0\n22.00,,\n,,\n");
  EXPECT_NE(run.err.find("reading set-temp (03): the controller marked its reply with X"), std::string::npos)
      << run.err;

  // The simulator is past its four good replies, so all three reads of this new watch fail.
  run = tool({"watch", "-n", "1", "--timestamps"}, sim);
  EXPECT_EQ(run.exitCode, 3);
  // With at() an empty output throws and fails the test, where an index would read past the end.
  const std::string row = linesOf(run.out).at(0);
  const std::size_t gap = row.find("  ");
  EXPECT_TRUE(isIsoTime(row.substr(0, gap))) << row;
  // As text, a failed value is shown as "--", set to the right in the six places a number takes,
  // so rows with and without failures line up.
  EXPECT_EQ(row.substr(gap), "  TEMP     --  SET TEMP     --  OUTPUT     --");
}

// Ctrl-C or SIGTERM in the middle of a transaction: the tool closes the port,
// clearing its exclusive flag, before the signal ends it, at once. The port is
// a bare pseudo-terminal whose other side stays silent, so every read waits
// its 4.2 s. (set waits in the first read of the settings it keeps.)
TEST(Kt246Tool, SignalsCloseThePortFirst) {
  struct Case {
    Args command;
    int signal;
  };
  const Case cases[] = {
      {{"get", "50"}, SIGINT},
      {{"set", "1c", "20"}, SIGTERM},
      {{"watch"}, SIGINT},
      {{"watch", "--csv"}, SIGTERM},
  };
  for (const Case& c : cases) {
    int master = -1, device = -1;
    char name[64];
    // The test keeps its own descriptor of the device side open through the whole case. It was
    // opened before the tool set the exclusive flag, so it stays usable, and it keeps the terminal
    // alive after the tool has gone. The flag can then still be read, and a cleared one is the
    // tool's doing.
    ASSERT_EQ(::openpty(&master, &device, name, nullptr, nullptr), 0);
    Args args = {"-p", name};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const pid_t pid = kt246test::startProgram(KT246_TOOL_PATH, args);

    // The frame's carriage return: the tool has opened the port and now waits for the reply.
    std::string frame;
    // The frame may come in pieces, so they are gathered until the carriage return appears, for
    // about 5 s at most. A signal sent earlier might meet the tool before it holds the port, and
    // the case would test nothing.
    for (int i = 0; i < 500 && frame.find('\r') == std::string::npos; ++i) {
      pollfd readable{master, POLLIN, 0};
      char bytes[64];
      if (::poll(&readable, 1, 10) > 0) {
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n > 0) frame.append(bytes, static_cast<std::size_t>(n));
      }
    }
    int exclusive = 0;
    ::ioctl(device, TIOCGEXCL, &exclusive);
    // Checked before the signal: without it, the zero expected afterwards would also be met by a
    // tool that had not set the flag at all.
    EXPECT_EQ(exclusive, 1) << ::testing::PrintToString(c.command) << ": the port is not held";

    const auto signalled = std::chrono::steady_clock::now();
    ::kill(pid, c.signal);
    const int status = kt246test::waitForProgram(pid);
    // Within 0.3 s (a few ms as a rule), the transaction it waited in cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 300ms) << ::testing::PrintToString(c.command);
    // The tool must end by the signal itself, not by an exit with some status, so that a shell or
    // a script that started it can tell that it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << ::testing::PrintToString(c.command);
    ::ioctl(device, TIOCGEXCL, &exclusive);
    EXPECT_EQ(exclusive, 0) << ::testing::PrintToString(c.command) << ": the port was left held";
    ::close(master);
    ::close(device);
  }
}

TEST(Kt246Tool, ListShowsTheCatalogue) {
  const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, {"list"});
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : linesOf(run.out)) rows.push_back(columnsOf(line));
  // An assertion, as the lines below read the first row, which does not exist in an empty output.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"NAME", "READ", "WRITE", "UNITS", "DEFAULT"}));
  // The rows are looked up wherever they stand, so their order in the list is free. A dash marks
  // what a register lacks, such as a write code for a live reading. The line of items has only
  // single spaces and so comes out as one column.
  const std::vector<std::vector<std::string>> expected = {
      {"fixed-set-temp", "50", "1c", "\u00b0C/\u00b0F", "25.00"},
      {"proportional-bandwidth", "51", "1d", "\u00b0C/\u00b0F", "10.00"},
      {"integral-gain", "52", "1e", "-", "0.00"},
      {"sensor-type", "43", "2a", "list", "THERMISTOR 2 15K"},
      {"items: THERMISTOR 1 5K | THERMISTOR 2 15K | THERMISTOR 3 10K | THERMISTOR 4 230K | THERMISTOR 5 50K | "
       "THERMISTOR 6 | THERMISTOR 7 100K"},
      {"out-shutdown-current-counts-appx-2-5a-per-count", "5e", "0e", "counts", "14"},
      {"continuous", "4d", "35", "on/off", "on"},
      {"gain", "60", "10", "-", "-"},
      {"temp", "01", "-", "\u00b0C/\u00b0F", "-"},
      {"output", "02", "-", "%", "-"},
      {"over-current-count", "07", "-", "counts", "-"},
  };
  for (const auto& row : expected) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << ::testing::PrintToString(row);
  }
  // The sum is 49 and takes in the heading. A register added to the catalogue changes it.
  EXPECT_EQ(rows.size(), 1u + 37u + 10u + 1u) << "a row per register, a line of items per list, one of lamps";
  // The columns stand under their headings, after a unit with two two-byte "°" too.
  const std::vector<std::string> lines = linesOf(run.out);
  const auto fixed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("fixed-"); });
  ASSERT_NE(fixed, lines.end());
  // The positions are counted in bytes. Each "°" takes two bytes in UTF-8 but one place on the
  // screen, so a unit with two of them moves the default 2 bytes further than the heading.
  EXPECT_EQ(fixed->find("25.00"), lines[0].find("DEFAULT") + 2) << *fixed;
}

// kt246 ports on a made-up system: a USB serial adapter mapped as COM3, a
// USB board that no port leads to, a built-in port, one whose UART is not
// fitted and a console (neither listed), a mapped port whose device is
// missing and a map line that is skipped.
TEST(Kt246Tool, PortsListsTheDevicesPresentAndTheMap) {
  const kt246test::FakeSystem system;
  // The three lines give the three outcomes: a device that is present, one that is missing, and a
  // line without "=". The output refers to them by their line numbers, so their order counts.
  system.writeUserMap("COM3 = /dev/ttyUSB0\nCOM7 = /dev/serial/by-id/usb-gone-if00-port0\nCOM9 /dev/ttyACM0\n");
  const std::string map = system.userMapFile();
  const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, {"ports"}, system.environment());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The output is compared as a whole, which fixes the order of the sections too. COM1 carries no
  // source in brackets because it comes from the defaults and not from a map line.
  EXPECT_EQ(run.out,
            "/dev/ttyACM0\n"
            "  port:         none (kt246 ports set COMn /dev/ttyACM0)\n"
            "  driver:       cdc_acm\n"
            "  usb:          2341:0043\n"
            "  manufacturer: Arduino (www.arduino.cc)\n"
            "  product:      Arduino Uno\n"
            "  serial:       7563331\n"
            "  by-id:        /dev/serial/by-id/usb-Arduino__www.arduino.cc__Arduino_Uno_7563331-if00\n"
            "/dev/ttyS0\n"
            "  port:         COM1\n"
            "  driver:       serial\n"
            "/dev/ttyUSB0\n"
            "  port:         COM3 (" + map + " line 1)\n"
            "  driver:       ftdi_sio\n"
            "  usb:          0403:6001\n"
            "  manufacturer: FTDI\n"
            "  product:      FT232R USB UART\n"
            "  serial:       A10K1234\n"
            "  by-id:        /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0\n"
            "\n"
            "mapped, device missing:\n"
            "  COM7   /dev/serial/by-id/usb-gone-if00-port0  (" + map + " line 2)\n"
            "\n"
            "map lines skipped:\n"
            "  " + map + " line 3: \"COM9 /dev/ttyACM0\": no \"=\" between the port and the device\n");
  // Skipped lines and missing devices belong to the report on standard output; they are neither
  // errors nor a reason for another exit status.
  EXPECT_EQ(run.err, "");
}

// Boards on the network: listed with their map line and, with --check,
// whether each answers; a read through one; and why one does not open.
TEST(Kt246Tool, NetworkPortsListedCheckedAndUsed) {
  const kt246test::FakeSystem system;
  Simulator sim;
  Simulator silent({"--fault", "silent"});
  // Each server stands in front of a simulator's device and is declared after it. Locals are
  // destroyed in reverse order, so a server ends before the device it uses.
  kt246test::Ser2net board(sim.devicePath(), kt246test::Ser2net::Mode::Rfc2217);
  kt246test::Ser2net mute(silent.devicePath(), kt246test::Ser2net::Mode::Raw);
  const std::string refused = "tcp://127.0.0.1:" + std::to_string(kt246test::closedPort());
  system.writeUserMap("COM7 = " + board.address() + "\nCOM8 = " + mute.address() + "\nCOM9 = " + refused + "\n");
  const std::string map = system.userMapFile();

  // The same three lines serve both runs: plain ports prints them as they are, and --check adds
  // its finding to each.
  const std::string listed = "  COM7   " + board.address() + "  (" + map + " line 1)";
  const std::string listedMute = "  COM8   " + mute.address() + "  (" + map + " line 2)";
  const std::string listedRefused = "  COM9   " + refused + "  (" + map + " line 3)";
  ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, {"ports"}, system.environment());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\nnetwork ports:\n" + listed + "\n" + listedMute + "\n" + listedRefused + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("device missing"), std::string::npos) << "a network port is not a missing device";
  EXPECT_TRUE(sim.frames().empty()) << "listing opens nothing";

  run = kt246test::runProgram(KT246_TOOL_PATH, {"ports", "--check"}, system.environment());
  // One board that does not answer is enough for status 3, although COM7 does answer. The output
  // still has a line for each port, and tells a server without a board from an address where
  // nothing listens.
  EXPECT_EQ(run.exitCode, 3) << "two of them do not answer";
  EXPECT_NE(run.out.find(listed + ": the board answers\n" + listedMute +
                         ": the server answers, the board does not: no reply from the controller (ecode 3)\n" +
                         listedRefused + ": connection refused: nothing listens there\n"),
            std::string::npos)
      << run.out;

  std::vector<std::string> environment = system.environment();
  run = kt246test::runProgram(KT246_TOOL_PATH, {"-p", "COM7", "get", "fixed-set-temp"}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "25.00\n");
  run = kt246test::runProgram(KT246_TOOL_PATH, {"-p", "COM9", "get", "temp"}, environment);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "kt246: cannot open COM9 (" + refused + "): connection refused: nothing listens there\n");
}

// A pseudo-terminal counts where the map names it: the simulated board.
TEST(Kt246Tool, PortsListsAMappedPseudoTerminal) {
  Simulator sim;
  // The simulator's path is a symbolic link, and the list shows the device it leads to, so the
  // expected name has to be resolved first.
  const std::string device = std::filesystem::read_symlink(sim.devicePath()).string();
  // A configuration folder that does not exist keeps the map of whoever runs the test out of the
  // result.
  const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, {"ports"},
                                               {"KT246_COM5=" + sim.devicePath(), "XDG_CONFIG_HOME=/nonexistent"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(device + "\n  port:         COM5 (KT246_COM5)\n  driver:       pty\n"), std::string::npos)
      << run.out;
}

TEST(Kt246Tool, PortsSetPrefersTheStablePathAndUnsetRemoves) {
  const kt246test::FakeSystem system;
  const std::string map = system.userMapFile();
  std::vector<std::string> environment = system.environment();
  struct Case {
    Args args;
    std::string out;
    std::string note;  // on standard error
  };
  const Case cases[] = {
      {{"ports", "set", "COM4", "ttyUSB0"},
       "COM4 now leads to " + std::string(kt246test::FakeSystem::kAdapterById) + " (" + map + " line 3)\n", ""},
      {{"ports", "set", "com5", "/dev/ttyS0"}, "COM5 now leads to /dev/ttyS0 (" + map + " line 4)\n", ""},
      {{"ports", "set", "COM6", "/dev/ttyUSB9"}, "COM6 now leads to /dev/ttyUSB9 (" + map + " line 5)\n",
       "kt246: note: /dev/ttyUSB9 is not present now\n"},
      {{"ports", "set", "COM4", kt246test::FakeSystem::kBoardById},
       "COM4 now leads to " + std::string(kt246test::FakeSystem::kBoardById) + " (" + map + " line 3)\n", ""},
      {{"ports", "unset", "COM5"}, "COM5 now leads to /dev/ttyS4 (default)\n", ""},
      {{"ports", "unset", "COM5"}, "COM5 now leads to /dev/ttyS4 (default)\n", ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, c.args, environment);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(c.args) << run.err;
    EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.note) << ::testing::PrintToString(c.args);
  }
  const std::string written = system.userMap();
  // The comparison starts at the first port line, so the wording of the lines above it is free.
  // COM5 must be gone and COM4 must appear once, with its last device.
  EXPECT_EQ(written.substr(written.find("\nCOM")),
            "\nCOM4 = " + std::string(kt246test::FakeSystem::kBoardById) + "\nCOM6 = /dev/ttyUSB9\n");

  environment.push_back("KT246_COM6=/dev/ttyACM0");
  const ProgramRun run = kt246test::runProgram(KT246_TOOL_PATH, {"ports", "set", "COM6", "ttyACM0"}, environment);
  // The tool reports where the port leads now, not what it has just stored: the variable decides,
  // so it is named as the source in place of the map file.
  EXPECT_EQ(run.out, "COM6 now leads to /dev/ttyACM0 (KT246_COM6)\n");
  EXPECT_EQ(run.err, "kt246: note: KT246_COM6 is set and wins over the map files\n");
}

// The user's map file goes through the one file replacement: what is no file
// is refused at once with the reason (a pipe never makes the write wait), a
// read-only map is refused for root and an ordinary user alike, and a map
// written by root stays its owner's.
TEST(Kt246Tool, PortsSetReplacesOnlyAMapFileItMayWrite) {
  namespace fs = std::filesystem;
  const kt246test::FakeSystem system;
  const fs::path map = system.userMapFile();
  const fs::path folder = map.parent_path();
  fs::create_directories(folder);
  // The command runs under timeout with 10 s. If the tool blocks, as opening a pipe without a
  // reader can, timeout ends it with status 124; otherwise the tool's own status comes through.
  const Args setCom3 = {"10", KT246_TOOL_PATH, "ports", "set", "COM3", "/dev/ttyS0"};
  auto refusal = [&](const std::string& reason) {
    return "kt246: the map is unchanged: cannot write " + map.string() + ": " + reason + "\n";
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } const cases[] = {
      {"pipe", [&] { ::mkfifo(map.c_str(), 0666); }, "it is a pipe (FIFO), not a file"},
      {"folder", [&] { fs::create_directory(map); }, "it is a folder, not a file"},
      {"device",
       [&] {
         // Only root can make a device node, here the null device's numbers 1 and 3. Where that is
         // not possible, a link to /dev/null puts a device behind the map's name.
         if (::geteuid() != 0 || ::mknod(map.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
           fs::create_symlink("/dev/null", map);
         }
       },
       "it is a device, not a file"},
      {"read-only file",
       [&] {
         system.writeUserMap("COM1 = /dev/ttyS0\n");
         fs::permissions(map, fs::perms(0444));
       },
       "the file is read-only"},
  };
  for (const Case& c : cases) {
    // Clears away what the previous case made. For a symbolic link this removes the link and not
    // the device behind it.
    fs::remove_all(map);
    c.make();
    const ProgramRun run = kt246test::runProgram("/usr/bin/timeout", setCom3, system.environment());
    EXPECT_EQ(run.exitCode, 2) << c.what << " (124: it waited)";
    EXPECT_EQ(run.err, refusal(c.reason)) << c.what;
    // The one entry is the obstacle itself: a refused change leaves no temporary file in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.what;
  }
  fs::remove_all(map);
  // What follows gives files to another user, which needs root; for others the test ends here.
  if (!kt246test::runningAsRoot()) return;

  // The map of the user nobody: read-only, he is refused; writable, root
  // changes it and nobody keeps it.
  system.writeUserMap("COM1 = /dev/ttyS0\n");
  // The folder above the configuration must be open to others, or the ordinary user could not
  // reach the map and would be refused for the wrong reason.
  fs::permissions(fs::path(system.config()).parent_path(), fs::perms(0755));
  // The folders go to that user as well. He could therefore put a new file in the map's place, and
  // the refusal can come only from the map's own read-only mode.
  for (const fs::path& path : {fs::path(system.config()), folder, map}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
  fs::permissions(map, fs::perms(0444));
  const std::string asNobody = kt246test::runAsOrdinaryUser([&]() -> std::string {
    const ProgramRun run = kt246test::runProgram("/usr/bin/timeout", setCom3, system.environment());
    return run.exitCode == 2 && run.err == refusal("the file is read-only") ? "" : run.err;
  });
  EXPECT_EQ(asNobody, "");
  fs::permissions(map, fs::perms(0640));
  const ProgramRun byRoot = kt246test::runProgram("/usr/bin/timeout", setCom3, system.environment());
  EXPECT_EQ(byRoot.exitCode, 0) << byRoot.err;
  struct stat info {};
  ASSERT_EQ(::stat(map.c_str(), &info), 0);
  // A file newly created by root would belong to root. Owner, group and the mode 0640 must all
  // have been carried over to the replacement, or the user would lose his map.
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_NE(system.userMap().find("\nCOM3 = /dev/ttyS0\n"), std::string::npos) << system.userMap();
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Ctrl-C at any moment of a backup at the line's pace (29 reads, some
// 0.6 s), or of a change of the map, leaves the file whole, old or new, and
// nothing beside it.
TEST(Kt246Tool, ASignalLeavesNoHiddenFileBehind) {
  namespace fs = std::filesystem;
  Simulator sim({"--pace"});
  const kt246test::FakeSystem system;
  std::vector<std::string> environment = system.environment();
  environment.push_back("KT246_COM1=" + sim.devicePath());
  const fs::path folder = system.config();
  const fs::path backup = folder / "unit.cfg";
  // The stream is a temporary that closes at the end of the statement, so the old backup is
  // complete on disk before the first run starts.
  std::ofstream(backup) << "KT246 SETTINGS 1\n1c = 20\n";
  system.writeUserMap("COM1 = /dev/ttyS0\n");
  // Run number n is stopped after n steps: the backup after 0 to 760 ms, which spans its reads and
  // the writing of the file, the change of the map after 0 to 18 ms. If the pace or the number of
  // reads grows, the steps must still reach past the end.
  struct Case {
    Args args;
    std::chrono::milliseconds step;
    int runs;
  } const cases[] = {
      {{"backup", backup.string()}, 40ms, 20},
      {{"ports", "set", "COM3", "/dev/ttyUSB0"}, 2ms, 10},
  };
  for (const Case& c : cases) {
    for (int run = 0; run < c.runs; ++run) {
      const pid_t pid = kt246test::startProgram(KT246_TOOL_PATH, c.args, environment);
      std::this_thread::sleep_for(c.step * run);
      ::kill(pid, SIGINT);
      // The folder may be looked at only once the tool has ended. A tool that finished before the
      // signal does no harm: its pid stays taken until it is collected here.
      kt246test::waitForProgram(pid);
      std::vector<std::string> hidden;
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // A leading dot is what marks a temporary file here, and the search goes through the
        // subfolders too, as the map lies in one of them.
        if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path());
      }
      EXPECT_EQ(hidden, std::vector<std::string>{}) << c.args[0] << " stopped after " << (c.step * run).count() << " ms";
      std::ifstream in(backup);
      std::string first;
      std::getline(in, first);
      // The old and the new backup both begin with this heading, so either passes, while a missing
      // or emptied file leaves the line blank and fails.
      EXPECT_EQ(first, "KT246 SETTINGS 1");
    }
  }
}

}  // namespace
