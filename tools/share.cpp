// kt246 share: one board for several programs at once. The board's port is
// opened once; each client gets a pseudo-terminal link of its own, as
// kt246-sim publishes its board, and uses it as its port. Frames (the bytes up
// to and including a carriage return) go to the board one at a time, first
// come first served, and each reply goes back only to the client whose frame
// it answers.
//
// The board is driven by a worker thread, so that frames are taken in the
// order they end while a transaction runs. A frame that waited longer than a
// client waits for its reply is not sent, and a reply that comes after that
// is not delivered: a client never reads another transaction's reply as its
// own, and a silent board costs each waiting client its own time-out, not the
// sum of everyone's.
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "link.h"
#include "link_lock.h"
#include "logged_bytes.h"
#include "mapped_port.h"
#include "port_diagnosis.h"
#include "port_session.h"
#include "pseudo_terminal.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 share [--log FILE] PORT LINK [LINK...]\n"
    "  Opens the board's PORT (COMn, or a device path) once and publishes one\n"
    "  pseudo-terminal per LINK, as a symbolic link that any program uses as its\n"
    "  own port (map COM11 = LINK, or give the path). Frames go to the board one at\n"
    "  a time, first come first served; each reply goes back only to the client\n"
    "  whose frame it answers. A frame that waited longer than a client waits for\n"
    "  its reply (4 s) is not sent. Standard error shows the clients, the frames\n"
    "  forwarded and the failures; --log appends one line per transaction to FILE:\n"
    "  time, client, frame, and reply or failure. Ctrl-C or SIGTERM closes the port\n"
    "  and removes the links.\n";

using Clock = std::chrono::steady_clock;
using kt246pty::loggedBytes;

// A library client waits 12 x 100 + 3000 ms for a reply from the end of its
// frame; the setup program longer. A reply later than this would reach a
// client that has given up on it.
constexpr auto kClientPatience = std::chrono::milliseconds(4000);
// Longer than any frame: the rest up to the carriage return is noise.
constexpr std::size_t kLongestFrame = 100;
constexpr int kHousekeepingMs = 100;
constexpr auto kStatusEvery = std::chrono::milliseconds(500);
constexpr auto kStatusEveryToAFile = std::chrono::seconds(10);

struct Frame {
  std::size_t client = 0;
  std::uint64_t sequence = 0;
  std::string bytes;  // with its carriage return
  Clock::time_point ended;
};

struct Outcome {
  Frame frame;
  bool sent = false;       // false: it waited too long and was not sent
  std::string reply;       // what the board sent, received() bytes
  std::string failure;     // why the reply is not sound; empty when it is
};

// The board's one link, driven by its own thread.
class Board {
 public:
  Board() : link_(kt246::kLibraryLinkSettings, port_) {}
  ~Board() { stop(); }

  bool open(const std::string& name) { return link_.opencom(name.c_str()) == 1; }
  // Starts the thread; done is signalled (an eventfd) whenever an outcome is ready.
  void start(int done) {
    done_ = done;
    thread_ = std::thread([this] { run(); });
  }
  // Queues a frame; an older frame of the same client that is still queued
  // goes: the client has given up on it. Returns that frame, if any.
  std::optional<Frame> queue(Frame frame) {
    std::optional<Frame> superseded;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->client != frame.client) continue;
        superseded = std::move(*it);
        queue_.erase(it);
        break;
      }
      queue_.push_back(std::move(frame));
    }
    wake_.notify_one();
    return superseded;
  }
  std::vector<Outcome> outcomes() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<Outcome> done;
    done.swap(done_list_);
    return done;
  }
  // Ends the thread after the transaction it runs, then closes the port.
  void stop() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    link_.closecom();
  }

 private:
  void run() {
    for (;;) {
      Frame frame;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        frame = std::move(queue_.front());
        queue_.pop_front();
      }
      Outcome outcome{frame, false, {}, {}};
      if (Clock::now() - frame.ended < kClientPatience) {
        link_.transact(frame.bytes.c_str());
        outcome.sent = true;
        outcome.reply.assign(link_.reply(), link_.received());
        outcome.failure = failureReason(link_);
      }
      {
        std::lock_guard<std::mutex> hold(mutex_);
        done_list_.push_back(std::move(outcome));
      }
      const std::uint64_t one = 1;
      (void)!::write(done_, &one, sizeof one);
    }
  }

  kt246::MappedPort port_;
  kt246::Link link_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Frame> queue_;
  std::vector<Outcome> done_list_;
  bool stopping_ = false;
  int done_ = -1;
};

