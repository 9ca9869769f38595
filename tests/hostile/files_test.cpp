// What the reader does with paths that are not plain GIF files, with files other processes
// lock or change, and with files it may not read: every case ends with an answer, and no
// descriptor or lock is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "codec/gif_reader.h"
#include "codec/gif_records.h"
#include "codec/image_buffer.h"
#include "platform/reading/file_lock.h"
#include "platform/reading/input_file.h"
#include "platform/saving/output_file.h"
#include "tests/hostile/file_probes.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/support/hostile_gifs.h"

namespace hostile {
namespace {

using testing_support::BecomeNobody;
using testing_support::Bytes;
using testing_support::ChildResult;
using testing_support::DeclaredSizeTinyStream;
using testing_support::EncodedNoise;
using testing_support::Peer;
using testing_support::RunInChild;
using testing_support::RunningAsRoot;
using testing_support::TemporaryFolder;

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);  // the socket file stays
}

TEST(HostileFiles, EveryPathGetsAnAnswerAndLeavesNoDescriptorOrLock) {
  TemporaryFolder folder;
  const auto file = [&](const std::string& name, const Bytes& bytes) {
    testing_support::WriteFileBytes(folder.File(name), bytes);
    return folder.File(name);
  };
  const Bytes good = TinyGif(5);
  Bytes gif88a = good;
  gif88a[4] = '8';
  const Bytes screen_and_trailer{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};

  // A FIFO held open by us for writing, with a whole GIF waiting in it.
  const std::string fed_fifo = folder.File("fed.fifo");
  ASSERT_EQ(::mkfifo(fed_fifo.c_str(), 0644), 0);
  const int fifo_writer = ::open(fed_fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo_writer, 0);
  ASSERT_EQ(::write(fifo_writer, good.data(), good.size()), static_cast<ssize_t>(good.size()));
  const std::string lonely_fifo = folder.File("lonely.fifo");
  ASSERT_EQ(::mkfifo(lonely_fifo.c_str(), 0644), 0);
  MakeSocket(folder.File("socket"));
  std::filesystem::create_symlink(folder.File("good.gif"), folder.File("link-to-good.gif"));
  std::filesystem::create_symlink("/dev/zero", folder.File("link-to-zero.gif"));
  std::filesystem::create_symlink(folder.File("nothing.gif"), folder.File("dangling.gif"));
  std::filesystem::create_directory(folder.File("folder.gif"));

  struct Case {
    const char* reason;
    std::string path;
    bool ok;
  };
  const Case cases[] = {
      {"a good file", file("good.gif", good), true},
      {"a symbolic link to a good file", folder.File("link-to-good.gif"), true},
      {"a path that does not exist", folder.File("missing.gif"), false},
      {"a dangling symbolic link", folder.File("dangling.gif"), false},
      {"a folder", folder.File("folder.gif"), false},
      {"a FIFO nobody writes to", lonely_fifo, false},
      {"a FIFO with a GIF in it", fed_fifo, false},
      {"a socket", folder.File("socket"), false},
      {"/dev/zero", "/dev/zero", false},
      {"/dev/urandom", "/dev/urandom", false},
      {"/dev/null", "/dev/null", false},
      {"a symbolic link to /dev/zero", folder.File("link-to-zero.gif"), false},
      {"an empty file", file("empty.gif", {}), false},
      {"not a GIF", file("png.gif", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}), false},
      {"a GIF88a header over a good file's blocks", file("gif88a.gif", gif88a), false},
      {"a file that ends inside the header", file("short.gif", {'G', 'I', 'F', '8'}), false},
      {"a screen and a trailer but no image", file("no-image.gif", screen_and_trailer), false},
      {"an image the decoder refuses: 65535 x 65535", file("huge.gif", DeclaredSizeTinyStream(65535, 65535)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    for (int round = 0; round < 2; ++round) {  // a second read must find everything as the first left it
      // In a child, so that a read that would hang fails this row instead of the whole run.
      const ChildResult child = RunInChild(
          [&] {
            const int before = OpenDescriptors();
            const Read read = ReadPath(c.path);
            if (OpenDescriptors() != before) return 3;
            return read.ok ? 1 : 0;
          },
          30);
      ASSERT_TRUE(child.finished) << "no answer within 30 s";
      EXPECT_NE(child.exit_code, 3) << "a descriptor was left open";
      EXPECT_EQ(child.exit_code, c.ok ? 1 : 0) << "got " << child.exit_code << ", want " << c.ok;
      EXPECT_FALSE(LockedByAnyone(c.path));
    }
    // The same in this process, to be sure the count is taken where the test runs.
    const int before = OpenDescriptors();
    const Read read = ReadPath(c.path);
    EXPECT_EQ(read.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(read.width, 2);
      EXPECT_EQ(read.first_pixel, 5);
    }
    EXPECT_EQ(OpenDescriptors(), before);
  }
  EXPECT_FALSE(testing_support::FileExists(folder.File("missing.gif"))) << "the reader created a file";
  EXPECT_FALSE(testing_support::FileExists(folder.File("nothing.gif"))) << "the reader created a link's target";
  // Nothing holds a refused file: it can be replaced at once, and the new one reads.
  file("gif88a.gif", TinyGif(7));
  EXPECT_EQ(ReadPath(folder.File("gif88a.gif")).first_pixel, 7);
  ::close(fifo_writer);
}

TEST(HostileFiles, APathWithoutReadPermissionIsRefused) {
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const std::string readable = folder.File("readable.gif");
  const std::string unreadable = folder.File("unreadable.gif");
  const std::string closed_folder = folder.File("closed");
  testing_support::WriteFileBytes(readable, TinyGif(3));
  testing_support::WriteFileBytes(unreadable, TinyGif(3));
  std::filesystem::create_directory(closed_folder);
  testing_support::WriteFileBytes(closed_folder + "/inside.gif", TinyGif(3));
  ASSERT_EQ(::chmod(unreadable.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(closed_folder.c_str(), 0700), 0);
  if (!RunningAsRoot()) {
    ASSERT_EQ(::chmod(unreadable.c_str(), 0000), 0);
    ASSERT_EQ(::chmod(closed_folder.c_str(), 0000), 0);
  }

  // Root reads everything, so the reads run as nobody in a child; bit n of the exit code
  // is the result of read n.
  const ChildResult child = RunInChild([&] {
    if (RunningAsRoot() && !BecomeNobody()) return 64;
    return (ReadPath(readable).ok ? 1 : 0) | (ReadPath(unreadable).ok ? 2 : 0) |
           (ReadPath(closed_folder + "/inside.gif").ok ? 4 : 0);
  });
  ASSERT_TRUE(child.finished);
  if (child.exit_code == 64) GTEST_SKIP() << "root here cannot become nobody (no setuid)";
  EXPECT_EQ(child.exit_code & 1, 1) << "the readable file, as a check that the child can read at all";
  EXPECT_EQ(child.exit_code & 2, 0) << "a file without read permission";
  EXPECT_EQ(child.exit_code & 4, 0) << "a file in a folder without search permission";
}

// ---- Locks ------------------------------------------------------------------------------

// ReadGifFile is an InputFile held open across ReadGifStream. This source is that pair
// with a hook: once `after` bytes have been read it runs `hook`, with the file open and
// locked, in the middle of the read.
class HookedSource final : public platform::ByteSource {
 public:
  HookedSource(platform::InputFile& file, std::size_t after, std::function<void()> hook)
      : file_(file), after_(after), hook_(std::move(hook)) {}
  void Read(std::span<std::uint8_t> out) override {
    if (read_ >= after_ && hook_) std::exchange(hook_, nullptr)();
    file_.Read(out);
    read_ += out.size();
  }
  std::size_t Read() const { return read_; }

 private:
  platform::InputFile& file_;
  const std::size_t after_;
  std::function<void()> hook_;
  std::size_t read_ = 0;
};

TEST(HostileLocks, AWriterWaitsWhileTheReaderHasTheFileOpen) {
  TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  testing_support::WriteFileBytes(path, TinyGif(4));

  // The child is another program that wants to write the file: it takes LOCK_EX.
  Peer writer([&](Peer& self) {
    char go;
    if (!self.Receive(go)) return 10;
    const int fd = ::open(path.c_str(), O_RDWR);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;  // had the lock while the reader read
    if (errno != EWOULDBLOCK) return 11;
    self.Send('w');
    if (::flock(fd, LOCK_EX) != 0) return 12;  // waits for the reader
    self.Send('g');
    return 0;
  });

  platform::InputFile file;
  ASSERT_TRUE(file.Open(path));
  bool writer_got_in_early = false;
  HookedSource source(file, gif::kGifHeaderSize, [&] {
    writer.Send('s');
    char byte;
    ASSERT_TRUE(writer.Receive(byte));
    ASSERT_EQ(byte, 'w') << "the writer took the lock while the reader had the file open";
    // The writer is now blocked in flock; it must stay there while the reader reads on.
    writer_got_in_early = writer.Receive(byte, 200);
  });
  gif::BitmapInfo info = gif::EmptyBitmapInfo();
  gif::PixelArray pixels;
  EXPECT_TRUE(gif::ReadGifStream(source, gif::AsBytes(info), pixels));
  EXPECT_FALSE(writer_got_in_early);
  file.Close();
  char byte = 0;
  EXPECT_TRUE(writer.Receive(byte)) << "the writer never got the lock after the reader closed";
  EXPECT_EQ(byte, 'g');
  const ChildResult done = writer.Wait();
  EXPECT_TRUE(done.finished);
  EXPECT_EQ(done.exit_code, 0);
}

TEST(HostileLocks, ReadGifFileWaitsForAWriterHoldingTheLock) {
  TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  testing_support::WriteFileBytes(path, TinyGif(4));
  const Bytes replacement = TinyGif(9);

  // A writer that rewrites the file in place under LOCK_EX: emptied first, whole again only
  // just before it lets go. A reader that did not wait would find a broken file.
  Peer writer([&](Peer& self) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (::flock(fd, LOCK_EX) != 0 || ::ftruncate(fd, 0) != 0) return 10;
    OpenWatch reader_opens(path);
    self.Send('l');
    // Once the reader has the file open it is at the lock. Held a while longer, so that a
    // reader that did not wait would read the file empty.
    if (!reader_opens.WaitForOpen()) return 12;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (::write(fd, replacement.data(), replacement.size()) != static_cast<ssize_t>(replacement.size())) return 11;
    return 0;  // exiting closes the file and drops the lock
  });
  char byte;
  ASSERT_TRUE(writer.Receive(byte));
  const Read read = ReadPath(path);
  EXPECT_TRUE(read.ok) << "read the file while the writer held it";
  EXPECT_EQ(read.first_pixel, 9);
  EXPECT_EQ(writer.Wait().exit_code, 0);
}

TEST(HostileLocks, AReaderWaitsWhileOutputFileReplacesTheFile) {
  TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  const Bytes replacement = TinyGif(9);
  struct Case {
    const char* reason;
    bool commit;
    int want_pixel;
  };
  const Case cases[] = {
      {"committed: the reader sees the new file", true, 9},
      {"abandoned: the reader sees the old file", false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    testing_support::WriteFileBytes(path, TinyGif(4));
    // The reader is started first: a child forked later would share the writer's locked
    // descriptors and so hold its lock too. Its first pixel is its exit code.
    Peer reader([&](Peer& self) {
      char go;
      if (!self.Receive(go)) return 254;
      const Read read = ReadPath(path);
      return read.ok ? read.first_pixel : 255;
    });
    platform::OutputFile output;
    ASSERT_TRUE(output.Create(path));
    ASSERT_TRUE(output.Write(replacement));
    OpenWatch reader_opens(path);
    reader.Send('g');  // the reader starts while the write is under way
    // With the old file open the reader is at its lock, and must not read that file.
    ASSERT_TRUE(reader_opens.WaitForOpen()) << "the reader never opened the file";
    if (c.commit) {
      ASSERT_TRUE(output.Commit());
    } else {
      output.Abandon();
    }
    const ChildResult result = reader.Wait();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, c.want_pixel);
  }
}

TEST(HostileLocks, AWriterThatNeverLetsGoCostsAFailedReadNotAHang) {
  TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  testing_support::WriteFileBytes(path, TinyGif(4));
  Peer writer([&](Peer& self) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (::flock(fd, LOCK_EX) != 0) return 10;
    self.Send('l');
    char stop;
    self.Receive(stop, 60000);
    return 0;
  });
  char byte;
  ASSERT_TRUE(writer.Receive(byte));
  const ChildResult reader =
      RunInChild([&] { return ReadPath(path).ok ? 1 : 0; }, platform::kLockWaitMilliseconds / 1000 + 30);
  writer.Send('x');
  ASSERT_TRUE(reader.finished) << "the reader waited past its bound";
  EXPECT_EQ(reader.exit_code, 0);
  EXPECT_EQ(writer.Wait().exit_code, 0);
}

