// The pictures of the interface: the gallery's atlas of window parts, the
// game's main atlas and the frames of the hand cursor.

#include "tools/assetgen/Assets.h"
#include "tools/assetgen/ContentItems.h"
#include "tools/assetgen/Pictograms.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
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

// Keep in step with tests/data/ui/interface/gallery.txt.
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

const int kMainAtlasSize = 1024;
const int kMainCellsPerRow = 16;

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

/// The HUD's plates: a dark wooden frame around a lighter fill.
Colour hudPlate(double x, double y)
{
    if (x < 0.05 || x > 0.95 || y < 0.08 || y > 0.92)
        return rgba(70, 45, 22, 230);
    return rgba(214, 190, 140, 220);
}

/// A bar filled from the left: the rank progress, the years of the graph.
Colour bar(double x, double y, const Colour& fill)
{
    if (x < 0.04 || x > 0.96 || y < 0.1 || y > 0.9)
        return rgba(40, 30, 20);
    const double shade = 1.0 - 0.35 * y;
    return rgba(static_cast<int>(fill.r * shade), static_cast<int>(fill.g * shade), static_cast<int>(fill.b * shade));
}

/// A round badge with a symbol painted over it.
Colour badge(double x, double y, const Colour& fill, const std::function<bool(double, double)>& symbol)
{
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
    if (r > 0.44)
        return rgba(0, 0, 0, 0);
    if (r > 0.38)
        return rgba(50, 35, 20);
    return symbol(x, y) ? rgba(255, 250, 235) : fill;
}

bool exclamation(double x, double y)
{
    return std::fabs(x - 0.5) < 0.06 && ((y > 0.22 && y < 0.6) || (y > 0.68 && y < 0.78));
}

/// A grade picture 1..6, 1 the best: a medal from green to red, with six pips for the best and one for the worst.
Colour grade(double x, double y, int level)
{
    // Level 1 is the best grade: the most pips on a green disc; each level down loses a pip and turns
    // the disc through yellow towards red, so that a good year reads good at a glance.
    const double dx = x - 0.5;
    const double dy = y - 0.5;
    if (dx * dx + dy * dy > 0.2)
        return rgba(0, 0, 0, 0);
    const int pips = 7 - level;
    for (int pip = 0; pip < pips; ++pip)
    {
        const double angle = 6.2832 * pip / 6.0;
        const double px = 0.5 + 0.24 * std::sin(angle);
        const double py = 0.5 - 0.24 * std::cos(angle);
        if ((x - px) * (x - px) + (y - py) * (y - py) < 0.004)
            return rgba(255, 255, 240);
    }
    const double t = (level - 1) / 5.0;
    const auto mix = [](int from, int to, double share) { return static_cast<int>(from + (to - from) * share); };
    if (t < 0.5)
        return rgba(mix(50, 230, t * 2), mix(160, 190, t * 2), mix(60, 40, t * 2));
    return rgba(mix(230, 200, t * 2 - 1), mix(190, 50, t * 2 - 1), 40);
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

/// A bubble's plate: a light fill in a dark rim with rounded corners.
Colour bubblePlate(double x, double y, const Colour& fill)
{
    const double cx = std::min(std::max(x, 0.15), 0.85);
    const double cy = std::min(std::max(y, 0.15), 0.85);
    const double corner = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (corner > 0.14)
        return rgba(0, 0, 0, 0);
    return corner > 0.1 ? rgba(60, 50, 40) : fill;
}

/** A picture of an atlas of cells: its name in the coordinate file, its painter over the picture (0..1
    across and down, whatever its shape) and the cells it takes across and down. A picture of text
    takes more than one cell so that its letters stay sharp at the size the layouts show it. */
struct MainPicture
{
    std::string name;
    CellPainter paint;
    int columns = 1;
    int rows = 1;
};

/** Texels around each picture of an atlas of cells that repeat the picture's edge. The interface
    stretches its pictures and filters them: a sample at a picture's edge reaches half a texel beyond
    it, and on the first smaller mip level a texel more. Without the gutter it took its neighbour's
    colour there, a thin line along a bubble's transparent edge. */
const int kGutterTexels = 2;

/// The texel of the picture for a texel of its cells (0 .. cells' texels): the gutter takes the nearest edge texel.
int pictureTexel(int inCells, int cellsTexels)
{
    const int pictureTexels = cellsTexels - 2 * kGutterTexels;
    return std::min(std::max(inCells - kGutterTexels, 0), pictureTexels - 1);
}

/// Where a picture lies in the atlas: its first cell's column and row.
struct CellPlace
{
    int column, row;
};

/** The pictures' places: each in reading order takes the first free cells that hold it, so that
    pictures of one cell keep their reading order until a larger one is passed. */
std::vector<CellPlace> placeCells(int cellsPerRow, const std::vector<MainPicture>& pictures)
{
    std::vector<bool> taken(static_cast<size_t>(cellsPerRow * cellsPerRow), false);
    const auto cell = [&](int column, int row) { return taken.begin() + row * cellsPerRow + column; };
    std::vector<CellPlace> places;
    for (const MainPicture& picture : pictures)
    {
        bool placed = false;
        for (int row = 0; !placed && row + picture.rows <= cellsPerRow; ++row)
            for (int column = 0; !placed && column + picture.columns <= cellsPerRow; ++column)
            {
                bool free = true;
                for (int r = row; free && r < row + picture.rows; ++r)
                    for (int c = column; free && c < column + picture.columns; ++c)
                        free = !*cell(c, r);
                if (!free)
                    continue;
                for (int r = row; r < row + picture.rows; ++r)
                    for (int c = column; c < column + picture.columns; ++c)
                        *cell(c, r) = true;
                places.push_back({column, row});
                placed = true;
            }
        if (!placed)
            throw std::runtime_error("atlas: no room left for the picture " + picture.name);
    }
    return places;
}

/// A square atlas of the pictures, each on its cells inside its gutter.
Canvas paintCells(int size, int cellsPerRow, const std::vector<MainPicture>& pictures)
{
    const int cellTexels = size / cellsPerRow;
    const std::vector<CellPlace> places = placeCells(cellsPerRow, pictures);
    // The picture on each cell, or none.
    std::vector<int> owner(static_cast<size_t>(cellsPerRow * cellsPerRow), -1);
    for (size_t i = 0; i < pictures.size(); ++i)
        for (int r = 0; r < pictures[i].rows; ++r)
            for (int c = 0; c < pictures[i].columns; ++c)
                owner[static_cast<size_t>((places[i].row + r) * cellsPerRow + places[i].column + c)] =
                    static_cast<int>(i);
    Canvas canvas(size, size, rgba(0, 0, 0, 0));
    canvas.paint([&](double x, double y) {
        const int tx = static_cast<int>(std::floor(x * size));
        const int ty = static_cast<int>(std::floor(y * size));
        const int index = owner[static_cast<size_t>((ty / cellTexels) * cellsPerRow + tx / cellTexels)];
        if (index < 0)
            return rgba(0, 0, 0, 0);
        const MainPicture& picture = pictures[static_cast<size_t>(index)];
        const CellPlace& place = places[static_cast<size_t>(index)];
        const int widthTexels = picture.columns * cellTexels;
        const int heightTexels = picture.rows * cellTexels;
        return picture.paint(
            (pictureTexel(tx - place.column * cellTexels, widthTexels) + 0.5) / (widthTexels - 2 * kGutterTexels),
            (pictureTexel(ty - place.row * cellTexels, heightTexels) + 0.5) / (heightTexels - 2 * kGutterTexels));
    });
    return canvas;
}

/// The coordinate file of an atlas that paintCells painted: each picture inside its gutter.
std::string cellCoords(int size, int cellsPerRow, const std::vector<MainPicture>& pictures)
{
    const int cellTexels = size / cellsPerRow;
    const std::vector<CellPlace> places = placeCells(cellsPerRow, pictures);
    std::ostringstream text;
    // Enough digits that a rectangle ends on its texel and not a rounding short of it.
    text.precision(10);
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const double u = static_cast<double>(places[i].column * cellTexels + kGutterTexels) / size;
        const double v = static_cast<double>(places[i].row * cellTexels + kGutterTexels) / size;
        const double w = static_cast<double>(pictures[i].columns * cellTexels - 2 * kGutterTexels) / size;
        const double h = static_cast<double>(pictures[i].rows * cellTexels - 2 * kGutterTexels) / size;
        text << pictures[i].name << ' ' << u << ' ' << v << ' ' << w << ' ' << h << '\n';
    }
    return text.str();
}

