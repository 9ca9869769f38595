// A save that replaces a file keeps what the file was besides its bytes: permission bits,
// owner, extended attributes and its POSIX ACL, with either kind of temporary file. An
// attribute the saver may not set is left out, and an owner an ordinary user may not give
// the file to is not kept: the save still succeeds, and says so.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ios>
#include <map>
#include <string>
#include <vector>

#include <linux/capability.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/saving/output_file.h"
#include "tests/hostile/file_probes.h"
#include "tests/support/child_process.h"
#include "tests/support/corpus.h"
#include "tests/support/tmpfs.h"

namespace hostile {
namespace {

using testing_support::BecomeNobody;
using testing_support::ChildResult;
using testing_support::ReadFileBytes;
using testing_support::RunInChild;
using testing_support::RunningAsRoot;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

const Bytes kNew(7000, 0x66);

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size >= 0 ? std::string(value, static_cast<std::size_t>(size)) : std::string("(none)");
}

// getfacl's listing, without the header that names the file.
std::string Acl(const std::string& path) {
  std::string listing;
  if (FILE* pipe = ::popen(("getfacl --omit-header '" + path + "' 2>&1").c_str(), "r")) {
    std::array<char, 256> line{};
    while (std::fgets(line.data(), line.size(), pipe) != nullptr) listing += line.data();
    ::pclose(pipe);
  }
  return listing;
}

// Every extended attribute of `path` with its whole value, however long.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::vector<char> names(XATTR_LIST_MAX), value(XATTR_SIZE_MAX);
  const ssize_t listed = ::listxattr(path.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    const ssize_t size = ::getxattr(path.c_str(), names.data() + at, value.data(), value.size());
    attributes[names.data() + at] =
        size >= 0 ? std::string(value.data(), static_cast<std::size_t>(size)) : std::string("(unreadable)");
  }
  return attributes;
}

// Sets `name` on `path` to the longest value its file system takes beside the attributes
// the file has (ext4 keeps them all in one block, a tmpfs takes the kernel's XATTR_SIZE_MAX),
// every byte value in turn; returns its length, 0 when not even one byte is taken.
std::size_t GiveLongestValue(const std::string& path, const char* name) {
  std::string value(XATTR_SIZE_MAX, '\0');
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>(i * 7 + i / 256);
  const auto takes = [&](std::size_t length) { return ::setxattr(path.c_str(), name, value.data(), length, 0) == 0; };
  if (takes(value.size())) return value.size();
  std::size_t taken = 0, refused = value.size();
  while (refused - taken > 1) {
    const std::size_t length = taken + (refused - taken) / 2;
    (takes(length) ? taken : refused) = length;
  }
  return taken > 0 && takes(taken) ? taken : 0;
}

// A replaced file keeps an attribute with an empty value (a flag, as `setfattr -n NAME`
// sets it) and one as long as the folder's file system allows, saved with either kind of
// temporary file.
void ExpectEmptyAndLongestAttributesKept(const std::string& folder) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    platform::OutputFile::UseNamedTemporaryFiles(named);
    const std::string out = folder + "/old.gif";
    WriteFileBytes(out, Bytes(100, 1));
    ASSERT_EQ(::setxattr(out.c_str(), "user.flag", "", 0, 0), 0) << std::strerror(errno);
    const std::size_t longest = GiveLongestValue(out, "user.long");
    ASSERT_GT(longest, 0u) << "the file system takes no second attribute";
    const std::map<std::string, std::string> before = Attributes(out);
    ASSERT_EQ(before.at("user.flag"), "");
    ASSERT_EQ(before.at("user.long").size(), longest);

    ASSERT_EQ(SaveBytes(out, kNew).number, 0);
    EXPECT_EQ(ReadFileBytes(out), kNew);
    const std::map<std::string, std::string> after = Attributes(out);
    EXPECT_EQ(after.count("user.flag"), 1u) << "the attribute with an empty value was left out";
    EXPECT_EQ(after.count("user.long") != 0 ? after.at("user.long").size() : 0, longest)
        << "the longest value's length";
    EXPECT_TRUE(after == before) << "the attributes' values changed";
    ASSERT_EQ(std::remove(out.c_str()), 0);
  }
  platform::OutputFile::UseNamedTemporaryFiles(false);
}

TEST(SaveKeeps, AnEmptyAttributeAndOneAsLongAsTheFileSystemTakes) {
  TemporaryFolder folder;
  ExpectEmptyAndLongestAttributesKept(folder.Path());
}

