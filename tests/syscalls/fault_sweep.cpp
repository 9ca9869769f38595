/*
 * Runs a program with a preloaded shim that logs its system calls and can fail a chosen one, and
 * judges what the run left behind. RunUnderShim starts the program, ReadLog turns the log into
 * Call records, and a call's place in that vector is the index the other functions work with.
 * PlacingCall and CleanUpCalls find landmarks in a log, and Expect uses them to decide what a
 * failure at a given index may cost. StateOf takes a snapshot of a file, and the checks built on
 * Difference compare such snapshots. The checks return an empty string when all is well and a
 * description otherwise.
 */
#include "tests/syscalls/fault_sweep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/syscalls/fault_plan.h"

extern char** environ;

namespace fault_sweep {
namespace {

// Empty fields are kept, so "a\t\tb" gives three fields and an empty line gives one empty field.
// ReadLog relies on this: a call with an empty detail still has four fields.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// Searching backwards from position 0 can match only at position 0, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// An ACL entry as the kernel stores it in system.posix_acl_access: tag, permissions, id.
void PutEntry(std::string& acl, std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
  // Writes the low byte first whatever the host's byte order, as the attribute's format is
  // little-endian: the id 12345 (0x3039) becomes 39 30 00 00.
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(tag, 2);
  put(permissions, 2);
  put(id, 4);
}

}  // namespace

std::vector<Call> ReadLog(const std::string& path) {
  std::vector<Call> calls;
  std::ifstream log(path);
  std::string line;
  while (std::getline(log, line)) {
    const std::vector<std::string> fields = Split(line, '\t');
    // A line without exactly four fields is dropped and takes no index, so indexes count the
    // accepted calls and not the lines of the log.
    if (fields.size() != 4) continue;
    calls.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return calls;
}

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat seen = {};
  // A path that cannot be examined yields the default state with exists false, which Difference
  // treats as no file.
  if (::lstat(path.c_str(), &seen) != 0) return state;
  state.exists = true;
  state.bytes = testing_support::ReadFileBytes(path);
  state.inode = seen.st_ino;
  state.mode = seen.st_mode;
  state.owner = seen.st_uid;
  state.group = seen.st_gid;
  char names[4096];
  const ssize_t listed = ::llistxattr(path.c_str(), names, sizeof names);
  // The names come back to back, each ended by a NUL, so a step is the name's length plus one. A
  // failed listing returns -1, and the loop then does not run.
  for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t size = ::lgetxattr(path.c_str(), names + at, value, sizeof value);
    // A value that cannot be read still gets an entry, so Difference sees the name as present
    // instead of reporting it missing.
    state.attributes[names + at] = size >= 0 ? std::string(value, static_cast<std::size_t>(size)) : "(unreadable)";
  }
  return state;
}

std::string GiveTraits(const std::string& path, Permissions permissions) {
  const mode_t mode = permissions == Permissions::kAcl ? 0640 : 0604;
  if (::chmod(path.c_str(), mode) != 0) return std::string("chmod: ") + std::strerror(errno);
  constexpr std::uint32_t kNoId = 0xFFFFFFFF;
  // The buffer is a four-byte header and five eight-byte entries, 44 bytes in all. The kernel
  // accepts the entries only in this order of tags, and a named user entry requires a mask entry.
  std::string acl;
  for (int i = 0; i < 4; ++i) acl.push_back(i == 0 ? 2 : 0);  // version 2
  PutEntry(acl, 0x01, 6, kNoId);                              // user::rw-
  PutEntry(acl, 0x02, 6, 12345);                              // user:12345:rw-
  PutEntry(acl, 0x04, 0, kNoId);                              // group::---
  PutEntry(acl, 0x10, 6, kNoId);                              // mask::rw-
  PutEntry(acl, 0x20, 0, kNoId);                              // other::---
  if (permissions == Permissions::kAcl &&
      ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    return std::string("the ACL: ") + std::strerror(errno);
  }
  // The size leaves out the literal's closing NUL, so the stored value is exactly the four
  // letters.
  if (::setxattr(path.c_str(), "user.lumikett", "kept", 4, 0) != 0) {
    return std::string("user.lumikett: ") + std::strerror(errno);
  }
  // Giving a file to another user and setting a trusted. attribute both take privilege, so an
  // ordinary user's run gets a file without these two traits and still succeeds.
  if (::geteuid() == 0) {
    if (::chown(path.c_str(), 65534, 100) != 0) return std::string("chown: ") + std::strerror(errno);
    if (::setxattr(path.c_str(), "trusted.lumikett", "root's", 6, 0) != 0) {
      return std::string("trusted.lumikett: ") + std::strerror(errno);
    }
  }
  return "";
}

