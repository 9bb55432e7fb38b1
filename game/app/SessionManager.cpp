/*
 * Keeps named states by name and runs at most one at a time. A change looks up the target, leaves
 * the current state, then enters the new one with its parameters, and frame updates go to the
 * current one.
 */
#include "game/app/SessionManager.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"

namespace Game
{

SessionState::SessionState(const std::string& name) : mName(name) {}

SessionState::~SessionState() = default;

void SessionState::enter() {}

void SessionState::leave() {}

void SessionState::update(float) {}

SessionManager::SessionManager() = default;

SessionManager::~SessionManager()
{
    // The states go without being left: the run's stop leaves the current one.
    mpCurrent = nullptr;
    mStates.clear();
}

void SessionManager::registerState(std::unique_ptr<SessionState> state)
{
    QOR_ASSERT(state);
    state->mpOwner = this;
    std::unique_ptr<SessionState>& slot = mStates[state->getName()];
    // The replaced state is left first, so mpCurrent never points at a deleted one.
    if (slot && slot.get() == mpCurrent)
        leaveCurrentState();
    slot = std::move(state);
}

bool SessionManager::hasState(const std::string& name) const
{
    return mStates.count(name) != 0;
}

SessionState* SessionManager::getState(const std::string& name) const
{
    const auto found = mStates.find(name);
    return found == mStates.end() ? nullptr : found->second.get();
}

void SessionManager::changeState(const std::string& name, std::unique_ptr<SessionStateParams> params)
{
    SessionState* next = getState(name);
    if (!next)
        QOR_THROW("Unknown session state: " + name);
    leaveCurrentState();
    mpCurrent = next;
    // Set after the leave, which resets the left state's parameters: a state changed to itself
    // would otherwise lose the new ones.
    next->mpParams = std::move(params);
    next->mActive = true;
    // Comes last, because enter may itself change the state.
    next->enter();
}

void SessionManager::update(float dt)
{
    if (mpCurrent)
        mpCurrent->update(dt);
}

void SessionManager::leaveCurrentState()
{
    SessionState* current = mpCurrent;
    if (!current)
        return;
    current->mActive = false;
    current->leave();
    current->mpParams.reset();
    mpCurrent = nullptr;
}

} // namespace Game
