#pragma once

namespace Game
{

/// The player's tools, by the type the in-game interface keeps them under.
enum ToolModeType
{
    TM_NULL = 0,
    TM_ANIMAL_MOVER = 1,
    TM_FLOWER = 2,
    TM_PLAN = 3,
    TM_MANAGER = 4,
    TM_PROP = 5,
    TM_DEBUG = 6,
};

} // namespace Game
