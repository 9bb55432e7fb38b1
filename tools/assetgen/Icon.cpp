#include "tools/assetgen/Assets.h"

#include <cmath>

namespace AssetGen
{

namespace
{
const int kIconSize = 48;

const Colour kSkyTop = {110, 170, 225, 255};
const Colour kSkyHorizon = {200, 228, 245, 255};
const Colour kSun = {255, 210, 70, 255};
const Colour kField = {92, 156, 58, 255};
const Colour kFurrow = {70, 122, 44, 255};
const Colour kBarnWall = {178, 50, 40, 255};
const Colour kBarnRoof = {112, 32, 28, 255};
const Colour kTrim = {244, 236, 220, 255};

const double kHorizon = 0.64; ///< where the field starts, relative to the height

Colour lerp(const Colour& a, const Colour& b, double t)
{
    Colour c;
    c.r = static_cast<uint8_t>(std::lround(a.r + (b.r - a.r) * t));
    c.g = static_cast<uint8_t>(std::lround(a.g + (b.g - a.g) * t));
    c.b = static_cast<uint8_t>(std::lround(a.b + (b.b - a.b) * t));
    c.a = 255;
    return c;
}

/// The roof: a triangle over the wall, its apex at (apexU, apexV).
Shape gable(double apexU, double apexV, double u0, double u1, double baseV)
{
    return [=](double u, double v) {
        if (v >= baseV || v < apexV)
            return false;
        const double t = (v - apexV) / (baseV - apexV);
        return u >= apexU - (apexU - u0) * t && u < apexU + (u1 - apexU) * t;
    };
}

/// The field below a low hill line.
bool inField(double u, double v)
{
    return v >= kHorizon + 0.03 * std::sin(u * 3.1);
}

/// Furrows running towards a vanishing point above the field.
bool onFurrow(double u, double v)
{
    if (!inField(u, v))
        return false;
    const double spread = (u - 0.5) / (v - 0.2);
    const double stripe = spread * 6.0 - std::floor(spread * 6.0);
    return stripe < 0.3;
}
} // namespace

Canvas paintWindowIcon()
{
    Canvas canvas(kIconSize, kIconSize, kSkyTop);
    canvas.paint([](double, double v) { return lerp(kSkyTop, kSkyHorizon, std::min(1.0, v / kHorizon)); });
    canvas.fill(circle(0.8, 0.2, 0.11), kSun);
    canvas.fill(inField, kField);
    canvas.fill(onFurrow, kFurrow);

    // A barn on the field: wall, roof, hayloft and door.
    canvas.fill(rect(0.2, 0.44, 0.6, 0.8), kBarnWall);
    canvas.fill(gable(0.4, 0.2, 0.14, 0.66, 0.46), kBarnRoof);
    canvas.fill(rect(0.35, 0.36, 0.45, 0.44), kTrim);
    canvas.fill(rect(0.31, 0.6, 0.49, 0.8), kTrim);
    canvas.fill(rect(0.335, 0.625, 0.465, 0.8), kBarnRoof);
    return canvas;
}

} // namespace AssetGen
