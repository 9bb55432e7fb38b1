#pragma once

#include <string>

namespace QOR
{

/** Replaces the file at path with contents, all or nothing: the text goes
    to a new file beside it, which is flushed to the disk and then renamed
    over the old one. A write cut short (a full disk, a killed process)
    leaves the old file as it was and no half-written one in its place.
    Every file the game writes for the player (settings, profiles, saved
    farms) goes through here.

    False when the file could not be written; error then says which step
    failed and why, after the path ("<path>: writing failed: No space left
    on device"). The old file is untouched then, and no temporary file is
    left behind. Main thread only. */
bool writeFileAtomically(const std::string& path, const std::string& contents, std::string& error);

} // namespace QOR
