// Writes the screen fader's cover: fadegen <output .dds>, a small opaque
// black image (uncompressed 32-bit DDS, which the engine reads without a
// codec plug-in); the fader drives its transparency.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
void put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xff));
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fadegen <output .dds>\n");
        return 2;
    }
    const std::uint32_t size = 8;
    std::vector<unsigned char> file = {'D', 'D', 'S', ' '};
    put32(file, 124);                            // header size
    put32(file, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    put32(file, size);                           // height
    put32(file, size);                           // width
    put32(file, size * 4);                       // pitch
    put32(file, 0);                              // depth
    put32(file, 0);                              // mip maps
    for (int i = 0; i < 11; ++i)
        put32(file, 0);
    put32(file, 32);         // pixel format size
    put32(file, 0x40 | 0x1); // RGB with alpha
    put32(file, 0);          // no four-cc
    put32(file, 32);         // bits per pixel
    put32(file, 0x00ff0000);
    put32(file, 0x0000ff00);
    put32(file, 0x000000ff);
    put32(file, 0xff000000);
    put32(file, 0x1000); // a texture
    for (int i = 0; i < 4; ++i)
        put32(file, 0);
    for (std::uint32_t i = 0; i < size * size; ++i)
        put32(file, 0xff000000); // opaque black

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
    {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !ok)
    {
        std::fprintf(stderr, "fadegen: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