// An empty list means that the kind has no failures to try. A kind not named here falls through to
// the general list at the end, and only read and write get the partial moves.
std::vector<int> FailuresFor(const std::string& kind) {
  if (kind == "close") return {};
  if (kind == "open") return {EIO, EINTR, EAGAIN, EACCES, ENOSPC, EDQUOT};
  if (kind == "read") return {EIO, EINTR, EAGAIN, kShortMove, kOneByteMove};
  if (kind == "write") return {EIO, EINTR, EAGAIN, ENOSPC, EDQUOT, kShortMove, kOneByteMove};
  if (kind == "fsync") return {EIO, EINTR, EAGAIN, ENOSPC, EDQUOT};
  if (kind == "setxattr") return {EIO, EINTR, EACCES, EPERM, ENOSPC, EDQUOT, EOPNOTSUPP};
  if (kind == "fchown") return {EIO, EINTR, EPERM};
  return {EIO, EINTR, EAGAIN, EACCES};
}

std::string FailureName(int failure) {
  switch (failure) {
    // The two partial moves are negative and errno numbers are positive, so both can share one int
    // without clashing.
    case kShortMove: return "short";
    case kOneByteMove: return "one byte";
    case EIO: return "EIO";
    case EINTR: return "EINTR";
    case EAGAIN: return "EAGAIN";
    case EACCES: return "EACCES";
    case EPERM: return "EPERM";
    case ENOSPC: return "ENOSPC";
    case EDQUOT: return "EDQUOT";
    case EOPNOTSUPP: return "EOPNOTSUPP";
    default: return std::to_string(failure);
  }
}

// Joins the point and the failure with a colon: point 7 with errno 5 gives "7:5". The partial
// moves use the words from fault_plan, since their negative values mean something only in these
// tests.
std::string FailurePlan(std::size_t point, int failure) {
  const std::string at = std::to_string(point) + ":";
  if (failure == kShortMove) return at + fault_plan::kShort;
  if (failure == kOneByteMove) return at + fault_plan::kOneByte;
  return at + std::to_string(failure);
}

CleanUp CleanUpCalls(const std::vector<Call>& calls, const std::string& stale) {
  CleanUp clean_up{stale};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].object != stale) continue;
    // An end of 0 means that no call on the file has been seen yet, since any match sets it to at
    // least 1. Matches at 5 and 8 give [5, 9), and calls on other objects in between belong to the
    // range too.
    if (clean_up.end == 0) clean_up.first = i;
    clean_up.end = i + 1;
  }
  // Listing the folder is the clean-up's first call, whether or not it finds anything.
  for (std::size_t i = clean_up.first; i-- > 0;) {
    // Walks back to the nearest opening of the folder: with the first match at 5 and that open at
    // 3, the range becomes [3, 9). When nothing matched, first is 0 and the loop does not run, so
    // the range stays empty.
    if (calls[i].kind == "open" && calls[i].object == ".") {
      clean_up.first = i;
      break;
    }
  }
  return clean_up;
}

// The rules build on one another: the kind of failure sets the base, the call may add a warning,
// and the clean-up range comes last because it overrides must_succeed. The default clean_up is the
// empty range [0, 0), which no index falls in.
Expectation Expect(const Call& call, int failure, std::size_t index, std::size_t placed, const CleanUp& clean_up) {
  Expectation expectation;
  expectation.must_succeed = failure == EINTR || failure == kShortMove || failure == kOneByteMove;
  if (call.kind == "fchown" && failure == EPERM) expectation.warning = "owner";
  // Only these namespaces may be lost with a warning, and only when permission is refused: EPERM
  // on "trusted.lumikett" expects a warning with that name, while ENOSPC on it, or EPERM on
  // "user.lumikett", expects none.
  const bool root_only = StartsWith(call.detail, "trusted.") || StartsWith(call.detail, "security.");
  if (call.kind == "setxattr" && root_only && (failure == EPERM || failure == EACCES))
    expectation.warning = call.detail;
  // The folder's sync counts as optional only after the placing call. EINTR is left out because
  // the call is to be retried, which leaves nothing to warn about.
  if (call.kind == "fsync" && call.object == "." && placed != std::string::npos && index > placed && failure != EINTR) {
    expectation.warning = "folder sync";
  }
  if (index >= clean_up.first && index < clean_up.end) {
    expectation.must_succeed = true;
    if (failure != EINTR) expectation.may_leave = clean_up.stale;
  }
  return expectation;
}

