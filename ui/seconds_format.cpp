/*
 * Rounds through QString's fixed-point output first, then inserts the locale's separators by hand.
 */
#include "ui/seconds_format.h"

namespace ui {

QString FormatSeconds(float seconds, const QLocale& locale) {
  // "1234.5000": ASCII digits, rounded to four decimals, no grouping yet.
  const QString plain = QString::number(static_cast<double>(seconds), 'f', 4);
  const qsizetype point = plain.indexOf(u'.');
  const QString integer = plain.left(point);

  QString grouped;
  for (qsizetype i = 0; i < integer.size(); ++i) {
    // For "1234", i = 1 leaves three digits, giving "1", separator, "234"; i > 0 keeps "123" from
    // starting with one.
    if (i > 0 && (integer.size() - i) % 3 == 0) grouped += locale.groupSeparator();
    grouped += integer[i];
  }
  return grouped + locale.decimalPoint() + plain.mid(point + 1);
}

}  // namespace ui
