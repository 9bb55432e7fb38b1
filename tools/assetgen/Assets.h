#pragma once

#include "tools/assetgen/Canvas.h"

#include <string>

/** The assets the generator can make. Each painter returns its picture;
    main.cpp maps asset names to painters and file writers. */
namespace AssetGen
{

/// The game window's icon: a red barn on a furrowed field under a sunny sky.
Canvas paintWindowIcon();

/// The name of the developer aids' bitmap font in the engine.
extern const char* const kDebugFontName;
/** Whether the font's glyph for the character has ink at the pixel (column 0..4 from the left,
    row 0..7 from the top, the last row the descender's); false for a character it lacks. */
bool debugGlyphInk(char code, int column, int row);
/// The glyph sheet of that font: white glyphs on a transparent ground.
Canvas paintDebugFont();
/// The engine's font definition of that font, drawing from the named texture file.
std::string debugFontDefinition(const std::string& textureName);

/// The interface gallery's atlas: window parts, buttons, tabs, stars and a bubble.
Canvas paintGalleryAtlas();
/// The game interface's main atlas: the pictures of notices and level rows.
Canvas paintMainAtlas();
/// Its coordinate file: one line per picture, name and rectangle in texture fractions, the rectangle
/// inside the gutter of edge texels that keeps filtering off the neighbouring pictures.
std::string mainAtlasCoords();
/// The game interface's windows atlas: the windows' panel.
Canvas paintWindowsAtlas();
/// The main menu's atlas and its coordinate file.
Canvas paintMenuAtlas();
std::string menuAtlasCoords();
/// Its coordinate file.
std::string windowsAtlasCoords();
/// One of the four frames of the hand cursor.
Canvas paintCursorFrame(int frame);

} // namespace AssetGen
