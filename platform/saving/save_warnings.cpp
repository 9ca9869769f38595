/*
 * Turns what a successful save had to give up into readable sentences, ordered owner, attributes,
 * folder sync; with no warnings the list is empty.
 */
#include "platform/saving/save_warnings.h"

namespace platform {

std::vector<std::string> DescribeSaveWarnings(const SaveWarnings& warnings, const std::string& path) {
  std::vector<std::string> lines;
  const std::string file = "'" + path + "'";
  if (warnings.owner_error) {
    lines.push_back(file + " is saved, but not with its old owner and group (" +
                    DescribeFileError(warnings.owner_error) + "): it is yours now");
  }
  // One line per attribute, all quoting the single stored error, which is the first refusal's; two
  // attributes left out plus a failed folder sync give three lines.
  for (const std::string& name : warnings.attributes_left) {
    lines.push_back(file + " is saved without its attribute " + name + " (" +
                    DescribeFileError(warnings.attributes_error) + "): only root may set it");
  }
  if (warnings.folder_sync_error) {
    lines.push_back(file + " is saved, but its folder could not be synced (" +
                    DescribeFileError(warnings.folder_sync_error) + "): the new file may not survive a crash");
  }
  return lines;
}

}  // namespace platform
