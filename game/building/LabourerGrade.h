#pragma once

#include "game/design/GameEnums.h"

namespace Game
{

/** Labourers a scenario offers for hire at every season start: a record of
    the scenario, which the guest manager keeps pointers to. */
struct LabourerGrade
{
    SkillLevelType level = L_NOVICE;
    int grade = 0; ///< 0 to 2, the labourers' make: their skills and body
    int count = 0; ///< how many are offered
};

} // namespace Game
