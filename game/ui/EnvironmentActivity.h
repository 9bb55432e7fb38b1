#pragma once

#include "game/ui/FarmCommonActivity.h"

namespace Game
{

/** The environment window's view-model: the farm's environment level and
    what the next level still needs, read as the HUD reads them, but made
    for one opening of the window and owned by it. Main thread only. */
class EnvironmentActivity : public FarmCommonActivity
{
public:
    explicit EnvironmentActivity(Farm* farm) : FarmCommonActivity(farm) {}
    bool isWidgetOwned() const override { return true; }
};

} // namespace Game
