/*
 * Compares the completed rows with the image's height and, at say 40 of 100, sets the filled
 * kEndedEarly sentence into the kWarning line.
 */
#include "app/early_end.h"

#include "app/texts.h"

namespace app {

void WarnIfEndedEarly(const std::string& input, const gif::GifReadResult& read, std::ostream& errors) {
  if (read.rows_complete >= read.height) return;
  const std::string ended =
      Line(LineId::kEndedEarly, {input, std::to_string(read.rows_complete), std::to_string(read.height)});
  errors << Line(LineId::kWarning, {ended}) << "\n";
}

}  // namespace app
