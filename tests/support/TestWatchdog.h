#pragma once

namespace OrvalenTest
{

/** Ends the test process when one step of it (a suite's set-up, one test,
    a suite's tear-down) runs longer than `seconds`: the step's name goes to
    the standard error and the process aborts, so that a loop that never ends
    fails its test instead of holding up the whole run. 0 turns it off.
    Installed by the test main; the limit comes from ORVALEN_TEST_CASE_TIMEOUT. */
void installTestWatchdog(unsigned seconds);

/// The limit the test main uses: ORVALEN_TEST_CASE_TIMEOUT when set, else `fallback`.
unsigned testWatchdogSeconds(unsigned fallback);

} // namespace OrvalenTest