/// A disc of the colour with a darker rim, and a mark of the rim's colour inside where the mark says.
Colour disc(double x, double y, const Colour& fill, const std::function<bool(double, double)>& mark)
{
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
    if (r > 0.44)
        return rgba(0, 0, 0, 0);
    const Colour rim = rgba(fill.r / 2, fill.g / 2, fill.b / 2);
    if (r > 0.38 || (mark && mark(x, y)))
        return rim;
    return fill;
}

/// A level of three: the share of the cell from the left that is lit.
Colour levelBar(double x, double y, const Colour& lit, double filled)
{
    if (y < 0.3 || y > 0.7 || x < 0.08 || x > 0.92)
        return rgba(0, 0, 0, 0);
    if (y < 0.34 || y > 0.66 || x < 0.12 || x > 0.88)
        return rgba(40, 40, 40);
    return x - 0.12 <= filled * 0.76 ? lit : rgba(90, 90, 90);
}

/// A white arrow pointing right: off to the work.
Colour sendArrow(double x, double y)
{
    const bool shaft = x > 0.18 && x < 0.56 && std::fabs(y - 0.5) < 0.09;
    const bool head = x >= 0.5 && x < 0.84 && std::fabs(y - 0.5) < 0.3 * (0.84 - x) / 0.34;
    if (shaft || head)
        return rgba(255, 255, 255);
    const bool rim =
        x > 0.12 && x < 0.9 && std::fabs(y - 0.5) < 0.36 &&
        ((x < 0.56 && std::fabs(y - 0.5) < 0.15) || (x >= 0.44 && std::fabs(y - 0.5) < 0.36 * (0.9 - x) / 0.34));
    return rim ? rgba(30, 60, 25) : rgba(0, 0, 0, 0);
}

/** A button of the given cells across and one down: the green plate of the info windows with the
    pictogram upright in its middle, as tall as the plate's inside. */
CellPainter pictogramButton(int columns, const PictogramPainter& pictogram)
{
    const double aspect = columns;
    return [aspect, pictogram](double x, double y) {
        const double edgeX = 0.06 / aspect;
        if (x < edgeX || x > 1.0 - edgeX || y < 0.06 || y > 0.94)
            return rgba(30, 60, 25);
        // The pictogram's square, a little inside the rim, centred across.
        const double side = 0.88;
        const double u = ((x - 0.5) * aspect) / side + 0.5;
        const double v = (y - 0.5) / side + 0.5;
        if (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)
        {
            const Colour ink = pictogram(u, v);
            if (ink.a > 0)
                return ink;
        }
        const double shade = 1.0 - 0.3 * y;
        return rgba(static_cast<int>(70 * shade), static_cast<int>(130 * shade), static_cast<int>(60 * shade));
    };
}

