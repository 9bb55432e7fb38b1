#include "tools/assetgen/Canvas.h"

#include <cmath>
#include <fstream>

namespace AssetGen
{

namespace
{
const int kSamplesPerAxis = 4;

const uint8_t kTgaTrueColour = 2;
const uint8_t kTgaBitsPerPixel = 32;
const uint8_t kTgaAlphaBits = 8;
const uint8_t kTgaTopLeftOrigin = 0x20;
const size_t kTgaHeaderSize = 18;

uint8_t mix(uint8_t under, uint8_t over, double amount)
{
    return static_cast<uint8_t>(std::lround(under + (over - under) * amount));
}

void putShort(std::vector<uint8_t>& bytes, size_t at, int value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xff);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}
} // namespace

Canvas::Canvas(int width, int height, const Colour& background)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * static_cast<size_t>(height), background)
{
}

void Canvas::fill(const Shape& shape, const Colour& colour)
{
    const int samples = kSamplesPerAxis * kSamplesPerAxis;
    for (int y = 0; y < mHeight; ++y)
    {
        for (int x = 0; x < mWidth; ++x)
        {
            int inside = 0;
            for (int sy = 0; sy < kSamplesPerAxis; ++sy)
            {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx)
                {
                    const double u = (x + (sx + 0.5) / kSamplesPerAxis) / mWidth;
                    const double v = (y + (sy + 0.5) / kSamplesPerAxis) / mHeight;
                    if (shape(u, v))
                        ++inside;
                }
            }
            if (inside)
                blend(x, y, colour, static_cast<double>(inside) / samples);
        }
    }
}

void Canvas::paint(const std::function<Colour(double u, double v)>& colourAt)
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            set(x, y, colourAt((x + 0.5) / mWidth, (y + 0.5) / mHeight));
}

void Canvas::blend(int x, int y, const Colour& colour, double coverage)
{
    Colour& pixel = mPixels[index(x, y)];
    const double amount = coverage * colour.a / 255.0;
    pixel.r = mix(pixel.r, colour.r, amount);
    pixel.g = mix(pixel.g, colour.g, amount);
    pixel.b = mix(pixel.b, colour.b, amount);
    pixel.a = mix(pixel.a, 255, amount);
}

bool writeTga(const Canvas& canvas, const std::string& path)
{
    std::vector<uint8_t> bytes(kTgaHeaderSize, 0);
    bytes[2] = kTgaTrueColour;
    putShort(bytes, 12, canvas.width());
    putShort(bytes, 14, canvas.height());
    bytes[16] = kTgaBitsPerPixel;
    bytes[17] = kTgaAlphaBits | kTgaTopLeftOrigin;
    for (int y = 0; y < canvas.height(); ++y)
    {
        for (int x = 0; x < canvas.width(); ++x)
        {
            const Colour& c = canvas.at(x, y);
            const uint8_t bgra[] = {c.b, c.g, c.r, c.a};
            bytes.insert(bytes.end(), bgra, bgra + 4);
        }
    }
    std::ofstream out(path.c_str(), std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace AssetGen
