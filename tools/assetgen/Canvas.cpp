/*
 * Paints pictures in memory and writes them as TGA or DDS files. Shapes are tests on fractions of
 * the canvas, so a drawing does not depend on the pixel size; fill counts how many samples of a
 * pixel pass the test and blend mixes the colour in by that share. The writers gather header and
 * pixels in one byte vector and hand it to writeBytes, which text files use too.
 */
#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace AssetGen
{

namespace
{
// Sixteen samples a pixel, so edges are smoothed in steps of one sixteenth.
const int kSamplesPerAxis = 4;

const uint8_t kTgaTrueColour = 2;
const uint8_t kTgaBitsPerPixel = 32;
const uint8_t kTgaAlphaBits = 8;
// Tells readers that the first row is the top one, which is the order appendPixels writes. Without
// it the picture would appear upside down.
const uint8_t kTgaTopLeftOrigin = 0x20;
const size_t kTgaHeaderSize = 18;

// Does not count the four letters before the header, so the pixels start at byte 128.
const uint32_t kDdsHeaderSize = 124;
const uint32_t kDdsPixelFormatSize = 32;
const uint32_t kDdsCaps = 0x1;
const uint32_t kDdsHeight = 0x2;
const uint32_t kDdsWidth = 0x4;
const uint32_t kDdsPitch = 0x8;
const uint32_t kDdsPixelFormat = 0x1000;
const uint32_t kDdsMipmapCount = 0x20000;
const uint32_t kDdsComplex = 0x8;
const uint32_t kDdsMipmap = 0x400000;
const uint32_t kDdsAlphaPixels = 0x1;
const uint32_t kDdsRgb = 0x40;
const uint32_t kDdsTexture = 0x1000;

// The difference is taken as int and may be negative: 200 under 100 at 0.25 gives 175. The amount
// must lie between 0 and 1 to keep the result within a byte.
uint8_t mix(uint8_t under, uint8_t over, double amount)
{
    return static_cast<uint8_t>(std::lround(under + (over - under) * amount));
}

// Low byte first, so 300 becomes 2c 01. Both bytes must already exist in the vector.
void putShort(std::vector<uint8_t>& bytes, size_t at, int value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xff);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

void appendLong(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>((value >> shift) & 0xff));
}

/** The canvas at half its size, at least one pixel each way: each pixel the
    average of the two by two it covers (of the one or two at an odd edge). */
Canvas halve(const Canvas& canvas)
{
    Canvas half(std::max(1, canvas.width() / 2), std::max(1, canvas.height() / 2), Colour());
    const int spanX = canvas.width() > 1 ? 2 : 1;
    const int spanY = canvas.height() > 1 ? 2 : 1;
    for (int y = 0; y < half.height(); ++y)
    {
        for (int x = 0; x < half.width(); ++x)
        {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < spanY; ++dy)
            {
                for (int dx = 0; dx < spanX; ++dx)
                {
                    // Never reads outside the canvas: a width of 5 gives a half width of 2, which
                    // reads columns 0 to 3.
                    const Colour& c = canvas.at(x * spanX + dx, y * spanY + dy);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                }
            }
            const int count = spanX * spanY;
            // Adding half the count rounds to the nearest value: a total of 10 over four pixels
            // gives 3, not 2.
            const auto average = [count](int total) { return static_cast<uint8_t>((total + count / 2) / count); };
            half.set(x, y, Colour{average(sum[0]), average(sum[1]), average(sum[2]), average(sum[3])});
        }
    }
    return half;
}

/** Appends the pixels top row first, four bytes each: red first (bytes R,
    G, B, A, little-endian A8B8G8R8) or blue first (B, G, R, A, A8R8G8B8). */
void appendPixels(std::vector<uint8_t>& bytes, const Canvas& canvas, bool redFirst)
{
    for (int y = 0; y < canvas.height(); ++y)
    {
        for (int x = 0; x < canvas.width(); ++x)
        {
            const Colour& c = canvas.at(x, y);
            const uint8_t pixel[] = {redFirst ? c.r : c.b, c.g, redFirst ? c.b : c.r, c.a};
            bytes.insert(bytes.end(), pixel, pixel + 4);
        }
    }
}

