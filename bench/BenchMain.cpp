/*
 * Builds the Qt application before anything else, then hands the command line to Google Benchmark
 * and runs what it selects.
 */
#include "BenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Weak, so a program that defines its own benchPrepare replaces this empty default at link time.
__attribute__((weak)) void benchPrepare() {}

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchPrepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
