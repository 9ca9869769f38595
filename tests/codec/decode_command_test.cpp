// `lumikett decode`: the BMP it writes, and that a failure leaves OUT alone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "app/decode_command.h"
#include "tests/codec/test_helpers.h"
#include "tests/support/corpus.h"

namespace codec_tests {
namespace {

using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

// Copies four bytes in the host's own order, so the value is the file's little-endian field only
// on a little-endian machine. memcpy is used because fields such as the one at offset 2 are not
// aligned for a 32-bit read. There is no bounds check: at + 4 must not pass the end of bytes.
std::uint32_t Little32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

TEST(DecodeCommand, WritesAnUncompressed8BitBmp) {
  TemporaryFolder folder;
  const Indices picture{5, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
  WriteFileBytes(folder.File("in.gif"), testing_support::EncodeToGifFile(picture));
  std::ostringstream errors;
  ASSERT_EQ(app::RunDecodeCommand(folder.File("in.gif"), folder.File("out.bmp"), errors), 0);
  EXPECT_EQ(errors.str(), "");
  const Bytes bmp = ReadFileBytes(folder.File("out.bmp"));
  // 14 bytes of file header, then 1064 for the 40-byte info header and 256 palette entries of 4
  // bytes, then 3 rows of 5 pixels padded to 8. An ASSERT, since the fixed offsets below would
  // read outside a shorter file.
  ASSERT_EQ(bmp.size(), 14u + 1064u + 24u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Little32(bmp, 2), bmp.size());  // bfSize
  EXPECT_EQ(Little32(bmp, 6), 0u);          // reserved
  // 14 + 40 + 1024: the pixels follow the full palette. The palette itself starts at 54, which
  // puts entry 1 at 58.
  EXPECT_EQ(Little32(bmp, 10), 1078u);      // bfOffBits
  EXPECT_EQ(Little32(bmp, 14), 40u);
  EXPECT_EQ(Little32(bmp, 18), 5u);
  // A positive height means that the rows are stored bottom-up.
  EXPECT_EQ(Little32(bmp, 22), 3u);
  EXPECT_EQ(bmp[28], 8);                    // biBitCount
  EXPECT_EQ(Little32(bmp, 34), 24u);        // biSizeImage
  // Palette entry 1 as the file's table has it, blue first.
  EXPECT_EQ(Hex(Bytes(bmp.begin() + 58, bmp.begin() + 62)), Hex({1, 3, 254, 0}));
  // Bottom row first, each padded to 8 bytes.
  EXPECT_EQ(Hex(Bytes(bmp.begin() + 1078, bmp.begin() + 1086)), Hex({11, 12, 13, 14, 15, 0, 0, 0}));
}

TEST(DecodeCommand, FailuresLeaveOutAlone) {
  TemporaryFolder folder;
  WriteFileBytes(folder.File("not.gif"), {'G', 'I', 'F', '8', '8', 'a', 0, 0});
  WriteFileBytes(folder.File("good.gif"), testing_support::EncodeToGifFile({1, 1, {0}}));
  // Known contents, so that the comparison after the loop shows any write to an existing OUT.
  WriteFileBytes(folder.File("old.bmp"), {'o', 'l', 'd'});
  struct Case {
    const char* reason;
    std::string input, output, message;
  };
  const Case cases[] = {
      {"not a GIF, no OUT yet", "not.gif", "new.bmp", "cannot read"},
      {"not a GIF, an old OUT", "not.gif", "old.bmp", "cannot read"},
      {"a missing IN", "missing.gif", "old.bmp", "cannot read"},
      {"OUT in a missing folder", "good.gif", "no/such/out.bmp", "cannot write"},
      {"OUT is a folder", "good.gif", ".", "cannot write"},
  };
  // The cases share one folder, so the checks after the loop cover what all five runs left behind.
  for (const Case& c : cases) {
    std::ostringstream errors;
    EXPECT_EQ(app::RunDecodeCommand(folder.File(c.input), folder.File(c.output), errors), 1) << c.reason;
    const std::string text = errors.str();
    EXPECT_NE(text.find(c.message), std::string::npos) << c.reason << ": " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.reason << ": one line";
  }
  EXPECT_FALSE(testing_support::FileExists(folder.File("new.bmp")));
  EXPECT_EQ(ReadFileBytes(folder.File("old.bmp")), (Bytes{'o', 'l', 'd'}));
  // Nothing but the files the test made: no temporary file was left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
  // not.gif, good.gif and old.bmp.
  EXPECT_EQ(entries, 3);
}

// Runs the program through the shell, which is why callers quote their paths. An end without an
// exit status, such as by a signal, gives -1, which equals none of the statuses expected below.
int RunProgram(const std::string& arguments) {
  const int status = std::system((testing_support::ProgramPath() + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DecodeCommand, TheProgramsExitStatus) {
  TemporaryFolder folder;
  WriteFileBytes(folder.File("in.gif"), testing_support::EncodeToGifFile({2, 2, {0, 1, 2, 3}}));
  EXPECT_EQ(RunProgram("decode '" + folder.File("in.gif") + "' '" + folder.File("out.bmp") + "'"), 0);
  EXPECT_TRUE(testing_support::FileExists(folder.File("out.bmp")));
  // The BMP written by the first run serves as an input that exists but is no GIF: status 1 is a
  // failed decode, 2 a wrong command line.
  EXPECT_EQ(RunProgram("decode '" + folder.File("out.bmp") + "' '" + folder.File("again.bmp") + "'"), 1);
  EXPECT_EQ(RunProgram("decode only-one-argument"), 2);
  EXPECT_EQ(RunProgram("--version"), 0);
  EXPECT_EQ(RunProgram("--help"), 0);
}

}  // namespace
}  // namespace codec_tests