// A tmpfs takes values up to the kernel's own limit, 64 KiB, longer than ext4's block.
TEST(SaveKeeps, AnAttributeOfTheKernelsLargestSizeOnATmpfs) {
  if (!testing_support::WhyNoTmpfs().empty()) GTEST_SKIP() << testing_support::WhyNoTmpfs();
  TemporaryFolder folder;
  const testing_support::Tmpfs tmpfs(folder.Path(), "size=1m");
  ASSERT_TRUE(tmpfs.Mounted()) << std::strerror(tmpfs.Error());
  const std::string probe = folder.File("probe");
  WriteFileBytes(probe, Bytes(1, 0));
  if (::setxattr(probe.c_str(), "user.probe", "", 0, 0) != 0 && errno == EOPNOTSUPP) {
    GTEST_SKIP() << "this kernel's tmpfs takes no user. attributes (it does from Linux 6.6)";
  }
  ASSERT_EQ(GiveLongestValue(probe, "user.long"), std::size_t{XATTR_SIZE_MAX});
  ASSERT_EQ(std::remove(probe.c_str()), 0);
  ExpectEmptyAndLongestAttributesKept(folder.Path());
}

// A file capability as setcap gives it: CAP_NET_BIND_SERVICE, permitted and effective.
bool GiveCapability(const std::string& path) {
  vfs_cap_data capability{};
  capability.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
  capability.data[0].permitted = 1u << CAP_NET_BIND_SERVICE;
  return ::setxattr(path.c_str(), "security.capability", &capability, XATTR_CAPS_SZ_2, 0) == 0;
}

bool HaveAclTools() { return std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") == 0; }

TEST(SaveKeeps, ModeOwnerAttributesAndAcl) {
  if (!HaveAclTools()) GTEST_SKIP() << "setfacl and getfacl (Debian package acl) are not installed";
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    platform::OutputFile::UseNamedTemporaryFiles(named);
    TemporaryFolder folder;
    const std::string out = folder.File("old.gif");
    WriteFileBytes(out, Bytes(100, 1));
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    if (RunningAsRoot()) {
      ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::setxattr(out.c_str(), "user.lumikett.note", "kept", 4, 0), 0) << std::strerror(errno);
    ASSERT_EQ(std::system(("setfacl -m u:12345:rw,g:12345:r '" + out + "'").c_str()), 0);
    struct stat before = {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    const std::string acl = Acl(out);
    ASSERT_NE(acl.find("user:12345:rw-"), std::string::npos) << acl;

    ASSERT_EQ(SaveBytes(out, kNew).number, 0);
    struct stat after = {};
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_EQ(ReadFileBytes(out), kNew);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place rather than replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(Attribute(out, "user.lumikett.note"), "kept");
    EXPECT_EQ(Acl(out), acl);
  }
  platform::OutputFile::UseNamedTemporaryFiles(false);
}

// The kernel removes a file's capabilities whenever it is written, so they must be set
// once the last byte is: saved by root, who may set them, they stay.
TEST(SaveKeeps, FileCapabilities) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give a file capabilities";
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    platform::OutputFile::UseNamedTemporaryFiles(named);
    TemporaryFolder folder;
    const std::string out = folder.File("old.gif");
    WriteFileBytes(out, Bytes(100, 1));
    ASSERT_TRUE(GiveCapability(out)) << std::strerror(errno);
    const std::string capability = Attribute(out, "security.capability");
    ASSERT_EQ(SaveBytes(out, kNew).number, 0);
    EXPECT_EQ(ReadFileBytes(out), kNew);
    EXPECT_EQ(Attribute(out, "security.capability"), capability);
  }
  platform::OutputFile::UseNamedTemporaryFiles(false);
}

