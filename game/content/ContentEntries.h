#pragma once

namespace Game
{
class TileContent;

/** Gives the content's workplace up to four entries on a ring around the
    content's node: at the radius along the node's own +x, +z, -x and -z
    (the node's turn and scale apply), each a navigation entrance joined to
    the walkable nodes of the kinds in the mask nearer than the reach. An
    entrance that reaches none is dropped. Returns how many entries were
    added. */
int addEntryRing(TileContent& content, float radius, int kindMask, float reach);

} // namespace Game
