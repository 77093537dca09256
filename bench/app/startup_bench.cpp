// Start to first paint of TECSET on the offscreen platform, and its peak
// memory. Each run is a fresh process (this program started again with
// --child): it starts the application as the program does and reports when
// the main window has been painted. The time is taken from the spawn to that
// report, so loading Qt and the program is counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "main_frame.h"
#include "tecset_app.h"

extern char** environ;

namespace {

std::string g_self;

// The program's start-up; InitInstance paints the window before it returns.
int runChild(int argc, char** argv, int reportFd) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  tecset::CTECSETApp app;
  if (!app.InitInstance({"tecset"})) return 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const std::string report = std::to_string(usage.ru_maxrss) + "\n";  // kB
  if (write(reportFd, report.data(), report.size()) < 0) return 1;
  close(reportFd);
  app.frame()->close();
  app.ExitInstance();
  return 0;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  double rssKb = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string fd = std::to_string(fds[1]);
    char* args[] = {g_self.data(), const_cast<char*>("--child"), const_cast<char*>(fd.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, g_self.c_str(), &actions, nullptr, args, environ) != 0) state.SkipWithError("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    state.PauseTiming();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n <= 0) state.SkipWithError("the child reported nothing");
    rssKb = std::max(rssKb, std::atof(buffer));
    state.ResumeTiming();
  }
  state.counters["peak_rss_MB"] = rssKb / 1024.0;
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    const int fd = std::atoi(argv[2]);
    int childArgc = 1;
    return runChild(childArgc, argv, fd);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The children keep their profile in a folder of their own.
  char profile[] = "/tmp/tecset-bench.XXXXXX";
  if (mkdtemp(profile)) setenv("XDG_CONFIG_HOME", profile, 1);
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  g_self = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
