// The flower beds of a saved farm: the flower-bed manager's record as the
// saved farm's text archive holds it, read against two beds of a known grid
// and a design that knows a few flowers and decorations. An input whose
// archive header does not read is the saved farm's own to refuse and is
// skipped; behind a good header the manager must read and check the record
// or refuse it, and what it keeps must fit the beds and the design.

#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/PresentationHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include <OgreRoot.h>

#include <boost/archive/archive_exception.hpp>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace FlowerBedSaveFuzz
{

/** The presentation a bed asks for when it is made, over a scene of the
    engine without a window: its batches stay empty, since reading a record
    makes no models. */
class QuietHost : public Game::PresentationHost
{
public:
    QuietHost()
    {
        FuzzSupport::headlessOgre();
        mpScene = Ogre::Root::getSingleton().createSceneManager();
    }
    Ogre::SceneManager* getSceneManager() const override { return mpScene; }
    std::string getUniqueName() override { return std::to_string(mCounter++); }
    Game::SoundManager& getSoundManager() override { FuzzSupport::finding("reading a record played a sound"); }
    bool isDebugView() const override { return false; }
    void setDebugView(bool) override { FuzzSupport::finding("reading a record switched the debug view"); }
    bool isInstancingDisabled() const override { return true; }
    Game::InstancedGeometry* createInstancedGeometry(const std::string&) override
    {
        FuzzSupport::finding("reading a record batched models");
    }
    Game::AlphaFader& getAlphaFader() override { FuzzSupport::finding("reading a record faded something"); }

private:
    Ogre::SceneManager* mpScene = nullptr;
    int mCounter = 0;
};

/// Flowers and decorations as the game's design has them, by item, mesh and material.
void addItem(Game::GameDesignData& design, const char* name, const char* mesh, const char* material, bool flower)
{
    std::unique_ptr<Game::ContentTypeInfo> item(new Game::ContentTypeInfo);
    item->name = name;
    item->home = 8;
    item->price = 40;
    Game::FlowerbedPropTypeInfo* data = new Game::FlowerbedPropTypeInfo;
    data->mesh = mesh;
    data->material = material;
    data->isFlower = flower;
    data->growTime = flower ? 40 : 0;
    item->specificInfo.reset(data);
    design.storeContentType(std::move(item));
}

Game::GameDesignData& design()
{
    static Game::GameDesignData* sDesign = [] {
        Game::GameDesignData* made = new Game::GameDesignData;
        addItem(*made, "rose_red", "rose", "flower_rose1", true);
        addItem(*made, "daisy_white", "daisy", "flower_daisy1", true);
        addItem(*made, "gnome", "gnome", "deco_gnome0", false);
        addItem(*made, "garden_bench", "garden_bench", "deco_garden_bench0", false);
        return made;
    }();
    return *sDesign;
}

/// Two beds filed under field set 1: a grid of 3 x 2 spots and one of 2 x 2.
void fileBeds(Game::FlowerBedManager& manager)
{
    const int columns[] = {3, 2};
    for (int b = 0; b < 2; ++b)
    {
        Game::FlowerBed* bed = new Game::FlowerBed;
        bed->setFieldSet(1);
        bed->setId(b);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < columns[b]; ++column)
                bed->addSpot(Ogre::Vector2(static_cast<float>(column), static_cast<float>(row)), column, row);
        manager.insertBed(bed);
    }
}

/// What a kept record promises: one spot per spot of its bed, each flower once, every value in range.
void checkKept(const Game::SavedFlowerBeds& saved, const Game::FlowerBedManager& manager)
{
    const std::vector<Game::FlowerBed*> beds = manager.getAllBeds();
    FuzzSupport::findingIf(saved.beds.size() != beds.size(), "a record of another number of beds was kept");
    FuzzSupport::findingIf(saved.flowers < 0 || saved.decorationValue < 0, "a negative counter was kept");
    for (const Game::SavedFlowerPack& pack : saved.packs)
    {
        if (!pack.item)
            continue;
        FuzzSupport::findingIf(design().findContentType(pack.item->name) != pack.item,
                               "a pack of an item the design does not have was kept");
        FuzzSupport::findingIf(!dynamic_cast<const Game::FlowerbedPropTypeInfo*>(pack.item->specificInfo.get()),
                               "a pack of an item that is no flower or decoration was kept");
    }
    std::set<const void*> owned;
    for (std::size_t b = 0; b < saved.beds.size(); ++b)
    {
        const Game::SavedFlowerBed& bed = saved.beds[b];
        FuzzSupport::findingIf(bed.spots.size() != beds[b]->getSpots().size(), "a bed of another grid was kept");
        std::set<const void*> decorations(bed.decorations.begin(), bed.decorations.end());
        for (const Game::FlowerBedDecoration* decoration : bed.decorations)
        {
            FuzzSupport::findingIf(!decoration, "a missing decoration was kept");
            FuzzSupport::findingIf(!owned.insert(decoration).second, "a decoration was kept twice");
            FuzzSupport::findingIf(!std::isfinite(decoration->getPosition().x) ||
                                       !std::isfinite(decoration->getAngle()),
                                   "a decoration that is no number was kept");
        }
        for (const Game::FlowerSpot& spot : bed.spots)
        {
            FuzzSupport::findingIf(spot.occupied != (spot.flower || spot.decoration), "a spot's flag was kept wrong");
            if (spot.decoration)
                FuzzSupport::findingIf(!decorations.count(spot.decoration), "a decoration of no bed was kept");
            if (!spot.flower)
                continue;
            FuzzSupport::findingIf(!owned.insert(spot.flower).second, "a flower was kept on two spots");
            FuzzSupport::findingIf(!(spot.flower->getPhase() >= 0.0f && spot.flower->getPhase() <= 1.0f),
                                   "a phase out of range was kept");
            FuzzSupport::findingIf(!design().findContentType(spot.flower->getContentName()),
                                   "a flower of no item was kept");
        }
    }
}

} // namespace FlowerBedSaveFuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    FlowerBedSaveFuzz::design();
    static FlowerBedSaveFuzz::QuietHost* sHost = new FlowerBedSaveFuzz::QuietHost;
    (void)sHost;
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
    Game::FlowerBedManager manager;
    FlowerBedSaveFuzz::fileBeds(manager);
    FuzzSupport::expectUsedOrRefused([&] {
        const Game::SavedFlowerBeds saved = manager.readSaved(*archive);
        FlowerBedSaveFuzz::checkKept(saved, manager);
    });
    return 0;
}
