#pragma once

// Pictures of a window on the test display, taken through the test's own
// connection, and the few measures the window tests judge them by: whether
// a picture shows a scene rather than a cleared or half-drawn frame, and
// where two pictures of the same view differ.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvalenTest
{

/// An RGB picture, rows from the top, three bytes a pixel.
struct ScreenImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool empty() const { return width <= 0 || height <= 0; }
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

namespace ScreenImageDetail
{

/// The channel value (0..255) of a pixel under an X visual's mask.
inline std::uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0)
        ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(value * 255UL / bits);
}

} // namespace ScreenImageDetail

/// What the window shows now (its own area, children and GL drawing included); empty when it can't be read.
inline ScreenImage captureWindow(Display* display, Window window)
{
    ScreenImage image;
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return image;
    XSync(display, False);
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot)
        return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    std::size_t out = 0;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.rgb[out++] = ScreenImageDetail::channel(pixel, shot->red_mask);
            image.rgb[out++] = ScreenImageDetail::channel(pixel, shot->green_mask);
            image.rgb[out++] = ScreenImageDetail::channel(pixel, shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    return image;
}

/// Writes the picture as a binary PPM, for a look at a failed test's screen.
inline bool writePpm(const ScreenImage& image, const std::string& path)
{
    std::ofstream out(path.c_str(), std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<bool>(out);
}

/// How much a picture shows.
struct ImageContent
{
    int distinctColours = 0;       ///< colours at 5 bits a channel
    double largestColourShare = 0; ///< share of the pixels that the most frequent of those colours covers
    double groundShare = 0;        ///< share of green or earth-brown pixels (grass, fields, paths)
    int busyCells = 0;             ///< cells of an 8 x 8 grid that hold more than one colour
};

/// Green and brown pixels: what the ground of a farm is drawn in, never the clear colour or a fade's black.
inline bool isGroundColour(const std::uint8_t* p)
{
    const int r = p[0];
    const int g = p[1];
    const int b = p[2];
    const bool green = g > b + 10 && g >= r - 10 && g > 40;
    const bool earth = r > b + 20 && g > b + 5 && r < 230 && r > 50;
    return green || earth;
}

inline ImageContent measureContent(const ScreenImage& image)
{
    ImageContent content;
    if (image.empty())
        return content;
    std::unordered_map<std::uint32_t, int> counts;
    const int cells = 8;
    std::vector<std::uint32_t> firstInCell(cells * cells, 0xffffffffu);
    std::vector<bool> busy(cells * cells, false);
    long ground = 0;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const std::uint8_t* p = image.at(x, y);
            const std::uint32_t key = (static_cast<std::uint32_t>(p[0] >> 3) << 10) |
                                      (static_cast<std::uint32_t>(p[1] >> 3) << 5) |
                                      static_cast<std::uint32_t>(p[2] >> 3);
            ++counts[key];
            if (isGroundColour(p))
                ++ground;
            const int cell = (y * cells / image.height) * cells + x * cells / image.width;
            if (firstInCell[cell] == 0xffffffffu)
                firstInCell[cell] = key;
            else if (firstInCell[cell] != key)
                busy[cell] = true;
        }
    }
    const double pixels = static_cast<double>(image.width) * image.height;
    int largest = 0;
    for (const auto& entry : counts)
        largest = std::max(largest, entry.second);
    content.distinctColours = static_cast<int>(counts.size());
    content.largestColourShare = largest / pixels;
    content.groundShare = ground / pixels;
    content.busyCells = static_cast<int>(std::count(busy.begin(), busy.end(), true));
    return content;
}

/** The mean saturation of the pixels, 0 (grey, white or black) to 255 (pure
    colour): a haze over the picture drives it down while a darker or
    lighter light leaves it. */
inline double meanSaturation(const ScreenImage& image)
{
    if (image.empty())
        return 0.0;
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const std::uint8_t* p = image.at(x, y);
            const int high = std::max({p[0], p[1], p[2]});
            const int low = std::min({p[0], p[1], p[2]});
            if (high > 0)
                sum += 255.0 * (high - low) / high;
        }
    }
    return sum / (static_cast<double>(image.width) * image.height);
}

/// Where two pictures of the same size differ.
struct ImageChange
{
    long changedPixels = 0; ///< pixels whose channels differ by more than the tolerance
    double changedShare = 0;
    int changedCells = 0; ///< cells of a 16 x 16 grid with a changed pixel
};

inline ImageChange compareImages(const ScreenImage& a, const ScreenImage& b, int tolerance = 24)
{
    ImageChange change;
    if (a.width != b.width || a.height != b.height || a.empty())
    {
        change.changedShare = 1.0;
        return change;
    }
    const int cells = 16;
    std::vector<bool> changed(cells * cells, false);
    for (int y = 0; y < a.height; ++y)
    {
        for (int x = 0; x < a.width; ++x)
        {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            if (std::abs(p[0] - q[0]) > tolerance || std::abs(p[1] - q[1]) > tolerance ||
                std::abs(p[2] - q[2]) > tolerance)
            {
                ++change.changedPixels;
                changed[(y * cells / a.height) * cells + x * cells / a.width] = true;
            }
        }
    }
    change.changedShare = change.changedPixels / (static_cast<double>(a.width) * a.height);
    change.changedCells = static_cast<int>(std::count(changed.begin(), changed.end(), true));
    return change;
}

} // namespace OrvalenTest
