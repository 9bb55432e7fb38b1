#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VelGui
{

/** Where the top picture of an atlas file lies: the asset generator writes
    the interface's atlases as DDS files of 32-bit pixels (red, green, blue,
    alpha in memory, as the driver keeps a texture; blue first in older
    files) with their smaller levels after the top one. */
struct PlainDds
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t offset = 0; ///< of the top level's first pixel in the file
    bool redFirst = false;  ///< red, green, blue, alpha in memory; else blue, green, red, alpha
};

/** Whether the bytes are such a file, whole as far as the top level goes:
    its header, its pixel format and the top level's bytes. Anything else
    (compressed, another layout of pixels, a cube, a volume, cut short) is
    no plain DDS and is left to the engine's own reading. */
bool readPlainDds(const unsigned char* bytes, std::size_t size, PlainDds& dds);

/** Makes the atlas texture of that name, when the engine's resources hold
    it as a plain DDS file in a folder, a texture that uploads its top level
    straight from the file mapped into memory when it is first drawn: no
    copy of the file and none of its pixels on the way, as the interface
    draws its atlases without smaller levels. False, changing nothing, when
    the texture exists already or the file is none such: the engine then
    reads it as any texture. Main thread only. */
bool adoptAtlasTexture(const std::string& textureName);

} // namespace VelGui
