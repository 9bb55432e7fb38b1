#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AssetGen
{

/// An 8-bit RGBA colour.
struct Colour
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

/// The colour of the components, each from 0 to 255.
Colour rgba(int r, int g, int b, int a = 255);

/// A point on a canvas in relative coordinates: (0, 0) top-left, (1, 1) bottom-right.
typedef std::function<bool(double u, double v)> Shape;

/// The rectangle from (u0, v0) to (u1, v1), its right and lower edges left out.
Shape rect(double u0, double v0, double u1, double v1);
/// The disc of the radius about (cu, cv).
Shape circle(double cu, double cv, double radius);

/** An RGBA picture that the generators paint with filled shapes, written
    out as an uncompressed image file. Rows run from top to bottom. */
class Canvas
{
public:
    Canvas(int width, int height, const Colour& background);

    int width() const { return mWidth; }
    int height() const { return mHeight; }

    const Colour& at(int x, int y) const { return mPixels[index(x, y)]; }
    void set(int x, int y, const Colour& colour) { mPixels[index(x, y)] = colour; }

    /// Paints the colour over the shape, with edges smoothed by sampling each pixel several times.
    void fill(const Shape& shape, const Colour& colour);

    /// Paints every pixel with the colour the function gives for its centre.
    void paint(const std::function<Colour(double u, double v)>& colourAt);

private:
    size_t index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
    }
    void blend(int x, int y, const Colour& colour, double coverage);

    int mWidth;                  ///< pixels per row
    int mHeight;                 ///< rows
    std::vector<Colour> mPixels; ///< rows top to bottom
};

/** Writes the canvas as an uncompressed 32-bit TGA file with its origin at
    the top-left corner; false when the file can't be written. */
bool writeTga(const Canvas& canvas, const std::string& path);

/// The order of a DDS texture's bytes in each pixel.
enum DdsOrder
{
    DO_BLUE_FIRST, ///< blue, green, red, alpha (A8R8G8B8)
    /** red, green, blue, alpha (A8B8G8R8), as the driver keeps a texture:
        the interface's atlases, which the game uploads from the file as
        they are, so that the driver copies their pixels without swapping
        red and blue. */
    DO_RED_FIRST,
};

/** Writes the canvas as an uncompressed 32-bit DDS texture, its bytes in
    the order given, which the engine reads without an image plug-in, with
    every mip level down to one pixel, each the average of the one before:
    a texture without them has the driver make them while the game starts. */
bool writeDds(const Canvas& canvas, const std::string& path, DdsOrder order = DO_BLUE_FIRST);

/// Writes the text as it stands; false when the file can't be written.
bool writeText(const std::string& text, const std::string& path);

} // namespace AssetGen
