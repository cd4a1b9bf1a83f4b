#pragma once

// The entry point of a bench that drives the window: Qt's offscreen platform unless the
// environment names another, then every benchmark the command line selects.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "ProjectFonts.h"

inline int runWindowBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  useProjectFonts();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
