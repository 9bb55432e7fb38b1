// The pictures of the interface: the gallery's atlas of window parts, the
// game's main atlas and the frames of the hand cursor.

#include "tools/assetgen/Assets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace AssetGen
{

namespace
{
/// A rectangle of the atlas in relative coordinates, as its coordinate file gives it.
struct Cell
{
    double u, v, w, h;
    bool contains(double x, double y) const { return x >= u && x < u + w && y >= v && y < v + h; }
};

Colour rgba(int r, int g, int b, int a = 255)
{
    Colour c;
    c.r = static_cast<uint8_t>(r);
    c.g = static_cast<uint8_t>(g);
    c.b = static_cast<uint8_t>(b);
    c.a = static_cast<uint8_t>(a);
    return c;
}

/// A framed cell: a border of `edge` colour around a fill that darkens downwards.
Colour framed(const Cell& cell, double x, double y, const Colour& fill, const Colour& edge)
{
    const double fx = (x - cell.u) / cell.w;
    const double fy = (y - cell.v) / cell.h;
    if (fx < 0.06 || fx > 0.94 || fy < 0.06 || fy > 0.94)
        return edge;
    const double shade = 1.0 - 0.3 * fy;
    return rgba(static_cast<int>(fill.r * shade), static_cast<int>(fill.g * shade), static_cast<int>(fill.b * shade),
                fill.a);
}

Colour star(const Cell& cell, double x, double y, double filled)
{
    const double fx = (x - cell.u) / cell.w - 0.5;
    const double fy = (y - cell.v) / cell.h - 0.5;
    const double angle = std::atan2(fy, fx);
    const double radius = std::sqrt(fx * fx + fy * fy);
    const double edge = 0.22 + 0.18 * std::cos(5.0 * angle);
    if (radius > edge)
        return rgba(0, 0, 0, 0);
    return fx + 0.5 <= filled ? rgba(250, 210, 40) : rgba(90, 90, 90);
}
}

// Keep in step with data/ui/interface/gallery.txt.
Canvas paintGalleryAtlas()
{
    const Cell panel{0.0, 0.0, 0.5, 0.5};
    const Cell button{0.5, 0.0, 0.25, 0.125};
    const Cell buttonHover{0.75, 0.0, 0.25, 0.125};
    const Cell tab{0.5, 0.125, 0.25, 0.125};
    const Cell field{0.75, 0.125, 0.25, 0.125};
    const Cell starEmpty{0.5, 0.25, 0.125, 0.125};
    const Cell starHalf{0.625, 0.25, 0.125, 0.125};
    const Cell starFull{0.75, 0.25, 0.125, 0.125};
    const Cell bubble{0.0, 0.5, 0.5, 0.25};
    Canvas canvas(256, 256, rgba(0, 0, 0, 0));
    canvas.paint([&](double x, double y) {
        if (panel.contains(x, y))
            return framed(panel, x, y, rgba(196, 160, 104), rgba(92, 60, 28));
        if (button.contains(x, y))
            return framed(button, x, y, rgba(70, 130, 60), rgba(30, 60, 25));
        if (buttonHover.contains(x, y))
            return framed(buttonHover, x, y, rgba(110, 180, 90), rgba(30, 60, 25));
        if (tab.contains(x, y))
            return framed(tab, x, y, rgba(150, 110, 70), rgba(70, 45, 20));
        if (field.contains(x, y))
            return framed(field, x, y, rgba(245, 240, 225), rgba(120, 110, 90));
        if (starEmpty.contains(x, y))
            return star(starEmpty, x, y, 0.0);
        if (starHalf.contains(x, y))
            return star(starHalf, x, y, 0.5);
        if (starFull.contains(x, y))
            return star(starFull, x, y, 1.0);
        if (bubble.contains(x, y))
            return framed(bubble, x, y, rgba(255, 250, 200, 235), rgba(60, 60, 60));
        return rgba(0, 0, 0, 0);
    });
    return canvas;
}

namespace
{

const int kMainAtlasSize = 512;
const int kMainCellsPerRow = 8;

/// Soil quality: a clump of earth with a sprout, coloured up to the fill from the left.
Colour soilQuality(double x, double y, double filled, bool capacity)
{
    const double dx = x - 0.5;
    const double dy = y - 0.62;
    const bool clump = dx * dx + dy * dy * 2.5 < 0.16;
    const bool sprout = (std::fabs(x - 0.5) < 0.05 && y > 0.2 && y < 0.5) ||
                        ((x - 0.36) * (x - 0.36) + (y - 0.3) * (y - 0.3) < 0.012) ||
                        ((x - 0.64) * (x - 0.64) + (y - 0.26) * (y - 0.26) < 0.012);
    if (!clump && !sprout)
        return rgba(0, 0, 0, 0);
    if (x > filled)
        return rgba(110, 110, 110);
    if (capacity)
        return sprout ? rgba(200, 220, 170) : rgba(200, 175, 130);
    return sprout ? rgba(80, 170, 50) : rgba(120, 80, 40);
}

/// A gold coin with a bar across it.
Colour coin(double x, double y)
{
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
    if (r > 0.42)
        return rgba(0, 0, 0, 0);
    if (r > 0.36 || (std::fabs(x - 0.5) < 0.06 && std::fabs(y - 0.5) < 0.22))
        return rgba(180, 130, 20);
    return rgba(245, 200, 50);
}

/// A cup on a foot: gold for the trophy, silver for the goal alone.
Colour trophy(double x, double y, bool gold)
{
    const Colour metal = gold ? rgba(240, 190, 40) : rgba(200, 205, 215);
    const Colour rim = gold ? rgba(150, 100, 10) : rgba(110, 115, 125);
    const double cupHalf = 0.3 - (y - 0.15) * 0.35;
    const bool cup = y > 0.15 && y < 0.55 && std::fabs(x - 0.5) < cupHalf;
    const bool handles = y > 0.2 && y < 0.42 && std::fabs(x - 0.5) > cupHalf && std::fabs(x - 0.5) < cupHalf + 0.1 &&
                         std::fabs(std::fabs(x - 0.5) - cupHalf - 0.05) > 0.02;
    const bool stem = y >= 0.55 && y < 0.75 && std::fabs(x - 0.5) < 0.05;
    const bool foot = y >= 0.75 && y < 0.87 && std::fabs(x - 0.5) < 0.22;
    if (!cup && !handles && !stem && !foot)
        return rgba(0, 0, 0, 0);
    if (cup && (y < 0.19 || std::fabs(x - 0.5) > cupHalf - 0.04))
        return rim;
    return metal;
}

/// A round badge of a year's grade 1 (poor, red) to 6 (best, green), with as many pips as the grade.
Colour gradeBadge(double x, double y, int grade)
{
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
    if (r > 0.44)
        return rgba(0, 0, 0, 0);
    if (r > 0.38)
        return rgba(60, 45, 30);
    for (int pip = 0; pip < grade; ++pip)
    {
        const double px = 0.5 + 0.22 * std::cos(pip * 2.0 * 3.14159265 / 6.0 - 1.5707963);
        const double py = 0.5 + 0.22 * std::sin(pip * 2.0 * 3.14159265 / 6.0 - 1.5707963);
        if ((x - px) * (x - px) + (y - py) * (y - py) < 0.004)
            return rgba(255, 255, 240);
    }
    const int t = (grade - 1) * 255 / 5;
    return rgba(230 - t * 170 / 255, 60 + t * 120 / 255, 50);
}

/// Five pink petals round a yellow heart.
Colour seasonSpring(double x, double y)
{
    const double dx = x - 0.5;
    const double dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r < 0.1)
        return rgba(250, 210, 60);
    const double angle = std::atan2(dy, dx);
    const double petal = 0.25 + 0.15 * std::cos(5.0 * angle);
    return r < petal ? rgba(240, 150, 180) : rgba(0, 0, 0, 0);
}

/// A yellow sun with rays.
Colour seasonSummer(double x, double y)
{
    const double dx = x - 0.5;
    const double dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r < 0.24)
        return rgba(250, 200, 40);
    const double ray = std::fabs(std::sin(6.0 * std::atan2(dy, dx)));
    return r < 0.44 && ray < 0.25 ? rgba(245, 160, 30) : rgba(0, 0, 0, 0);
}

