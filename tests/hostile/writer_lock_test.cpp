// A reader that starts while WriteGifFile is replacing a file waits for it and then reads
// the new file whole. The writer runs in a child that is frozen (SIGSTOP) while it holds
// the file, so the reader is sure to arrive in the middle of the write.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <thread>

#include "codec/gif_writer.h"
#include "platform/pictures/qt_picture.h"
#include "tests/hostile/file_probes.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"

namespace hostile {
namespace {

using testing_support::ChildResult;
using testing_support::Peer;

constexpr int kNewWidth = 3000;  // large enough that encoding takes a while to catch

TEST(HostileLocks, AReaderWaitsWhileWriteGifFileReplacesTheFile) {
  testing_support::TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  bool caught = false;
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    testing_support::WriteFileBytes(path, TinyGif(4));
    // Both children are forked before anything is locked or any Qt object exists here, so
    // neither shares a lock or a thread pool it did not make itself.
    Peer writer([&](Peer& self) {
      char go;
      if (!self.Receive(go)) return 10;
      QImage picture(kNewWidth, 2000, QImage::Format_Indexed8);
      for (int i = 0; i < 256; ++i) picture.setColor(i, qRgb(i, 255 - i, i / 2));
      for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) row[x] = static_cast<uchar>((x * 31 + y * 17) % 251);
      }
      return gif::WriteGifFile(platform::BitmapPicture(picture), path) ? 0 : 11;
    });
    Peer reader([&](Peer& self) {
      char go;
      if (!self.Receive(go)) return 254;
      const Read read = ReadPath(path);
      return !read.ok ? 255 : read.width == kNewWidth ? 1 : 2;
    });

    writer.Send('g');
    // Once the old file is locked the writer is under way: freeze it there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!LockedByAnyone(path) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(writer.Pid(), SIGSTOP);
    caught = LockedByAnyone(path);  // else it finished before it could be stopped; try again

    if (caught) {
      OpenWatch reader_opens(path);
      reader.Send('g');
      // With the old file open the reader is at its lock; the writer then goes on.
      ASSERT_TRUE(reader_opens.WaitForOpen()) << "the reader never opened the file";
    }
    ::kill(writer.Pid(), SIGCONT);
    if (!caught) reader.Send('g');
    const ChildResult written = writer.Wait();
    const ChildResult read = reader.Wait();
    ASSERT_TRUE(written.finished && read.finished);
    EXPECT_EQ(written.exit_code, 0) << "WriteGifFile failed";
    if (caught) {
      EXPECT_EQ(read.exit_code, 1) << "got " << read.exit_code
                                   << " (2: the old file, 255: a failed read), want 1: the new file";
    }
  }
  EXPECT_TRUE(caught) << "the writer was never caught in the middle of its write";
}

}  // namespace
}  // namespace hostile