struct Client {
  std::string link;
  kt246pty::LinkLock lock;
  kt246pty::PseudoTerminal line;
  std::string partial;      // a frame not yet ended
  bool skipping = false;    // within noise longer than a frame, up to its carriage return
  std::uint64_t latest = 0; // the sequence of its latest frame
  bool held = false;        // a program held the link's lock when last looked
};

struct Counts {
  std::size_t clients = 0;
  std::uint64_t forwarded = 0;
  std::uint64_t failures = 0;
  bool operator==(const Counts&) const = default;
};

std::string withoutReturn(const std::string& frame) {
  return !frame.empty() && frame.back() == '\r' ? frame.substr(0, frame.size() - 1) : frame;
}

class Share {
 public:
  Share(std::string port, std::FILE* log) : port_(std::move(port)), log_(log) {}

  int run(const std::vector<std::string>& links) {
    if (!board_.open(port_)) {
      const kt246::PortDiagnosis why = kt246::diagnosePort(port_.c_str(), kt246::kLibraryLinkSettings.longestPortName);
      std::fprintf(stderr, "kt246: cannot open %s\n", kt246::portProblem(why).c_str());
      return kLinkFailed;
    }
    for (const std::string& link : links) {
      auto client = std::make_unique<Client>();
      client->link = link;
      std::string error;
      if (!client->lock.acquire(link, error) || !client->line.open(error) || !client->line.publish(link, error)) {
        std::fprintf(stderr, "kt246: cannot publish %s: %s\n", link.c_str(), error.c_str());
        return kLinkFailed;
      }
      clients_.push_back(std::move(client));
    }
    for (const auto& client : clients_) std::printf("ready %s\n", client->link.c_str());
    std::fflush(stdout);

    done_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (done_ < 0) {
      std::perror("kt246: eventfd");
      return kLinkFailed;
    }
    board_.start(done_);
    loop();
    // The links go first, so no client opens one of them any more; then the
    // transaction under way ends and the port closes.
    for (const auto& client : clients_) {
      client->line.close();
      client->line.unpublish();
      client->lock.release();
    }
    board_.stop();
    ::close(done_);
    showStatus(true);
    return kSucceeded;
  }

  void setSignals(int signals) { signals_ = signals; }

 private:
  void loop() {
    std::vector<pollfd> watched;
    watched.push_back({signals_, POLLIN, 0});
    watched.push_back({done_, POLLIN, 0});
    for (const auto& client : clients_) watched.push_back({client->line.master(), POLLIN, 0});
    for (;;) {
      const int ready = ::poll(watched.data(), watched.size(), kHousekeepingMs);
      if (ready > 0 && watched[0].revents != 0) return;
      if (ready > 0 && watched[1].revents != 0) {
        std::uint64_t count = 0;
        (void)!::read(done_, &count, sizeof count);
        for (Outcome& outcome : board_.outcomes()) settle(outcome);
      }
      for (std::size_t i = 0; ready > 0 && i < clients_.size(); ++i) {
        if (watched[i + 2].revents & POLLIN) receive(i);
      }
      if (Clock::now() - lookedAt_ >= std::chrono::milliseconds(kHousekeepingMs)) housekeeping();
    }
  }

  void receive(std::size_t index) {
    Client& client = *clients_[index];
    char bytes[256];
    const ssize_t count = ::read(client.line.master(), bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) {
      const char byte = bytes[i];
      if (!client.skipping) client.partial += byte;
      if (byte == '\r') {
        if (!client.skipping) frameEnded(index);
        client.skipping = false;
        client.partial.clear();
      } else if (client.partial.size() >= kLongestFrame) {
        client.partial.clear();
        client.skipping = true;
      }
    }
  }

  void frameEnded(std::size_t index) {
    Client& client = *clients_[index];
    Frame frame{index, ++sequence_, client.partial, Clock::now()};
    client.latest = frame.sequence;
    if (const std::optional<Frame> older = board_.queue(std::move(frame))) {
      fail(*older, "the client sent its next frame first; not sent");
    }
  }

  // Delivers an outcome to its client, or says why not.
  void settle(const Outcome& outcome) {
    const Frame& frame = outcome.frame;
    Client& client = *clients_[frame.client];
    if (!outcome.sent) return fail(frame, "waited longer than a client waits for its reply; not sent");
    ++counts_.forwarded;
    if (frame.sequence != client.latest || !client.partial.empty()) {
      return fail(frame, "the client sent its next frame first; the reply " + loggedBytes(outcome.reply) +
                             " is dropped");
    }
    if (Clock::now() - frame.ended >= kClientPatience) {
      return fail(frame, "the reply " + loggedBytes(outcome.reply) + " came after the client's time-out; dropped");
    }
    if (!outcome.failure.empty()) ++counts_.failures;
    // A client that does not read gets nothing more once its queue is full.
    (void)!::write(client.line.master(), outcome.reply.data(), outcome.reply.size());
    record(frame, loggedBytes(outcome.reply) + (outcome.failure.empty() ? "" : " failure: " + outcome.failure));
  }

