#pragma once
// main() of a browsing test binary: a Qt application and the program's
// application object, so that errors escaping a control are reported
// through its error box (answered by the tests' recorder).

#include <QApplication>
#include <QtTest>

#include "ui/TApplication.h"

namespace browsing_test {

template <typename Tests>
int RunTests(int argc, char** argv) {
  QApplication qt(argc, argv);
  ui::TApplication application;
  ui::Application = &application;
  application.Initialize();
  Tests tests;
  const int failed = QTest::qExec(&tests, argc, argv);
  ui::Application = nullptr;
  return failed;
}

}  // namespace browsing_test
