// One sampling pass with BOX ENABLE and all four LOG ENABLE boxes ticked, on
// a shown form, with an empty data log and with one of 100,000 rows: the
// pass must cost what it adds, not what the log holds. Against kt246-sim over
// a pseudo-terminal (the pass as the technician has it), and with no port at
// all (the form's own share alone).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tecset_view.h"

namespace {

std::string g_device;  // the simulator's device, empty when none runs

// A link without a port that answers every transaction at once with 0: the
// pass makes all its reads and fills every box, so what is measured is the
// form's own share.
class NoPort : public tecset::ControllerLink {
 public:
  int opencom(const char*) override { return 0; }
  int closecom() override { return 0; }
  std::int32_t getcomval(const char*) override { return 0; }
  std::int32_t setint(const char*, std::int32_t v) override { return v; }
  std::uint8_t ecode() override { return 0; }
  std::size_t received() override { return 12; }
};

std::string logOf(int rows) {
  std::string log = "SET\tTEMP1\tPOWER\tTEMP2\r\n";
  for (int i = 0; i < rows; ++i) log += " 25.00\t 24.98\t -12.3\t 25.01\r\n";
  return log;
}

void BM_SamplingPass(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool simulator = state.range(1) != 0;
  if (simulator && g_device.empty()) {
    state.SkipWithError("kt246-sim did not start");
    return;
  }
  NoPort noPort;
  tecset::ControllerLink& link = simulator ? tecset::SetupProgramLink() : noPort;
  if (simulator && !link.opencom(g_device.c_str())) {
    state.SkipWithError("the simulator's port did not open");
    return;
  }
  tecset::CTECSETView view(nullptr, link);
  view.resize(900, 700);
  view.show();
  view.OnInitialUpdate();
  view.m_bLogEnable = view.m_bLogSetTemp = view.m_bLogTemp = view.m_bLogOutput = view.m_bLogInput2 = 1;
  view.m_strLog = logOf(rows);
  view.RefreshForm();
  view.m_bLogHeaderDue = false;
  QApplication::processEvents();
  for (auto _ : state) {
    view.OnTimer(tecset::kSamplingTimerId);
    QApplication::processEvents();  // the box's layout and paint of what changed
  }
  state.counters["log_MB"] = static_cast<double>(view.m_strLog.size()) / 1e6;
  if (simulator) link.closecom();
}
BENCHMARK(BM_SamplingPass)
    ->ArgNames({"rows", "sim"})
    ->Args({0, 1})
    ->Args({100000, 1})
    ->Args({0, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

pid_t startSimulator(const std::string& device) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(KT246_SIM_PATH, KT246_SIM_PATH, device.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 100 && !std::filesystem::exists(device); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  char folder[] = "/tmp/kt246b.XXXXXX";
  pid_t sim = -1;
  if (mkdtemp(folder)) {
    const std::string device = std::string(folder) + "/com1";
    sim = startSimulator(device);
    if (std::filesystem::exists(device)) g_device = device;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (sim > 0) {
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