// The set-user-ID, set-group-ID and sticky bits belong to the mode as well, for the file's
// owner as for root. The kernel clears the set-ID bits when anyone without CAP_FSETID writes
// to a file, so a save by an ordinary user is the case that shows whether they come last.
TEST(SaveKeeps, SetIdAndStickyBits) {
  for (const bool as_nobody : {false, true}) {
    if (as_nobody && !RunningAsRoot()) continue;
    for (const bool named : {false, true}) {
      for (const mode_t mode : {04755, 02750, 06711, 01644}) {
        SCOPED_TRACE(::testing::Message() << std::oct << "mode " << mode << (as_nobody ? ", saved by nobody" : "")
                                          << (named ? ", named temporary file" : ", unnamed temporary file"));
        TemporaryFolder folder;
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
        const std::string out = folder.File("old.gif");
        WriteFileBytes(out, Bytes(100, 1));
        if (as_nobody) {
          ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(out.c_str(), mode), 0);
        struct stat before = {};
        ASSERT_EQ(::stat(out.c_str(), &before), 0);
        ASSERT_EQ(before.st_mode & 07777, mode) << "the file system did not take the mode";
        const ChildResult saved = RunInChild([&] {
          if (as_nobody && !BecomeNobody()) return 64;
          platform::OutputFile::UseNamedTemporaryFiles(named);
          return SaveBytes(out, kNew) ? 1 : 0;
        });
        ASSERT_TRUE(saved.finished);
        if (saved.exit_code == 64) GTEST_SKIP() << "root here cannot become nobody";
        ASSERT_EQ(saved.exit_code, 0);
        struct stat after = {};
        ASSERT_EQ(::stat(out.c_str(), &after), 0);
        EXPECT_EQ(ReadFileBytes(out), kNew);
        EXPECT_EQ(after.st_mode & 07777, mode) << "got " << std::oct << (after.st_mode & 07777);
      }
    }
  }
}

// A save by nobody of kNew at `out`, in a child: 64 when root here cannot become nobody, 1
// when the save fails, 2 when `said` finds its warnings other than wanted, 0 otherwise.
int SaveAsNobody(const std::string& out, const std::function<bool(const platform::SaveWarnings&)>& said) {
  const ChildResult saved = RunInChild([&] {
    if (!BecomeNobody()) return 64;
    platform::OutputFile file;
    if (!file.Create(out) || !file.Write(kNew) || !file.Commit()) return 1;
    return said(file.Warnings()) ? 0 : 2;
  });
  return saved.finished ? saved.exit_code : -1;
}

// Left out, and said: an ordinary user may not set a file's capabilities, so the save
// succeeds with the attribute's name among its warnings. A trusted.* attribute an ordinary
// user never even sees: it is lost without a word, as in any copy the user makes.
TEST(SaveKeeps, AnAttributeTheSaverMayNotSetIsLeftOutAndSaid) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can set these attributes to begin with";
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  const std::string out = folder.File("old.gif");
  WriteFileBytes(out, Bytes(100, 1));
  ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(GiveCapability(out)) << std::strerror(errno);
  ASSERT_EQ(::setxattr(out.c_str(), "trusted.lumikett", "root's", 6, 0), 0) << std::strerror(errno);
  ASSERT_EQ(::setxattr(out.c_str(), "user.lumikett", "theirs", 6, 0), 0) << std::strerror(errno);
  const int status = SaveAsNobody(out, [](const platform::SaveWarnings& warnings) {
    return warnings.attributes_left == std::vector<std::string>{"security.capability"} &&
           warnings.attributes_error == platform::FileError{EPERM} && !warnings.owner_error &&
           !warnings.folder_sync_error;
  });
  if (status == 64) GTEST_SKIP() << "root here cannot become nobody";
  EXPECT_EQ(status, 0) << "1: the save failed; 2: its warnings were not the capability alone";
  EXPECT_EQ(ReadFileBytes(out), kNew);
  EXPECT_EQ(Attribute(out, "user.lumikett"), "theirs");
  EXPECT_EQ(Attribute(out, "security.capability"), "(none)");
  EXPECT_EQ(Attribute(out, "trusted.lumikett"), "(none)");
}

// An ordinary user may replace another user's file that they may write, but may not give
// the new file to its old owner: it becomes theirs, and the save says so.
TEST(SaveKeeps, AnOwnerTheSaverMayNotGiveTheFileToIsSaid) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can make a file that nobody may write but not own";
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  const std::string out = folder.File("theirs.gif");
  WriteFileBytes(out, Bytes(100, 1));
  ASSERT_EQ(::chmod(out.c_str(), 0666), 0);  // root's, and nobody may write it
  const int status = SaveAsNobody(out, [](const platform::SaveWarnings& warnings) {
    return warnings.owner_error == platform::FileError{EPERM} && warnings.attributes_left.empty() &&
           !warnings.folder_sync_error;
  });
  if (status == 64) GTEST_SKIP() << "root here cannot become nobody";
  EXPECT_EQ(status, 0) << "1: the save failed; 2: its warnings were not the owner alone";
  struct stat after = {};
  ASSERT_EQ(::stat(out.c_str(), &after), 0);
  EXPECT_EQ(ReadFileBytes(out), kNew);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
}

}  // namespace
}  // namespace hostile
