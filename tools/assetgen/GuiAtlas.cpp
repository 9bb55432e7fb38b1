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

const int kMainAtlasSize = 256;
const int kMainCellsPerRow = 4;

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

// ---------------------------------------------------------------- the main menu's atlas

namespace
{
const int kMenuAtlasSize = 512;
const int kMenuCellsPerRow = 8;
/// The scenario pictures of the campaign ("interface_menu_farm_NN"), the sandbox's scenes and houses.
const int kMenuFarmPictures = 10;
const int kMenuScenePictures = 3;
const int kMenuBuildingPictures = 1;

/// A landscape: sky above a horizon whose height, and a field whose colour, follow the seed.
Colour landscape(double x, double y, int seed)
{
    const double horizon = 0.45 + 0.05 * std::sin(x * 6.0 + seed) + 0.02 * (seed % 3);
    if (x < 0.04 || x > 0.96 || y < 0.04 || y > 0.96)
        return rgba(70, 50, 30);
    if (y < horizon)
        return rgba(120 + 10 * (seed % 4), 170 + 5 * (seed % 5), 230);
    const bool furrow = static_cast<int>((y - horizon) * 30.0) % 2 == 0;
    const int green = 120 + 12 * (seed % 6);
    return furrow ? rgba(90, green, 50) : rgba(110, green + 20, 60);
}

/// A house: a wall and a roof over the landscape.
Colour house(double x, double y, int seed)
{
    if (x > 0.3 && x < 0.7 && y > 0.5 && y < 0.85)
        return rgba(230, 220, 190);
    if (y > 0.25 && y <= 0.5 && std::fabs(x - 0.5) < (y - 0.25) * 1.0)
        return rgba(160, 50 + 20 * seed, 40);
    return landscape(x, y, seed);
}

Colour disc(double x, double y, const Colour& inside, double radius = 0.42)
{
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
    return r <= radius ? inside : rgba(0, 0, 0, 0);
}

/// A padlock: a shackle over a body.
Colour padlock(double x, double y)
{
    if (x > 0.25 && x < 0.75 && y > 0.45 && y < 0.9)
        return rgba(200, 160, 40);
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.45) * (y - 0.45));
    if (y < 0.45 && r > 0.15 && r < 0.25)
        return rgba(150, 150, 150);
    return rgba(0, 0, 0, 0);
}

/// A cup on a foot.
Colour trophy(double x, double y, bool bright)
{
    const Colour gold = bright ? rgba(255, 215, 60) : rgba(150, 130, 80);
    if (y > 0.15 && y < 0.5 && std::fabs(x - 0.5) < 0.3 - (y - 0.15) * 0.4)
        return gold;
    if (y >= 0.5 && y < 0.75 && std::fabs(x - 0.5) < 0.06)
        return gold;
    if (y >= 0.75 && y < 0.85 && std::fabs(x - 0.5) < 0.22)
        return gold;
    return rgba(0, 0, 0, 0);
}

/// A tick mark in a circle.
Colour tick(double x, double y, bool bright)
{
    const double d1 = std::fabs((y - 0.55) - (x - 0.3)) / 1.414;
    const double d2 = std::fabs((y - 0.7) + (x - 0.45) * 1.6) / 1.9;
    if ((x > 0.25 && x < 0.47 && d1 < 0.07) || (x >= 0.42 && x < 0.8 && d2 < 0.07))
        return bright ? rgba(60, 200, 60) : rgba(120, 140, 120);
    return disc(x, y, bright ? rgba(240, 250, 230, 200) : rgba(200, 200, 200, 120));
}

/// An arrow pointing right or a cross, on a button face.
Colour contextButton(double x, double y, bool close, bool hover)
{
    const Colour face = hover ? rgba(120, 190, 90) : rgba(80, 140, 60);
    const Colour round = disc(x, y, face);
    if (round.a == 0)
        return round;
    if (close)
    {
        if (std::fabs(x - y) < 0.07 && x > 0.3 && x < 0.7)
            return rgba(255, 255, 255);
        if (std::fabs(x + y - 1.0) < 0.07 && x > 0.3 && x < 0.7)
            return rgba(255, 255, 255);
        return round;
    }
    if (x > 0.3 && x < 0.7 && std::fabs(y - 0.5) < 0.35 * (0.7 - x) / 0.4)
        return rgba(255, 255, 255);
    return round;
}

/// A publisher's badge: a rounded plate in its colour with a band across.
Colour publisherBadge(double x, double y, const Colour& colour)
{
    if (x < 0.05 || x > 0.95 || y < 0.25 || y > 0.75)
        return rgba(0, 0, 0, 0);
    if (std::fabs(y - 0.5) < 0.05)
        return rgba(255, 255, 255);
    return colour;
}

