// Saving through symbolic links: a link to a file replaces that file and stays a link, a
// dangling one creates its target where that target's folder exists, and a link that
// another user planted in a shared sticky folder is never followed, whatever the kernel's
// own setting for such links is. A refused save leaves every link and file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/reading/file_errors.h"
#include "platform/saving/output_file.h"
#include "tests/hostile/file_probes.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"

namespace hostile {
namespace {

using testing_support::BecomeNobody;
using testing_support::ChildResult;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RunInChild;
using testing_support::RunningAsRoot;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

// The two contents differ in length as well as in byte value, so a file that was only partly
// overwritten equals neither of them.
const Bytes kOld(3000, 0x11);
const Bytes kNew(5000, 0x22);

// Each case runs in a fresh folder with both kinds of temporary file. The folder is listed before
// and after the save as pairs of path and link text; once the written file is taken out of both
// lists, they must be equal, so a stray temporary file or a changed link shows up as a difference.
TEST(SaveLinks, LinksAreFollowedAsTheKernelFollowsThem) {
  struct Case {
    const char* reason;
    std::function<void(const TemporaryFolder&)> make;  // makes OUT ("out.gif") and what it needs
    int want_error;
    // Null where the save must be refused; then no entry is exempt from the comparison and each
    // regular file must still hold kOld.
    const char* written;  // the file that holds kNew afterwards, relative to the folder
  };
  // The text is stored in the link as given, so a relative one is resolved from the folder that
  // holds the link, not from the test's working folder.
  const auto link = [](const TemporaryFolder& folder, const std::string& text, const std::string& name) {
    std::filesystem::create_symlink(text, folder.File(name));
  };
  const Case cases[] = {
      {"a link to a file: the file is replaced, the link stays",
       [&](const auto& f) {
         WriteFileBytes(f.File("real.gif"), kOld);
         link(f, "real.gif", "out.gif");
       },
       0, "real.gif"},
      {"a chain of links through a sub-folder",
       [&](const auto& f) {
         std::filesystem::create_directory(f.File("sub"));
         WriteFileBytes(f.File("sub/real.gif"), kOld);
         // "real.gif" here means sub/real.gif: out.gif leads to sub/middle.gif, and that to its
         // neighbour. Resolving it from the outer folder instead would create a new real.gif
         // there, which the listing would show.
         link(f, "real.gif", "sub/middle.gif");
         link(f, "sub/middle.gif", "out.gif");
       },
       0, "sub/real.gif"},
      {"an absolute link",
       [&](const auto& f) {
         WriteFileBytes(f.File("real.gif"), kOld);
         link(f, f.File("real.gif"), "out.gif");
       },
       0, "real.gif"},
      {"a dangling link: its target is created, as cat > would", [&](const auto& f) { link(f, "new.gif", "out.gif"); },
       0, "new.gif"},
      {"a dangling link into a missing folder", [&](const auto& f) { link(f, "nowhere/new.gif", "out.gif"); }, ENOENT,
       nullptr},
      {"a loop of two links",
       [&](const auto& f) {
         link(f, "b.gif", "out.gif");
         link(f, "out.gif", "b.gif");
       },
       ELOOP, nullptr},
      {"a link to itself", [&](const auto& f) { link(f, "out.gif", "out.gif"); }, ELOOP, nullptr},
      {"a link to a folder",
       [&](const auto& f) {
         std::filesystem::create_directory(f.File("dir"));
         link(f, "dir", "out.gif");
       },
       EISDIR, nullptr},
      {"a link to a FIFO",
       [&](const auto& f) {
         // Opening a FIFO to write normally blocks until a reader comes, so the kind of file has
         // to be found out without such an open.
         ASSERT_EQ(::mkfifo(f.File("fifo").c_str(), 0644), 0);
         link(f, "fifo", "out.gif");
       },
       platform::kNotARegularFile.number, nullptr},
  };
  for (const bool named : {false, true}) {
    platform::OutputFile::UseNamedTemporaryFiles(named);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.reason) + (named ? " (named temporary file)" : ""));
      TemporaryFolder folder;
      c.make(folder);
      // Every entry but the written file must come out as it went in.
      std::vector<std::pair<std::string, std::string>> before;
      // The iterator does not enter folders through symbolic links by default, so the looping
      // cases end here too. Its order is unspecified, hence the sorting before the lists are
      // compared.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        before.emplace_back(entry.path(), LinkText(entry.path()));
      }
      const std::string link_text = LinkText(folder.File("out.gif"));
      EXPECT_EQ(SaveBytes(folder.File("out.gif"), kNew).number, c.want_error);
      EXPECT_EQ(LinkText(folder.File("out.gif")), link_text) << "the link itself changed";
      std::vector<std::pair<std::string, std::string>> after;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        after.emplace_back(entry.path(), LinkText(entry.path()));
      }
      if (c.written != nullptr) {
        EXPECT_EQ(ReadFileBytes(folder.File(c.written)), kNew);
        // A replaced file is in both lists, a dangling link's new target only in the second, and
        // erasing a missing pair does nothing. The empty text means "not a link": had the save
        // left a link at that path, the pair would stay and the comparison would fail.
        std::erase(after, std::pair<std::string, std::string>(folder.File(c.written), ""));
        std::erase(before, std::pair<std::string, std::string>(folder.File(c.written), ""));
      }
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, before) << "entries appeared, went or changed";
      for (const auto& [path, text] : after) {
        // is_regular_file follows links, so the empty text is what limits this to the files
        // themselves. Folders and the FIFO drop out, and reading the latter could block.
        if (text.empty() && std::filesystem::is_regular_file(path)) {
          EXPECT_EQ(ReadFileBytes(path), kOld) << path;
        }
      }
    }
  }
  // The choice holds for the whole process, so it is put back for the tests that run after this
  // one.
  platform::OutputFile::UseNamedTemporaryFiles(false);
}