/// The pictures of the info windows: the character, animal, job, rank and environment windows.
void addInfoWindowPictures(std::vector<MainPicture>& pictures)
{
    const Cell whole{0.0, 0.0, 1.0, 1.0};
    pictures.push_back({"interface_infowindow_panel", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(214, 190, 140, 235), rgba(90, 60, 35));
                        }});
    pictures.push_back({"interface_infowindow_button", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(70, 130, 60), rgba(30, 60, 25));
                        }});
    // The info windows' buttons, each with a picture of what it does, on cells of the button's shape.
    const struct
    {
        const char* name;
        int columns;
        PictogramPainter pictogram;
    } buttons[] = {
        {"interface_infowindow_send", 5, sendArrow},
        {"interface_infowindow_move", 2, toolBarPictogram("mover")},
        {"interface_infowindow_sell", 2, coin},
    };
    for (const auto& button : buttons)
        pictures.push_back({button.name, pictogramButton(button.columns, button.pictogram), button.columns, 1});
    pictures.push_back({"interface_infowindow_close", [](double x, double y) {
                            return disc(x, y, rgba(190, 60, 50), [](double u, double v) {
                                return std::fabs(std::fabs(u - 0.5) - std::fabs(v - 0.5)) < 0.06 &&
                                       std::fabs(u - 0.5) < 0.2;
                            });
                        }});
    pictures.push_back({"interface_infowindow_previous", [](double x, double y) {
                            return disc(x, y, rgba(70, 130, 60), [](double u, double v) {
                                return u > 0.3 && u < 0.65 && std::fabs(v - 0.5) < (u - 0.3) * 0.7;
                            });
                        }});
    pictures.push_back({"interface_infowindow_next", [](double x, double y) {
                            return disc(x, y, rgba(70, 130, 60), [](double u, double v) {
                                return u > 0.35 && u < 0.7 && std::fabs(v - 0.5) < (0.7 - u) * 0.7;
                            });
                        }});
    pictures.push_back({"interface_infowindow_bar", [](double, double) { return rgba(110, 190, 70); }});
    pictures.push_back({"interface_infowindow_barbg", [](double, double) { return rgba(60, 50, 40); }});
    pictures.push_back({"interface_jobinfo_critical", [](double x, double y) {
                            const bool inside = y > 0.15 && y < 0.85 && std::fabs(x - 0.5) < (y - 0.15) * 0.6;
                            if (!inside)
                                return rgba(0, 0, 0, 0);
                            const bool mark =
                                std::fabs(x - 0.5) < 0.05 && ((y > 0.35 && y < 0.65) || (y > 0.7 && y < 0.78));
                            return mark ? rgba(40, 20, 10) : rgba(230, 80, 40);
                        }});
    pictures.push_back({"interface_morbon_bg1", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(120, 150, 90, 230), rgba(50, 70, 35));
                        }});
    pictures.push_back({"interface_morbon_bg2", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(230, 190, 70, 235), rgba(120, 85, 20));
                        }});
    // Stars: 1 full, 2 half, 3 empty.
    const double starFill[] = {1.0, 0.5, 0.0};
    for (int i = 0; i < 3; ++i)
    {
        const double filled = starFill[i];
        pictures.push_back({"interface_icon_star_" + std::to_string(i + 1),
                            [whole, filled](double x, double y) { return star(whole, x, y, filled); }});
    }
    // The skills (tilth, hard work, plants, animals, cooking, none), small and large alike.
    const Colour skillColours[] = {rgba(150, 100, 50),  rgba(170, 170, 180), rgba(80, 170, 60),
                                   rgba(220, 200, 150), rgba(230, 120, 60),  rgba(150, 150, 150)};
    for (int i = 0; i < 6; ++i)
    {
        const Colour colour = skillColours[i];
        const int bars = i + 1;
        const CellPainter paint = [colour, bars](double x, double y) {
            return disc(x, y, colour, [bars](double u, double v) {
                return v > 0.62 && v < 0.7 && u > 0.3 && u < 0.3 + 0.4 * bars / 6.0;
            });
        };
        pictures.push_back({"interface_characterinfo_skill" + std::to_string(i + 1), paint});
        pictures.push_back({"interface_characterinfo_skill" + std::to_string(i + 1) + "large", paint});
    }
    // Fatigue and hunger, and the contents' kinds, each in three levels: 1 the best.
    const double levelFill[] = {1.0, 0.6, 0.25};
    const std::pair<const char*, Colour> levelled[] = {
        {"interface_icon_fatigue_", rgba(120, 140, 230)}, {"interface_icon_hunger_", rgba(230, 160, 60)},
        {"interface_icon_corral", rgba(170, 120, 70)},    {"interface_icon_field", rgba(220, 200, 90)},
        {"interface_icon_orchard", rgba(90, 170, 70)},    {"interface_icon_patch", rgba(140, 100, 60)}};
    for (const auto& kind : levelled)
        for (int level = 0; level < 3; ++level)
        {
            const Colour lit = kind.second;
            const double filled = levelFill[level];
            pictures.push_back({kind.first + std::to_string(level + 1),
                                [lit, filled](double x, double y) { return levelBar(x, y, lit, filled); }});
        }
    // The content items the rank window lists and the catalog shows: every item and food a rank unlocks, as
    // the design rows name them (ContentItems.h); each has its pictogram (Pictograms.cpp).
    for (const std::string& content : contentItems().ranked)
    {
        const PictogramPainter pictogram = itemPictogram(content);
        if (!pictogram)
            throw std::runtime_error("interface_main.dds: " + content + " has no pictogram in Pictograms.cpp");
        pictures.push_back({"interface_icon_" + content, pictogram});
    }
}

