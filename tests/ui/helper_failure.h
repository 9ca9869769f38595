// How a helper of the Qt tests fails. QVERIFY inside a helper returns from the helper only,
// and the test that called it goes on in a broken state; so a helper records what failed,
// where, and returns false, and the test checks it: QVERIFY(fixture.Show()).
#pragma once

#include <QString>
#include <QTest>

namespace ui_test {

// Records `why` as the running test's failure at the helper's line, and returns false. The
// builtins, not std::source_location: clang-tidy 14, which checks the names, cannot read
// GCC 12's <source_location>.
[[nodiscard]] inline bool Fail(const QString& why, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  QTest::qFail(qPrintable(why), file, line);
  return false;
}

}  // namespace ui_test
