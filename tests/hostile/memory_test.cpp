// The heap a read takes: never more than the pixel array it returns plus a small fixed
// working set (string table, sub-block buffer), however large or hostile the file. The
// reader's file buffer lives in platform::InputFile on the stack, so it is not counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "codec/gif_reader.h"
#include "codec/image_buffer.h"
#include "codec/lzw_encoder.h"
#include "platform/streams/byte_stream.h"
#include "tests/support/corpus.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/hostile_gifs.h"

namespace hostile {
namespace {

using testing_support::AlternatingClearAndRoot;
using testing_support::Bytes;
using testing_support::ClearCodeRun;
using testing_support::DeclaredSizeTinyStream;
using testing_support::DeepestStrings;
using testing_support::EncodedNoise;
using testing_support::ExtensionChain;
using testing_support::HeapLive;
using testing_support::HeapPeak;
using testing_support::ResetHeapPeak;
using testing_support::SetHeapLimit;
using testing_support::SkippedSubBlocks;

constexpr std::size_t kWorkingSet = 64 * 1024;
constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Measured {
  bool ok = false;
  std::size_t pixel_bytes = 0;
  std::size_t peak = 0;  // most bytes live at once during the read, beyond those live before
};

Measured MeasureRead(const std::string& path) {
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  const std::size_t before = HeapLive();
  ResetHeapPeak();
  Measured m;
  m.ok = gif::ReadGifFile(path, gif::AsBytes(info), pixels);
  m.peak = HeapPeak() - before;
  m.pixel_bytes = pixels.capacity();
  return m;
}

// Every bound below holds only if the counting heap sees what the codec takes: a pixel array
// or string table taken from elsewhere (malloc, mmap) would bring every peak here to 0.
TEST(HostileMemory, TheCountingAllocatorSeesTheCodecsAllocations) {
  const Bytes file = EncodedNoise(1000, 700);
  constexpr std::size_t kRows = 1000u * 700;      // the stride is the width
  constexpr std::size_t kStringTable = 4097 * 5;  // a prefix, a depth and a suffix each code
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  const std::size_t before = HeapLive();
  ResetHeapPeak();
  platform::MemorySource source(file);
  ASSERT_TRUE(gif::ReadGifStream(source, gif::AsBytes(info), pixels));
  EXPECT_EQ(pixels.capacity(), kRows);
  EXPECT_EQ(HeapLive() - before, kRows) << "the pixel array is live, and nothing else";
  EXPECT_GE(HeapPeak() - before, kRows + kStringTable) << "the string table was live beside it";
  gif::PixelArray().swap(pixels);
  EXPECT_EQ(HeapLive(), before);
}

TEST(HostileMemory, LargeAndHostileFilesNeedOnlyTheirPixelsAndAFixedWorkingSet) {
  struct Case {
    const char* reason;
    std::function<Bytes()> make;
    bool ok;
    std::size_t pixel_bytes;  // the picture's biSizeImage when it is read; 0 when it is refused
  };
  const Case cases[] = {
      {"3000 x 2000 of encoded noise", [] { return EncodedNoise(3000, 2000); }, true, 3000u * 2000},
      {"65535 x 65535 declared over a one-pixel stream", [] { return DeclaredSizeTinyStream(65535, 65535); }, false, 0},
      {"8192 x 8192 declared over a one-pixel stream", [] { return DeclaredSizeTinyStream(8192, 8192); }, true,
       64 * kMiB},
      {"50 MB of clear codes", [] { return ClearCodeRun(50 * kMiB); }, true, 64u * 64},
      // 23.3 million root codes, 4096 to a row.
      {"50 MB of clear and root codes in turn", [] { return AlternatingClearAndRoot(50 * kMiB); }, true, 4096u * 5689},
      {"50 MB of sub-blocks after the last pixel", [] { return SkippedSubBlocks(50 * kMiB); }, true, 4},
      {"50 MB of extensions before the image", [] { return ExtensionChain(50 * kMiB); }, true, 4},
      {"four tables of the longest strings", [] { return DeepestStrings(4, 4096, 4096); }, true, 16 * kMiB},
  };
  testing_support::TemporaryFolder folder;
  const std::string path = folder.File("hostile.gif");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    testing_support::WriteFileBytes(path, c.make());  // the bytes are freed before the read
    const Measured m = MeasureRead(path);
    EXPECT_EQ(m.ok, c.ok);
    EXPECT_EQ(m.pixel_bytes, c.pixel_bytes);
    EXPECT_LE(m.peak, c.pixel_bytes + kWorkingSet)
        << "got " << m.peak << " bytes at the peak, want at most " << c.pixel_bytes << " of pixels + " << kWorkingSet;
  }
}

TEST(HostileMemory, EveryCorpusFileNeedsOnlyItsPixelsAndAFixedWorkingSet) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing_support::CorpusDir())) {
    if (entry.path().extension() != ".gif") continue;
    ++files;
    const Measured m = MeasureRead(entry.path().string());
    EXPECT_LE(m.peak, m.pixel_bytes + kWorkingSet)
        << entry.path() << ": got " << m.peak << ", want at most " << m.pixel_bytes << " + " << kWorkingSet;
  }
  EXPECT_GT(files, 300);
}