/// The sex of a corral animal: a ring with an arrow up and right (male) or a cross below (female).
Colour sexSign(double x, double y, bool male)
{
    const Colour ink = male ? rgba(60, 110, 210) : rgba(210, 70, 140);
    const double r = std::sqrt((x - 0.42) * (x - 0.42) + (y - 0.55) * (y - 0.55));
    if (r > 0.16 && r < 0.24)
        return ink;
    if (male)
    {
        const bool shaft = std::fabs((x - 0.42) - (0.55 - y)) < 0.05 && x > 0.58 && x < 0.82;
        const bool head =
            (y < 0.2 && x > 0.62 && x < 0.86 && y > 0.12) || (x > 0.78 && x < 0.86 && y > 0.12 && y < 0.38);
        return shaft || head ? ink : rgba(0, 0, 0, 0);
    }
    const bool stem = std::fabs(x - 0.42) < 0.04 && y > 0.78 && y < 0.96;
    const bool bar = std::fabs(y - 0.88) < 0.03 && std::fabs(x - 0.42) < 0.12;
    return stem || bar ? ink : rgba(0, 0, 0, 0);
}

/// A padlock: an item the rank does not allow yet.
Colour padlock(double x, double y)
{
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.42) * (y - 0.42));
    const bool shackle = y < 0.45 && r > 0.14 && r < 0.22;
    const bool body = y >= 0.45 && y < 0.88 && std::fabs(x - 0.5) < 0.3;
    if (!shackle && !body)
        return rgba(0, 0, 0, 0);
    if (body && std::fabs(x - 0.5) < 0.04 && y > 0.58 && y < 0.75)
        return rgba(40, 30, 10);
    return shackle ? rgba(150, 150, 160) : rgba(220, 170, 40);
}

/// A goal's flag on its pole, green once the goal is reached.
Colour goalFlag(double x, double y, bool completed)
{
    if (x > 0.22 && x < 0.28 && y > 0.1 && y < 0.9)
        return rgba(90, 60, 30);
    if (x >= 0.28 && x < 0.8 && y > 0.12 && y < 0.5 && y - 0.12 < (0.8 - x) * 0.9 + 0.05)
        return completed ? rgba(70, 170, 60) : rgba(220, 70, 50);
    return rgba(0, 0, 0, 0);
}

/** The catalog's, the house window's and the manager info windows'
    pictures; the items' icons are the info windows' (every item a rank
    unlocks is every item the catalog shows). */
void addCatalogPictures(std::vector<MainPicture>& pictures)
{
    const Cell whole{0.0, 0.0, 1.0, 1.0};
    pictures.push_back({"interface_catalog_panel", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(232, 214, 170, 240), rgba(90, 60, 35));
                        }});
    pictures.push_back({"interface_catalog_button", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(80, 140, 65), rgba(35, 65, 25));
                        }});
    pictures.push_back({"interface_catalog_tab", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(170, 125, 80), rgba(80, 50, 25));
                        }});
    pictures.push_back({"interface_catalog_slot", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(248, 240, 215), rgba(140, 110, 70));
                        }});
    pictures.push_back({"interface_catalog_close", [](double x, double y) {
                            const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
                            if (r > 0.45)
                                return rgba(0, 0, 0, 0);
                            const bool cross =
                                std::fabs(std::fabs(x - 0.5) - std::fabs(y - 0.5)) < 0.06 && std::fabs(x - 0.5) < 0.22;
                            return cross || r > 0.39 ? rgba(90, 25, 20) : rgba(200, 65, 50);
                        }});
    pictures.push_back({"interface_catalog_lock", padlock});
    pictures.push_back({"interface_catalog_bar", [](double, double) { return rgba(110, 190, 70); }});
    pictures.push_back({"interface_catalog_barbg", [](double, double) { return rgba(60, 50, 40); }});
    pictures.push_back({"interface_catalogue_sex_male", [](double x, double y) { return sexSign(x, y, true); }});
    pictures.push_back({"interface_catalogue_sex_female", [](double x, double y) { return sexSign(x, y, false); }});
    pictures.push_back({"interface_context_goalregular", [](double x, double y) { return goalFlag(x, y, false); }});
    pictures.push_back(
        {"interface_context_goalregular_completed", [](double x, double y) { return goalFlag(x, y, true); }});
    // A recipe's grade in stars is the info windows' "interface_icon_star_" 1 to 3.
}

/// A clock face whose dial is filled clockwise from noon up to the share.
Colour cookingClock(double x, double y, double share)
{
    const double dx = x - 0.5;
    const double dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > 0.44)
        return rgba(0, 0, 0, 0);
    if (r > 0.38)
        return rgba(80, 60, 40);
    const double kPi = 3.14159265358979;
    double angle = std::atan2(dx, -dy);
    if (angle < 0.0)
        angle += 2.0 * kPi;
    const bool hand = std::fabs(dx) < 0.03 && dy < 0.0 && dy > -0.3;
    if (hand)
        return rgba(60, 40, 20);
    return angle <= share * 2.0 * kPi ? rgba(230, 140, 50) : rgba(250, 245, 230);
}

/// A bowl of food, filled from the left up to the share: a recipe's popularity in half steps.
Colour foodBowl(double x, double y, double filled)
{
    const double dx = x - 0.5;
    const bool bowl = y > 0.45 && y < 0.8 && dx * dx + (y - 0.45) * (y - 0.45) < 0.14;
    const bool steam = y > 0.15 && y < 0.4 && std::fabs(dx - 0.06 * std::sin(y * 25.0)) < 0.04;
    if (!bowl && !steam)
        return rgba(0, 0, 0, 0);
    if (x > filled)
        return rgba(120, 120, 120);
    return steam ? rgba(240, 240, 250) : rgba(200, 90, 50);
}

