/*
 * Ends a camera mode: deactivate finishes it directly or leaves that to onDeactivate, which a
 * gliding mode overrides to set mFinished later.
 */
#include "game/tool/ViewMode.h"

#include "qor/QorLog.h"

namespace Game
{

ViewMode::ViewMode(View* view) : mpView(view) {}

void ViewMode::onDeactivate(ViewMode* /*next*/, bool /*forced*/)
{
    mFinished = true;
}

void ViewMode::update(float /*dt*/) {}

void ViewMode::deactivate(ViewMode* next, bool forced)
{
    if (!mActive)
    {
        mFinished = true;
        return;
    }
    // Cleared before onDeactivate, so a repeated call during a glide finishes the mode.
    mActive = false;
    if (next == this)
    {
        QOR::Log::printLine("ViewMode::deactivate same");
        mFinished = true;
        return;
    }
    onDeactivate(next, forced);
}

} // namespace Game
