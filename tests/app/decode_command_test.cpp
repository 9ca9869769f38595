// `lumikett decode`: the BMP it writes, byte by byte and for files of the corpus, and
// the reason its one line gives when IN cannot be read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "app/decode_command.h"
#include "tests/support/child_process.h"
#include "tests/support/code_packer.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_difference.h"
#include "tests/support/gif_builder.h"

namespace {

using testing_support::Bytes;
using testing_support::GifBuilder;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

std::uint32_t Little32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t size) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
}

TEST(DecodeCommand, WritesAnUncompressed8BitBmp) {
  TemporaryFolder folder;
  const testing_support::Indices picture{5, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
  testing_support::WriteFileBytes(folder.File("in.gif"), testing_support::EncodeToGifFile(picture));
  std::ostringstream errors;
  ASSERT_EQ(app::RunDecodeCommand(folder.File("in.gif"), folder.File("out.bmp"), errors), 0);
  EXPECT_EQ(errors.str(), "");
  const Bytes bmp = ReadFileBytes(folder.File("out.bmp"));
  ASSERT_EQ(bmp.size(), 14u + 1064u + 24u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Little32(bmp, 2), bmp.size());  // bfSize
  EXPECT_EQ(Little32(bmp, 6), 0u);          // reserved
  EXPECT_EQ(Little32(bmp, 10), 1078u);      // bfOffBits
  EXPECT_EQ(Little32(bmp, 14), 40u);
  EXPECT_EQ(Little32(bmp, 18), 5u);
  EXPECT_EQ(Little32(bmp, 22), 3u);
  EXPECT_EQ(bmp[28], 8);              // biBitCount
  EXPECT_EQ(Little32(bmp, 34), 24u);  // biSizeImage
  // Palette entry 1 as the file's table has it, blue first.
  EXPECT_EQ(Slice(bmp, 58, 4), (Bytes{1, 3, 254, 0}));
  // Bottom row first, each padded to 8 bytes.
  EXPECT_EQ(Slice(bmp, 1078, 8), (Bytes{11, 12, 13, 14, 15, 0, 0, 0}));
}

// A few corpus files end to end, as a user runs the command: the BMP holds what a correct
// reader yields (expected.tsv), and a file the reader must refuse makes no BMP. Every corpus
// file goes through the reader itself in the codec's corpus test.
TEST(DecodeCommand, CorpusFilesEndToEnd) {
  const char* const paths[] = {
      "gif-test-suite/animated_loop.gif",
      "gif-test-suite/animated_loop_interlaced.gif",
      "wuffs/hippopotamus.interlaced.gif",
      "wuffs/pjw-thumbnail.gif",
      "libnsgif/data/lzwoob.gif",
      "libnsgif/ns-afl-gif/id:000001,orig:id:000192,src:000000,op:havoc,rep:128,+cov.gif",
  };
  const std::vector<testing_support::ExpectedRow> rows = testing_support::ReadExpected();
  int refused = 0;
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.path == path; });
    ASSERT_NE(row, rows.end()) << "not in expected.tsv";
    TemporaryFolder folder;
    const std::string out = folder.File("out.bmp");
    std::ostringstream errors;
    const int status = app::RunDecodeCommand(testing_support::CorpusFile(path), out, errors);
    if (!row->ok) {
      ++refused;
      EXPECT_EQ(status, 1);
      EXPECT_FALSE(testing_support::FileExists(out));
      continue;
    }
    ASSERT_EQ(status, 0) << errors.str();
    const Bytes bmp = ReadFileBytes(out);
    ASSERT_GE(bmp.size(), 14u + 1064u);
    EXPECT_EQ(Little32(bmp, 10), 1078u);
    gif::BitmapInfo info;
    std::memcpy(&info, bmp.data() + 14, sizeof info);
    EXPECT_EQ(info.bmiHeader.biWidth, row->width);
    EXPECT_EQ(info.bmiHeader.biHeight, row->height);
    const Bytes pixels(bmp.begin() + 1078, bmp.end());
    ASSERT_EQ(pixels.size(), info.bmiHeader.biSizeImage);
    EXPECT_EQ(testing_support::CorpusDifference(*row, testing_support::TopDownRows(info, pixels),
                                                testing_support::PaletteRgb(info)),
              "");
  }
  EXPECT_EQ(refused, 2) << "the table must keep files of both verdicts";
}

// A GIF header and screen, then `rest`.
Bytes Gif(const Bytes& rest) {
  GifBuilder file;
  file.Header("GIF89a").Screen(1, 1, 0x00).Raw(rest);
  return file.Built();
}