/** The cooking window's and the kitchen indicator's pictures: the clocks
    of the preparation and cooking times (0 to 5), the popularity bowls
    (1 full, 2 half, 3 empty), the mark of a food with an effect and the
    indicator's plate. The foods' own pictures are among the ranked contents. */
void addCookingPictures(std::vector<MainPicture>& pictures)
{
    for (int i = 0; i <= 5; ++i)
    {
        const double share = i / 5.0;
        pictures.push_back({"interface_cooking_clock" + std::to_string(i),
                            [share](double x, double y) { return cookingClock(x, y, share); }});
    }
    const double bowlFill[] = {1.0, 0.5, 0.0};
    for (int i = 0; i < 3; ++i)
    {
        const double filled = bowlFill[i];
        pictures.push_back({"interface_icon_foodqual_" + std::to_string(i + 1),
                            [filled](double x, double y) { return foodBowl(x, y, filled); }});
    }
    pictures.push_back({"interface_cooking_effect", [](double x, double y) {
                            const double dx = std::fabs(x - 0.5);
                            const double dy = std::fabs(y - 0.5);
                            return dx * dy < 0.004 && dx + dy < 0.45 ? rgba(120, 210, 90) : rgba(0, 0, 0, 0);
                        }});
    pictures.push_back({"interface_cooking_indicator", [](double x, double y) {
                            return framed(Cell{0, 0, 1, 1}, x, y, rgba(250, 236, 200, 240), rgba(110, 70, 35));
                        }});
}

/** The manager tool's panels: the tool bar's tabs, the clock's faces, hand,
    weather and buttons, the workers' morale from 0 (the lowest) to 12, the
    labourer's mark, the idle workers' badge and the panels' close button. */
void addManagerPanelPictures(std::vector<MainPicture>& pictures)
{
    const std::pair<const char*, Colour> tabs[] = {{"plan", rgba(200, 170, 60)},    {"flower", rgba(220, 110, 160)},
                                                   {"mover", rgba(170, 120, 60)},   {"catalog", rgba(90, 130, 190)},
                                                   {"system", rgba(120, 120, 130)}, {"center", rgba(90, 160, 90)}};
    for (const auto& tab : tabs)
    {
        const Colour fill = tab.second;
        PictogramPainter paint = toolBarPictogram(tab.first);
        if (!paint)
            paint = [fill](double x, double y) {
                return disc(x, y, fill,
                            [](double u, double v) { return std::fabs(u - 0.5) < 0.05 || std::fabs(v - 0.5) < 0.05; });
            };
        pictures.push_back({std::string("interface_mainicon_") + tab.first, paint});
    }
    // Spring's face is green, the other seasons' gold; the hand's upper half is drawn, so it turns about the centre.
    const std::pair<const char*, Colour> faces[] = {{"interface_time_bg1", rgba(230, 200, 110)},
                                                    {"interface_time_bg2", rgba(150, 200, 110)}};
    for (const auto& face : faces)
    {
        const Colour fill = face.second;
        pictures.push_back({face.first, [fill](double x, double y) {
                                return disc(x, y, fill, [](double u, double v) {
                                    const double r = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5));
                                    return r > 0.33 && r < 0.35;
                                });
                            }});
    }
    pictures.push_back({"interface_time_hand", [](double x, double y) {
                            return y < 0.5 && std::fabs(x - 0.5) < 0.3 ? rgba(60, 40, 20) : rgba(0, 0, 0, 0);
                        }});
    const Colour weathers[] = {rgba(150, 200, 110), rgba(250, 210, 60), rgba(180, 180, 190), rgba(90, 120, 200)};
    for (int weather = 0; weather < 4; ++weather)
    {
        const Colour fill = weathers[weather];
        pictures.push_back({"interface_time_weather" + std::to_string(weather), [fill](double x, double y) {
                                return badge(x, y, fill, [](double, double) { return false; });
                            }});
    }
    pictures.push_back({"interface_time_skip", [](double x, double y) {
                            return badge(x, y, rgba(120, 90, 160), [](double u, double v) {
                                return std::fabs(v - 0.5) < 0.3 * (1.0 - std::fabs(u - 0.5) * 2.0) && u > 0.3;
                            });
                        }});
    pictures.push_back({"interface_time_play", [](double x, double y) {
                            return badge(x, y, rgba(80, 150, 80), [](double u, double v) {
                                return u > 0.38 && std::fabs(v - 0.5) < 0.5 * (0.7 - u);
                            });
                        }});
    const std::pair<const char*, Colour> fastForward[] = {{"interface_time_ffwd", rgba(120, 120, 120)},
                                                          {"interface_time_ffwd_on", rgba(230, 140, 40)}};
    for (const auto& look : fastForward)
    {
        const Colour fill = look.second;
        pictures.push_back({look.first, [fill](double x, double y) {
                                return badge(x, y, fill, [](double u, double v) {
                                    const double w = u < 0.5 ? u - 0.25 : u - 0.5;
                                    return w > 0.0 && std::fabs(v - 0.5) < 0.5 * (0.25 - w);
                                });
                            }});
    }
    for (int morale = 0; morale <= 12; ++morale)
    {
        const double mood = morale / 12.0;
        const Colour fill = rgba(static_cast<int>(220 - 140 * mood), static_cast<int>(80 + 120 * mood), 70);
        pictures.push_back({"interface_icon_morale_" + std::to_string(morale), [fill, mood](double x, double y) {
                                return disc(x, y, fill, [mood](double u, double v) {
                                    // The mouth bends up with good morale and down with bad.
                                    const double curve = (mood - 0.5) * 0.5 * (u - 0.5) * (u - 0.5) * 4.0;
                                    return u > 0.3 && u < 0.7 && std::fabs(v - (0.66 + curve)) < 0.035;
                                });
                            }});
    }
    pictures.push_back({"interface_icon_labourer", [](double x, double y) {
                            return badge(x, y, rgba(150, 110, 60), [](double u, double v) {
                                return std::fabs(u - 0.5) < 0.06 && v > 0.3 && v < 0.72;
                            });
                        }});
    pictures.push_back({"interface_icon_idle", [](double x, double y) {
                            return badge(x, y, rgba(230, 180, 60), [](double u, double v) {
                                return std::fabs(v - 0.32) < 0.04 && u > 0.35 && u < 0.65;
                            });
                        }});
    pictures.push_back({"interface_panel_close", [](double x, double y) {
                            return badge(x, y, rgba(180, 60, 40), [](double u, double v) {
                                return std::fabs(u - v) < 0.06 || std::fabs(u + v - 1.0) < 0.06;
                            });
                        }});
}

