#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** What every fuzz target of the game's data readers shares. Each target
    hands the fuzzer's bytes to one reader as the file it reads and checks
    that the reader ends in one of two ways: it uses the data, or it throws
    QOR::Exception. A crash, a hang, a failed assertion or any other
    exception is a finding. */
namespace FuzzSupport
{

/** Once per process: a log that writes nowhere (unless the process made one
    already), so that refusals cost no output, and failed assertions that
    abort, so that both the fuzzer and the corpus driver see them as
    crashes. */
void init();

/// Writes the bytes to this process's scratch file of the given name and answers its path.
std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

/** Once per process: the engine without a window (software buffers, an
    initialised material manager) and a quiet engine log. */
void headlessOgre();

/** Writes the bytes as a file of this process's scratch resource folder
    of the group (the default group when none is named), a location of that
    group, and lets the group see it. The group must exist. */
void writeScratchResource(const std::string& name, const std::uint8_t* data, std::size_t size,
                          const std::string& group = "");

/// A fault the reader let through: says what on the error stream and aborts, so that both the fuzzer and the corpus driver see a crash.
[[noreturn]] void finding(const char* what);
/// A finding when the fault holds.
void findingIf(bool fault, const char* what);

/// Runs the reader; a QOR::Exception is an accepted refusal, anything else escapes as a finding.
template <class Reader>
void expectUsedOrRefused(Reader&& reader);

} // namespace FuzzSupport

#include "qor/QorException.h"

template <class Reader>
void FuzzSupport::expectUsedOrRefused(Reader&& reader)
{
    try
    {
        reader();
    }
    catch (const QOR::Exception&)
    {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
