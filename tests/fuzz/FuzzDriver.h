#pragma once

#include <cstddef>
#include <cstdint>

/** The program that replays the fuzz targets' corpora as tests, without the
    fuzzing engine: every target is compiled into it under a name of its own,
    and the first argument picks the one to run. */
namespace FuzzDriver
{

/// One fuzz target: its name (as in tests/fuzz/corpus/<name>/) and its entry point.
struct Target
{
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

/// Every target of the program, in the order they are listed in the build.
extern const Target kTargets[];
extern const std::size_t kTargetCount;

/** The file name of the case being replayed, for a target that holds some
    of its stored cases to more than being read or refused; empty outside
    a replay. */
const char* currentCaseName();

} // namespace FuzzDriver
