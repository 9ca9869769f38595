#pragma once

#include <QLocale>
#include <QString>

namespace ui {

// Elapsed seconds as the timing messages show them: at least one integer digit, the integer
// digits grouped by threes, exactly four decimals, rounded ("#,###,##0.0000"). Separators
// are the locale's; grouping is on even where the locale would omit it (as the C locale
// does). The seconds come from a monotonic clock, so they are never negative.
QString FormatSeconds(float seconds, const QLocale& locale = QLocale());

}  // namespace ui
