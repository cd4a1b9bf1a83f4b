// The shell's tests run inside one QApplication on Qt's offscreen platform.

#include <gtest/gtest.h>
#include <QApplication>

#include "ProjectFonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  useProjectFonts();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