bool writeBytes(const std::vector<uint8_t>& bytes, const std::string& path)
{
    std::ofstream out(path.c_str(), std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

// Keeps only the low eight bits of each value, so callers must stay within 0 to 255.
Colour rgba(int r, int g, int b, int a)
{
    Colour c;
    c.r = static_cast<uint8_t>(r);
    c.g = static_cast<uint8_t>(g);
    c.b = static_cast<uint8_t>(b);
    c.a = static_cast<uint8_t>(a);
    return c;
}

Canvas::Canvas(int width, int height, const Colour& background)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * static_cast<size_t>(height), background)
{
}

// The lower edges belong to the rectangle and the upper ones do not, so two rectangles that share
// an edge never both claim a sample.
Shape rect(double u0, double v0, double u1, double v1)
{
    return [=](double u, double v) { return u >= u0 && u < u1 && v >= v0 && v < v1; };
}

// The radius is a fraction of both sides. On a canvas of 200 by 100 a radius of 0.25 reaches 50
// pixels across but 25 down.
Shape circle(double cu, double cv, double radius)
{
    return [=](double u, double v) { return (u - cu) * (u - cu) + (v - cv) * (v - cv) < radius * radius; };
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
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, evenly about its
                    // middle.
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

// Takes one sample at the middle of each pixel and sets it, alpha included, where fill mixes with
// what is there.
void Canvas::paint(const std::function<Colour(double u, double v)>& colourAt)
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            set(x, y, colourAt((x + 0.5) / mWidth, (y + 0.5) / mHeight));
}

// Alpha moves towards 255 by the same amount as the colours: a colour of alpha 128 covering half a
// transparent pixel gives 0.5 * 128 / 255, about 0.25, and so an alpha of 64.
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
    // The bytes left at 0 mean no identification text, no colour table and an origin of 0.
    std::vector<uint8_t> bytes(kTgaHeaderSize, 0);
    bytes[2] = kTgaTrueColour;
    putShort(bytes, 12, canvas.width());
    putShort(bytes, 14, canvas.height());
    bytes[16] = kTgaBitsPerPixel;
    bytes[17] = kTgaAlphaBits | kTgaTopLeftOrigin;
    appendPixels(bytes, canvas, false);
    return writeBytes(bytes, path);
}

bool writeDds(const Canvas& canvas, const std::string& path, DdsOrder order)
{
    const bool redFirst = order == DO_RED_FIRST;
    std::vector<Canvas> levels = {canvas};
    // Halving stops at one pixel each way: 8 by 2 leads to 4 by 1, 2 by 1 and 1 by 1, four levels
    // in all.
    while (levels.back().width() > 1 || levels.back().height() > 1)
        levels.push_back(halve(levels.back()));
    std::vector<uint8_t> bytes = {'D', 'D', 'S', ' '};
    appendLong(bytes, kDdsHeaderSize);
    appendLong(bytes, kDdsCaps | kDdsHeight | kDdsWidth | kDdsPitch | kDdsPixelFormat | kDdsMipmapCount);
    appendLong(bytes, static_cast<uint32_t>(canvas.height()));
    appendLong(bytes, static_cast<uint32_t>(canvas.width()));
    appendLong(bytes, static_cast<uint32_t>(canvas.width()) * 4); // bytes per row
    appendLong(bytes, 0);                                         // depth
    appendLong(bytes, static_cast<uint32_t>(levels.size()));      // levels, the full picture included
    for (int i = 0; i < 11; ++i)
        appendLong(bytes, 0); // reserved
    appendLong(bytes, kDdsPixelFormatSize);
    appendLong(bytes, kDdsRgb | kDdsAlphaPixels);
    appendLong(bytes, 0);                                  // no compression code
    appendLong(bytes, 32);                                 // bits per pixel
    // The masks must agree with the byte order of appendPixels. Read as a little-endian number,
    // the first byte of a pixel is the lowest, so red first means the mask 0x000000ff.
    appendLong(bytes, redFirst ? 0x000000ff : 0x00ff0000); // red mask
    appendLong(bytes, 0x0000ff00);                         // green mask
    appendLong(bytes, redFirst ? 0x00ff0000 : 0x000000ff); // blue mask
    appendLong(bytes, 0xff000000);                         // alpha mask
    appendLong(bytes, kDdsTexture | kDdsComplex | kDdsMipmap);
    for (int i = 0; i < 4; ++i)
        appendLong(bytes, 0); // more caps, reserved
    // Levels follow each other from largest to smallest without gaps, as readers work out each
    // start from the sizes before it.
    for (const Canvas& level : levels)
        appendPixels(bytes, level, redFirst);
    return writeBytes(bytes, path);
}

// Goes through the binary writer, so line ends stay as they are in the text on every platform.
bool writeText(const std::string& text, const std::string& path)
{
    return writeBytes(std::vector<uint8_t>(text.begin(), text.end()), path);
}

} // namespace AssetGen