std::size_t PlacingCall(const std::vector<Call>& calls, const std::string& out_name) {
  std::size_t placed = std::string::npos;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    // The last successful call wins, and failed ones are passed over: a refused link at 9 followed
    // by a good rename at 12 gives 12.
    if ((call.kind == "link" || call.kind == "rename") && call.detail == out_name && call.outcome == "ok") placed = i;
  }
  return placed;
}

std::string SyncProblems(const std::vector<Call>& calls, const std::string& out_name) {
  const std::size_t placed = PlacingCall(calls, out_name);
  if (placed == std::string::npos) return "no call put the new file in place";
  bool file_synced = false, folder_synced = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Only a sync that succeeded counts, so an injected failure satisfies the check only if a
    // later retry is logged as ok on the same side of the placing call.
    if (calls[i].kind != "fsync" || calls[i].outcome != "ok") continue;
    if (i < placed && calls[i].object != ".") file_synced = true;
    if (i > placed && calls[i].object == ".") folder_synced = true;
  }
  std::string problems;
  if (!file_synced) problems += "the new file is not synced before it gets its name; ";
  if (!folder_synced) problems += "the folder is not synced once the file is in place; ";
  return problems;
}

std::string InheritedDescriptors(const std::vector<Call>& calls) {
  std::string problems;
  for (const Call& call : calls) {
    // A failed open is skipped because it leaves no descriptor to inherit.
    if (call.kind == "open" && call.outcome == "ok" && call.detail != "cloexec") {
      problems += call.object + " is opened without O_CLOEXEC; ";
    }
  }
  return problems;
}

// A difference in existence ends the comparison, as the other fields then mean nothing, and two
// missing files are alike. may_differ set to "owner" excuses both owner and group; any other value
// excuses the absence of the attribute with that name.
std::string Difference(const FileState& got, const FileState& want, bool compare_bytes, bool compare_inode,
                       const std::string& may_differ) {
  std::ostringstream out;
  if (got.exists != want.exists) {
    out << (got.exists ? "there is a file" : "there is no file") << ", want " << (want.exists ? "one" : "none");
    return out.str();
  }
  if (!got.exists) return "";
  if (compare_bytes && got.bytes != want.bytes) {
    // Ends as the length of the common prefix: "abc" against "abd" gives 2, and "abc" against
    // "abcde" gives 3.
    std::size_t at = 0;
    while (at < got.bytes.size() && at < want.bytes.size() && got.bytes[at] == want.bytes[at]) ++at;
    out << "bytes differ from offset " << at << " (" << got.bytes.size() << " bytes, want " << want.bytes.size()
        << "); ";
  }
  if (compare_inode && got.inode != want.inode) out << "another inode; ";
  // The mode includes the file type, so a regular file with 0640 prints as 100640. The stream must
  // go back to decimal, or the owner numbers that follow would print in octal.
  if (got.mode != want.mode) out << std::oct << "mode " << got.mode << ", want " << want.mode << std::dec << "; ";
  if (may_differ != "owner" && (got.owner != want.owner || got.group != want.group)) {
    out << "owner " << got.owner << ":" << got.group << ", want " << want.owner << ":" << want.group << "; ";
  }
  for (const auto& [name, value] : want.attributes) {
    const auto found = got.attributes.find(name);
    if (found == got.attributes.end()) {
      // Only absence is excused: an allowed attribute that is present with another value is still
      // reported as changed.
      if (name != may_differ) out << "attribute " << name << " missing; ";
    } else if (found->second != value) {
      out << "attribute " << name << " changed; ";
    }
  }
  // The loop above walks only the wanted names, so a second pass is needed to find attributes that
  // should not be there.
  for (const auto& [name, value] : got.attributes) {
    if (want.attributes.count(name) == 0) out << "attribute " << name << " added; ";
  }
  return out.str();
}

std::string Reached(const std::vector<Call>& calls, const Call& call, std::size_t index) {
  // The kind is compared as well as the index, because a run that took another path could have a
  // different call at the same place.
  if (calls.size() <= index || calls[index].kind != call.kind || calls[index].outcome.rfind("injected", 0) != 0) {
    return "the run did not reach the point (it made " + std::to_string(calls.size()) + " calls)";
  }
  return "";
}