typedef std::function<Colour(double x, double y)> CellPainter;

/// A picture of the main atlas: its name in the coordinate file and its painter over the cell (0..1).
struct MainPicture
{
    std::string name;
    CellPainter paint;
};

std::vector<MainPicture> mainPictures()
{
    const Cell whole{0.0, 0.0, 1.0, 1.0};
    std::vector<MainPicture> pictures;
    // Quality in half steps: 1 full, 2 half, 3 empty; 4 to 6 the same for a capacity.
    const double soilFill[] = {1.0, 0.5, 0.0};
    for (int i = 0; i < 6; ++i)
    {
        const double filled = soilFill[i % 3];
        const bool capacity = i >= 3;
        pictures.push_back({"interface_icon_fsquality_" + std::to_string(i + 1),
                            [filled, capacity](double x, double y) { return soilQuality(x, y, filled, capacity); }});
    }
    const double gradeFill[] = {1.0, 0.5, 0.0};
    for (int i = 0; i < 3; ++i)
    {
        const double filled = gradeFill[i];
        pictures.push_back({"interface_icon_animalgrade_" + std::to_string(i + 1),
                            [whole, filled](double x, double y) { return star(whole, x, y, filled); }});
    }
    pictures.push_back({"interface_context_goalrewardmoney", coin});
    // The hire window's skill stars (1 full, 2 half, 3 empty), the completed scenario's trophies and the
    // grades of a year.
    const double starFill[] = {1.0, 0.5, 0.0};
    for (int i = 0; i < 3; ++i)
    {
        const double filled = starFill[i];
        pictures.push_back({"interface_icon_star_" + std::to_string(i + 1),
                            [whole, filled](double x, double y) { return star(whole, x, y, filled); }});
    }
    pictures.push_back({"interface_end_success_trophy", [](double x, double y) { return trophy(x, y, true); }});
    pictures.push_back({"interface_end_success_trophy2", [](double x, double y) { return trophy(x, y, false); }});
    for (int grade = 1; grade <= 6; ++grade)
        pictures.push_back({"interface_yearstats_grade_" + std::to_string(grade),
                            [grade](double x, double y) { return gradeBadge(x, y, grade); }});
    // The windows' push button, and the season banner's spring blossom and summer sun.
    pictures.push_back({"interface_button", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(96, 140, 70), rgba(40, 60, 25));
                        }});
    pictures.push_back({"interface_season_spring", seasonSpring});
    pictures.push_back({"interface_season_summer", seasonSummer});
    return pictures;
}

