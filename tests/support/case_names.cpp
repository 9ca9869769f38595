/*
 * Keeps ASCII letters and digits, remembering a gap instead of writing it at once, so trailing
 * punctuation never yields an underscore.
 */
#include "tests/support/case_names.h"

namespace testing_support {

std::string CaseName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (const char c : text) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!kept) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += c;
  }
  return name;
}

}  // namespace testing_support
