/*
 * Maps a difficulty number to its word through a fixed table.
 */
#include "game/play/CustomScenarioParams.h"

#include "qor/QorAssert.h"

namespace Game
{

const char* CustomScenarioParams::getDifficultyName(int difficulty)
{
    static const char* const kNames[] = {"easy", "medium", "hard"};
    // Checked before indexing: 3 would read past the table's end.
    QOR_ASSERT(difficulty >= 0 && difficulty <= 2);
    return kNames[difficulty];
}

} // namespace Game