// ---- Files that change while they are read ----------------------------------------------

TEST(HostileFiles, AFileThatChangesUnderTheReaderStillGetsAnAnswer) {
  TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  const Bytes original = EncodedNoise(600, 400);
  ASSERT_GT(original.size(), 2 * sizeof(platform::InputFile)) << "must outlast the reader's first buffer";
  const auto truncate_to = [&](std::size_t size) { ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0); };
  const auto overwrite_rest = [&](std::uint8_t value) {
    Bytes tail(original.size() / 2, value);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(original.size() / 2)),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
  };
  struct Case {
    const char* reason;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"emptied", [&] { truncate_to(0); }},
      {"cut to half", [&] { truncate_to(original.size() / 2); }},
      {"the second half overwritten with 0xFF", [&] { overwrite_rest(0xFF); }},
      {"the second half overwritten with 0", [&] { overwrite_rest(0); }},
      {"grown by 8 MiB of zeros", [&] { truncate_to(original.size() + (std::size_t{8} << 20)); }},
      {"removed while open: the open file reads on", [&] { ASSERT_EQ(::unlink(path.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    testing_support::WriteFileBytes(path, original);
    platform::InputFile file;
    ASSERT_TRUE(file.Open(path));
    // After the first read, which has filled the reader's buffer from the file as it was.
    HookedSource source(file, 1, c.change);
    gif::BitmapInfo info = gif::EmptyBitmapInfo();
    gif::PixelArray pixels;
    // The descriptor lies in the first buffer, so the picture keeps its size; the data
    // decodes as far as it goes.
    EXPECT_TRUE(gif::ReadGifStream(source, gif::AsBytes(info), pixels));
    EXPECT_EQ(info.bmiHeader.biWidth, 600);
    EXPECT_EQ(info.bmiHeader.biHeight, 400);
    // A read that stops at its first missing size byte, not one that follows the file.
    EXPECT_LE(source.Read(), original.size() + 4096);
  }
}

TEST(HostileFiles, ARogueWriterRewritingTheFileNeverHangsTheReader) {
  TemporaryFolder folder;
  const std::string path = folder.File("picture.gif");
  const Bytes original = EncodedNoise(300, 300);
  testing_support::WriteFileBytes(path, original);
  // Ignores locks: cuts the file at varying lengths and writes it back, until told to stop.
  Peer rogue([&](Peer& self) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    char stop;
    for (std::size_t round = 0; !self.Receive(stop, 0); ++round) {
      const std::size_t keep = (round * 7919) % original.size();
      if (::ftruncate(fd, static_cast<off_t>(keep)) != 0) return 10;
      if (::pwrite(fd, original.data() + keep, original.size() - keep, static_cast<off_t>(keep)) < 0) return 11;
    }
    return 0;
  });
  const int before = OpenDescriptors();
  const ChildResult reads = RunInChild(
      [&] {
        for (int i = 0; i < 50; ++i) ReadPath(path);
        return 0;
      },
      120);
  for (int i = 0; i < 20; ++i) ReadPath(path);
  rogue.Send('x');
  EXPECT_TRUE(reads.finished);
  EXPECT_EQ(reads.exit_code, 0);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(rogue.Wait().exit_code, 0);
}

}  // namespace
}  // namespace hostile
