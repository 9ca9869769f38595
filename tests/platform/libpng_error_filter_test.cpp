// LibpngErrorFilter: libpng's own error line kept off stderr while pictures are read, every
// other line passed on, and stderr given back however the reads overlap.
#include "platform/pictures/libpng_error_filter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pictures/picture_loader.h"
#include "tests/platform/platform_test_support.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;

// Two reads whose times overlap without nesting, as two threads' reads do: the filter stays
// while either is on, and the stream before the first is stderr again after the last.
TEST(LibpngErrorFilter, OverlappingReadsGiveStderrBack) {
  std::FILE* const before = stderr;
  std::optional<platform::LibpngErrorFilter> first, second;
  first.emplace();
  EXPECT_NE(stderr, before) << "filtered while a read is on";
  second.emplace();
  first.reset();
  EXPECT_NE(stderr, before) << "still filtered while the second read is on";
  second.reset();
  EXPECT_EQ(stderr, before) << "stderr is left swapped";
}

// File descriptor 2 sent to a file for as long as this lives.
class CaughtStderr {
 public:
  explicit CaughtStderr(const std::string& path)
      : saved_(::dup(STDERR_FILENO)), file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
    ::dup2(file_, STDERR_FILENO);
  }
  ~CaughtStderr() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(file_);
  }
  CaughtStderr(const CaughtStderr&) = delete;
  CaughtStderr& operator=(const CaughtStderr&) = delete;

 private:
  int saved_, file_;
};

// Damaged PNGs read on several threads at once: each read fails, no libpng line reaches
// the terminal while any read is on, a line of the program's own still does, and stderr is
// the stream it was once they are done.
TEST(LibpngErrorFilter, ReadsOnManyThreadsKeepLibpngsLineOff) {
  TemporaryFolder folder;
  testing_support::WriteFileBytes(folder.File("damaged.png"), platform_tests::DamagedPng());
  std::FILE* const before = stderr;
  int failed_reads = 0;
  {
    const CaughtStderr caught(folder.File("stderr"));
    std::vector<int> failures(8, 0);
    std::vector<std::thread> readers;
    for (int& failed : failures) {
      readers.emplace_back([&] {
        for (int i = 0; i < 25; ++i) {
          platform::Picture picture;
          platform::PictureLoadError error;
          if (!platform::LoadPicture(folder.File("damaged.png"), picture, error)) ++failed;
        }
      });
    }
    {
      const platform::LibpngErrorFilter filtered;
      std::fputs("own line\n", stderr);
    }
    for (std::thread& reader : readers) reader.join();
    for (const int failed : failures) failed_reads += failed;
    std::fflush(stderr);
  }
  EXPECT_EQ(failed_reads, 8 * 25);
  EXPECT_EQ(stderr, before);
  const testing_support::Bytes bytes = ReadFileBytes(folder.File("stderr"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("libpng error"), std::string::npos) << text;
  EXPECT_NE(text.find("own line\n"), std::string::npos) << text;
}

}  // namespace
