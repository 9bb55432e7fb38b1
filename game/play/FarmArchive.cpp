// The saved farm: the farm's root record and the archive around it.

#include "game/animal/AnimalManager.h"
#include "game/building/Building.h"
#include "game/content/Area.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <istream>
#include <ostream>
#include <string>

namespace Game
{

template <class Archive>
void Farm::serialize(Archive& archive, unsigned int /*version*/)
{
    using boost::serialization::make_nvp;
    archive& make_nvp("scenarioState", *mpScenarioState) & make_nvp("areas", *mpAreaManager) &
        make_nvp("workManager", *getWorkManager());
    archive& make_nvp("animals", *mpAnimalManager);
    archive& make_nvp("building", *getBuilding());
}

void Farm::save(std::ostream& out) const
{
    try
    {
        boost::archive::text_oarchive archive(out);
        archive << boost::serialization::make_nvp("farm", *this);
    }
    catch (const boost::archive::archive_exception& e)
    {
        QOR_THROW(std::string("Saving the farm failed: ") + e.what());
    }
}

void Farm::load(std::istream& in)
{
    try
    {
        boost::archive::text_iarchive archive(in);
        archive >> boost::serialization::make_nvp("farm", *this);
    }
    catch (const boost::archive::archive_exception& e)
    {
        QOR_THROW(std::string("Bad saved farm: ") + e.what());
    }
    catch (const QOR::Exception&)
    {
        throw;
    }
    catch (const std::length_error& e)
    {
        // A forged length of a text or list the archive reads itself.
        QOR_THROW(std::string("Bad saved farm: ") + e.what());
    }
    catch (const std::bad_alloc& e)
    {
        QOR_THROW(std::string("Bad saved farm: ") + e.what());
    }
    // The house's workplace is one of the work manager's, which owns it.
    if (Workplace* site = getBuilding()->getWorkplace())
    {
        const std::list<Workplace*>& workplaces = getWorkManager()->getWorkplaces();
        if (std::find(workplaces.begin(), workplaces.end(), site) == workplaces.end())
        {
            getBuilding()->restoreWorkplace(nullptr);
            delete site;
            QOR_THROW("Bad saved farm: the farmhouse's workplace is not one of the farm's");
        }
    }
    initAfterLoad();
}

} // namespace Game
