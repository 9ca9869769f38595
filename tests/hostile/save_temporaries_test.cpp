// What an interrupted save leaves behind. An unnamed temporary file leaves nothing, even
// after SIGKILL. A named one (where the file system cannot make unnamed files) is removed
// when SIGINT, SIGTERM, SIGHUP or exit() ends the process, and the next save to the same
// file removes one that a kill left, but never one that a live save holds or that is not
// ours. Every time the old file is exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/reading/file_errors.h"
#include "platform/saving/output_file.h"
#include "tests/hostile/file_probes.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"

namespace hostile {
namespace {

using testing_support::ChildResult;
using testing_support::FolderEntries;
using testing_support::Peer;
using testing_support::ReadFileBytes;
using testing_support::RunningAsRoot;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

const Bytes kOld(20000, 0x33);
const Bytes kChunk(256 * 1024, 0x44);

// How a save ends, in a child that has created OUT's temporary file, written a chunk and
// told the parent so ('w'); the parent then acts on it.
enum class End { kSignalFromParent, kExit, kCarryOn };

struct Interrupted {
  ChildResult child;
  std::vector<std::string> entries_mid_save;
};

Interrupted SaveInterrupted(const std::string& out, bool named, End end, int signal_number,
                            const std::function<void()>& before = nullptr) {
  Peer saver([&](Peer& self) {
    if (before) before();
    platform::OutputFile::UseNamedTemporaryFiles(named);
    platform::OutputFile file;
    if (!file.Create(out) || !file.Write(kChunk)) return 10;
    self.Send('w');
    char go;
    if (!self.Receive(go)) return 11;
    if (end == End::kExit) std::exit(7);  // as Qt does when its display goes away
    // Still here after the signal: it was ignored, so the save goes on to its end.
    return file.Write(kChunk) && file.Commit() ? 0 : 12;
  });
  Interrupted result;
  char byte = 0;
  if (!saver.Receive(byte)) {
    result.child = saver.Wait();
    return result;
  }
  result.entries_mid_save = FolderEntries(std::filesystem::path(out).parent_path());
  if (end == End::kSignalFromParent) ::kill(saver.Pid(), signal_number);
  // The go-ahead matters only to a child that lives on; one the signal ended has closed its
  // end of the pipe, and writing to it must not end this process.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  saver.Send('g');
  std::signal(SIGPIPE, previous);
  result.child = saver.Wait();
  return result;
}

TEST(SaveTemporaries, AnUnnamedFileLeavesNothingWhateverEndsTheSave) {
  for (const int signal_number : {SIGKILL, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    TemporaryFolder folder;
    WriteFileBytes(folder.File("old.gif"), kOld);
    const Interrupted save = SaveInterrupted(folder.File("old.gif"), false, End::kSignalFromParent, signal_number);
    ASSERT_TRUE(save.child.finished);
    EXPECT_EQ(save.child.exit_code, 128 + signal_number);
    EXPECT_EQ(save.entries_mid_save, std::vector<std::string>{"old.gif"}) << "a name was visible while writing";
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
    EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), kOld);
  }
}

TEST(SaveTemporaries, ANamedFileGoesWithTheSignalOrExitThatEndsTheSave) {
  struct Case {
    const char* reason;
    End end;
    int signal_number;
    int want_exit;
  };
  const Case cases[] = {
      {"Ctrl+C", End::kSignalFromParent, SIGINT, 128 + SIGINT},
      {"SIGTERM", End::kSignalFromParent, SIGTERM, 128 + SIGTERM},
      {"SIGHUP", End::kSignalFromParent, SIGHUP, 128 + SIGHUP},
      {"exit() mid-save", End::kExit, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TemporaryFolder folder;
    WriteFileBytes(folder.File("old.gif"), kOld);
    const Interrupted save = SaveInterrupted(folder.File("old.gif"), true, c.end, c.signal_number);
    ASSERT_TRUE(save.child.finished);
    EXPECT_EQ(save.child.exit_code, c.want_exit) << "ended otherwise than by its cause";
    EXPECT_EQ(save.entries_mid_save.size(), 2u) << "no named temporary file while writing";
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
    EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), kOld);
  }
}

