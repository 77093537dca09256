// The one file replacement that every writer uses: what it refuses and why,
// what it keeps, and what a full disk or a signal leaves.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ordinary_user.h"
#include "replacement_file.h"
#include "small_disk.h"

namespace {

namespace fs = std::filesystem;
using kt246files::FileReason;
using kt246files::FileResult;
using kt246files::FileStatus;
using kt246files::ReplacementFile;
using kt246files::WriteFileAtomically;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A folder of its own for one test, open to every user.
struct Folder {
  Folder() {
    char name[] = "/tmp/replacement-XXXXXX";
    path = ::mkdtemp(name);
    ::chmod(path.c_str(), 0777);
  }
  ~Folder() { fs::remove_all(path); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
    return names;
  }
  fs::path operator/(const std::string& name) const { return path / name; }
  fs::path path;
};

// Runs body in a child that an alarm ends after 10 s, so that a call that
// would wait for ever fails the test instead of hanging it. The child's
// exit status: 0 when body returned true.
int InChildWithAlarm(const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(FileReason, OnePhraseForEachFailure) {
  struct Case {
    FileResult result;
    std::string reason;
  } const cases[] = {
      {{FileStatus::SystemError, ENOSPC}, "the disk is full"},
      {{FileStatus::SystemError, EDQUOT}, "the disk is full"},
      {{FileStatus::SystemError, EFBIG}, "the file is larger than the system allows"},
      {{FileStatus::SystemError, ENOENT}, "the file or its folder does not exist"},
      {{FileStatus::SystemError, EACCES}, "permission denied"},
      {{FileStatus::SystemError, EROFS}, "the disk is read-only"},
      {{FileStatus::SystemError, EIO}, "input/output error"},
      {{FileStatus::Folder}, "it is a folder, not a file"},
      {{FileStatus::NotAFile, 0, S_IFCHR}, "it is a device, not a file"},
      {{FileStatus::NotAFile, 0, S_IFIFO}, "it is a pipe (FIFO), not a file"},
      {{FileStatus::NotAFile, 0, S_IFSOCK}, "it is a socket, not a file"},
      {{FileStatus::ReadOnly, EACCES}, "the file is read-only"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileReason(c.result), c.reason);
  EXPECT_EQ(kt246files::FileReasonSentence({FileStatus::SystemError, ENOSPC}), "The disk is full.");
}

TEST(ReplacementFile, CreatesAndReplacesLeavingNothingBeside) {
  Folder folder;
  const fs::path file = folder / "unit.kt246";
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(WriteFileAtomically(file, "first\n").ok());
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644)) << "a new file as the umask says";
  fs::permissions(file, fs::perms(0600));
  ASSERT_TRUE(WriteFileAtomically(file, "second\n").ok());
  ::umask(mask);
  EXPECT_EQ(Slurp(file), "second\n");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << "a replaced file keeps its permissions";
  // A link stays a link; its file is replaced.
  fs::create_symlink(file, folder / "link");
  ASSERT_TRUE(WriteFileAtomically(folder / "link", "third\n").ok());
  EXPECT_TRUE(fs::is_symlink(folder / "link"));
  EXPECT_EQ(Slurp(file), "third\n");
  EXPECT_EQ(folder.Names().size(), 2u) << "no temporary file stays";
  const auto noFolder = WriteFileAtomically(folder / "no" / "file", "x");
  EXPECT_EQ(FileReason(noFolder), "the file or its folder does not exist");
}

// Folders, devices, pipes and sockets are refused by what stat says: nothing
// opens them, so a pipe without a reader never makes the write wait.
TEST(ReplacementFile, RefusesAtOnceWhatIsNoFile) {
  Folder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
  fs::create_symlink(folder / "fifo", folder / "link-to-fifo");
  fs::create_directory(folder / "folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder / "socket").string();
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct Case {
    fs::path path;
    std::string reason;
  } const cases[] = {
      {folder / "folder", "it is a folder, not a file"},
      {"/dev/null", "it is a device, not a file"},
      {folder / "fifo", "it is a pipe (FIFO), not a file"},
      {folder / "link-to-fifo", "it is a pipe (FIFO), not a file"},
      {folder / "socket", "it is a socket, not a file"},
  };
  const std::vector<std::string> before = folder.Names();
  for (const Case& c : cases) {
    EXPECT_EQ(FileReason(kt246files::CheckReplaceable(c.path)), c.reason) << c.path;
    const int status = InChildWithAlarm([&] { return FileReason(WriteFileAtomically(c.path, "x")) == c.reason; });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.path << ": refused with another reason, or hung";
  }
  EXPECT_EQ(folder.Names().size(), before.size()) << "no temporary file stays";
  ::close(sock);
}

// Read-only is the owner's word, also for root whom permissions do not bind;
// an ordinary user is refused a file he may not write as well, before any
// file is made beside it.
TEST(ReplacementFile, AReadOnlyFileIsRefusedForRootAndAnOrdinaryUser) {
  Folder folder;
  const fs::path readOnly = folder / "reference.kt246";
  Put(readOnly, "kept\n");
  fs::permissions(readOnly, fs::perms(0444));
  EXPECT_EQ(WriteFileAtomically(readOnly, "x").status, FileStatus::ReadOnly);
  const fs::path othersFile = folder / "others.kt246";
  Put(othersFile, "kept\n");
  fs::permissions(othersFile, fs::perms(0644));
  if (kt246test::runningAsRoot()) {
    ASSERT_EQ(::chown(readOnly.c_str(), kNobody, kNoGroup), 0);
    const std::string outcome = kt246test::runAsOrdinaryUser([&]() -> std::string {
      const std::string ownFile = FileReason(WriteFileAtomically(readOnly, "x"));
      const std::string rootsFile = FileReason(WriteFileAtomically(othersFile, "x"));
      return ownFile + ", " + rootsFile;
    });
    EXPECT_EQ(outcome, "the file is read-only, permission denied");
  }
  EXPECT_EQ(Slurp(readOnly), "kept\n");
  EXPECT_EQ(Slurp(othersFile), "kept\n");
  EXPECT_EQ(folder.Names().size(), 2u) << "no temporary file stays";
}

TEST(ReplacementFile, AFileWrittenByRootKeepsItsOwner) {
  if (!kt246test::runningAsRoot()) GTEST_SKIP() << "only root may give a file away";
  Folder folder;
  const fs::path file = folder / "ports.conf";
  Put(file, "old\n");
  ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(file, "new\n").ok());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNoGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Slurp(file), "new\n");
}

