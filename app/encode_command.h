#pragma once

#include <ostream>
#include <string>

namespace app {

// `lumikett encode IN OUT.gif`: reads IN with Qt's image reader and paints it into a backing
// image exactly as Open does, then saves that exactly as Save GIF does. Returns the exit
// status; on failure one line goes to `errors` and OUT is neither created nor changed.
int RunEncodeCommand(const std::string& input, const std::string& output, std::ostream& errors);

}  // namespace app
