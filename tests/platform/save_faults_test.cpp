// Saving when the file system says no: the disk fills mid-write, the folder is read-only, the
// path is a folder. Each time WriteGifFile returns false, an existing file at the path is
// byte for byte what it was, and no temporary file is left in the folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "codec/gif_writer.h"
#include "platform/pictures/qt_picture.h"
#include "platform/saving/output_file.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"
#include "tests/support/tmpfs.h"

namespace platform_tests {
namespace {

using testing_support::BecomeNobody;
using testing_support::ChildResult;
using testing_support::ReadFileBytes;
using testing_support::RunInChild;
using testing_support::RunningAsRoot;
using testing_support::TemporaryFolder;
using testing_support::Tmpfs;
using testing_support::WhyNoTmpfs;
using testing_support::WriteFileBytes;

// Random indices compress badly: several hundred kilobytes of GIF.
platform::Picture LargePicture() {
  std::mt19937 random(5);
  return platform::BitmapPicture(
      IndexedImage(1024, 512, DistinctColours(256), [&](int, int) { return static_cast<int>(random() % 256); }));
}

const Bytes kOldFile(20000, 0x5A);

// Checks that a failed save left the folder as it was: the old file and nothing else, with
// either kind of temporary file.
void ExpectFailedSaveLeftOldFile(const TemporaryFolder& folder, int want_errno) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    platform::OutputFile::UseNamedTemporaryFiles(named);
    gif::GifWriteResult result;
    EXPECT_FALSE(gif::WriteGifFile(LargePicture(), folder.File("old.gif"), result));
    EXPECT_EQ(result.failure, gif::GifWriteFailure::kFile);
    EXPECT_EQ(result.file_error.number, want_errno) << std::strerror(result.file_error.number);
    EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), kOldFile);
    EXPECT_FALSE(gif::WriteGifFile(LargePicture(), folder.File("new.gif")));
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
  }
  platform::OutputFile::UseNamedTemporaryFiles(false);
}

TEST(SaveFaults, TheDiskFillsMidWrite) {
  if (!WhyNoTmpfs().empty()) GTEST_SKIP() << WhyNoTmpfs() << "; the file size limit test below runs instead";
  TemporaryFolder folder;
  Tmpfs disk(folder.Path(), "size=128k,mode=0755");
  ASSERT_TRUE(disk.Mounted()) << std::strerror(disk.Error());
  WriteFileBytes(folder.File("old.gif"), kOldFile);
  ExpectFailedSaveLeftOldFile(folder, ENOSPC);
}

TEST(SaveFaults, AWriteBeyondTheFileSizeLimitFails) {
  // Works without root: the kernel refuses any write past the limit with EFBIG.
  TemporaryFolder folder;
  WriteFileBytes(folder.File("old.gif"), kOldFile);
  struct rlimit saved = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  limit.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  ExpectFailedSaveLeftOldFile(folder, EFBIG);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);
}

// Whether `body` returned true as an unprivileged user: in a child as nobody when we are
// root (root may write any file), else here as we are. `dropped` is false when root could
// not become nobody, and the answer then means nothing.
bool AsOrdinaryUser(const std::function<bool()>& body, bool& dropped) {
  dropped = true;
  if (!RunningAsRoot()) return body();
  const ChildResult child = RunInChild([&] {
    if (!BecomeNobody()) return 2;
    return body() ? 0 : 1;
  });
  dropped = child.exit_code != 2;
  return child.finished && child.exit_code == 0;
}

TEST(SaveFaults, AReadOnlyFolder) {
  TemporaryFolder folder;
  if (WhyNoTmpfs().empty()) {
    // A read-only mount stops everyone, root too.
    Tmpfs disk(folder.Path(), "size=1m,mode=0755");
    ASSERT_TRUE(disk.Mounted()) << std::strerror(disk.Error());
    WriteFileBytes(folder.File("old.gif"), kOldFile);
    ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(disk.Error());
    ExpectFailedSaveLeftOldFile(folder, EROFS);
    return;
  }
  // No mount here: a folder without write permission, which stops all but root.
  WriteFileBytes(folder.File("old.gif"), kOldFile);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
  if (!RunningAsRoot()) {
    ExpectFailedSaveLeftOldFile(folder, EACCES);
    return;
  }
  bool dropped = false;
  const bool refused = AsOrdinaryUser(
      [&] {
        gif::GifWriteResult result;
        return !gif::WriteGifFile(LargePicture(), folder.File("old.gif"), result) &&
               result.file_error == platform::FileError{EACCES} &&
               !gif::WriteGifFile(LargePicture(), folder.File("new.gif"));
      },
      dropped);
  if (!dropped) GTEST_SKIP() << WhyNoTmpfs() << ", and root here cannot become nobody";
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), kOldFile);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
}

TEST(SaveFaults, APathThatIsAFolder) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.File("pictures"));
  WriteFileBytes(folder.File("pictures/inside.gif"), kOldFile);
  gif::GifWriteResult result;
  EXPECT_FALSE(gif::WriteGifFile(LargePicture(), folder.File("pictures"), result));
  EXPECT_EQ(result.file_error.number, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("pictures")));
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"pictures"});
  EXPECT_EQ(FolderEntries(folder.File("pictures")), std::vector<std::string>{"inside.gif"});
}

TEST(SaveFaults, SavingThroughASymbolicLinkReplacesTheFileItNames) {
  TemporaryFolder folder;
  WriteFileBytes(folder.File("real.gif"), kOldFile);
  std::filesystem::create_symlink("real.gif", folder.File("link.gif"));
  ASSERT_TRUE(gif::WriteGifFile(LargePicture(), folder.File("link.gif")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.gif")));
  const Bytes saved = ReadFileBytes(folder.File("real.gif"));
  ASSERT_GE(saved.size(), 6u);
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 6), "GIF87a");
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"link.gif", "real.gif"}));
}

TEST(SaveFaults, ANameAsLongAsTheFileSystemAllows) {
  // The temporary file beside it must not need a longer name than the file itself.
  TemporaryFolder folder;
  const std::string name = std::string(251, 'n') + ".gif";
  WriteFileBytes(folder.File(name), kOldFile);
  ASSERT_TRUE(gif::WriteGifFile(LargePicture(), folder.File(name)));
  EXPECT_NE(ReadFileBytes(folder.File(name)), kOldFile);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{name});
}

TEST(SaveFaults, AReadOnlyFileIsNotReplaced) {
  // Renaming over the path needs only the folder's permission; the file's own must count.
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  WriteFileBytes(folder.File("old.gif"), kOldFile);
  ASSERT_EQ(::chmod(folder.File("old.gif").c_str(), 0444), 0);
  bool dropped = false;
  const bool refused = AsOrdinaryUser(
      [&] {
        gif::GifWriteResult result;
        return !gif::WriteGifFile(LargePicture(), folder.File("old.gif"), result) &&
               result.file_error == platform::FileError{EACCES};
      },
      dropped);
  if (!dropped) GTEST_SKIP() << "root here cannot become nobody";
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadFileBytes(folder.File("old.gif")), kOldFile);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.gif"});
}

}  // namespace
}  // namespace platform_tests