/// The tutorial's next or close button, hovered or not; drawn on the menu's atlas as well.
Colour contextButton(double x, double y, bool close, bool hover);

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
    // The HUD's status panel and floating income, and the end-of-year window's grades and graph.
    pictures.push_back({"interface_hud_plate", hudPlate});
    pictures.push_back({"interface_hud_button", [](double x, double y) {
                            return framed(Cell{0, 0, 1, 1}, x, y, rgba(120, 150, 70), rgba(50, 60, 25));
                        }});
    pictures.push_back({"interface_hud_progress", [](double x, double y) { return bar(x, y, rgba(90, 170, 230)); }});
    pictures.push_back({"interface_icon_rankpoints", [whole](double x, double y) { return star(whole, x, y, 1.0); }});
    pictures.push_back({"interface_icon_rank", [](double x, double y) {
                            return badge(x, y, rgba(60, 90, 160), [](double u, double v) {
                                return std::fabs(u - 0.5) < 0.18 && std::fabs(v - 0.5) < 0.06;
                            });
                        }});
    pictures.push_back(
        {"interface_goalsalert", [](double x, double y) { return badge(x, y, rgba(220, 60, 30), exclamation); }});
    pictures.push_back(
        {"interface_familyalert", [](double x, double y) { return badge(x, y, rgba(230, 150, 30), exclamation); }});
    pictures.push_back({"interface_goaldone", [](double x, double y) {
                            return badge(x, y, rgba(60, 150, 60), [](double u, double v) {
                                const bool shortStroke =
                                    std::fabs((v - 0.62) + 0.8 * (u - 0.42)) < 0.06 && u > 0.28 && u < 0.45;
                                const bool longStroke =
                                    std::fabs((v - 0.62) - 1.2 * (u - 0.42)) < 0.07 && u > 0.42 && u < 0.72;
                                return shortStroke || longStroke;
                            });
                        }});
    for (int level = 1; level <= 6; ++level)
        pictures.push_back({"interface_yearstats_grade_" + std::to_string(level),
                            [level](double x, double y) { return grade(x, y, level); }});
    pictures.push_back({"interface_yearend_bar", [](double x, double y) { return bar(x, y, rgba(110, 160, 60)); }});
    pictures.push_back({"interface_yearend_saving", [](double x, double y) {
                            const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
                            if (r > 0.4 || r < 0.25)
                                return rgba(0, 0, 0, 0);
                            return x < 0.5 ? rgba(90, 140, 200) : rgba(200, 220, 240);
                        }});
    addInfoWindowPictures(pictures);
    addCatalogPictures(pictures);
    addCookingPictures(pictures);

    // The hint bubbles, talk bubbles and critical notices: their plates, the progress bar, their icons.
    pictures.push_back(
        {"interface_bubble_hint", [](double x, double y) { return bubblePlate(x, y, rgba(250, 244, 222, 240)); }});
    pictures.push_back(
        {"interface_bubble_talk", [](double x, double y) { return bubblePlate(x, y, rgba(255, 255, 255, 245)); }});
    pictures.push_back(
        {"interface_bubble_notice", [](double x, double y) { return bubblePlate(x, y, rgba(250, 200, 90, 245)); }});
    pictures.push_back({"interface_bar_progress", [](double, double) { return rgba(90, 170, 60); }});
    pictures.push_back({"interface_bar_frame", [](double x, double y) {
                            const bool rim = x < 0.04 || x > 0.96 || y < 0.15 || y > 0.85;
                            return rim ? rgba(60, 50, 40) : rgba(0, 0, 0, 60);
                        }});
    // The completed scenario's trophies.
    pictures.push_back({"interface_end_success_trophy", [](double x, double y) { return trophy(x, y, true); }});
    pictures.push_back({"interface_end_success_trophy2", [](double x, double y) { return trophy(x, y, false); }});
    // The windows' push button, and the season banner's spring blossom and summer sun.
    pictures.push_back({"interface_button", [whole](double x, double y) {
                            return framed(whole, x, y, rgba(96, 140, 70), rgba(40, 60, 25));
                        }});
    pictures.push_back({"interface_season_spring", seasonSpring});
    pictures.push_back({"interface_season_summer", seasonSummer});
    // The plan panel: a tab per content type, the lock over a type not yet open, the area arrow.
    for (const char* type : {"corral", "field", "orchard", "patch", "coop", "park"})
    {
        const PictogramPainter pictogram = planTypePictogram(type);
        if (!pictogram)
            throw std::runtime_error(std::string("interface_main.dds: no pictogram of the plan type ") + type);
        pictures.push_back({std::string("interface_plan_") + type, pictogram});
    }
    pictures.push_back({"interface_plan_lock", [](double x, double y) {
                            return badge(x, y, rgba(90, 90, 100), [](double u, double v) {
                                return std::fabs(u - 0.5) < 0.16 && v > 0.45 && v < 0.72;
                            });
                        }});
    pictures.push_back({"interface_plan_arrow", [](double x, double y) {
                            return std::fabs(y - 0.5) < 0.45 * x ? rgba(240, 220, 150) : rgba(0, 0, 0, 0);
                        }});
    // The animal mover's panel: a cell picture per species the farms keep in corrals, its close and sell buttons.
    const std::pair<const char*, const char*> moverSpecies[] = {
        {"cow", "cow_brown"}, {"sheep", "sheep_white"}, {"horse", "horse_bay"}};
    for (const auto& species : moverSpecies)
        pictures.push_back(
            {std::string("interface_icon_animal_") + species.first + "1", itemPictogram(species.second)});
    pictures.push_back({"interface_topicon_ico_close", [](double x, double y) {
                            return disc(x, y, rgba(190, 60, 50), [](double u, double v) {
                                return std::fabs(std::fabs(u - 0.5) - std::fabs(v - 0.5)) < 0.06 &&
                                       std::fabs(u - 0.5) < 0.2;
                            });
                        }});
    pictures.push_back({"interface_topicon_ico_sell", [](double x, double y) {
                            return disc(x, y, rgba(230, 180, 50), [](double u, double v) {
                                const double r = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5));
                                return r > 0.16 && r < 0.22;
                            });
                        }});
    // The flower menu: an empty seed pack's button and the empty hand.
    pictures.push_back({"interface_mainicon_ico_emptypalette", [](double x, double y) {
                            const bool rim = std::fabs(x - 0.5) > 0.3 || std::fabs(y - 0.5) > 0.36;
                            const bool inside = std::fabs(x - 0.5) < 0.34 && std::fabs(y - 0.5) < 0.4;
                            return inside && rim ? rgba(150, 120, 80, 200) : rgba(0, 0, 0, 0);
                        }});
    pictures.push_back({"interface_mainicon_ico_hand", toolBarPictogram("hand")});
    addManagerPanelPictures(pictures);
    // The tutorial's bubble draws its next and close buttons on the main layer too.
    for (const bool close : {false, true})
        for (const bool hover : {false, true})
            pictures.push_back(
                {std::string(close ? "interface_context_close" : "interface_context_next") + (hover ? "hov" : ""),
                 [close, hover](double x, double y) { return contextButton(x, y, close, hover); }});
    // Windows built apart may draw the same picture: the first of a name stays.
    std::set<std::string> names;
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [&names](const MainPicture& picture) { return !names.insert(picture.name).second; }),
                   pictures.end());
    return pictures;
}

} // namespace

