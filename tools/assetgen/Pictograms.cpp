/*
 * Draws small pictograms as stacks of coloured shapes in a unit cell, where u runs right and v
 * runs down. Shape builders return yes-or-no tests for a point, a Drawing collects them with
 * colours from the bottom up, and functions for animals, crops, garden things, food and tools
 * assemble the pictures. Nothing is rasterised here: a painter holds a shared, unchanging Drawing
 * and works out the colour of one point whenever it is asked. Three lookups by name, for tools,
 * plan types and items, choose the drawing and return a default-constructed painter for a name
 * they don't know. The order of the add calls matters throughout, since a later layer hides the
 * earlier ones beneath it.
 */
#include "tools/assetgen/Pictograms.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace AssetGen
{

// Its own namespace: the generator is built as one unit, beside other painters' helpers of the same names.
namespace PictogramKit
{
namespace
{
const double kPi = 3.14159265358979;
/// How far the dark outline reaches round a drawing, in cell fractions: two pixels of a 64-pixel cell.
const double kOutlineWidth = 0.03;

// Scales the three colour channels, drops the fraction and keeps the alpha. A share above 1 could
// push a channel past 255, so callers stay below it.
Colour darker(const Colour& c, double share = 0.6)
{
    return rgba(static_cast<int>(c.r * share), static_cast<int>(c.g * share), static_cast<int>(c.b * share), c.a);
}

// What Drawing::at answers where neither a layer nor the outline reaches. Its alpha of 0 is also
// what lets onPlate show the plate there.
const Colour kClear = rgba(0, 0, 0, 0);
// Serves both as the outline colour and as the colour of eyes and nostrils.
const Colour kInk = rgba(45, 32, 22);
const Colour kWood = rgba(150, 100, 55);
const Colour kLeaf = rgba(70, 150, 50);
const Colour kStem = rgba(60, 120, 45);
const Colour kSkin = rgba(240, 195, 150);
const Colour kPink = rgba(240, 160, 160);
const Colour kBeak = rgba(245, 185, 40);
const Colour kComb = rgba(215, 40, 35);
const Colour kWater = rgba(90, 160, 225);
const Colour kStone = rgba(170, 165, 155);
const Colour kCrockery = rgba(245, 242, 232);

// First is u, second is v, both in cell fractions.
typedef std::pair<double, double> Point;

// Divides the offset by the radii, which turns the test into one against a unit circle; neither
// radius may be zero. Like the other builders, it captures its numbers by value, so the shape
// stays valid after the call returns.
Shape ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double u, double v) {
        const double dx = (u - cx) / rx;
        const double dy = (v - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

/// An ellipse turned by the angle in degrees, clockwise on the picture.
Shape tilted(double cx, double cy, double rx, double ry, double degrees)
{
    // Worked out once when the shape is built, not again for each point tested.
    const double c = std::cos(degrees * kPi / 180.0);
    const double s = std::sin(degrees * kPi / 180.0);
    return [=](double u, double v) {
        const double du = u - cx;
        const double dv = v - cy;
        // Turns the point back by the angle instead of turning the ellipse, then tests it as an
        // upright one. Because v grows downward, a positive angle lowers the right end: at 20
        // degrees the long axis points along (0.94, 0.34).
        const double a = (du * c + dv * s) / rx;
        const double b = (-du * s + dv * c) / ry;
        return a * a + b * b <= 1.0;
    };
}

/// A box with rounded corners: the higher the power, the squarer.
Shape rounded(double cx, double cy, double rx, double ry, double power = 4.0)
{
    return [=](double u, double v) {
        // The absolute value is required: pow of a negative base with a fractional power such as
        // 2.5 gives NaN, and the comparison would then fail for three quarters of the box. A power
        // of 2 gives a plain ellipse.
        return std::pow(std::fabs((u - cx) / rx), power) + std::pow(std::fabs((v - cy) / ry), power) <= 1.0;
    };
}

// Both edges count as inside, so a disc of radius inner laid over the ring fills its hole without
// a gap. The ram's horn relies on this.
Shape ring(double cx, double cy, double inner, double outer)
{
    return [=](double u, double v) {
        const double r = std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy));
        return r >= inner && r <= outer;
    };
}

/// A stroke from one point to another with round ends, half the width either side.
Shape segment(double x0, double y0, double x1, double y1, double half)
{
    return [=](double u, double v) {
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double length2 = dx * dx + dy * dy;
        // The position along the stroke of the point nearest to (u, v): 0 at the start, 1 at the
        // end. When both ends coincide the length is zero, so t falls back to 0 and the stroke
        // becomes a dot instead of dividing by zero.
        double t = length2 > 0.0 ? ((u - x0) * dx + (v - y0) * dy) / length2 : 0.0;
        // Clamping to the ends makes the distance there a distance to a point, which gives the
        // round caps.
        t = std::min(1.0, std::max(0.0, t));
        const double px = x0 + t * dx - u;
        const double py = y0 + t * dy - v;
        return px * px + py * py <= half * half;
    };
}

/// The polygon through the points, by the even-odd rule.
Shape polygon(std::vector<Point> points)
{
    // Keeps its own copy of the points, since the argument is gone by the time the shape is asked.
    // With no points the loop never runs and the shape covers nothing.
    return [points](double u, double v) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        {
            const Point& a = points[i];
            const Point& b = points[j];
            // Counts the edges crossed to the right of the point. The first test passes only for
            // edges with one end above v and one below, so a level edge is skipped and the
            // division can't be by zero. For the horse's ear (0.73, 0.2), (0.75, 0.1), (0.79, 0.2)
            // at (0.75, 0.15), the sloping edges cross at u 0.74 and 0.77; only the second lies to
            // the right, so the count is odd and the point is inside.
            if ((a.second > v) != (b.second > v) &&
                u < (b.first - a.first) * (v - a.second) / (b.second - a.second) + a.first)
                inside = !inside;
        }
        return inside;
    };
}

Shape both(const Shape& a, const Shape& b)
{
    // The capture copies the two shapes although they arrive by reference, so temporaries can be
    // passed in. The second shape is asked only when the first one covers the point.
    return [=](double u, double v) { return a(u, v) && b(u, v); };
}

Shape either(const Shape& a, const Shape& b)
{
    return [=](double u, double v) { return a(u, v) || b(u, v); };
}

// Covers everything from v0 downward on the picture, which means larger v. Shapes cut the other
// way use a small lambda with v <= limit.
Shape below(double v0)
{
    return [=](double, double v) { return v >= v0; };
}

/** A flat picture of coloured layers, the last on top, with a dark outline
    round everything drawn. */
class Drawing
{
public:
    // Returns the drawing itself so that calls can be chained; the chain runs left to right, which
    // is also the order from bottom to top.
    Drawing& add(const Shape& shape, const Colour& colour)
    {
        mLayers.emplace_back(shape, colour);
        return *this;
    }

    /// Adds every layer of the other drawing, shrunk by the scale and moved to (u0, v0).
    Drawing& place(const Drawing& other, double u0, double v0, double scale)
    {
        // The other drawing must not be this one, because add grows the list the loop would be
        // walking. Its layers keep their order and land on top of those already here.
        for (const auto& layer : other.mLayers)
        {
            const Shape shape = layer.first;
            // Maps the asked point back into the other drawing's cell instead of moving the shape.
            // With the apple placed at (0.58, 0.04) and scale 0.38, the point (0.77, 0.23) is
            // tested as (0.5, 0.5). The scale must not be zero, and nothing is clipped to the
            // smaller cell. No outline is copied, so a placed picture gets the same outline width
            // as the rest.
            add([=](double u, double v) { return shape((u - u0) / scale, (v - v0) / scale); }, layer.second);
        }
        return *this;
    }

    // Walks from the top layer down and returns the first colour that covers the point, unblended,
    // so a translucent layer shows its own alpha and not what lies under it.
    Colour at(double u, double v) const
    {
        for (auto layer = mLayers.rbegin(); layer != mLayers.rend(); ++layer)
            if (layer->first(u, v))
                return layer->second;
        // The point is outside all layers, so eight points around it at the outline's width are
        // probed. If one is covered, the point belongs to the outline. For the cabbage, whose
        // leaves have radius 0.34 about (0.5, 0.55), the point (0.86, 0.55) probes (0.83, 0.55),
        // which is covered, and turns to ink; (0.88, 0.55) probes (0.85, 0.55) at best and stays
        // clear. The outline thus lies wholly outside the drawing, with none between touching
        // layers.
        for (int step = 0; step < 8; ++step)
        {
            const double angle = step * kPi / 4.0;
            if (covers(u + kOutlineWidth * std::cos(angle), v + kOutlineWidth * std::sin(angle)))
                return kInk;
        }
        return kClear;
    }

private:
    // Ignores colour and alpha, so a translucent layer is outlined like a solid one.
    bool covers(double u, double v) const
    {
        for (const auto& layer : mLayers)
            if (layer.first(u, v))
                return true;
        return false;
    }

    std::vector<std::pair<Shape, Colour>> mLayers; ///< bottom first
};

// Moves the drawing into shared, constant storage that the returned painter holds on to. The
// painter therefore needs nothing from the caller to stay alive, and asking it for points can't
// change the picture.
PictogramPainter painterOf(Drawing drawing)
{
    const std::shared_ptr<const Drawing> shared = std::make_shared<const Drawing>(std::move(drawing));
    return [shared](double u, double v) { return shared->at(u, v); };
}

// ---------------------------------------------------------------- animals

struct CowLook
{
    // Callers fill the look with brace lists by position. Swapping the two flags below would still
    // compile and turn the spotted cow into a bull.
    Colour body;
    Colour patches; ///< the spots, the body's colour for none
    // Decides whether the patches are drawn at all; without it their colour is never read.
    bool spotted;
    bool bull; ///< horns, a hump and a nose ring instead of an udder
};

// Builds the animal from back to front: tail, legs and hooves, body, hump or udder, patches,
// horns, ear, head and the face last. Also used by the corral plan and the mover tool.
Drawing cow(const CowLook& look)
{
    Drawing d;
    const Colour hoof = rgba(50, 40, 35);
    d.add(segment(0.22, 0.4, 0.13, 0.62, 0.018), look.body).add(ellipse(0.13, 0.64, 0.03, 0.05), darker(look.body));
    // The hooves cover 0.76 to 0.82, and 0.82 is exactly where the legs end (0.68 + 0.14). The
    // body comes later and hides the tops of the legs.
    for (double x : {0.3, 0.39, 0.63, 0.72})
        d.add(rounded(x, 0.68, 0.035, 0.14), look.body).add(rect(x - 0.035, 0.76, x + 0.035, 0.82), hoof);
    d.add(rounded(0.5, 0.47, 0.28, 0.15), look.body);
    if (look.bull)
        d.add(ellipse(0.64, 0.34, 0.14, 0.06), look.body);
    else
        d.add(ellipse(0.6, 0.62, 0.07, 0.045), kPink);
    if (look.spotted)
        d.add(tilted(0.4, 0.43, 0.09, 0.06, 20), look.patches)
            .add(tilted(0.6, 0.52, 0.07, 0.05, -15), look.patches)
            .add(ellipse(0.27, 0.5, 0.04, 0.06), look.patches);
    const Colour horn = rgba(240, 230, 200);
    // Drawn for all looks, and before the head, which hides the roots at v 0.26. The bull flag
    // affects just the hump or udder and the nose ring.
    d.add(segment(0.8, 0.26, 0.74, 0.14, 0.02), horn).add(segment(0.88, 0.26, 0.94, 0.14, 0.02), horn);
    d.add(tilted(0.74, 0.3, 0.06, 0.025, -20), look.body);
    d.add(rounded(0.84, 0.36, 0.085, 0.12, 3.0), look.body);
    if (look.spotted)
        d.add(ellipse(0.82, 0.3, 0.06, 0.06), look.patches);
    d.add(ellipse(0.85, 0.46, 0.08, 0.055), kPink);
    d.add(circle(0.82, 0.46, 0.012), kInk).add(circle(0.88, 0.46, 0.012), kInk);
    d.add(circle(0.8, 0.32, 0.016), kInk);
    if (look.bull)
        d.add(ring(0.85, 0.52, 0.025, 0.04), rgba(220, 190, 60));
    return d;
}

struct SheepLook
{
    Colour wool;
    Colour face;
    bool ram;
};

Drawing sheep(const SheepLook& look)
{
    Drawing d;
    d.add(rect(0.33, 0.56, 0.39, 0.84), look.face).add(rect(0.6, 0.56, 0.66, 0.84), look.face);
    const Point puffs[] = {{0.27, 0.46}, {0.38, 0.37}, {0.52, 0.35}, {0.65, 0.4},
                           {0.66, 0.54}, {0.5, 0.58},  {0.34, 0.57}};
    for (const Point& puff : puffs)
        d.add(circle(puff.first, puff.second, 0.12), look.wool);
    // Closes the gap the puffs leave in the middle: the point (0.47, 0.46) is slightly more than
    // 0.12 from the nearest centres, so none of them covers it.
    d.add(ellipse(0.47, 0.48, 0.22, 0.12), look.wool);
    d.add(tilted(0.73, 0.38, 0.06, 0.025, -25), look.face);
    d.add(tilted(0.81, 0.45, 0.075, 0.11, -20), look.face);
    d.add(circle(0.8, 0.41, 0.016), rgba(250, 250, 240));
    if (look.ram)
        d.add(ring(0.76, 0.38, 0.045, 0.085), rgba(200, 160, 90)).add(circle(0.76, 0.38, 0.045), look.face);
    return d;
}

struct HorseLook
{
    Colour body;
    Colour mane;
    bool blaze; ///< a white stripe down the face
};

Drawing horse(const HorseLook& look)
{
    Drawing d;
    d.add(polygon({{0.22, 0.42}, {0.1, 0.52}, {0.12, 0.76}, {0.2, 0.56}}), look.mane);
    // The hooves take the mane's colour and are a little wider and lower than the legs, so they
    // cover the ends completely.
    for (double x : {0.28, 0.36, 0.6, 0.68})
        d.add(rect(x - 0.025, 0.5, x + 0.025, 0.84), look.body).add(rect(x - 0.03, 0.8, x + 0.03, 0.86), look.mane);
    d.add(rounded(0.46, 0.47, 0.26, 0.12), look.body);
    d.add(polygon({{0.58, 0.5}, {0.66, 0.26}, {0.76, 0.2}, {0.8, 0.3}, {0.74, 0.52}}), look.body);
    d.add(tilted(0.82, 0.33, 0.13, 0.06, 50), look.body);
    d.add(polygon({{0.73, 0.2}, {0.75, 0.1}, {0.79, 0.2}}), look.body);
    d.add(polygon({{0.6, 0.44}, {0.66, 0.24}, {0.74, 0.18}, {0.7, 0.26}, {0.65, 0.46}}), look.mane);
    if (look.blaze)
        d.add(tilted(0.84, 0.34, 0.09, 0.015, 50), rgba(250, 250, 245));
    d.add(circle(0.8, 0.27, 0.015), kInk);
    return d;
}

// Besides the item pictures, this hen stands in front of the hen house, shrunk by place.
Drawing hen(const Colour& feathers)
{
    Drawing d;
    d.add(segment(0.45, 0.7, 0.42, 0.88, 0.018), kBeak).add(segment(0.56, 0.7, 0.59, 0.88, 0.018), kBeak);
    d.add(polygon({{0.3, 0.52}, {0.12, 0.22}, {0.22, 0.24}, {0.36, 0.4}}), darker(feathers, 0.8));
    d.add(ellipse(0.48, 0.56, 0.24, 0.18), feathers);
    d.add(ellipse(0.66, 0.42, 0.09, 0.12), feathers);
    d.add(ellipse(0.46, 0.55, 0.13, 0.07), darker(feathers, 0.85));
    // The comb comes before the head, which then covers its lower part and leaves just the bumps
    // showing.
    d.add(circle(0.66, 0.22, 0.035), kComb).add(circle(0.71, 0.21, 0.035), kComb).add(circle(0.75, 0.25, 0.03), kComb);
    d.add(ellipse(0.7, 0.33, 0.085, 0.09), feathers);
    d.add(polygon({{0.77, 0.3}, {0.87, 0.34}, {0.77, 0.38}}), kBeak);
    d.add(ellipse(0.75, 0.42, 0.025, 0.04), kComb);
    d.add(circle(0.71, 0.3, 0.016), kInk);
    return d;
}

Drawing duck(const Colour& feathers)
{
    Drawing d;
    // The water goes in first and the body over it: the body reaches down to v 0.74 while the
    // water starts at 0.70, so the bird appears to sit in it.
    d.add(rounded(0.5, 0.76, 0.42, 0.06, 2.0), kWater);
    d.add(polygon({{0.22, 0.56}, {0.1, 0.44}, {0.3, 0.5}}), feathers);
    d.add(ellipse(0.47, 0.6, 0.28, 0.14), feathers);
    d.add(rect(0.62, 0.34, 0.72, 0.56), feathers);
    d.add(circle(0.7, 0.33, 0.1), feathers);
    d.add(ellipse(0.45, 0.58, 0.14, 0.06), darker(feathers, 0.85));
    d.add(ellipse(0.84, 0.37, 0.08, 0.03), rgba(240, 140, 30));
    d.add(circle(0.72, 0.29, 0.016), kInk);
    return d;
}

Drawing turkey()
{
    Drawing d;
    const Colour bronze = rgba(130, 80, 40);
    const Colour band = rgba(215, 175, 110);
    // The tail fan is a disc cut off at v 0.56, and the two bands are rings about the same centre
    // with the same cut, so they follow its edge. The darker body added later hides the straight
    // cut in the middle.
    d.add(both(circle(0.42, 0.5, 0.36), [](double, double v) { return v <= 0.56; }), bronze);
    d.add(both(ring(0.42, 0.5, 0.28, 0.32), [](double, double v) { return v <= 0.56; }), band);
    d.add(both(ring(0.42, 0.5, 0.18, 0.22), [](double, double v) { return v <= 0.56; }), band);
    d.add(segment(0.46, 0.72, 0.44, 0.88, 0.018), rgba(200, 120, 90))
        .add(segment(0.56, 0.72, 0.58, 0.88, 0.018), rgba(200, 120, 90));
    d.add(ellipse(0.5, 0.6, 0.2, 0.16), darker(bronze, 0.8));
    d.add(segment(0.62, 0.56, 0.72, 0.34, 0.04), rgba(150, 170, 200));
    d.add(circle(0.73, 0.3, 0.055), rgba(150, 170, 200));
    d.add(polygon({{0.77, 0.28}, {0.84, 0.31}, {0.77, 0.34}}), kBeak);
    d.add(ellipse(0.77, 0.39, 0.022, 0.055), kComb);
    d.add(circle(0.74, 0.28, 0.013), kInk);
    return d;
}

// ---------------------------------------------------------------- crops

struct EarLook
{
    Colour kernel;
    // Used as the vertical radius of a kernel before it is tilted, so the full length is twice
    // this.
    double kernelLength; ///< half the length of a kernel
    double awn;          ///< the bristles' length; 0 for none
};

/// Three stalks with their ears, fanned out from below.
Drawing grain(const EarLook& look)
{
    Drawing d;
    const Colour straw = rgba(200, 170, 90);
    // The middle stalk stands straight and reaches higher, to 0.1 against 0.18 for the outer two.
    const double tops[] = {0.26, 0.5, 0.74};
    for (int s = 0; s < 3; ++s)
    {
        const double topX = tops[s];
        const double topY = s == 1 ? 0.1 : 0.18;
        d.add(segment(0.5, 0.92, topX, topY + 0.3, 0.015), straw);
        // The stalk's sideways shift per unit of height, used to carry the ear on along the same
        // line. For the left stalk it is (0.26 - 0.5) / (0.92 - 0.18 - 0.3) = -0.24 / 0.44, about
        // -0.55.
        const double dx = (topX - 0.5) / (0.92 - topY - 0.3);
        for (int k = 0; k < 5; ++k)
        {
            // Kernels climb from the top of the stalk in steps of 0.065. On the left stalk the
            // fifth pair sits at v 0.48 - 0.26 = 0.22 and about u 0.26 - 0.55 * 0.26 = 0.12.
            const double y = topY + 0.3 - k * 0.065;
            const double x = topX + dx * (topY + 0.3 - y);
            for (int side = -1; side <= 1; side += 2)
            {
                const double kx = x + side * 0.03;
                // Spreads the pair 25 degrees either way from the stalk's own lean, which is about
                // -29 degrees on the left. A negative angle leans left because tilted turns
                // clockwise.
                const double angle = side * 25.0 + std::atan(dx) * 180.0 / kPi;
                // Without this test a length of 0 would still leave a level stub 0.03 long beside
                // each kernel. The bristle goes in before its kernel, which hides the root.
                if (look.awn > 0.0)
                    d.add(segment(kx, y, kx + side * 0.03 + dx * look.awn, y - look.awn, 0.006), look.kernel);
                d.add(tilted(kx, y, 0.028, look.kernelLength, angle), look.kernel);
            }
        }
        d.add(tilted(topX + dx * 0.0, topY, 0.022, 0.04, std::atan(dx) * 180.0 / kPi), look.kernel);
    }
    return d;
}

Drawing corn()
{
    Drawing d;
    const Colour husk = rgba(110, 170, 70);
    d.add(polygon({{0.5, 0.9}, {0.24, 0.5}, {0.3, 0.3}, {0.44, 0.7}}), husk);
    d.add(polygon({{0.5, 0.9}, {0.76, 0.5}, {0.7, 0.3}, {0.56, 0.7}}), husk);
    // Kept in a variable because it serves twice, as the yellow cob and as the mask that holds the
    // grid of lines inside it.
    const Shape cob = ellipse(0.5, 0.44, 0.14, 0.32);
    d.add(cob, rgba(245, 200, 50));
    d.add(both(cob,
               [](double u, double v) {
                   // Draws grid lines where the fractional part is small: 28 columns and 22 rows
                   // per cell, with 18 percent of each spent on the line. fmod keeps the sign of
                   // its argument, so without the added 100 a negative u or v would give a
                   // negative remainder and count as a line.
                   return std::fmod(u * 28.0 + 100.0, 1.0) < 0.18 || std::fmod(v * 22.0 + 100.0, 1.0) < 0.18;
               }),
          rgba(215, 160, 30));
    d.add(polygon({{0.5, 0.9}, {0.34, 0.58}, {0.44, 0.56}, {0.54, 0.84}}), darker(husk, 0.85));
    return d;
}

Drawing carrot()
{
    Drawing d;
    d.add(tilted(0.42, 0.22, 0.05, 0.14, -20), kLeaf)
        .add(tilted(0.5, 0.18, 0.05, 0.15, 0), kLeaf)
        .add(tilted(0.58, 0.22, 0.05, 0.14, 20), kLeaf);
    const Shape root = polygon({{0.34, 0.34}, {0.66, 0.34}, {0.52, 0.92}, {0.48, 0.92}});
    // The flat ellipse rounds the shoulders of the straight-edged root. Joined as one shape, the
    // two need just one layer.
    d.add(either(root, ellipse(0.5, 0.36, 0.16, 0.06)), rgba(240, 130, 30));
    d.add(segment(0.4, 0.5, 0.5, 0.5, 0.01), rgba(190, 90, 20))
        .add(segment(0.5, 0.64, 0.58, 0.64, 0.01), rgba(190, 90, 20));
    return d;
}

Drawing potato()
{
    Drawing d;
    const Colour skin = rgba(195, 150, 90);
    d.add(tilted(0.4, 0.5, 0.26, 0.17, -15), skin);
    d.add(tilted(0.66, 0.66, 0.2, 0.14, 20), darker(skin, 0.9));
    for (const Point& eye :
         {Point{0.3, 0.46}, Point{0.46, 0.54}, Point{0.42, 0.4}, Point{0.66, 0.64}, Point{0.74, 0.7}})
        d.add(circle(eye.first, eye.second, 0.018), rgba(120, 85, 45));
    return d;
}

Drawing onion()
{
    Drawing d;
    const Colour skin = rgba(205, 145, 65);
    for (double x : {0.42, 0.5, 0.58})
        d.add(segment(0.5, 0.8, x, 0.9, 0.008), rgba(230, 220, 190));
    d.add(either(circle(0.5, 0.58, 0.25), polygon({{0.36, 0.45}, {0.5, 0.12}, {0.64, 0.45}})), skin);
    // Cuts the top off the ring, which would otherwise start at v 0.42, so that the skin line
    // stays open beneath the neck.
    d.add(both(ring(0.5, 0.58, 0.14, 0.16), below(0.45)), darker(skin, 0.75));
    d.add(segment(0.5, 0.2, 0.5, 0.8, 0.012), darker(skin, 0.75));
    return d;
}

Drawing cabbage()
{
    Drawing d;
    d.add(circle(0.5, 0.55, 0.34), rgba(95, 160, 70));
    d.add(circle(0.5, 0.52, 0.22), rgba(165, 215, 125));
    for (int k = 0; k < 6; ++k)
    {
        // Six veins 60 degrees apart, turned by 0.3 radians so that none lies level. At length 0.3
        // they end inside the outer leaves, whose radius is 0.34.
        const double angle = k * kPi / 3.0 + 0.3;
        d.add(segment(0.5, 0.55, 0.5 + 0.3 * std::cos(angle), 0.55 + 0.3 * std::sin(angle), 0.01), rgba(60, 120, 45));
    }
    d.add(ring(0.5, 0.52, 0.2, 0.22), rgba(60, 120, 45));
    return d;
}

Drawing pumpkin()
{
    Drawing d;
    d.add(tilted(0.56, 0.24, 0.04, 0.09, 25), rgba(90, 120, 40));
    d.add(ellipse(0.5, 0.58, 0.38, 0.27), rgba(225, 120, 25));
    // The three ellipses share their height and differ in width, so their edges meet at top and
    // bottom and read as ribs.
    d.add(ellipse(0.5, 0.58, 0.24, 0.27), rgba(245, 150, 40));
    d.add(ellipse(0.5, 0.58, 0.08, 0.27), rgba(225, 120, 25));
    return d;
}

// ---------------------------------------------------------------- fruit

Drawing fruitTop(Drawing d, double stemX, double stemY)
{
    d.add(segment(stemX, stemY, stemX + 0.04, stemY - 0.14, 0.016), rgba(110, 70, 35));
    d.add(tilted(stemX + 0.12, stemY - 0.1, 0.09, 0.04, -25), kLeaf);
    return d;
}

Drawing apple(const Colour& skin)
{
    Drawing d;
    d.add(either(circle(0.4, 0.58, 0.26), circle(0.6, 0.58, 0.26)), skin);
    d.add(tilted(0.34, 0.5, 0.05, 0.09, 20), rgba(255, 245, 220));
    return fruitTop(d, 0.5, 0.34);
}

Drawing pear()
{
    Drawing d;
    const Colour skin = rgba(205, 200, 70);
    // The tapered polygon bridges the large and the small circle and fills the notches where they
    // meet.
    d.add(either(either(circle(0.5, 0.64, 0.24), circle(0.5, 0.38, 0.13)),
                 polygon({{0.37, 0.4}, {0.63, 0.4}, {0.72, 0.6}, {0.28, 0.6}})),
          skin);
    d.add(tilted(0.4, 0.6, 0.04, 0.09, 15), rgba(250, 245, 200));
    return fruitTop(d, 0.5, 0.26);
}

Drawing plum()
{
    Drawing d;
    const Colour skin = rgba(115, 55, 130);
    d.add(tilted(0.5, 0.58, 0.24, 0.29, 10), skin);
    d.add(segment(0.5, 0.32, 0.44, 0.82, 0.01), darker(skin, 0.7));
    d.add(tilted(0.6, 0.5, 0.04, 0.09, 10), rgba(180, 150, 200));
    return fruitTop(d, 0.5, 0.3);
}

Drawing cherry()
{
    Drawing d;
    const Colour skin = rgba(200, 30, 40);
    // Both stems end at the same point, (0.52, 0.16). The cherries follow and hide the lower ends.
    d.add(segment(0.34, 0.58, 0.52, 0.16, 0.014), rgba(90, 110, 40))
        .add(segment(0.66, 0.6, 0.52, 0.16, 0.014), rgba(90, 110, 40));
    d.add(tilted(0.64, 0.16, 0.1, 0.04, -15), kLeaf);
    d.add(circle(0.33, 0.7, 0.16), skin).add(circle(0.67, 0.72, 0.16), darker(skin, 0.85));
    d.add(circle(0.28, 0.64, 0.035), rgba(250, 200, 200));
    return d;
}

// ---------------------------------------------------------------- flowers and garden things

Drawing stemAndLeaves(double top)
{
    Drawing d;
    d.add(segment(0.5, top, 0.5, 0.92, 0.02), kStem);
    d.add(tilted(0.36, 0.72, 0.12, 0.045, -35), kLeaf).add(tilted(0.64, 0.66, 0.12, 0.045, 35), kLeaf);
    return d;
}

Drawing rose(const Colour& petals)
{
    Drawing d = stemAndLeaves(0.4);
    d.add(
        either(circle(0.5, 0.34, 0.21), polygon({{0.29, 0.34}, {0.34, 0.12}, {0.5, 0.2}, {0.66, 0.12}, {0.71, 0.34}})),
        petals);
    d.add(ring(0.5, 0.36, 0.1, 0.125), darker(petals, 0.7)).add(ring(0.52, 0.34, 0.03, 0.05), darker(petals, 0.7));
    return d;
}

Drawing tulip(const Colour& petals)
{
    Drawing d = stemAndLeaves(0.4);
    d.add(either(ellipse(0.5, 0.38, 0.17, 0.17),
                 polygon(
                     {{0.33, 0.38}, {0.34, 0.12}, {0.43, 0.24}, {0.5, 0.1}, {0.57, 0.24}, {0.66, 0.12}, {0.67, 0.38}})),
          petals);
    d.add(segment(0.5, 0.22, 0.5, 0.48, 0.012), darker(petals, 0.75));
    return d;
}

Drawing daisy(const Colour& petals, const Colour& heart)
{
    Drawing d = stemAndLeaves(0.4);
    for (int k = 0; k < 10; ++k)
    {
        const double angle = k * 36.0;
        const double rad = angle * kPi / 180.0;
        // Places a petal on a circle of radius 0.15 and tilts it by the same angle, so its long
        // axis points away from the centre. Petal 0 is centred on (0.65, 0.34) and spans u 0.53 to
        // 0.77; the heart of radius 0.09, added afterwards, hides the inner ends.
        d.add(tilted(0.5 + 0.15 * std::cos(rad), 0.34 + 0.15 * std::sin(rad), 0.12, 0.045, angle), petals);
    }
    d.add(circle(0.5, 0.34, 0.09), heart);
    return d;
}

Drawing bench(const Colour& wood, const Colour& iron, bool arms)
{
    Drawing d;
    d.add(rect(0.17, 0.28, 0.23, 0.86), iron).add(rect(0.77, 0.28, 0.83, 0.86), iron);
    d.add(rect(0.12, 0.3, 0.88, 0.38), wood).add(rect(0.12, 0.42, 0.88, 0.5), wood);
    d.add(rect(0.08, 0.58, 0.92, 0.66), wood);
    if (arms)
        d.add(rect(0.06, 0.5, 0.2, 0.55), iron).add(rect(0.8, 0.5, 0.94, 0.55), iron);
    return d;
}

Drawing fountain()
{
    Drawing d;
    const Colour jet = rgba(150, 205, 245);
    d.add(segment(0.5, 0.32, 0.5, 0.12, 0.025), jet);
    // The upper half of a ring makes the falling arc. Its outer leg comes down at u 0.20 to 0.23,
    // where the straight stroke starting at u 0.22 carries it on to the basin; the other arc
    // mirrors it.
    d.add(both(ring(0.36, 0.3, 0.13, 0.16), [](double, double v) { return v <= 0.3; }), jet);
    d.add(both(ring(0.64, 0.3, 0.13, 0.16), [](double, double v) { return v <= 0.3; }), jet);
    d.add(segment(0.22, 0.3, 0.26, 0.6, 0.018), jet).add(segment(0.78, 0.3, 0.74, 0.6, 0.018), jet);
    d.add(rect(0.45, 0.34, 0.55, 0.66), kStone);
    d.add(ellipse(0.5, 0.34, 0.14, 0.05), darker(kStone, 0.85));
    d.add(polygon({{0.12, 0.64}, {0.88, 0.64}, {0.8, 0.88}, {0.2, 0.88}}), kStone);
    // Last, so that the water hides the foot of the column and the basin's straight upper edge.
    d.add(ellipse(0.5, 0.64, 0.38, 0.06), kWater);
    return d;
}

Drawing gazebo()
{
    Drawing d;
    const Colour white = rgba(240, 235, 220);
    d.add(rect(0.12, 0.8, 0.88, 0.88), kStone);
    for (double x : {0.2, 0.4, 0.6, 0.8})
        d.add(rect(x - 0.025, 0.4, x + 0.025, 0.82), white);
    d.add(rect(0.18, 0.62, 0.82, 0.66), white);
    d.add(polygon({{0.5, 0.1}, {0.92, 0.42}, {0.08, 0.42}}), rgba(170, 60, 45));
    d.add(rect(0.08, 0.4, 0.92, 0.45), darker(rgba(170, 60, 45), 0.8));
    d.add(circle(0.5, 0.1, 0.035), rgba(230, 190, 60));
    return d;
}

Drawing gnome()
{
    Drawing d;
    d.add(ellipse(0.4, 0.86, 0.09, 0.05), rgba(80, 50, 30)).add(ellipse(0.6, 0.86, 0.09, 0.05), rgba(80, 50, 30));
    d.add(polygon({{0.34, 0.5}, {0.66, 0.5}, {0.72, 0.84}, {0.28, 0.84}}), rgba(60, 100, 190));
    d.add(rect(0.3, 0.66, 0.7, 0.7), rgba(70, 45, 25));
    d.add(circle(0.5, 0.42, 0.11), kSkin);
    d.add(polygon({{0.36, 0.42}, {0.64, 0.42}, {0.5, 0.72}}), rgba(250, 250, 245));
    d.add(circle(0.5, 0.44, 0.035), rgba(230, 140, 130));
    // The hat covers the top of the face down to v 0.36. The eyes at 0.39 have to stay below that
    // brim.
    d.add(polygon({{0.5, 0.06}, {0.3, 0.36}, {0.7, 0.36}}), rgba(210, 40, 35));
    d.add(circle(0.45, 0.39, 0.013), kInk).add(circle(0.55, 0.39, 0.013), kInk);
    return d;
}

Drawing birdbath()
{
    Drawing d;
    d.add(rect(0.3, 0.8, 0.7, 0.88), kStone);
    d.add(rect(0.44, 0.5, 0.56, 0.8), kStone);
    d.add(polygon({{0.12, 0.4}, {0.88, 0.4}, {0.72, 0.54}, {0.28, 0.54}}), kStone);
    d.add(ellipse(0.5, 0.4, 0.36, 0.05), kWater);
    d.add(ellipse(0.72, 0.3, 0.08, 0.05), rgba(140, 95, 60));
    d.add(circle(0.79, 0.24, 0.04), rgba(140, 95, 60));
    d.add(polygon({{0.82, 0.22}, {0.88, 0.24}, {0.82, 0.26}}), kBeak);
    d.add(polygon({{0.64, 0.3}, {0.56, 0.26}, {0.58, 0.34}}), rgba(110, 75, 50));
    return d;
}

Drawing lantern()
{
    Drawing d;
    const Colour iron = rgba(60, 60, 70);
    // The glow is the lowest layer because layers don't blend: placed on top, it would replace the
    // lamp instead of tinting it. Its alpha of 120 reaches the caller unchanged.
    d.add(circle(0.5, 0.32, 0.22), rgba(255, 235, 140, 120));
    d.add(rect(0.46, 0.42, 0.54, 0.86), iron).add(rect(0.36, 0.84, 0.64, 0.9), iron);
    d.add(rect(0.37, 0.2, 0.63, 0.44), rgba(255, 215, 80));
    d.add(rect(0.48, 0.2, 0.52, 0.44), iron).add(rect(0.34, 0.42, 0.66, 0.46), iron);
    d.add(polygon({{0.32, 0.21}, {0.68, 0.21}, {0.5, 0.08}}), iron);
    return d;
}

// ---------------------------------------------------------------- food

/// A bowl seen from the side and a little above, filled with the food.
Drawing bowl(const Colour& china, const Colour& food)
{
    Drawing d;
    // The lower half of an ellipse gives the side of the bowl. The flat ellipses that follow,
    // centred at or near the cut, turn its straight edge into a rim with the food inside.
    d.add(both(ellipse(0.5, 0.5, 0.38, 0.34), below(0.5)), china);
    d.add(ellipse(0.5, 0.5, 0.38, 0.09), darker(china, 0.85));
    d.add(ellipse(0.5, 0.51, 0.33, 0.065), food);
    d.add(rect(0.38, 0.8, 0.62, 0.86), darker(china, 0.85));
    return d;
}

Drawing steam(Drawing d)
{
    for (double x : {0.38, 0.5, 0.62})
        d.add([x](double u,
                  double v) { return v > 0.14 && v < 0.38 && std::fabs(u - x - 0.03 * std::sin(v * 28.0)) < 0.014; },
              rgba(235, 235, 245));
    return d;
}

Drawing bread()
{
    Drawing d;
    const Colour crust = rgba(195, 125, 55);
    d.add(rounded(0.5, 0.58, 0.4, 0.22, 2.5), crust);
    d.add(rounded(0.5, 0.5, 0.34, 0.14, 2.5), rgba(215, 150, 75));
    for (double x : {0.32, 0.5, 0.68})
        d.add(segment(x - 0.05, 0.56, x + 0.05, 0.42, 0.015), rgba(245, 205, 140));
    return d;
}

Drawing porridge()
{
    Drawing d = steam(bowl(rgba(90, 130, 190), rgba(235, 220, 175)));
    d.add(segment(0.62, 0.48, 0.86, 0.18, 0.018), rgba(190, 190, 200))
        .add(ellipse(0.6, 0.5, 0.05, 0.025), rgba(190, 190, 200));
    return d;
}

Drawing soup()
{
    Drawing d = steam(bowl(rgba(240, 235, 225), rgba(225, 110, 50)));
    d.add(circle(0.4, 0.5, 0.025), kLeaf)
        .add(circle(0.56, 0.52, 0.025), rgba(250, 170, 40))
        .add(circle(0.66, 0.49, 0.02), kLeaf);
    return d;
}

Drawing fishStew()
{
    Drawing d = bowl(rgba(150, 100, 60), rgba(200, 160, 90));
    const Colour fish = rgba(140, 160, 180);
    d.add(tilted(0.52, 0.38, 0.16, 0.07, -20), fish);
    d.add(polygon({{0.36, 0.46}, {0.26, 0.36}, {0.28, 0.52}}), fish);
    d.add(circle(0.62, 0.33, 0.016), kInk);
    // Has the food's colour and comes after the fish, so the lower tip of the tail seems to dip
    // below the surface.
    d.add(ellipse(0.5, 0.52, 0.33, 0.045), rgba(200, 160, 90));
    return d;
}

Drawing omelette()
{
    Drawing d;
    d.add(ellipse(0.5, 0.62, 0.44, 0.2), kCrockery);
    d.add(ellipse(0.5, 0.62, 0.34, 0.14), darker(kCrockery, 0.9));
    // The ellipse is cut at v 0.64 to look folded over, and the stroke added next runs along that
    // cut.
    d.add(both(ellipse(0.5, 0.62, 0.3, 0.22), [](double, double v) { return v <= 0.64; }), rgba(250, 205, 60));
    d.add(segment(0.22, 0.64, 0.78, 0.64, 0.012), rgba(215, 160, 40));
    d.add(circle(0.42, 0.52, 0.02), kLeaf).add(circle(0.56, 0.48, 0.02), kLeaf);
    return d;
}

Drawing herbTea()
{
    Drawing d;
    d.add(ellipse(0.48, 0.8, 0.36, 0.07), kCrockery);
    // The handle goes in before the cup, which hides the part of the ring that would lie inside
    // it.
    d.add(ring(0.72, 0.54, 0.05, 0.09), kCrockery);
    d.add(polygon({{0.24, 0.4}, {0.72, 0.4}, {0.65, 0.76}, {0.31, 0.76}}), kCrockery);
    d.add(ellipse(0.48, 0.4, 0.24, 0.05), rgba(150, 150, 60));
    d.add(tilted(0.52, 0.2, 0.1, 0.045, -30), kLeaf).add(segment(0.46, 0.26, 0.58, 0.14, 0.008), rgba(40, 100, 30));
    return d;
}

Drawing applePie()
{
    Drawing d;
    d.add(ellipse(0.5, 0.62, 0.42, 0.22), rgba(160, 160, 170));
    const Shape crust = ellipse(0.5, 0.58, 0.37, 0.18);
    d.add(crust, rgba(225, 170, 90));
    d.add(both(crust,
               [](double u, double v) {
                   // Lines along u + v and u - v cross as a diagonal lattice. Here the added 100
                   // matters inside the picture too: at (0.2, 0.6) the second value is -3.6, and
                   // fmod alone would return a negative remainder, which counts as a line.
                   return std::fmod((u + v) * 9.0 + 100.0, 1.0) < 0.22 || std::fmod((u - v) * 9.0 + 100.0, 1.0) < 0.22;
               }),
          rgba(185, 120, 55));
    d.place(apple(rgba(200, 40, 40)), 0.58, 0.04, 0.38);
    return d;
}

Drawing roastChicken()
{
    Drawing d;
    const Colour roast = rgba(190, 110, 40);
    d.add(ellipse(0.5, 0.7, 0.44, 0.16), kCrockery);
    d.add(segment(0.7, 0.5, 0.84, 0.34, 0.05), roast).add(circle(0.86, 0.3, 0.035), rgba(250, 245, 230));
    d.add(segment(0.3, 0.5, 0.16, 0.34, 0.05), roast).add(circle(0.14, 0.3, 0.035), rgba(250, 245, 230));
    d.add(ellipse(0.5, 0.56, 0.26, 0.18), roast);
    d.add(tilted(0.42, 0.5, 0.08, 0.04, -20), rgba(230, 160, 80));
    return d;
}

// ---------------------------------------------------------------- the tools and the plan types

Drawing plough()
{
    Drawing d;
    const Colour steel = rgba(175, 180, 190);
    const Colour soil = rgba(120, 80, 45);
    d.add(rounded(0.5, 0.86, 0.46, 0.07, 2.5), soil);
    // Dashes repeat every 0.1 of the width and fill a fifth of it. The range tests come first and
    // admit only positive u, so fmod needs no offset here.
    d.add([](double u,
             double v) { return v > 0.8 && v < 0.92 && u > 0.06 && u < 0.94 && std::fmod(u * 10.0, 1.0) < 0.2; },
          darker(soil, 0.7));
    d.add(segment(0.08, 0.2, 0.4, 0.6, 0.025), kWood).add(segment(0.2, 0.14, 0.46, 0.56, 0.025), kWood);
    d.add(circle(0.08, 0.2, 0.035), kWood).add(circle(0.2, 0.14, 0.035), kWood);
    d.add(segment(0.84, 0.52, 0.84, 0.68, 0.018), rgba(70, 60, 50));
    d.add(ring(0.84, 0.68, 0.07, 0.11), rgba(70, 60, 50)).add(circle(0.84, 0.68, 0.025), rgba(70, 60, 50));
    d.add(segment(0.84, 0.59, 0.84, 0.77, 0.012), rgba(70, 60, 50))
        .add(segment(0.75, 0.68, 0.93, 0.68, 0.012), rgba(70, 60, 50));
    d.add(segment(0.3, 0.54, 0.88, 0.5, 0.035), kWood);
    d.add(polygon({{0.38, 0.56}, {0.62, 0.52}, {0.68, 0.84}, {0.42, 0.84}}), steel);
    d.add(polygon({{0.6, 0.74}, {0.78, 0.86}, {0.6, 0.86}}), darker(steel, 0.75));
    return d;
}

Drawing hand()
{
    Drawing d;
    d.add(segment(0.3, 0.74, 0.14, 0.56, 0.06), kSkin);
    for (int f = 0; f < 4; ++f)
    {
        const double x = 0.4 + f * 0.12;
        // The term |f - 1.5| is 1.5, 0.5, 0.5, 1.5 for the four fingers, so their tips lie at v
        // 0.59, 0.57, 0.57, 0.59 and the middle two reach higher. The palm added next hides the
        // lower ends.
        d.add(segment(x, 0.74, x + 0.04, 0.56 + 0.02 * std::abs(f - 1.5), 0.05), kSkin);
    }
    d.add(rounded(0.55, 0.8, 0.27, 0.12, 2.5), kSkin);
    d.add(rect(0.1, 0.86, 0.3, 0.97), rgba(90, 120, 180));
    return d;
}

Drawing seedPack()
{
    Drawing d;
    const Colour paper = rgba(235, 215, 160);
    d.add(rect(0.22, 0.12, 0.78, 0.9), paper);
    d.add(rect(0.22, 0.12, 0.78, 0.2), darker(paper, 0.8));
    d.add(rect(0.3, 0.26, 0.7, 0.62), rgba(250, 248, 235));
    // Fits the flower to the label, which is 0.4 wide from u 0.3: the heart at (0.5, 0.34) moves
    // to (0.5, 0.396).
    d.place(daisy(rgba(240, 120, 170), rgba(250, 210, 50)), 0.3, 0.26, 0.4);
    for (const Point& seed :
         {Point{0.36, 0.74}, Point{0.5, 0.78}, Point{0.64, 0.73}, Point{0.44, 0.83}, Point{0.58, 0.84}})
        d.add(tilted(seed.first, seed.second, 0.03, 0.018, 30), rgba(120, 80, 40));
    return d;
}

Drawing catalogBook()
{
    Drawing d;
    const Colour cover = rgba(170, 60, 45);
    const Colour page = rgba(250, 245, 225);
    d.add(polygon({{0.06, 0.24}, {0.5, 0.3}, {0.94, 0.24}, {0.94, 0.86}, {0.5, 0.9}, {0.06, 0.86}}), cover);
    d.add(polygon({{0.1, 0.18}, {0.49, 0.26}, {0.49, 0.84}, {0.1, 0.78}}), page);
    d.add(polygon({{0.51, 0.26}, {0.9, 0.18}, {0.9, 0.78}, {0.51, 0.84}}), page);
    // A drawing that already contains a placed one can be placed again, and the scales multiply:
    // the daisy on the pack ends up at 0.4 * 0.42 = 0.168 of its size, its heart near (0.31,
    // 0.41).
    d.place(seedPack(), 0.1, 0.24, 0.42);
    d.add(circle(0.7, 0.46, 0.12), rgba(240, 195, 50)).add(ring(0.7, 0.46, 0.09, 0.12), rgba(180, 130, 20));
    d.add(rect(0.685, 0.38, 0.715, 0.54), rgba(180, 130, 20));
    d.add(rect(0.58, 0.64, 0.82, 0.67), rgba(150, 140, 120)).add(rect(0.58, 0.71, 0.78, 0.74), rgba(150, 140, 120));
    return d;
}

Drawing menu()
{
    Drawing d;
    d.add(rounded(0.5, 0.5, 0.38, 0.34, 5.0), rgba(100, 110, 130));
    for (double y : {0.34, 0.5, 0.66})
        d.add(segment(0.28, y, 0.72, y, 0.045), rgba(250, 250, 245));
    return d;
}

Drawing flower()
{
    return daisy(rgba(240, 120, 170), rgba(250, 210, 50));
}

Drawing tree()
{
    Drawing d;
    d.add(rect(0.44, 0.52, 0.56, 0.9), rgba(120, 80, 45));
    d.add(either(either(circle(0.5, 0.34, 0.25), circle(0.29, 0.46, 0.16)), circle(0.71, 0.46, 0.16)),
          rgba(75, 150, 55));
    for (const Point& fruit :
         {Point{0.38, 0.3}, Point{0.6, 0.24}, Point{0.66, 0.46}, Point{0.3, 0.5}, Point{0.5, 0.44}})
        d.add(circle(fruit.first, fruit.second, 0.045), rgba(215, 40, 35));
    return d;
}

Drawing henHouse()
{
    Drawing d;
    const Colour wall = rgba(185, 120, 65);
    d.add(rect(0.2, 0.74, 0.26, 0.9), darker(wall)).add(rect(0.68, 0.74, 0.74, 0.9), darker(wall));
    d.add(rect(0.16, 0.4, 0.78, 0.78), wall);
    // Plank joints fall at multiples of 0.08, since 12.5 * 0.08 = 1, and are about 0.01 high. The
    // range tests keep them on the wall; the roof and the door follow and cover those in their
    // way.
    d.add([](double u,
             double v) { return u > 0.16 && u < 0.78 && v > 0.4 && v < 0.78 && std::fmod(v * 12.5, 1.0) < 0.12; },
          darker(wall, 0.8));
    d.add(polygon({{0.08, 0.44}, {0.47, 0.12}, {0.86, 0.44}}), rgba(170, 50, 40));
    d.add(ellipse(0.36, 0.62, 0.07, 0.1), rgba(50, 35, 25));
    d.add(polygon({{0.3, 0.72}, {0.42, 0.72}, {0.36, 0.94}, {0.22, 0.94}}), kWood);
    d.place(hen(rgba(250, 250, 245)), 0.52, 0.5, 0.48);
    return d;
}

Drawing corral()
{
    // Starts from the finished cow and puts the rails on top, so the animal stands behind the
    // fence.
    Drawing d = cow({rgba(150, 95, 55), rgba(150, 95, 55), false, false});
    const Colour rail = rgba(175, 125, 70);
    for (double x : {0.08, 0.5, 0.92})
        d.add(rect(x - 0.035, 0.5, x + 0.035, 0.92), rail);
    d.add(rect(0.04, 0.58, 0.96, 0.64), rail).add(rect(0.04, 0.74, 0.96, 0.8), rail);
    return d;
}

Drawing field()
{
    Drawing d;
    d.add(rect(0.06, 0.7, 0.94, 0.92), rgba(130, 85, 45));
    d.add([](double u,
             double v) { return u > 0.06 && u < 0.94 && v > 0.7 && v < 0.92 && std::fmod(v * 18.0, 1.0) < 0.35; },
          rgba(95, 60, 30));
    // The numbers make the stalks end at the soil: their foot at (0.5, 0.92) moves to 0.12 + 0.38
    // = 0.5 and 0.92 * 0.76 = 0.70, the top edge of the earth. Changing the scale alone would lift
    // or sink the crop.
    d.place(grain({rgba(225, 180, 60), 0.045, 0.0}), 0.12, 0.0, 0.76);
    return d;
}

Drawing patch()
{
    Drawing d;
    d.add(rounded(0.5, 0.78, 0.44, 0.12, 2.5), rgba(130, 85, 45));
    for (double x : {0.24, 0.5, 0.76})
    {
        d.add(tilted(x - 0.06, 0.52, 0.04, 0.14, -20), kLeaf)
            .add(tilted(x + 0.06, 0.52, 0.04, 0.14, 20), kLeaf)
            .add(tilted(x, 0.46, 0.04, 0.16, 0), kLeaf);
        d.add(both(ellipse(x, 0.7, 0.08, 0.06), [](double, double v) { return v <= 0.7; }), rgba(240, 130, 30));
    }
    return d;
}

Drawing park()
{
    Drawing d;
    Drawing crown;
    crown.add(rect(0.44, 0.52, 0.56, 0.9), rgba(120, 80, 45))
        .add(either(either(circle(0.5, 0.34, 0.25), circle(0.29, 0.46, 0.16)), circle(0.71, 0.46, 0.16)),
             rgba(60, 135, 60));
    // The tree goes in first so that the bench, placed next, stands in front of it.
    d.place(crown, -0.02, 0.0, 0.72);
    d.place(bench(rgba(170, 115, 60), rgba(60, 60, 60), false), 0.32, 0.38, 0.62);
    return d;
}

/// A picture framed on the plan panel's plate: the drawing over the tab, the tab round it.
PictogramPainter onPlate(const Drawing& drawing, const Colour& fill)
{
    const std::shared_ptr<const Drawing> shared = std::make_shared<const Drawing>(drawing);
    return [shared, fill](double u, double v) {
        if (u < 0.05 || u > 0.95 || v < 0.05 || v > 0.95)
            return rgba(50, 40, 20);
        // Fits the drawing's cell into 0.08 to 0.92 of the plate. Between the frame and that
        // square the drawing is asked slightly outside its cell, down to (0.05 - 0.08) / 0.84,
        // about -0.036, so its shapes must cope with values below 0 and above 1.
        const Colour picture = shared->at((u - 0.08) / 0.84, (v - 0.08) / 0.84);
        // Only fully opaque points hide the plate. A translucent layer would vanish here rather
        // than mix with the fill, so drawings meant for plates need solid colours.
        if (picture.a == 255)
            return picture;
        // Darkens the fill towards the bottom. At v 0.4 the shade is 0.9, which turns the corral's
        // (200, 225, 160) into (180, 202, 144), fractions dropped.
        const double shade = 1.0 - 0.25 * v;
        return rgba(static_cast<int>(fill.r * shade), static_cast<int>(fill.g * shade),
                    static_cast<int>(fill.b * shade));
    };
}

// Builds the drawings once, on the first call, and hands out the same map from then on. That is
// why itemPictogram may compare an iterator from one call with the end from another. The keys are
// the exact names a caller has to pass.
const std::map<std::string, Drawing>& itemDrawings()
{
    static const std::map<std::string, Drawing> drawings = [] {
        std::map<std::string, Drawing> items;
        items["wheat"] = grain({rgba(225, 180, 60), 0.045, 0.0});
        items["barley"] = grain({rgba(235, 215, 130), 0.035, 0.12});
        items["rye"] = grain({rgba(160, 150, 110), 0.03, 0.06});
        items["corn"] = corn();
        items["carrot"] = carrot();
        items["potato"] = potato();
        items["onion"] = onion();
        items["cabbage"] = cabbage();
        items["pumpkin"] = pumpkin();
        items["apple_red"] = apple(rgba(210, 40, 40));
        items["apple_green"] = apple(rgba(140, 200, 60));
        items["pear"] = pear();
        items["plum"] = plum();
        items["cherry"] = cherry();
        items["hen_white"] = hen(rgba(250, 250, 245));
        items["hen_brown"] = hen(rgba(170, 95, 45));
        items["duck_white"] = duck(rgba(250, 250, 245));
        items["turkey_bronze"] = turkey();
        items["cow_brown"] = cow({rgba(150, 95, 55), rgba(150, 95, 55), false, false});
        items["cow_spotted"] = cow({rgba(250, 250, 245), rgba(40, 35, 35), true, false});
        items["cow_bull"] = cow({rgba(95, 55, 35), rgba(95, 55, 35), false, true});
        items["sheep_white"] = sheep({rgba(250, 250, 240), rgba(45, 40, 40), false});
        items["sheep_black"] = sheep({rgba(80, 75, 80), rgba(30, 28, 28), false});
        items["sheep_ram"] = sheep({rgba(220, 205, 165), rgba(60, 50, 45), true});
        items["horse_bay"] = horse({rgba(155, 85, 40), rgba(35, 25, 20), false});
        items["horse_grey"] = horse({rgba(190, 190, 195), rgba(245, 245, 245), false});
        items["horse_stallion"] = horse({rgba(60, 45, 40), rgba(20, 18, 18), true});
        items["park_bench"] = bench(rgba(170, 115, 60), rgba(60, 60, 60), false);
        items["park_fountain"] = fountain();
        items["park_gazebo"] = gazebo();
        items["rose_red"] = rose(rgba(210, 30, 45));
        items["rose_white"] = rose(rgba(245, 240, 235));
        items["tulip_yellow"] = tulip(rgba(250, 210, 40));
        items["tulip_red"] = tulip(rgba(225, 45, 40));
        items["daisy_white"] = daisy(rgba(250, 250, 250), rgba(250, 200, 40));
        items["gnome"] = gnome();
        items["garden_bench"] = bench(rgba(240, 240, 230), rgba(90, 130, 80), true);
        items["birdbath"] = birdbath();
        items["lantern"] = lantern();
        items["bread"] = bread();
        items["porridge"] = porridge();
        items["vegetable_soup"] = soup();
        items["omelette"] = omelette();
        items["herb_tea"] = herbTea();
        items["fish_stew"] = fishStew();
        items["apple_pie"] = applePie();
        items["roast_chicken"] = roastChicken();
        return items;
    }();
    return drawings;
}
} // namespace