TEST(SaveTemporaries, AnIgnoredHangupLetsTheSaveFinish) {
  // As under nohup: the program chose to live on, so the temporary file is still needed.
  TemporaryFolder folder;
  WriteFileBytes(folder.File("old.gif"), kOld);
  const Interrupted save = SaveInterrupted(folder.File("old.gif"), true, End::kSignalFromParent, SIGHUP,
                                           [] { std::signal(SIGHUP, SIG_IGN); });
  ASSERT_TRUE(save.child.finished);
  EXPECT_EQ(save.child.exit_code, 0);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
  EXPECT_EQ(ReadFileBytes(folder.File("old.gif")).size(), 2 * kChunk.size());
}

TEST(SaveTemporaries, TheNextSaveRemovesWhatAKillLeftAndNothingElse) {
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  WriteFileBytes(folder.File("old.gif"), kOld);
  // A real leftover: a named save killed mid-write.
  const Interrupted killed = SaveInterrupted(folder.File("old.gif"), true, End::kSignalFromParent, SIGKILL);
  ASSERT_EQ(killed.child.exit_code, 128 + SIGKILL);
  std::vector<std::string> leftovers = FolderEntries(folder.Path());
  std::erase(leftovers, "old.gif");
  ASSERT_EQ(leftovers.size(), 1u) << "SIGKILL is expected to leave the named file";

  const std::string pattern = ".old.gif.0123456789abcdef.tmp";
  WriteFileBytes(folder.File(".old.gif.00000000000000aa.tmp"), kChunk);  // ours, unlocked
  struct Kept {
    const char* reason;
    std::string name;
  };
  std::vector<Kept> kept = {
      {"a save to another file", ".other.gif.0123456789abcdef.tmp"},
      {"not our pattern: no hex", ".old.gif.0123456789abcdeg.tmp"},
      {"not our pattern: longer", pattern + ".bak"},
      {"not our pattern: no dot", "old.gif.0123456789abcdef.tmp"},
      {"a live save's, locked", ".old.gif.1111111111111111.tmp"},
  };
  for (const Kept& k : kept) WriteFileBytes(folder.File(k.name), kChunk);
  std::filesystem::create_directory(folder.File(".old.gif.2222222222222222.tmp"));
  kept.push_back({"a folder", ".old.gif.2222222222222222.tmp"});
  if (RunningAsRoot()) {
    WriteFileBytes(folder.File(".old.gif.3333333333333333.tmp"), kChunk);
    ASSERT_EQ(::chown(folder.File(".old.gif.3333333333333333.tmp").c_str(), 65534, 65534), 0);
    kept.push_back({"another user's", ".old.gif.3333333333333333.tmp"});
  }
  // The live save is another process holding its file locked.
  Peer live([&](Peer& self) {
    const int fd = ::open(folder.File(".old.gif.1111111111111111.tmp").c_str(), O_WRONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 10;
    self.Send('l');
    char stop;
    self.Receive(stop);
    return 0;
  });
  char byte;
  ASSERT_TRUE(live.Receive(byte));

  ASSERT_EQ(SaveBytes(folder.File("old.gif"), kChunk).number, 0);
  live.Send('x');
  EXPECT_EQ(live.Wait().exit_code, 0);
  std::vector<std::string> want = {"old.gif"};
  for (const Kept& k : kept) want.push_back(k.name);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(FolderEntries(folder.Path()), want);
}

TEST(SaveTemporaries, APathAsLongAsTheSystemAllows) {
  // The temporary file must not need a longer path, or a longer name, than OUT itself.
  TemporaryFolder folder;
  std::string path = folder.Path();
  // Folders until the name left is 250 to 255 bytes: 4095 bytes in all, PATH_MAX less its 0.
  const auto room = [&] { return 4095 - path.size() - 1; };
  while (room() > 255) {
    path += "/" + std::string(std::min<std::size_t>(200, room() - 1 - 250), 'd');
    ASSERT_TRUE(std::filesystem::create_directory(path));
  }
  const std::string name = std::string(room() - 4, 'n') + ".gif";
  ASSERT_LE(name.size(), 255u);
  const std::string out = path + "/" + name;
  ASSERT_EQ(out.size(), 4095u);
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    platform::OutputFile::UseNamedTemporaryFiles(named);
    const platform::FileError error = SaveBytes(out, kOld);
    EXPECT_FALSE(error) << std::strerror(error.number);
    EXPECT_EQ(FolderEntries(path), std::vector<std::string>{name});
  }
  platform::OutputFile::UseNamedTemporaryFiles(false);
}

}  // namespace
}  // namespace hostile
