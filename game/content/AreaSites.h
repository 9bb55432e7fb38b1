#pragma once

#include "qor/QorException.h"

#include <memory>
#include <string>
#include <vector>

namespace Game
{

/// The site of the area among the manager's list (bushes, fishponds), or null.
template <class Site>
Site* findAreaSite(const std::vector<std::unique_ptr<Site>>& sites, int areaId)
{
    for (const std::unique_ptr<Site>& site : sites)
    {
        if (site->getId() == areaId)
            return site.get();
    }
    return nullptr;
}

/// The site of the area; throws QOR::Exception "<what> not found id: <id>" when there is none.
template <class Site>
Site* getAreaSite(const std::vector<std::unique_ptr<Site>>& sites, int areaId, const char* what)
{
    Site* site = findAreaSite(sites, areaId);
    if (!site)
        QOR_THROW(std::string(what) + " not found id: " + std::to_string(areaId));
    return site;
}

} // namespace Game
