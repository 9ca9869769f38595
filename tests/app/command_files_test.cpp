// The files `lumikett decode` and `encode` are given, through the real program: names that
// are not UTF-8 reach the file system byte for byte, anything but a regular file is refused
// at once (a FIFO never hangs the program), and a file that another program holds locked
// gets a message that says so.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/reading/file_lock.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/first_difference.h"

namespace platform_tests {
namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

// Starts the built program as a child process and judges it from outside, by exit status, standard
// error, run time and what is left in the folder. RunLumikett does the fork, the collecting and
// the timing, and hands the result back as a ProgramRun. Each test fills a TemporaryFolder, runs a
// table of cases against it and then compares the folder's entries with an exact list, so a stray
// output or leftover file fails the test. The cases of one table share the folder, and the checks
// after the loop read files that the runs made or had to leave alone.
struct ProgramRun {
  // Only a normal exit sets this, so it also stays -1 when the pipe cannot be made or another
  // signal ends the child.
  int exit_code = -1;  // -1: killed at the deadline
  std::string errors;  // what it wrote to standard error
  double seconds = 0;
};

// The program with these arguments, exactly as bytes, standard error collected.
ProgramRun RunLumikett(const std::vector<std::string>& arguments, int deadline_seconds = 30) {
  const std::string program = testing_support::ProgramPath();
  // execv wants pointers to non-const char; they borrow from program and arguments, which outlive
  // the call.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int errors[2];
  if (::pipe(errors) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  // A failed execv ends the child with 127, which none of the tables expects, so it cannot pass
  // for a refusal, which is 1.
  if (child == 0) {
    ::dup2(errors[1], 2);
    ::close(errors[0]);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(errors[1]);
  ProgramRun run;
  const auto deadline = start + std::chrono::seconds(deadline_seconds);
  // End of file comes only once every write end is closed. The parent therefore closes its own
  // copy first; otherwise read would never return 0 and each run would last until the deadline.
  for (;;) {
    // Worked out afresh each round, so output that trickles in cannot stretch the deadline: 12 s
    // into a 30 s limit, poll gets about 18000 ms.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wanted{errors[0], POLLIN, 0};
    // The count is tested before poll because a negative timeout would make poll wait without
    // limit.
    if (left.count() <= 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) == 0) {
      ::kill(child, SIGKILL);
      break;
    }
    char chunk[512];
    const ssize_t got = ::read(errors[0], chunk, sizeof chunk);
    if (got <= 0) break;
    run.errors.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(errors[0]);
  // Reaps the child on both ways out of the loop; after SIGKILL, WIFEXITED is false and exit_code
  // keeps its -1.
  int status = 0;
  ::waitpid(child, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

// Neither 0xFF nor 0xFE can occur in valid UTF-8, so any trip through a Unicode string changes
// these names.
const std::string kBadByte = "\xff";
const std::string kOtherBadByte = "\xfe";
const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD, what a conversion makes of either

TEST(CommandFiles, NamesThatAreNotUtf8AreUsedAsTheyAre) {
  TemporaryFolder folder;
  const auto file = [&](const std::string& name) { return folder.File(name); };
  WriteFileBytes(file("in" + kBadByte + ".gif"), testing_support::EncodeToGifFile({3, 2, {0, 1, 0, 1, 0, 1}}));
  ASSERT_TRUE(IndexedImage(5, 4, {qRgb(1, 2, 3), qRgb(200, 100, 0)}, [](int x, int) {
                return x % 2;
              }).save(QString::fromStdString(file("png.png")), "PNG"));
  // save takes a QString, which cannot carry the bad byte, so the picture is saved under a plain
  // name and renamed by bytes.
  ASSERT_EQ(::rename(file("png.png").c_str(), file("in" + kBadByte + ".png").c_str()), 0);
  // The name a conversion would reach instead: it must never be read.
  WriteFileBytes(file("decoy" + kReplacement + ".gif"), testing_support::EncodeToGifFile({1, 1, {0}}));

  struct Case {
    const char* reason;
    std::vector<std::string> arguments;
    int want_exit;
  };
  const Case cases[] = {
      {"decode from and to such names", {"decode", file("in" + kBadByte + ".gif"), file("out" + kBadByte + ".bmp")}, 0},
      {"encode from and to such names", {"encode", file("in" + kBadByte + ".png"), file("a" + kBadByte + ".gif")}, 0},
      {"a second name that a conversion would make the same",
       {"encode", file("in" + kBadByte + ".png"), file("a" + kOtherBadByte + ".gif")},
       0},
      {"a missing input whose converted name exists", {"decode", file("decoy" + kBadByte + ".gif"), file("no.bmp")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const ProgramRun run = RunLumikett(c.arguments);
    EXPECT_EQ(run.exit_code, c.want_exit) << run.errors;
  }
  // In ascending byte order, 0xFE before 0xFF. Converted names would merge the two "a" files into
  // one entry, and no.bmp is absent because its run was refused.
  const std::vector<std::string> want = {
      "a" + kOtherBadByte + ".gif", "a" + kBadByte + ".gif",  "decoy" + kReplacement + ".gif",
      "in" + kBadByte + ".gif",     "in" + kBadByte + ".png", "out" + kBadByte + ".bmp",
  };
  EXPECT_EQ(FolderEntries(folder.Path()), want);
  // Width 5 belongs to the PNG alone; the GIF input is 3 wide and the decoy 1.
  EXPECT_EQ(DecodeFileWithGiflib(file("a" + kBadByte + ".gif")).width, 5);
  EXPECT_EQ(testing_support::FirstDifference(ReadFileBytes(file("a" + kBadByte + ".gif")),
                                             ReadFileBytes(file("a" + kOtherBadByte + ".gif"))),
            "");
  // File header, then 40 bytes of info header with 256 four-byte colours, then two rows of 3
  // pixels padded to 4 bytes: 1086 in all.
  EXPECT_EQ(ReadFileBytes(file("out" + kBadByte + ".bmp")).size(), 14u + 1064u + 4u * 2u);
}

TEST(CommandFiles, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  TemporaryFolder folder;
  const std::string fifo = folder.File("fifo.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(folder.File("folder.gif"));
  WriteFileBytes(folder.File("old.out"), {'o', 'l', 'd'});
  struct Case {
    const char* reason;
    std::string command, input, message;
  };
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
  // an end, so a plain open and read would hang on either.
  const Case cases[] = {
      {"encode of a FIFO nobody writes to", "encode", fifo, "not a regular file"},
      {"decode of a FIFO nobody writes to", "decode", fifo, "cannot read"},
      {"encode of a device", "encode", "/dev/zero", "not a regular file"},
      {"encode of a folder", "encode", folder.File("folder.gif"), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const ProgramRun run = RunLumikett({c.command, c.input, folder.File("old.out")}, 20);
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    // A hang is killed at 20 s and shows as -1; this tighter limit also catches a run that ends
    // properly but late.
    EXPECT_LT(run.seconds, 10);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
  EXPECT_EQ(ReadFileBytes(folder.File("old.out")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"fifo.png", "folder.gif", "old.out"}));
}

TEST(CommandFiles, AFileInUseByAnotherProgramSaysSo) {
  TemporaryFolder folder;
  WriteFileBytes(folder.File("in.gif"), testing_support::EncodeToGifFile({2, 2, {0, 1, 1, 0}}));
  ASSERT_TRUE(IndexedImage(2, 2, {qRgb(0, 0, 0), qRgb(9, 9, 9)}, [](int x, int) {
                return x;
              }).save(QString::fromStdString(folder.File("in.png")), "PNG"));
  // Copied so that encode's output case has an unlocked input, leaving the lock on out.gif as the
  // only obstacle.
  ASSERT_TRUE(
      QFile::copy(QString::fromStdString(folder.File("in.png")), QString::fromStdString(folder.File("free.png"))));
  WriteFileBytes(folder.File("out.gif"), {'o', 'l', 'd'});
  // Another program holds all three files locked for writing, as an editor saving them would.
  std::vector<int> held;
  for (const char* name : {"in.gif", "in.png", "out.gif"}) {
    const int fd = ::open(folder.File(name).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The lock belongs to this open file description. The child inherits the descriptor, but its
    // own open of the file makes a new description, which conflicts.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Kept open until every run is over, since closing the descriptor would release the lock.
    held.push_back(fd);
  }
  // The program is another process, so this process's locks count as another program's.
  struct Case {
    const char* reason;
    std::vector<std::string> arguments;
    const char* message;
    bool names_the_lock;
  };
  const Case cases[] = {
      {"decode's input", {"decode", folder.File("in.gif"), folder.File("new.bmp")}, "cannot read", true},
      {"encode's input", {"encode", folder.File("in.png"), folder.File("new.gif")}, "cannot read", true},
      {"encode's output", {"encode", folder.File("free.png"), folder.File("out.gif")}, "cannot write", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Grows with the lock wait, so a run that waits that long is not killed first: 2500 ms would
    // give 2 + 20 = 22 s.
    const ProgramRun run = RunLumikett(c.arguments, platform::kLockWaitMilliseconds / 1000 + 20);
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    if (c.names_the_lock) {
      EXPECT_NE(run.errors.find("in use by another program"), std::string::npos) << run.errors;
    }
  }
  for (const int fd : held) ::close(fd);
  // flock is advisory, so a plain read like this one works whether or not the lock is held.
  EXPECT_EQ(ReadFileBytes(folder.File("out.gif")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"free.png", "in.gif", "in.png", "out.gif"}));
}

}  // namespace
}  // namespace platform_tests