Canvas paintMainAtlas()
{
    const std::vector<MainPicture> pictures = mainPictures();
    // A picture past the last cell would be cut off: the build stops here instead.
    if (pictures.size() > static_cast<size_t>(kMainCellsPerRow * kMainCellsPerRow))
        throw std::runtime_error("interface_main.dds: more pictures than cells");
    return paintCells(kMainAtlasSize, kMainCellsPerRow, pictures);
}

std::string mainAtlasCoords()
{
    return cellCoords(kMainAtlasSize, kMainCellsPerRow, mainPictures());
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
Colour menuPadlock(double x, double y)
{
    if (x > 0.25 && x < 0.75 && y > 0.45 && y < 0.9)
        return rgba(200, 160, 40);
    const double r = std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.45) * (y - 0.45));
    if (y < 0.45 && r > 0.15 && r < 0.25)
        return rgba(150, 150, 150);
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

/** A word in the bitmap font's letters, centred on a picture of the given shape (width over
    height): `inkAt` says whether a point of the picture (0..1) lies on a letter, `rimAt` whether it
    lies on the outline a glyph pixel wide around them. The letters take `widthShare` of the
    picture's width, or `heightShare` of its height if that is less, so they stay square. */
class Lettering
{
public:
    Lettering(const std::string& word, double aspect, double widthShare, double heightShare, double centreY)
        : mColumns(static_cast<int>(word.size()) * kPitch - 1), mAspect(aspect), mCentreY(centreY)
    {
        mPixel = std::min(widthShare * aspect / mColumns, heightShare / kRows);
        mInk.assign(static_cast<size_t>(mColumns * kRows), false);
        for (size_t letter = 0; letter < word.size(); ++letter)
            for (int row = 0; row < kRows; ++row)
                for (int column = 0; column < kPitch - 1; ++column)
                    if (debugGlyphInk(word[letter], column, row))
                        mInk[static_cast<size_t>(row * mColumns + static_cast<int>(letter) * kPitch + column)] = true;
    }

    bool inkAt(double x, double y) const { return ink(column(x), row(y)); }

    bool rimAt(double x, double y) const
    {
        const int c = column(x);
        const int r = row(y);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if (ink(c + dc, r + dr))
                    return true;
        return false;
    }

private:
    static const int kPitch = 6; ///< glyph pixels from one letter to the next: five and a blank
    static const int kRows = 8;  ///< the font's rows, the descender's the last

    // A glyph pixel's column and row for a point; outside the word when off it.
    int column(double x) const { return static_cast<int>(std::floor(((x - 0.5) * mAspect) / mPixel + mColumns / 2.0)); }
    int row(double y) const { return static_cast<int>(std::floor((y - mCentreY) / mPixel + (kRows - 1) / 2.0)); }
    bool ink(int c, int r) const
    {
        return c >= 0 && c < mColumns && r >= 0 && r < kRows && mInk[static_cast<size_t>(r * mColumns + c)];
    }