// fs.protected_symlinks for the length of a test, put back afterwards.
class LinkProtection {
 public:
  // If the setting cannot be opened, the extraction leaves saved_ at -1 and the destructor writes
  // nothing.
  LinkProtection() { std::ifstream("/proc/sys/fs/protected_symlinks") >> saved_; }
  ~LinkProtection() {
    if (saved_ >= 0) Set(saved_);
  }
  // True only when the write went through and the kernel reports the new value. The flush must
  // come before the second stream reads, or the value would still be in the buffer.
  bool Set(int value) {
    std::ofstream setting("/proc/sys/fs/protected_symlinks");
    setting << value << std::flush;
    int now = -1;
    std::ifstream("/proc/sys/fs/protected_symlinks") >> now;
    return setting.good() && now == value;
  }

 private:
  int saved_ = -1;
};

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 54321;  // a user with no processes: the planter of a link

// A link is refused when its folder is both sticky and world-writable and its owner is neither the
// saver nor the folder's owner. With mode 01777, root saving through 54321's link is refused; with
// 01755 or 0777 one of the two folder conditions is missing and the link is followed.
TEST(SaveLinks, AnotherUsersLinkInASharedStickyFolderIsNeverFollowed) {
  if (!RunningAsRoot()) GTEST_SKIP() << "links owned by other users can only be made as root";
  // Declared first so that its destructor restores the setting on every way out, including a
  // failed ASSERT or a skip.
  LinkProtection protection;
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  // The file an attacker aims at: writable by the saver, so only the link rule stands between.
  const std::string victims = folder.File("victims");
  std::filesystem::create_directory(victims);
  // Replacing a file takes write permission on its folder, not just on the file. Without the
  // sticky bit, nobody may also replace a file that root owns.
  ASSERT_EQ(::chmod(victims.c_str(), 0777), 0);
  const std::string victim = victims + "/victim.gif";

  struct Case {
    const char* reason;
    uid_t saver;
    uid_t link_owner;
    mode_t folder_mode;  // the folder holding the link, owned by root
    bool followed;
  };
  const Case cases[] = {
      {"root through a stranger's link in a /tmp-like folder", 0, kStranger, 01777, false},
      {"root through nobody's link", 0, kNobody, 01777, false},
      {"an ordinary user through a stranger's link", kNobody, kStranger, 01777, false},
      {"an ordinary user through a link of their own", kNobody, kNobody, 01777, true},
      {"an ordinary user through a link of the folder's owner", kNobody, 0, 01777, true},
      {"root through its own link", 0, 0, 01777, true},
      {"a sticky folder others may not write to", 0, kStranger, 01755, true},
      {"a world-writable folder that is not sticky", kNobody, kStranger, 0777, true},
  };
  int settings_tried = 0;
  for (const int setting : {0, 1}) {
    if (!protection.Set(setting)) continue;
    ++settings_tried;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.reason) + ", fs.protected_symlinks=" + std::to_string(setting));
      const std::string shared = folder.File("shared");
      // This removes the link of the previous case, not the victim it points to.
      std::filesystem::remove_all(shared);
      std::filesystem::create_directory(shared);
      // Set explicitly because the umask would trim the mode given at creation.
      ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
      const std::string out = shared + "/pic.gif";
      std::filesystem::create_symlink(victim, out);
      // lchown changes the owner of the link itself; chown would follow it to the victim.
      ASSERT_EQ(::lchown(out.c_str(), c.link_owner, c.link_owner), 0);
      // An earlier case may have replaced the victim, so its contents and mode are set afresh each
      // time.
      WriteFileBytes(victim, kOld);
      ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);

      // The kernel's verdict on the same link, for the record: `cat > out` as the saver.
      const ChildResult kernel = RunInChild([&] {
        if (c.saver != 0 && !BecomeNobody()) return 64;
        // Without O_TRUNC the open leaves the victim's bytes alone, so the save below still starts
        // from kOld.
        const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND);
        if (fd >= 0) ::close(fd);
        return fd >= 0 ? 0 : 1;
      });
      // The change of user happens in a child, so the test itself stays root for the next case.
      const ChildResult saved = RunInChild([&] {
        if (c.saver != 0 && !BecomeNobody()) return 64;
        const platform::FileError error = SaveBytes(out, kNew);
        return !error ? 0 : error == platform::kUnsafeSymbolicLink ? 1 : 2;
      });
      ASSERT_TRUE(saved.finished && kernel.finished);
      if (saved.exit_code == 64) GTEST_SKIP() << "root here cannot become nobody";
      EXPECT_EQ(saved.exit_code, c.followed ? 0 : 1) << "0: followed, 1: refused as an unsafe link, 2: other error";
      EXPECT_EQ(ReadFileBytes(victim), c.followed ? kNew : kOld);
      EXPECT_EQ(LinkText(out), victim) << "the link itself was replaced";
      // The temporary file must not be left beside the link, whether the save was refused or not.
      EXPECT_EQ(testing_support::FolderEntries(shared), std::vector<std::string>{"pic.gif"});
      // Stricter than the kernel only where its protection is switched off.
      if (setting == 1) {
        // Both children exit with 0 for followed and 1 for refused, so the codes compare directly.
        EXPECT_EQ(kernel.exit_code, saved.exit_code) << "the kernel decided otherwise";
      } else if (!c.followed) {
        EXPECT_EQ(kernel.exit_code, 0) << "the kernel was expected to follow it with its rule off";
      }
    }
  }
  // The checks for a setting that could be written have already run, and a failure among them
  // still counts despite the skip.
  if (settings_tried < 2)
    GTEST_SKIP() << "fs.protected_symlinks cannot be written here; tried " << settings_tried << " of 2";
}

}  // namespace
}  // namespace hostile
