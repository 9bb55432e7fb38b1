#pragma once

#include "tools/assetgen/Canvas.h"

/** The assets the generator can make. Each painter returns its picture;
    main.cpp maps asset names to painters and file writers. */
namespace AssetGen
{

/// The game window's icon: a red barn on a furrowed field under a sunny sky.
Canvas paintWindowIcon();

} // namespace AssetGen
