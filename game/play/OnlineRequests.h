#pragma once

namespace Game
{
class ScenarioState;

/** The requests the scenario play sends to the online service. The
    application's network service carries them out; a game without one
    has none. Main thread only. */
class OnlineRequests
{
public:
    virtual ~OnlineRequests() = default;

    /** Posts the score of the scenario played on the state ("/live/score"
        with the profile's key, the scenario id and the farm's value); only
        for scenarios that define goals. No reply is awaited. */
    virtual void sendScoreRequest(const ScenarioState& state) = 0;
};

} // namespace Game