// A write that the file-size limit stops part way, in a child process: with
// SIGXFSZ ignored the write fails as on a full disk; with it at its default
// the process dies in the middle of the write, as in a crash.
int WriteUnderSizeLimit(const fs::path& file, bool crash) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = WriteFileAtomically(file, std::string(5000, 'n'));
    ::_exit(result.systemError == EFBIG ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(ReplacementFile, AWriteStoppedBeforeTheRenameLeavesTheOldFile) {
  Folder folder;
  const fs::path file = folder / "unit.kt246";
  Put(file, "old settings\n");
  const int failed = WriteUnderSizeLimit(file, false);
  EXPECT_TRUE(WIFEXITED(failed) && WEXITSTATUS(failed) == 0) << "the write reports the full disk";
  EXPECT_EQ(Slurp(file), "old settings\n");
  EXPECT_EQ(folder.Names().size(), 1u) << "the temporary file is removed";
  const int crashed = WriteUnderSizeLimit(file, true);
  EXPECT_TRUE(WIFSIGNALED(crashed) && WTERMSIG(crashed) == SIGXFSZ);
  EXPECT_EQ(Slurp(file), "old settings\n") << "a crash leaves the old file whole";
}

// Blocks of 1000 bytes after a header of 7 onto a disk of 8 KiB: the block
// that does not fit whole is taken out again.
TEST(ReplacementFile, WriteWholeTakesOutWhatAFullDiskTookOfABlock) {
  kt246test::SmallDisk disk(8192);
  if (!disk.mounted()) GTEST_SKIP() << "no small disk: needs root to mount one";
  const std::string file = disk.path() + "/blocks";
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Open(file).ok());
  ASSERT_TRUE(replacement.Write("header\n").ok());
  ASSERT_TRUE(replacement.Commit().ok());
  FileResult written;
  int blocks = 0;
  while (blocks < 100 && (written = replacement.WriteWhole(std::string(999, 'b') + "\n")).ok()) ++blocks;
  EXPECT_EQ(FileReason(written), "the disk is full");
  EXPECT_EQ(fs::file_size(file), 7u + 1000u * blocks) << blocks << " blocks";
  // Later writes go on from the end of the last whole block.
  replacement.Close();
  EXPECT_EQ(Slurp(file).back(), '\n');
}

// As kt246 ends on SIGINT: its handler removes what is unfinished, then the
// signal ends the program.
void RemoveThenEnd(int signal) {
  kt246files::RemoveUnfinishedFiles();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

TEST(ReplacementFile, ASignalThatEndsTheProgramLeavesNoTemporaryFile) {
  Folder folder;
  const fs::path file = folder / "b.cfg";
  for (const bool committed : {false, true}) {
    Put(file, "old\n");
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGINT, RemoveThenEnd);
      ReplacementFile replacement;
      if (!replacement.Open(file).ok() || !replacement.Write("new\n").ok()) ::_exit(1);
      if (committed && !replacement.Commit().ok()) ::_exit(1);
      ::raise(SIGINT);
      ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"b.cfg"}) << "committed " << committed;
    EXPECT_EQ(Slurp(file), committed ? "new\n" : "old\n");
  }
}

}  // namespace
