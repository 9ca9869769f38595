#pragma once

#include <ostream>
#include <string>

namespace app {

// `lumikett encode IN OUT.gif`: reads a GIF with Lumikett's reader into a backing image
// exactly as Load GIF does, and any other picture (or a GIF that reader makes no picture of)
// with Qt's image reader exactly as Open does, then saves that exactly as Save GIF does.
// Returns the exit status; on failure one line goes to `errors` and OUT is neither created
// nor changed.
int RunEncodeCommand(const std::string& input, const std::string& output, std::ostream& errors);

}  // namespace app