TEST(HostileMemory, AnImpossibleSizeIsRefusedBeforeTheDataIsRead) {
  // 65535 x 65535 with 50 MB of data behind it: refused straight after the descriptor.
  const Bytes file = ClearCodeRun(50 * kMiB);
  Bytes huge = file;
  huge[13 + 5] = huge[13 + 6] = huge[13 + 7] = huge[13 + 8] = 0xFF;  // Width and Height
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  platform::MemorySource source(huge);
  const std::size_t before = HeapLive();
  ResetHeapPeak();
  EXPECT_FALSE(gif::ReadGifStream(source, gif::AsBytes(info), pixels));
  EXPECT_LE(HeapPeak() - before, kWorkingSet);
  EXPECT_EQ(source.Position(), 13u + 1 + 9) << "header, screen, separator and descriptor";
}

TEST(HostileMemory, APictureTheHeapCannotHoldIsRefusedAndTheOldPixelsStay) {
  const Bytes file = DeclaredSizeTinyStream(8192, 8192);  // 64 MiB of pixels
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels(3, 7);
  const std::uint8_t* const old_data = pixels.data();
  gif::GifReadResult result;
  {
    struct LiftOnExit {
      ~LiftOnExit() { SetHeapLimit(SIZE_MAX); }
    } lift;
    SetHeapLimit(HeapLive() + 16 * kMiB);
    platform::MemorySource source(file);
    EXPECT_FALSE(gif::ReadGifStream(source, gif::AsBytes(info), pixels, result));
  }
  EXPECT_EQ(result.failure, gif::GifReadFailure::kOutOfMemory);
  EXPECT_EQ(pixels.data(), old_data);
  EXPECT_EQ(pixels, gif::PixelArray(3, 7));

  // With the heap free again the same bytes read: only the memory was missing.
  platform::MemorySource again(file);
  EXPECT_TRUE(gif::ReadGifStream(again, gif::AsBytes(info), pixels));
  EXPECT_EQ(pixels.size(), 64 * kMiB);
}

TEST(HostileMemory, AnEncoderWithoutMemoryForItsTableWritesNothing) {
  gif::BitmapInfo info = gif::EightBitBitmapInfo(4, 2);
  const gif::PixelArray pixels(8, 1);
  platform::MemorySink sink;
  gif::GifImageDescriptor image{1, 2, 3, 4, 0};
  const gif::GifScreenDescriptor screen{4, 2, 0xF7, 0, 0};
  bool encoded = true;
  {
    struct LiftOnExit {
      ~LiftOnExit() { SetHeapLimit(SIZE_MAX); }
    } lift;
    SetHeapLimit(HeapLive() + 1024);  // far less than a string table
    encoded = gif::EncodeGifImage(gif::AsBytes(info), pixels, sink, image, screen);
  }
  EXPECT_FALSE(encoded);
  EXPECT_TRUE(sink.Bytes().empty());
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 4);
  EXPECT_TRUE(gif::EncodeGifImage(gif::AsBytes(info), pixels, sink, image, screen));
}

}  // namespace
}  // namespace hostile
