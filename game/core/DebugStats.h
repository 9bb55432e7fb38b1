#pragma once

#include <OgreFrameListener.h>
#include <OgreRenderTarget.h>

#include <string>
#include <vector>

namespace Ogre
{
class RenderWindow;
}

namespace Game
{

/** The frame-statistics overlay of developer builds: shows the overlay
    "Core/DebugOverlay" and writes the render window's frame rates and its
    triangle and batch counts into it at the start of every frame. Made by
    the application root only when the statistics switch is on, and added
    as an engine frame listener. */
class DebugStats : public Ogre::FrameListener
{
public:
    /// The overlay elements written, in the order of formatStatistics.
    static const char* const kElementNames[];
    static const size_t kElementCount = 6;

    explicit DebugStats(Ogre::RenderWindow* window);
    ~DebugStats() override;

    bool frameStarted(const Ogre::FrameEvent& evt) override;

    /** The six texts shown: rates with 6 significant digits, frame times
        and counts as integers. */
    static std::vector<std::string> formatStatistics(const Ogre::RenderTarget::FrameStats& stats);

private:
    Ogre::RenderWindow* mpWindow; ///< whose statistics are shown, not owned
};

} // namespace Game
