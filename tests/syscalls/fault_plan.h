// How a test tells the fault shim (fault_shim.cpp) what to do, through the environment of
// the process it is preloaded into: which folder's files to watch, where to log each call
// made on them, and which one call to fail. Shared by the shim and the tests.
#pragma once

namespace fault_plan {

// The folder whose files are watched: a call counts when a path it names lies in it, or a
// descriptor it takes was opened there. Only the main thread's calls count, so that a
// helper thread of Qt's (a file dialog lists folders on one) cannot make a run differ.
inline constexpr const char kFolder[] = "LUMIKETT_FAULTS_FOLDER";
// A file each counted call appends one line to, four fields apart by tabs:
//   KIND  OBJECT  DETAIL  OUTCOME
// KIND is the family of the call (open, stat, read, write, fsync, setxattr, rename...);
// OBJECT the name in the folder ("." for the folder itself, "(unnamed)" for an O_TMPFILE);
// DETAIL the attribute's name of an xattr call, the new name of a link or a rename,
// "cloexec" for an open that asked for O_CLOEXEC, else empty; OUTCOME "ok", "failed ERRNO", or "injected HOW" for the
// call the plan failed.
inline constexpr const char kLog[] = "LUMIKETT_FAULTS_LOG";
// "N:HOW": the N-th counted call (from 1) fails. HOW is an errno number, "short": a read or
// write of more than one byte then moves only half of what it was asked for, or "byte": it
// moves one byte, less than any caller that asked for more can make do with.
inline constexpr const char kFail[] = "LUMIKETT_FAULTS_FAIL";
inline constexpr const char kShort[] = "short";
inline constexpr const char kOneByte[] = "byte";
// "1": every O_TMPFILE open in the folder fails with EOPNOTSUPP, as on a file system that
// cannot make unnamed files.
inline constexpr const char kNoUnnamedFiles[] = "LUMIKETT_FAULTS_NO_TMPFILE";

// A process that has the shim loaded finds this function; calling it reads the environment
// again and starts counting from 0 (a test that runs the window in its own process).
inline constexpr const char kReloadFunction[] = "lumikett_faults_reload";

}  // namespace fault_plan
