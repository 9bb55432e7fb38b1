/*
 * Defines the content data's virtual destructor and scans a country's scenarios for an available
 * one.
 */
#include "game/design/DesignRecords.h"

namespace Game
{

SpecificContentTypeInfo::~SpecificContentTypeInfo() = default;

bool CountryInfo::hasAvailableScenario() const
{
    for (const ScenarioInfo* scenario : scenarios)
    {
        if (scenario->available)
            return true;
    }
    return false;
}

} // namespace Game