// Compares the name case by case and builds just the drawing asked for, afresh on each call.
PictogramPainter toolBarPictogram(const std::string& tool)
{
    if (tool == "plan")
        return painterOf(plough());
    if (tool == "flower")
        return painterOf(flower());
    if (tool == "mover")
    {
        // The mover lifts animals: a hand holding up a cow.
        Drawing d = hand();
        // Added after the hand, so the cow lies over the fingertips. Its hooves end at v 0.82 *
        // 0.7 = 0.574, level with the fingers, which makes it look carried.
        d.place(cow({rgba(250, 250, 245), rgba(40, 35, 35), true, false}), 0.12, 0.0, 0.7);
        return painterOf(d);
    }
    if (tool == "catalog")
        return painterOf(catalogBook());
    if (tool == "system")
        return painterOf(menu());
    if (tool == "hand")
        return painterOf(hand());
    return PictogramPainter();
}

PictogramPainter planTypePictogram(const std::string& type)
{
    // All six drawings are built on each call, whichever type is asked for, and the map ends with
    // the call. onPlate makes its own copy, so the painter doesn't depend on it.
    const std::map<std::string, std::pair<Drawing, Colour>> types = {
        {"corral", {corral(), rgba(200, 225, 160)}}, {"field", {field(), rgba(215, 230, 170)}},
        {"orchard", {tree(), rgba(205, 230, 185)}},  {"patch", {patch(), rgba(225, 215, 170)}},
        {"coop", {henHouse(), rgba(220, 225, 200)}}, {"park", {park(), rgba(195, 225, 195)}}};
    const auto found = types.find(type);
    if (found == types.end())
        return PictogramPainter();
    return onPlate(found->second.first, found->second.second);
}

PictogramPainter itemPictogram(const std::string& item)
{
    const auto found = itemDrawings().find(item);
    if (found == itemDrawings().end())
        return PictogramPainter();
    // painterOf takes its argument by value, so the painter gets a copy and the stored drawing
    // stays untouched.
    return painterOf(found->second);
}

} // namespace PictogramKit

PictogramPainter toolBarPictogram(const std::string& tool)
{
    // The qualifier is essential: without it the name would resolve to this very function, which
    // would call itself without end. The same holds for the two functions below.
    return PictogramKit::toolBarPictogram(tool);
}

PictogramPainter planTypePictogram(const std::string& type)
{
    return PictogramKit::planTypePictogram(type);
}

PictogramPainter itemPictogram(const std::string& item)
{
    return PictogramKit::itemPictogram(item);
}

} // namespace AssetGen
