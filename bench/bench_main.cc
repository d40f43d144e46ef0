// Google Benchmark takes its own flags first; the rest are the program's
// (--enable_haswell_instructions and the other translation flags).

#include <benchmark/benchmark.h>
#include <gflags/gflags.h>

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  gflags::ParseCommandLineFlags(&argc, &argv, true);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
