#pragma once

#include <string>

namespace OrvalenTest
{

/** Writes a silent mono 16-bit PCM WAV file of exactly the given length
    (8000 samples a second); creates no folders. */
void writeSilentWav(const std::string& path, long milliseconds);

} // namespace OrvalenTest