/// The cell of the picture at the index, in texture fractions.
Cell mainCell(size_t index)
{
    const double size = 1.0 / kMainCellsPerRow;
    return {static_cast<double>(index % kMainCellsPerRow) * size, static_cast<double>(index / kMainCellsPerRow) * size,
            size, size};
}

} // namespace

Canvas paintMainAtlas()
{
    const std::vector<MainPicture> pictures = mainPictures();
    Canvas canvas(kMainAtlasSize, kMainAtlasSize, rgba(0, 0, 0, 0));
    canvas.paint([&](double x, double y) {
        const size_t index = static_cast<size_t>(std::floor(y * kMainCellsPerRow)) * kMainCellsPerRow +
                             static_cast<size_t>(std::floor(x * kMainCellsPerRow));
        if (index >= pictures.size())
            return rgba(0, 0, 0, 0);
        const Cell cell = mainCell(index);
        return pictures[index].paint((x - cell.u) / cell.w, (y - cell.v) / cell.h);
    });
    return canvas;
}

std::string mainAtlasCoords()
{
    const std::vector<MainPicture> pictures = mainPictures();
    std::ostringstream text;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const Cell cell = mainCell(i);
        text << pictures[i].name << ' ' << cell.u << ' ' << cell.v << ' ' << cell.w << ' ' << cell.h << '\n';
    }
    return text.str();
}

namespace
{
const int kWindowsAtlasSize = 128;

/// The windows' panel: a parchment plate with a dark rim, cut to round corners.
Colour windowPanel(double x, double y)
{
    const double cx = std::min(std::max(x, 0.12), 0.88);
    const double cy = std::min(std::max(y, 0.12), 0.88);
    const double corner = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (corner > 0.1)
        return rgba(0, 0, 0, 0);
    if (corner > 0.07 || x < 0.04 || x > 0.96 || y < 0.04 || y > 0.96)
        return rgba(90, 60, 35);
    return rgba(240, 228, 196);
}
}

Canvas paintWindowsAtlas()
{
    Canvas canvas(kWindowsAtlasSize, kWindowsAtlasSize, rgba(0, 0, 0, 0));
    canvas.paint(windowPanel);
    return canvas;
}

std::string windowsAtlasCoords()
{
    return "interface_window_panel 0 0 1 1\n";
}

Canvas paintCursorFrame(int frame)
{
    Canvas canvas(32, 32, rgba(0, 0, 0, 0));
    // A pointing hand: finger up from the top-left, palm below; each frame tints it.
    const Colour tints[4] = {rgba(255, 230, 200), rgba(255, 255, 255), rgba(255, 240, 120), rgba(200, 240, 255)};
    const Colour& tint = tints[frame & 3];
    canvas.fill([](double u, double v) { return u >= 0.1 && u < 0.3 && v >= 0.05 && v < 0.6; }, rgba(40, 30, 20));
    canvas.fill([](double u, double v) { return u >= 0.14 && u < 0.26 && v >= 0.08 && v < 0.6; }, tint);
    canvas.fill([](double u, double v) { return u >= 0.1 && u < 0.75 && v >= 0.45 && v < 0.95; }, rgba(40, 30, 20));
    canvas.fill([](double u, double v) { return u >= 0.14 && u < 0.71 && v >= 0.49 && v < 0.91; }, tint);
    return canvas;
}

} // namespace AssetGen