  void fail(const Frame& frame, const std::string& why) {
    ++counts_.failures;
    record(frame, "failure: " + why);
  }

  void record(const Frame& frame, const std::string& outcome) {
    if (log_ == nullptr) return;
    std::fprintf(log_, "%s %s %s %s\n", isoTime(std::chrono::system_clock::now()).c_str(),
                 clients_[frame.client]->link.c_str(), loggedBytes(withoutReturn(frame.bytes)).c_str(),
                 outcome.c_str());
    std::fflush(log_);
  }

  void housekeeping() {
    lookedAt_ = Clock::now();
    counts_.clients = 0;
    for (const auto& client : clients_) {
      // A client that died holding its port must not turn the next one away.
      client->line.releaseAbandonedExclusive();
      const bool held = client->line.inUse();
      // A frame cut off by a program that let its port go never ends; a
      // program that never takes the lock keeps its frame.
      if (client->held && !held) {
        client->partial.clear();
        client->skipping = false;
      }
      client->held = held;
      counts_.clients += held ? 1 : 0;
    }
    showStatus(false);
  }

  void showStatus(bool last) {
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    const auto now = Clock::now();
    if (!last && (counts_ == shown_ || now - shownAt_ < (terminal ? kStatusEvery : kStatusEveryToAFile))) return;
    shown_ = counts_;
    shownAt_ = now;
    std::fprintf(stderr, "%skt246 share %s: %zu client%s, %llu frame%s forwarded, %llu failure%s%s",
                 terminal ? "\r" : "", port_.c_str(), counts_.clients, counts_.clients == 1 ? "" : "s",
                 static_cast<unsigned long long>(counts_.forwarded), counts_.forwarded == 1 ? "" : "s",
                 static_cast<unsigned long long>(counts_.failures), counts_.failures == 1 ? "" : "s",
                 terminal && !last ? "\033[K" : "\n");
  }

  std::string port_;
  std::FILE* log_;
  Board board_;
  std::vector<std::unique_ptr<Client>> clients_;
  int signals_ = -1;
  int done_ = -1;
  std::uint64_t sequence_ = 0;
  Counts counts_;
  Counts shown_{~std::size_t{0}, 0, 0};
  Clock::time_point shownAt_{};
  Clock::time_point lookedAt_{};
};

// SIGINT, SIGTERM and SIGHUP arrive through a descriptor, so the links are
// always removed; the board's thread inherits the blocked set.
int stopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, signal);
  if (::pthread_sigmask(SIG_BLOCK, &stop, nullptr) != 0) return -1;
  ::signal(SIGPIPE, SIG_IGN);
  return ::signalfd(-1, &stop, SFD_CLOEXEC);
}

int run(const Invocation& call) {
  std::vector<std::string> args = call.operands;
  std::string logPath;
  if (!args.empty() && args[0] == "--log") {
    if (args.size() < 2) return usageError("--log needs a FILE", kUsage);
    logPath = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) return usageError("share wants the board's PORT and at least one LINK", kUsage);
  const std::vector<std::string> links(args.begin() + 1, args.end());
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (links[i].empty()) return usageError("a LINK is empty", kUsage);
    for (std::size_t j = 0; j < i; ++j) {
      if (links[i] == links[j]) return usageError("the LINK " + links[i] + " is given twice", kUsage);
    }
  }

  std::FILE* log = nullptr;
  if (!logPath.empty()) {
    log = std::fopen(logPath.c_str(), "ae");
    if (log == nullptr) {
      std::fprintf(stderr, "kt246: cannot open the log %s: %s\n", logPath.c_str(), std::strerror(errno));
      return kUsageError;
    }
  }
  const int signals = stopSignals();
  int status = kLinkFailed;
  if (signals < 0) {
    std::perror("kt246: cannot watch for SIGINT and SIGTERM");
  } else {
    Share share(args[0], log);
    share.setSignals(signals);
    status = share.run(links);
    ::close(signals);
  }
  if (log != nullptr) std::fclose(log);
  return status;
}

}  // namespace

const Command kShareCommand{"share", "share [--log FILE] PORT LINK [LINK...]",
                              "one board for several programs: a pseudo-terminal link for each", kUsage, run};

}  // namespace kt246tool
