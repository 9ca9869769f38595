// How a helper of the Qt tests fails. QVERIFY inside a helper returns from the helper only,
// and the test that called it goes on in a broken state; so a helper records what failed,
// where, and returns false, and the test checks it: QVERIFY(fixture.Show()).
#pragma once

#include <QString>
#include <QTest>

#include <source_location>

namespace ui_test {

// Records `why` as the running test's failure at the helper's line, and returns false.
[[nodiscard]] inline bool Fail(const QString& why, std::source_location where = std::source_location::current()) {
  QTest::qFail(qPrintable(why), where.file_name(), static_cast<int>(where.line()));
  return false;
}

}  // namespace ui_test
