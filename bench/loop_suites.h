#pragma once

// The guest loops of the benchmark, each an annotated one-case suite in
// bench/loops/ (assembled into the build tree), run through the test
// runner's fixture: the case's inputs before every run, its expected
// outputs checked after the first.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace cvr::bench {

// Runs the case of bench/loops/`name`.s once per iteration.
void RunLoopSuite(benchmark::State& state, const char* name);

// The REGISTER_IN value of `reg` ("r5") of that case, so that a native twin
// does the same work, read as the runner reads it; 0 (with the state marked
// as an error) when the suite or the register is missing.
uint64_t LoopInput(benchmark::State& state, const char* name, const char* reg);

}  // namespace cvr::bench
