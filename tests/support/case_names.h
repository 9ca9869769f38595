// Names for the rows of a parameterised suite, made from the text that says what each row
// is, so that a failure and `ctest -R` name the case rather than "/7" or its bytes.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// `text` as a test name may be spelled: every run of characters other than ASCII letters and
// digits becomes one underscore, and none is left at either end ("1x1 pixel 5: codes 256, 5"
// → "1x1_pixel_5_codes_256_5").
std::string CaseName(std::string_view text);

}  // namespace testing_support
