#pragma once

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/work/WorkManager.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/AnimalMaterials.h"
#include "tests/game/animal/AnimalScene.h"
#include "tests/game/work/WorkerFixture.h"

#include <OgreResourceGroupManager.h>

#include <memory>
#include <string>
#include <vector>

namespace AnimalTest
{

/** A planned content that keeps animals: a corral, a coop or any other
    kind by its type. It writes down what the animal factory tells it. */
class PenContent : public Game::TileContent, public Game::AnimalHome
{
public:
    explicit PenContent(Game::TileContentType type) : mType(type) {}

    Game::TileContentType getType() const override { return mType; }
    void build(bool) override {}
    void onWorkerArrived(Game::Job*, Game::Worker*) override {}
    bool hasAnimals() const override { return Game::AnimalHome::hasAnimals(); }

    void onAnimalPlaced(Game::Animal& animal) override { placed.push_back(&animal); }
    void setRememberedContentType(const Game::ContentTypeInfo* pContentType) override
    {
        remembered = pContentType;
        ++rememberCalls;
    }

    std::vector<Game::Animal*> placed; ///< told, in order
    const Game::ContentTypeInfo* remembered = nullptr;
    int rememberCalls = 0;

private:
    Game::TileContentType mType;
};

/// What the gameplay hub broadcast of the animals' work.
class AnimalEvents : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3& position) override
    {
        produced.push_back(product->name + " " + std::to_string(amount));
        producedAt = position;
    }
    void onWorkerAssigned(int workplaceKind, Game::TileContent* content, Game::Worker* worker) override
    {
        assigned.push_back({workplaceKind, content, worker});
    }
    void onAnimalCritical(Game::AnimalTraits* traits) override { critical.push_back(traits); }

    struct Assigned
    {
        int kind;
        Game::TileContent* content;
        Game::Worker* worker;
    };
    std::vector<std::string> produced;
    Ogre::Vector3 producedAt = Ogre::Vector3::ZERO;
    std::vector<Assigned> assigned;
    std::vector<Game::AnimalTraits*> critical;
};

/** The farm's animal side over the headless engine: workers on real
    figures, the bundled design (contents, animals, activities), job icons,
    a work manager with picking, the yard manager and the animal factory
    over the bundled templates. Homes are planned contents of the fixture
    with a square fenced yard each. */
class AnimalFactoryScene : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        const std::string design = OrvalenTest::dataDir() + "/scripts/game/";
        mData.loadActivities(design + "activities.xml");
        mData.loadContentDb(design + "content.db");
        enableJobIcons();
        AnimalTest::readAnimalMaterials();
        mpWorkManager.reset();
        mpWorkManager.reset(new Game::WorkManager(nullptr, mpRoutes.get(), &mPicks, &bubbles));
        mpYards.reset(new Game::AnimalYardManager);
        mpYards->setWorkManager(mpWorkManager.get());
        mpFactory.reset(new Game::AnimalFactory(mScene, OrvalenTest::dataDir() + "/" + Game::kAnimalTemplateFolder));
        mpFactory->setWorkManager(mpWorkManager.get());
        mpKeeper.reset(new Game::HomeYardKeeper(*mpYards, *mpFactory, mPicks));
        Game::GameplayHub::single().addGameplayListener(&events);
        QOR::seedRandom(2026u);
    }
    void TearDown() override
    {
        Game::GameplayHub::single().removeGameplayListener(&events);
        // The animals first, with their works; then the homes, the factory's templates and the workplaces.
        mpKeeper.reset();
        mpYards.reset();
        mPlans.clear();
        mpFactory.reset();
        WorkerScene::TearDown();
    }

    /** A planned content of the type on no tiles, at ground height 0, with a
        square yard of the half width and the groups. */
    PenContent* plan(Game::TileContentType type, float half, const std::vector<std::string>& groups)
    {
        mPlans.emplace_back(new Game::TileContentPlan);
        PenContent* pen = new PenContent(type);
        pen->setHeight(0.0f);
        mPlans.back()->setContent(pen);
        Game::AnimalYard* yard = mpYards->getOrCreateYard(pen);
        Game::buildBoundaryAroundPoints(yard->getBoundary(), squareOf(half), Ogre::Quaternion::IDENTITY, 0.0f);
        for (const std::string& name : groups)
            yard->getGroupManager()->addGroup(new Game::AnimalGroup(name));
        return pen;
    }
    Game::TileContentPlan* planOf(const PenContent* pen) const
    {
        for (const auto& plan : mPlans)
            if (plan->getContent() == pen)
                return plan.get();
        return nullptr;
    }
    /// The animals of the home's yard, with traits or without.
    static std::vector<Game::Animal*> animalsOf(const PenContent* pen)
    {
        std::vector<Game::Animal*> animals;
        pen->collectAnimals(animals, false);
        return animals;
    }

    PickLog mPicks;
    AnimalEvents events;
    std::vector<std::unique_ptr<Game::TileContentPlan>> mPlans;
    std::unique_ptr<Game::AnimalYardManager> mpYards;
    std::unique_ptr<Game::AnimalFactory> mpFactory;
    std::unique_ptr<Game::HomeYardKeeper> mpKeeper; ///< the homes reach their yards through it
};

} // namespace AnimalTest
