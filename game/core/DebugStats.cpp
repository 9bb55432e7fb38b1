/*
 * Writes the render window's statistics into overlay elements as each frame starts. The
 * constructor shows the overlay or throws when it is missing; after that frameStarted formats the
 * figures and hands each text to the element at the same index.
 */
#include "game/core/DebugStats.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreRenderWindow.h>
#include <OgreStringConverter.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

namespace Game
{

namespace
{
const char* const kStatsOverlayName = "Core/DebugOverlay";

std::string asInteger(unsigned long value)
{
    return Ogre::StringConverter::toString(value);
}
}

// The order is tied to formatStatistics: frameStarted pairs names and texts by index alone, so a
// new line needs its entry at the same place in both and a higher kElementCount.
const char* const DebugStats::kElementNames[] = {
    "Core/AverageFps", "Core/CurrFps", "Core/BestFps", "Core/WorstFps", "Core/NumTris", "Core/NumBatches",
};

DebugStats::DebugStats(Ogre::RenderWindow* window) : mpWindow(window)
{
    QOR_ASSERT(window != NULL);
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(kStatsOverlayName);
    if (!overlay)
        QOR_THROW(std::string("Overlay not found: ") + kStatsOverlayName);
    overlay->show();
}

DebugStats::~DebugStats() = default;

bool DebugStats::frameStarted(const Ogre::FrameEvent&)
{
    const std::vector<std::string> texts = formatStatistics(mpWindow->getStatistics());
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    for (size_t i = 0; i < kElementCount; ++i)
        overlays.getOverlayElement(kElementNames[i])->setCaption(texts[i]);
    // False would make the engine leave its rendering loop.
    return true;
}

std::vector<std::string> DebugStats::formatStatistics(const Ogre::RenderTarget::FrameStats& stats)
{
    using Ogre::StringConverter;
    // A best rate of 60.5 with a frame time of 16 reads "Best FPS: 60.5 16 ms".
    return {
        "Average FPS: " + StringConverter::toString(stats.avgFPS),
        "Current FPS: " + StringConverter::toString(stats.lastFPS),
        "Best FPS: " + StringConverter::toString(stats.bestFPS) + " " + asInteger(stats.bestFrameTime) + " ms",
        "Worst FPS: " + StringConverter::toString(stats.worstFPS) + " " + asInteger(stats.worstFrameTime) + " ms",
        "Triangle Count: " + asInteger(stats.triangleCount),
        "Batch Count: " + asInteger(stats.batchCount),
    };
}

} // namespace Game
