#pragma once

#include "tools/assetgen/Canvas.h"

#include <functional>
#include <string>

/** The interface's pictograms: flat pictures of what a button or an item
    stands for (a plough for planning, a cow, a hen house, a tree, a flower,
    a seed pack, a hand, a menu, and every item the catalog sells), each
    with a dark outline so that it reads on any plate at 40 to 96 pixels. */
namespace AssetGen
{

/// A picture over its cell: the colour at (x, y) in 0..1, transparent outside the drawing.
typedef std::function<Colour(double x, double y)> PictogramPainter;

/** The tool bar's buttons: "plan", "flower", "mover", "catalog", "system";
    and the flower menu's empty "hand"; empty for any other. */
PictogramPainter toolBarPictogram(const std::string& tool);
/// The plan panel's content types: "corral", "field", "orchard", "patch", "coop", "park"; empty for any other.
PictogramPainter planTypePictogram(const std::string& type);
/// A catalog item by its design name ("wheat", "cow_spotted", "apple_pie", ...); empty for one not drawn.
PictogramPainter itemPictogram(const std::string& item);

} // namespace AssetGen
