// A Qt Test main that sets the application up exactly as the program does.
#pragma once

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "ui/application.h"

// Qt 6.4's Wayland plugin can wait for ever at the end of a process, in its display's
// destructor, for its event thread to come out of a read; a suite run on Wayland ends before
// that, once its results are written.
#define LUMIKETT_UI_TEST_MAIN(TestClass)                                        \
  int main(int argc, char* argv[]) {                                            \
    ui::PrepareEnvironment(argc, argv);                                         \
    QApplication application(argc, argv);                                       \
    ui::Session session(application);                                           \
    TestClass test;                                                             \
    const int failed = QTest::qExec(&test, argc, argv);                         \
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) { \
      std::fflush(nullptr);                                                     \
      std::_Exit(failed);                                                       \
    }                                                                           \
    return failed;                                                              \
  }
