#pragma once

namespace app {

// Makes a failed write to standard output a failure of the program, however the program
// ends (a return from main, or a call of exit() from anywhere): at exit the
// stream is flushed and closed, and when that or an earlier write failed, one line goes to
// standard error and the exit status becomes 1. Nothing is said when nothing was written
// and standard output was closed to begin with. A standard descriptor closed at the start
// stays taken, so that no file the program opens becomes its standard output.
void FailOnStandardOutputErrors();

}  // namespace app
