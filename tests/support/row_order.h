// Picture rows in the order a GIF stores them: top to bottom, or the four interlace passes.
// The tests' own statement of it, kept apart from the codec's so that it checks the codec.
#pragma once

#include <vector>

namespace testing_support {

// Row numbers, top row 0, in stored order.
std::vector<int> StoredRowOrder(int height, bool interlaced);

}  // namespace testing_support