std::vector<MainPicture> menuPictures()
{
    std::vector<MainPicture> pictures;
    const auto framedCell = [](const Colour& fill, const Colour& edge) {
        const Cell whole{0.0, 0.0, 1.0, 1.0};
        return [whole, fill, edge](double x, double y) { return framed(whole, x, y, fill, edge); };
    };
    pictures.push_back({"menu_sky", [](double, double y) {
                            return y < 0.6 ? rgba(static_cast<int>(110 + 60 * y), static_cast<int>(160 + 60 * y), 235)
                                           : rgba(90, static_cast<int>(150 - 40 * (y - 0.6)), 60);
                        }});
    pictures.push_back({"menu_panel", framedCell(rgba(240, 228, 196, 235), rgba(90, 60, 35))});
    pictures.push_back({"menu_bar", framedCell(rgba(196, 160, 104, 235), rgba(92, 60, 28))});
    pictures.push_back({"menu_button", framedCell(rgba(80, 140, 60), rgba(30, 60, 25))});
    pictures.push_back({"menu_button_small", framedCell(rgba(150, 110, 70), rgba(70, 45, 20))});
    pictures.push_back({"menu_field", framedCell(rgba(250, 246, 235), rgba(120, 110, 90))});
    pictures.push_back({"menu_bubble", framedCell(rgba(255, 250, 200, 240), rgba(60, 60, 60))});
    pictures.push_back({"menu_dialog", framedCell(rgba(235, 220, 180, 250), rgba(80, 50, 25))});
    pictures.push_back({"menu_dim", [](double, double) { return rgba(40, 40, 40, 150); }});
    pictures.push_back({"menu_black", [](double, double) { return rgba(0, 0, 0, 255); }});
    pictures.push_back({"menu_logo", [](double x, double y) {
                            const Colour plate = disc(x, y, rgba(245, 200, 60), 0.48);
                            if (plate.a != 0 && y > 0.45 && y < 0.6)
                                return rgba(120, 70, 30);
                            return plate;
                        }});
    pictures.push_back({"menu_badge", framedCell(rgba(220, 200, 150, 235), rgba(90, 60, 35))});
    pictures.push_back({"menu_lock", padlock});
    pictures.push_back({"menu_trophy", [](double x, double y) { return trophy(x, y, false); }});
    pictures.push_back({"menu_trophy_won", [](double x, double y) { return trophy(x, y, true); }});
    pictures.push_back({"menu_check", [](double x, double y) { return tick(x, y, false); }});
    pictures.push_back({"menu_check_done", [](double x, double y) { return tick(x, y, true); }});
    pictures.push_back({"menu_media", framedCell(rgba(30, 30, 30, 200), rgba(200, 200, 200))});
    const struct
    {
        const char* name;
        Colour colour;
    } publishers[] = {
        {"menu_pub_vw", rgba(40, 110, 60)},
        {"menu_pub_pel", rgba(60, 90, 170)},
        {"menu_pub_mar", rgba(160, 60, 50)},
        {"menu_pub_tov", rgba(120, 90, 160)},
    };
    for (const auto& publisher : publishers)
    {
        const Colour colour = publisher.colour;
        pictures.push_back({publisher.name, [colour](double x, double y) { return publisherBadge(x, y, colour); }});
    }
    for (int i = 1; i <= kMenuFarmPictures; ++i)
    {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        pictures.push_back({"interface_menu_farm_" + number, [i](double x, double y) { return landscape(x, y, i); }});
    }
    for (int i = 1; i <= kMenuScenePictures; ++i)
        pictures.push_back(
            {"interface_menu_scene_" + std::to_string(i), [i](double x, double y) { return landscape(x, y, i * 3); }});
    for (int i = 1; i <= kMenuBuildingPictures; ++i)
        pictures.push_back(
            {"interface_menu_building_" + std::to_string(i), [i](double x, double y) { return house(x, y, i); }});
    // The tutorial bubble's buttons: next and close, each with its hovered look.
    const struct
    {
        const char* name;
        bool close;
        bool hover;
    } contextButtons[] = {
        {"interface_context_next", false, false},
        {"interface_context_nexthov", false, true},
        {"interface_context_close", true, false},
        {"interface_context_closehov", true, true},
    };
    for (const auto& b : contextButtons)
    {
        const bool close = b.close;
        const bool hover = b.hover;
        pictures.push_back({b.name, [close, hover](double x, double y) { return contextButton(x, y, close, hover); }});
    }
    return pictures;
}

Cell menuCell(size_t index)
{
    const double size = 1.0 / kMenuCellsPerRow;
    return {static_cast<double>(index % kMenuCellsPerRow) * size, static_cast<double>(index / kMenuCellsPerRow) * size,
            size, size};
}

} // namespace

Canvas paintMenuAtlas()
{
    const std::vector<MainPicture> pictures = menuPictures();
    Canvas canvas(kMenuAtlasSize, kMenuAtlasSize, rgba(0, 0, 0, 0));
    canvas.paint([&](double x, double y) {
        const size_t index = static_cast<size_t>(std::floor(y * kMenuCellsPerRow)) * kMenuCellsPerRow +
                             static_cast<size_t>(std::floor(x * kMenuCellsPerRow));
        if (index >= pictures.size())
            return rgba(0, 0, 0, 0);
        const Cell cell = menuCell(index);
        return pictures[index].paint((x - cell.u) / cell.w, (y - cell.v) / cell.h);
    });
    return canvas;
}

std::string menuAtlasCoords()
{
    const std::vector<MainPicture> pictures = menuPictures();
    std::ostringstream text;
    // Half a texel in from each edge, so that a stretched cell never samples its neighbour.
    const double inset = 0.5 / kMenuAtlasSize;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const Cell cell = menuCell(i);
        text << pictures[i].name << ' ' << cell.u + inset << ' ' << cell.v + inset << ' ' << cell.w - 2 * inset << ' '
             << cell.h - 2 * inset << '\n';
    }
    return text.str();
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
