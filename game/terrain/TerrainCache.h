#pragma once

#include <cstddef>
#include <string>

namespace Game
{

/// Bytes of the terrain cache's header: magic, version, payload size and payload checksum.
extern const std::size_t kTerrainCacheHeaderBytes;

/** The whole terrain cache file for a payload: the header of this version,
    with the payload's size and checksum, followed by the payload.
    Terrain::saveCache writes it; Terrain::loadCache checks it. */
std::string sealTerrainCache(const std::string& payload);

} // namespace Game
