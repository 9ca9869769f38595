// A Qt Test main that sets the application up exactly as the program does.
#pragma once

#include <QApplication>
#include <QTest>

#include "ui/application.h"

#define LUMIKETT_UI_TEST_MAIN(TestClass)    \
  int main(int argc, char* argv[]) {        \
    ui::PrepareEnvironment(argc, argv);     \
    QApplication application(argc, argv);   \
    ui::Session session(application);       \
    TestClass test;                         \
    return QTest::qExec(&test, argc, argv); \
  }
