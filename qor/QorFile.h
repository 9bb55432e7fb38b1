#pragma once

#include <cstddef>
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

/// Most characters of an outside line or value that a message quotes.
const std::size_t kMaxQuotedChars = 200;

/** What keeps the file at `path` from being read as a data file: empty when
    it is a regular file that can be opened for reading, else a short
    problem text ("not found", "is a directory, not a file", ...). A
    directory or a device in place of a file would hang or exhaust the
    readers that expect a file of known length. */
std::string findFileProblem(const std::string& path);

/** An outside text as a message quotes it: controls (C0, DEL and C1) and
    bytes that are no well-formed UTF-8 written as "\xNN", other characters
    as they are; when long, its first kMaxQuotedChars bytes, never cutting a
    character, and "...". */
std::string clipText(const std::string& text);

/** The text with every part between single quotes clipped as clipText
    does, and the rest escaped as it does (not shortened). */
std::string clipQuoted(const std::string& text);

/** Reads the whole regular file into `text`. Answers false, with the
    problem in `problem`, when findFileProblem names one or reading fails. */
bool readWholeFile(const std::string& path, std::string& text, std::string& problem);

} // namespace QOR