std::string SavedAsNormal(const FileState& out, const FileState& normal, const FileState& kept,
                          const std::string& may_differ) {
  // The inode is left out because two runs create two different files.
  if (const std::string wrong = Difference(out, normal, true, false, may_differ); !wrong.empty()) {
    return "saved, but OUT is not what a normal run makes: " + wrong;
  }
  // Catches a trait that the normal run loses too, which the first comparison cannot see. Bytes
  // are left out because the save is meant to replace them.
  if (const std::string lost = Difference(out, kept, false, false, may_differ); !lost.empty()) {
    return "saved, but OUT lost what the old file kept: " + lost;
  }
  return "";
}

std::string LeftAsBefore(const std::vector<std::string>& entries, const std::vector<std::string>& before,
                         const FileState& out, const FileState& out_before) {
  // The vectors are compared in order, so both listings must be sorted alike.
  if (entries != before) return "failed, but the folder does not hold what it held before";
  // Comparing the inode as well means that a replacement with identical bytes still counts as a
  // change.
  if (const std::string changed = Difference(out, out_before, true, true); !changed.empty()) {
    return "failed, but OUT changed: " + changed;
  }
  return "";
}

// The rows are printed when the object is destroyed, so its lifetime must span all the counting.
// They come out sorted by kind, and a kind never counted has no row.
Tally::~Tally() {
  std::ostringstream table;
  for (const auto& [kind, counts] : rows_) {
    table << scenario_ << "\t" << kind << "\t" << counts.first << "\t" << counts.second << "\n";
  }
  std::fputs(table.str().c_str(), stdout);
  // A run that gathers the whole table names a file to add its rows to.
  if (const char* path = std::getenv("LUMIKETT_FAULTS_TABLE")) {
    std::ofstream(path, std::ios::app) << table.str();
  }
}

void Tally::Count(const std::string& kind, bool held) {
  // The first use of a kind creates its row with both counts at zero. The names are references, so
  // the increments land in the map.
  auto& [tried, kept] = rows_[kind];
  ++tried;
  if (held) ++kept;
}

int RunUnderShim(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& plan, std::string& errors, const std::string& scratch) {
  const std::string errors_path = scratch + "/errors";
  std::vector<std::string> environment;
  std::string sanitizer_options = "verify_asan_link_order=0";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Drops any preload or plan inherited from the test's own environment, so that the child sees
    // only the shim and the variables in plan.
    if (StartsWith(text, "LD_PRELOAD=") || StartsWith(text, "LUMIKETT_FAULTS_")) continue;
    // The shim stands in front of the sanitizers' runtime, which asks to come first.
    if (StartsWith(text, "ASAN_OPTIONS=")) {
      // 13 is the length of "ASAN_OPTIONS=". The caller's options are kept in front:
      // "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
      sanitizer_options = text.substr(13) + ":" + sanitizer_options;
      continue;
    }
    environment.push_back(text);
  }
  environment.push_back("ASAN_OPTIONS=" + sanitizer_options);
  environment.push_back(std::string("LD_PRELOAD=") + LUMIKETT_FAULT_SHIM);
  for (const std::string& variable : plan) environment.push_back(variable);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The pointers are taken only once environment is complete, because a later push_back could move
  // the strings and leave them dangling.
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // The argument and environment arrays are built before the fork, so the child only makes system
  // calls. It leaves through _exit, which does not flush the stdio buffers copied from the parent.
  const int pid = ::fork();
  if (pid == 0) {
    // The original descriptors close at the exec, while the copies dup2 makes on 1 and 2 stay
    // open, so the program starts without extra descriptors. Standard output is discarded.
    const int error_fd = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Exit status 126 means the redirection failed, and 127 below means the program could not be
    // started.
    if (error_fd < 0 || null_fd < 0 || ::dup2(error_fd, 2) < 0 || ::dup2(null_fd, 1) < 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  // On this return errors keeps whatever the caller had in it.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  const Bytes text = testing_support::ReadFileBytes(errors_path);
  errors.assign(text.begin(), text.end());
  // A program ended by signal 6 gives 134.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A final newline adds no empty line, but empty lines in the middle are kept: "a\n\nb\n" gives
// "a", "" and "b". An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace fault_sweep
