/*
 * Writes a silent WAV file of a given length: a 44-byte header, then zeroed 16-bit mono samples.
 * Numbers go out byte by byte, lowest first, as RIFF wants them whatever the machine's own order.
 */
#include "tests/support/SoundFiles.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace OrvalenTest
{

namespace
{
const std::uint32_t kRate = 8000;

void put32(std::ofstream& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                           static_cast<char>((value >> 16) & 0xff), static_cast<char>((value >> 24) & 0xff)};
    out.write(bytes, 4);
}

void put16(std::ofstream& out, std::uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
    out.write(bytes, 2);
}
}

void writeSilentWav(const std::string& path, long milliseconds)
{
    // Multiplying before dividing keeps lengths under a second: 250 ms give 2000 frames, so 4000
    // data bytes. The 32-bit product holds up to 536870 ms.
    const std::uint32_t frames = static_cast<std::uint32_t>(milliseconds) * kRate / 1000;
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(path.c_str(), std::ios::binary);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write("RIFF", 4);
    // Counts what follows this field: 36 more header bytes and the samples, 4036 for 250 ms.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    const std::vector<char> silence(dataBytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

} // namespace OrvalenTest
