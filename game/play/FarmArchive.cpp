// The saved farm: the farm's root record and the archive around it.

#include "game/animal/AnimalManager.h"
#include "game/building/Building.h"
#include "game/content/Area.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContentManager.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <algorithm>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Game
{

template <class Archive>
void Farm::serialize(Archive& archive, unsigned int version)
{
    if (Archive::is_loading::value)
        refuseNewerRecord(version, 0, "the farm");
    using boost::serialization::make_nvp;
    archive& make_nvp("scenarioState", *mpScenarioState) & make_nvp("areas", *mpAreaManager) &
        make_nvp("workManager", *getWorkManager()) & make_nvp("tileContents", *mpTileContentManager) &
        make_nvp("flowerBeds", *mpFlowerBedManager) & make_nvp("animals", *mpAnimalManager) &
        make_nvp("building", *getBuilding());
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
        std::unique_ptr<CheckedTextIArchive> archive;
        try
        {
            archive.reset(new CheckedTextIArchive(in));
            *archive >> boost::serialization::make_nvp("farm", *this);
            checkHouseWorkplace(SavedClaims::of(*archive));
            // Every record read is held by the farm: what nothing holds was named by a damaged reference.
            if (SavedClaims::of(*archive).hasUnclaimed())
                QOR_THROW("Bad saved farm: a record that nothing holds");
        }
        catch (...)
        {
            // The archive leaves what it made of a refused text to its reader.
            if (archive)
                SavedClaims::of(*archive).freeUnclaimed();
            throw;
        }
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
    initAfterLoad();
}

void Farm::checkHouseWorkplace(SavedClaims& claims)
{
    // The house's workplace is one of the work manager's, which owns it.
    Workplace* site = getBuilding()->getWorkplace();
    if (!site)
        return;
    const std::list<Workplace*>& workplaces = getWorkManager()->getWorkplaces();
    if (std::find(workplaces.begin(), workplaces.end(), site) != workplaces.end())
        return;
    getBuilding()->restoreWorkplace(nullptr);
    if (claims.claim(site))
        delete site;
    QOR_THROW("Bad saved farm: the farmhouse's workplace is not one of the farm's");
}

} // namespace Game