    int mColumns;           ///< glyph pixels across the word
    double mAspect;         ///< the picture's width over its height
    double mCentreY;        ///< the letters' middle, down the picture
    double mPixel = 0.0;    ///< a glyph pixel's side in picture heights
    std::vector<bool> mInk; ///< the word's glyph pixels, row after row
};

/// Cells across and down the menu atlas that the game's logo and a publisher's badge take.
const int kLogoColumns = 3;
const int kLogoRows = 2;
const int kBadgeColumns = 2;
const int kBadgeRows = 1;

/// The game's logo: its name in brown letters over a sunlit field on a golden plate.
CellPainter gameLogo()
{
    const double aspect = static_cast<double>(kLogoColumns) / kLogoRows;
    const auto name = std::make_shared<Lettering>("Orvalen", aspect, 0.84, 0.3, 0.4);
    return [name, aspect](double x, double y) {
        // A plate with rounded corners.
        const double px = (x - 0.5) * aspect;
        const double half = aspect / 2 - 0.03;
        const double cx = std::min(std::max(px, -half + 0.12), half - 0.12);
        const double cy = std::min(std::max(y, 0.15), 0.85);
        const double corner = std::sqrt((px - cx) * (px - cx) + (y - cy) * (y - cy));
        if (corner > 0.12)
            return rgba(0, 0, 0, 0);
        if (corner > 0.09)
            return rgba(120, 70, 30);
        if (name->inkAt(x, y))
            return rgba(110, 55, 20);
        if (name->rimAt(x, y))
            return rgba(255, 245, 215);
        // Furrows of a field along the bottom, a sun top right.
        if (y > 0.7)
            return std::fmod(px * 6.0 + y * 20.0, 1.0) < 0.5 ? rgba(150, 110, 50) : rgba(110, 150, 60);
        if ((px - half + 0.3) * (px - half + 0.3) + (y - 0.2) * (y - 0.2) < 0.012)
            return rgba(255, 230, 90);
        return rgba(245, 200, 60);
    };
}

/// A publisher's badge: a plate in its colour with its name across in white.
CellPainter publisherBadge(const std::string& name, const Colour& colour)
{
    const double aspect = static_cast<double>(kBadgeColumns) / kBadgeRows;
    const auto word = std::make_shared<Lettering>(name, aspect, 0.86, 0.5, 0.5);
    return [word, colour, aspect](double x, double y) {
        const double px = (x - 0.5) * aspect;
        const double half = aspect / 2 - 0.03;
        const double cx = std::min(std::max(px, -half + 0.15), half - 0.15);
        const double cy = std::min(std::max(y, 0.2), 0.8);
        const double corner = std::sqrt((px - cx) * (px - cx) + (y - cy) * (y - cy));
        if (corner > 0.15)
            return rgba(0, 0, 0, 0);
        if (corner > 0.11)
            return rgba(colour.r / 2, colour.g / 2, colour.b / 2);
        if (word->inkAt(x, y))
            return rgba(255, 255, 255);
        if (word->rimAt(x, y))
            return rgba(colour.r / 2, colour.g / 2, colour.b / 2);
        return colour;
    };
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
    // The profile name's field is long and low: a rim as thin across as it is high, so that its white holds the
    // typed name's whole box.
    pictures.push_back({"menu_field", [](double x, double y) {
                            if (x < 0.02 || x > 0.98 || y < 0.06 || y > 0.94)
                                return rgba(120, 110, 90);
                            return rgba(250, 246, 235);
                        }});
    pictures.push_back({"menu_bubble", framedCell(rgba(255, 250, 200, 240), rgba(60, 60, 60))});
    pictures.push_back({"menu_dialog", framedCell(rgba(235, 220, 180), rgba(80, 50, 25))});
    pictures.push_back({"menu_dim", [](double, double) { return rgba(40, 40, 40, 150); }});
    pictures.push_back({"menu_logo", gameLogo(), kLogoColumns, kLogoRows});
    pictures.push_back({"menu_badge", framedCell(rgba(220, 200, 150, 235), rgba(90, 60, 35))});
    pictures.push_back({"menu_lock", menuPadlock});
    pictures.push_back({"menu_trophy", [](double x, double y) { return trophy(x, y, false); }});
    pictures.push_back({"menu_trophy_won", [](double x, double y) { return trophy(x, y, true); }});
    pictures.push_back({"menu_check", [](double x, double y) { return tick(x, y, false); }});
    pictures.push_back({"menu_check_done", [](double x, double y) { return tick(x, y, true); }});
    pictures.push_back({"menu_media", framedCell(rgba(30, 30, 30, 200), rgba(200, 200, 200))});
    // The publishers by the build's publisher key, each badge showing the name the key stands for.
    const struct
    {
        const char* picture;
        const char* name;
        Colour colour;
    } publishers[] = {
        {"menu_pub_vw", "Velworks", rgba(40, 110, 60)},
        {"menu_pub_pel", "Pellucor", rgba(60, 90, 170)},
        {"menu_pub_mar", "Marbeck", rgba(160, 60, 50)},
        {"menu_pub_tov", "TOV", rgba(120, 90, 160)},
    };
    for (const auto& publisher : publishers)
        pictures.push_back(
            {publisher.picture, publisherBadge(publisher.name, publisher.colour), kBadgeColumns, kBadgeRows});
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

} // namespace

Canvas paintMenuAtlas()
{
    const std::vector<MainPicture> pictures = menuPictures();
    if (pictures.size() > static_cast<size_t>(kMenuCellsPerRow * kMenuCellsPerRow))
        throw std::runtime_error("interface_menu.dds: more pictures than cells");
    return paintCells(kMenuAtlasSize, kMenuCellsPerRow, pictures);
}

std::string menuAtlasCoords()
{
    return cellCoords(kMenuAtlasSize, kMenuCellsPerRow, menuPictures());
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