TEST(DecodeCommand, TheLineNamesWhyInCannotBeRead) {
  TemporaryFolder folder;
  WriteFileBytes(folder.File("good.gif"), testing_support::EncodeToGifFile({1, 1, {0}}));
  WriteFileBytes(folder.File("text.gif"), {'h', 'e', 'l', 'l', 'o', '\n'});
  WriteFileBytes(folder.File("empty.gif"), {});
  WriteFileBytes(folder.File("gif88a.gif"), {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0});
  WriteFileBytes(folder.File("trailer.gif"), Gif({0x3B}));
  WriteFileBytes(folder.File("unknown.gif"), Gif({0x99, 0x2C}));
  WriteFileBytes(folder.File("huge.gif"), Gif({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 8, 0}));
  WriteFileBytes(folder.File("code12.gif"), Gif({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 12, 0}));
  WriteFileBytes(folder.File("secret.gif"), testing_support::EncodeToGifFile({1, 1, {0}}));
  ASSERT_EQ(::chmod(folder.File("secret.gif").c_str(), 0), 0);
  ASSERT_EQ(::mkdir(folder.File("folder.gif").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(folder.File("fifo.gif").c_str(), 0644), 0);
  // A file that cannot be opened is said as any program says it; one that can is judged as a GIF.
  const std::string file = "", gif = " as a GIF file";
  struct Case {
    const char* input;
    std::string as;      // what the line says after the name
    const char* reason;  // and after ": "
    bool as_root = true;
  };
  const Case cases[] = {
      {"missing.gif", file, "No such file or directory"},
      {"good.gif/in.gif", file, "Not a directory"},
      {"folder.gif", file, "Is a directory"},
      {"fifo.gif", file, "not a regular file"},
      {"secret.gif", file, "Permission denied", false},  // root reads it
      {"text.gif", gif, "it does not start with GIF87a or GIF89a"},
      {"empty.gif", gif, "the file is empty"},
      {"gif88a.gif", gif, "it does not start with GIF87a or GIF89a"},
      {"trailer.gif", gif, "it holds no image"},
      {"unknown.gif", gif, "it has an unknown block where an image should start"},
      {"huge.gif", gif, "its image of 65535 x 65535 pixels needs more than the 1 GiB a picture may take"},
      {"code12.gif", gif, "its LZW minimum code size is above 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    if (!c.as_root && testing_support::RunningAsRoot()) continue;
    const std::string input = folder.File(c.input);
    std::ostringstream errors;
    EXPECT_EQ(app::RunDecodeCommand(input, folder.File("out.bmp"), errors), 1);
    EXPECT_EQ(errors.str(), "lumikett: cannot read '" + input + "'" + c.as + ": " + c.reason + "\n");
    EXPECT_FALSE(testing_support::FileExists(folder.File("out.bmp")));
  }
}

// A 2 x 3 picture whose code stream is `codes` (minimum code size 2: clear code 4, end 5).
Bytes SmallPicture(const std::vector<testing_support::Code>& codes, std::size_t block_size = 255) {
  GifBuilder file;
  file.Header("GIF89a").Screen(2, 3, 0x00).Image(2, 3, 0x00);
  file.ImageData(2, testing_support::PackCodes(codes), block_size).Trailer();
  return file.Built();
}

TEST(DecodeCommand, DataThatEndsEarlyIsDecodedWithOneWarning) {
  // Each code below is one pixel of index 1. The third code stores the entry that makes
  // NextCode 8, so codes are 4 bits wide from the fourth on.
  const std::vector<testing_support::Code> whole = {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 4}, {5, 4}};
  const std::vector<testing_support::Code> three_pixels = {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {5, 4}};
  // A file cut short reads as zeros past its end, which decode as pixels until a size byte
  // ends the data: cut where the next sub-block's size byte would be. One-byte sub-blocks put
  // that after the clear code, one pixel and two bits of the next code.
  Bytes cut = SmallPicture(whole, 1);
  cut.resize(cut.size() - 3 * 2 - 2);  // three sub-blocks, the terminator and the trailer
  struct Case {
    const char* reason;
    Bytes file;
    const char* warning;  // after "ended early: "; null for none
  };
  const Case cases[] = {
      {"every pixel", SmallPicture(whole), nullptr},
      {"an end code after three pixels", SmallPicture(three_pixels), "1 of 3 rows are complete"},
      {"the file ends after the first data sub-block", cut, "0 of 3 rows are complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TemporaryFolder folder;
    const std::string input = folder.File("in.gif");
    WriteFileBytes(input, c.file);
    std::ostringstream errors;
    EXPECT_EQ(app::RunDecodeCommand(input, folder.File("out.bmp"), errors), 0);
    const std::string want =
        c.warning == nullptr ? std::string()
                             : "lumikett: warning: the image data in '" + input + "' ended early: " + c.warning + "\n";
    EXPECT_EQ(errors.str(), want);
    const Bytes bmp = ReadFileBytes(folder.File("out.bmp"));
    ASSERT_EQ(bmp.size(), 14u + 1064u + 4u * 3u) << "the pixels decoded so far, in a whole BMP";
    // The top row, stored last: complete in all but the cut file.
    EXPECT_EQ(Slice(bmp, 1078 + 8, 2), (c.file == cut ? Bytes{1, 0} : Bytes{1, 1}));
  }
}

}  // namespace
