// The animals of a saved farm: the animal manager's list of traits records
// as the saved farm's text archive holds it. An input whose archive header
// does not read is the saved farm's own to refuse and is skipped; behind a
// good header the manager must load the list or refuse it; what the archive
// itself refuses there (a preamble cut short, say) the saved farm's loader
// turns into its refusal, and so does this target.

#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalTraits.h"
#include "game/building/FarmServices.h"
#include "game/core/CheckedTextIArchive.h"
#include "tests/fuzz/FuzzSupport.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/nvp.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace
{

/// Reads every loaded record as the restore does; a record that breaks what the loader promised is a finding.
void useTraits(const Game::AnimalManager& manager)
{
    for (const auto& traits : manager.getLoadedTraits())
    {
        if (!traits || traits->species.empty())
            FuzzSupport::finding("a record without species was kept");
        if (traits->level < 0 || traits->level > Game::AnimalTraits::kMaxLevel)
            FuzzSupport::finding("a level out of range was kept");
        if (traits->materialIndex < -1)
            FuzzSupport::finding("a material index below -1 was kept");
        if (!std::isfinite(traits->position.x) || !std::isfinite(traits->position.y))
            FuzzSupport::finding("a position that is no number was kept");
        if (!(std::fabs(traits->orientation.Norm() - 1.0f) < 1e-3f))
            FuzzSupport::finding("an orientation that is no rotation was kept");
        (void)traits->getTypeName();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<Game::CheckedTextIArchive> archive;
    try
    {
        archive.reset(new Game::CheckedTextIArchive(in));
    }
    catch (const boost::archive::archive_exception&)
    {
        return 0;
    }
    Game::FarmServices farm;
    Game::AnimalManager manager(&farm);
    FuzzSupport::expectUsedOrRefused([&] {
        try
        {
            *archive >> boost::serialization::make_nvp("animals", manager);
        }
        catch (const boost::archive::archive_exception& e)
        {
            QOR_THROW(std::string("Bad saved farm: ") + e.what());
        }
        useTraits(manager);
    });
    return 0;
}
