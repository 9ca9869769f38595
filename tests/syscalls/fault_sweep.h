// What the system-call fault tests share: the calls a run made (the shim's log), the state of
// a file besides its bytes, which failures each kind of call is tried with and what the
// program must make of each, and the table of points tried and held.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/code_packer.h"
#include "tests/support/corpus.h"

namespace fault_sweep {

using testing_support::Bytes;

// One counted call, as the shim logged it (fault_plan.h).
struct Call {
  std::string kind;
  std::string object;
  std::string detail;
  std::string outcome;
};

std::vector<Call> ReadLog(const std::string& path);

// A file as a failed save must leave it and a good one keep it: its bytes, its inode, its
// mode and owner, and every extended attribute (the POSIX ACL is system.posix_acl_access).
struct FileState {
  bool exists = false;
  Bytes bytes;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::map<std::string, std::string> attributes;
};

FileState StateOf(const std::string& path);

// Makes `path` an old file that keeps much: a user. attribute, as root the owner
// nobody:users and a trusted. attribute, and either an ACL whose mask shows in the group
// bits (mode 0640; group::---, a named user rw-, mask rw-) or none and mode 0604, which
// only the mode's own copy gives the new file (an ACL sets the mode bits itself).
enum class Permissions { kAcl, kModeOnly };
// Returns "" or what could not be set.
std::string GiveTraits(const std::string& path, Permissions permissions);

// How a point of a kind is failed: errno numbers, kShortMove for a read or write that
// moves half of what it was asked for, and kOneByteMove for one that moves a single byte.
// Half a buffer is often still more than its caller takes from it; one byte is less than any
// caller that asked for more goes on to use, as a network or FUSE file system, or /proc,
// may return in the middle of a file.
inline constexpr int kShortMove = -1;
inline constexpr int kOneByteMove = -2;
std::vector<int> FailuresFor(const std::string& kind);
std::string FailureName(int failure);                     // "EIO", "short", ...
std::string FailurePlan(std::size_t point, int failure);  // the shim's LUMIKETT_FAULTS_FAIL

// What a run must make of a failed call, as the program describes its saving and reading.
struct Expectation {
  // EINTR and a short move are retried or completed: the run ends as the normal run did.
  // Whatever fails in the clean-up of a stale temporary file, the save goes on.
  bool must_succeed = false;
  // The call's failure costs the new file one thing that the program may do without, and
  // says so: "owner" (fchown refused), an attribute's name (one only root may set), or
  // "folder sync" (the folder's fsync once the file is in place). Empty for none.
  std::string warning;
  // A file the run may leave in the folder where the normal run removed it: the stale
  // temporary file whose clean-up the failure stopped. EINTR must not stop it.
  std::string may_leave;
};

// The calls that clean up `stale`, a temporary file a killed save left beside OUT: from the
// open of the folder's listing to the last call on the file, [first, end); none when the
// run made no call on it.
struct CleanUp {
  std::string stale;
  std::size_t first = 0;
  std::size_t end = 0;
};
CleanUp CleanUpCalls(const std::vector<Call>& calls, const std::string& stale);

// `placed` is the index of the call that put the new file in place, or npos.
Expectation Expect(const Call& call, int failure, std::size_t index, std::size_t placed, const CleanUp& clean_up = {});

// The index of the link or rename that gave the new file OUT's name, or npos.
std::size_t PlacingCall(const std::vector<Call>& calls, const std::string& out_name);
// "" when the file was synced before it got its name and the folder after; else what is missing.
std::string SyncProblems(const std::vector<Call>& calls, const std::string& out_name);
// "" when every file the run opened in the folder was opened with O_CLOEXEC: a descriptor a
// program started meanwhile inherits would hold the lock on it past the save.
std::string InheritedDescriptors(const std::vector<Call>& calls);

// How a file's state differs from the one wanted: "" when alike. Bytes and inode are
// compared only when asked; `may_differ` names what a warned run was allowed to lose.
std::string Difference(const FileState& got, const FileState& want, bool compare_bytes, bool compare_inode,
                       const std::string& may_differ = "");

// What a run failed at the call `index`, of the kind of `call`, must show; "" when it does.
// Whether the run reached the call and the failure was injected there.
std::string Reached(const std::vector<Call>& calls, const Call& call, std::size_t index);
// Whether a run that saved made OUT as a normal run does, and kept what the old file
// kept but `may_differ`.
std::string SavedAsNormal(const FileState& out, const FileState& normal, const FileState& kept,
                          const std::string& may_differ);
// Whether a run that failed left the folder holding `before` and OUT as it was.
std::string LeftAsBefore(const std::vector<std::string>& entries, const std::vector<std::string>& before,
                         const FileState& out, const FileState& out_before);

// Points tried and held, per kind of call; printed as the closing table.
class Tally {
 public:
  explicit Tally(std::string scenario) : scenario_(std::move(scenario)) {}
  ~Tally();
  void Count(const std::string& kind, bool held);

 private:
  std::string scenario_;
  std::map<std::string, std::pair<int, int>> rows_;  // kind: tried, held
};

// Runs `program` with `arguments` under the shim with the plan's variables (name=value),
// standard error in `errors`. Returns the exit status (128 + n after signal n).
int RunUnderShim(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& plan, std::string& errors, const std::string& scratch);

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string& text);

}  // namespace fault_sweep
