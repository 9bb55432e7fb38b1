// The benchmarks' main: the benchmark library's own, after the start that
// puts the heap on huge pages as the game's main does, so that a benchmark
// times the game's code as the game runs it.

#include "platform/Desktop.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    Desktop::startWithHeapOnHugePages(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
