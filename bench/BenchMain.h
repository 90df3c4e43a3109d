#pragma once

// The benchmark programs share one main(): a QApplication (offscreen unless a
// platform is set) around Google Benchmark. A program that needs more set-up
// before the runs defines benchPrepare().
void benchPrepare();
