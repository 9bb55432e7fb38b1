/*
 * Builds animals from the species templates it loads and puts them into the yard of a home.
 * Animals come in two kinds: those made through createAnimalWithTraits() carry traits, a workplace
 * and work, while the flock of createAnimalForHome() has none of these. Both kinds pass through
 * createAnimal(), which picks the look and the brain, and through a search for a free position
 * that destroys the animal when there is no room. The work manager must be set before an animal
 * with traits is made. Animals keep pointing at their template, so the factory's templates must
 * outlive them.
 */
#include "game/animal/AnimalFactory.h"

#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Brain.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <memory>
#include <vector>

namespace Game
{

const int AnimalFactory::kFlockSize = 13;
const int AnimalFactory::kFlockChicks = 5;
const char* const AnimalFactory::kCockVariant = "cock";
const char* const AnimalFactory::kChickSpecies = "chicken";

namespace
{

/// The preview look of a species, which no living animal wears.
const char* const kFactoryGhostVariant = "ghost";

/// The variants an animal of the template may be drawn from, in their stored order.
std::vector<const std::string*> drawableVariants(const AnimalTemplate& animalTemplate)
{
    // The pointers refer to the names stored in the template, which is why the loop takes each
    // look by reference; a copy would leave them dangling.
    std::vector<const std::string*> variants;
    for (const auto& look : animalTemplate.getVisual().models)
        if (look.first != kFactoryGhostVariant)
            variants.push_back(&look.first);
    return variants;
}

/// The home of the plan's content (asserts "pAnimalHome").
AnimalHome* homeOfPlan(const TileContentPlan& plan)
{
    // The cast gives null for content that is not an animal home, and the assert catches that
    // before the pointer is used.
    AnimalHome* pAnimalHome = dynamic_cast<AnimalHome*>(plan.getContent());
    QOR_ASSERT_MSG(pAnimalHome, "pAnimalHome");
    return pAnimalHome;
}

/** Puts the animal at a free position of the home's yard (asserts
    "pAnimalYard"); without one it is destroyed. Whether it was placed. */
bool placeAtFreePosition(Animal* pAnimal, AnimalHome* pAnimalHome, PickableRegistry* pInterface)
{
    const AnimalYard* pAnimalYard = AnimalYardManager::single().findYard(pAnimalHome);
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    Ogre::Vector2 position;
    // The dummies already in the yard are respected, so animals placed one after another keep
    // clear of those that have one.
    if (!pAnimal->findFreePosition(&position, pAnimalYard, false))
    {
        // From here the caller's pointer is dead, so after a false result it must not be touched.
        destroyAnimal(pAnimal);
        return false;
    }
    AnimalMoverInterface::placeAnimal(pAnimal, pAnimalHome, pInterface, position);
    return true;
}

} // namespace

AnimalFactory::AnimalFactory(Ogre::SceneManager* sceneManager, const std::string& templateFolder)
    : mpSceneManager(sceneManager)
{
    QOR_ASSERT_MSG(mpSceneManager, "mpSceneManager");
    loadTemplates(templateFolder);
}

AnimalFactory::~AnimalFactory() = default;

void AnimalFactory::loadTemplates(const std::string& folder)
{
    loadAnimalTemplates(folder, mTemplates);
}

const AnimalTemplate& AnimalFactory::getTemplate(const std::string& species) const
{
    return getAnimalTemplate(mTemplates, species);
}

// Chooses by the template's class, not by the species name. Hens, ducks and turkeys share one
// brain, and a class not listed gets a StupidBrain, so a new class works without an entry here but
// without behaviour of its own.
Brain* AnimalFactory::createBrain(const std::string& className)
{
    Brain* pBrain = nullptr;
    if (className == "cow")
        pBrain = new CowBrain;
    else if (className == "horse")
        pBrain = new HorseBrain;
    else if (className == "sheep")
        pBrain = new SheepBrain;
    else if (className == "hen" || className == "duck" || className == "turkey")
        pBrain = new HenBrain;
    else if (className == "chicken")
        pBrain = new ChickenBrain;
    else
        pBrain = new StupidBrain;
    QOR_ASSERT_MSG(pBrain, "pBrain");
    return pBrain;
}

// The caller owns the visual.
AnimalVisual* AnimalFactory::createVisual(const AnimalTemplate& animalTemplate, const std::string& variant,
                                          int materialIndex) const
{
    AnimalVisual* pAnimalVisual = new AnimalVisual(mpSceneManager, animalTemplate.getModelDescription(variant),
                                                   animalTemplate.getVisual(), materialIndex);
    QOR_ASSERT_MSG(pAnimalVisual, "pAnimalVisual");
    return pAnimalVisual;
}

Animal* AnimalFactory::createAnimal(const std::string& species, const std::string& variant, int materialIndex)
{
    const AnimalTemplate& animalTemplate = getTemplate(species);
    std::string look = variant;
    if (look.empty())
    {
        // Only an empty variant is drawn at random; the ghost look is left out of the draw but can
        // still be asked for by name. With three drawable looks the index runs from 0 to 2.
        const std::vector<const std::string*> variants = drawableVariants(animalTemplate);
        QOR_ASSERT_MSG(!variants.empty(), "variants");
        look = *variants[static_cast<size_t>(QOR::randInt(0, static_cast<int>(variants.size()) - 1))];
    }
    // The parts are held by smart pointers until the animal takes them over, so a failure while a
    // later one is made frees the earlier ones.
    std::unique_ptr<AnimalVisual> visual(createVisual(animalTemplate, look, materialIndex));
    std::unique_ptr<Agent> agent(new Agent);
    std::unique_ptr<Brain> brain(createBrain(animalTemplate.getClass()));
    // The animal sets its agent's and brain's owner as it is built.
    Animal* pAnimal = new Animal(&animalTemplate, agent.release(), visual.release(), brain.release(), look);
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    return pAnimal;
}

Animal* AnimalFactory::createAnimal(const std::string& species, const std::string& variant)
{
    return createAnimal(species, variant, -1);
}

Animal* AnimalFactory::createAnimalWithTraits(AnimalTraits* pAnimalTraits)
{
    QOR_ASSERT_MSG(pAnimalTraits, "pAnimalTraits");
    // Ownership is taken at once, so the traits are freed if a later step throws.
    std::unique_ptr<AnimalTraits> traits(pAnimalTraits);
    QOR_ASSERT_MSG(mpWorkManager, "mpWorkManager");
    // Read before anything is made, so that an unknown type leaves nothing behind.
    const AnimalInfo* pInfo = GameDesignData::single().getAnimalInfo(traits->getTypeName());

    std::unique_ptr<Animal> animal(createAnimal(traits->species, traits->variant, traits->materialIndex));
    // The index is read back from the visual, so the traits hold the one in use even if another
    // was asked for. These fields are filled in before setTraits(), because release() leaves the
    // local pointer null.
    traits->materialIndex = animal->getVisual()->getMaterialIndex();
    traits->sex = pInfo->isMale;
    animal->setTraits(traits.release());

    // The work points at the animal and is declared after it, so if making the workplace throws,
    // the work is destroyed first and the animal second.
    std::unique_ptr<AnimalWork> work(new AnimalWork(animal.get()));
    work->setWorkplace(mpWorkManager->createWorkplace(Workplace::WT_ANIMAL_WORK, nullptr));
    animal->setAnimalWork(work.release());
    return animal.release();
}

// Takes the traits over, also on failure: null means that the yard had no free position and the
// animal is gone together with its traits.
Animal* AnimalFactory::placeNewAnimal(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                                      AnimalTraits* pAnimalTraits)
{
    QOR_ASSERT_MSG(pInterface && pTileContentPlan, "pInterface && pTileContentPlan");
    std::unique_ptr<AnimalTraits> traits(pAnimalTraits);
    AnimalHome* pAnimalHome = homeOfPlan(*pTileContentPlan);
    Animal* pAnimal = createAnimalWithTraits(traits.release());
    if (!placeAtFreePosition(pAnimal, pAnimalHome, pInterface))
        return nullptr;
    // Homes of another content type are not told about the new animal.
    if (pTileContentPlan->getContent()->getType() == TC_CORRAL)
        pAnimalHome->onAnimalPlaced(*pAnimal);
    return pAnimal;
}

// Differs from createAnimalOfSpecies() only in marking the traits as young. The starting level is
// the content type's catalogRibbons in both, and the animal's price is later looked up at that
// level.
Animal* AnimalFactory::createYoung(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                                   const std::string& contentTypeName)
{
    const ContentTypeInfo* pContentType = GameDesignData::single().getContentType(contentTypeName);
    std::unique_ptr<AnimalTraits> traits(new AnimalTraits(contentTypeName));
    traits->setYoung(true);
    traits->level = pContentType->catalogRibbons;
    return placeNewAnimal(pInterface, pTileContentPlan, traits.release());
}

Animal* AnimalFactory::createAnimalOfSpecies(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                                             const std::string& contentTypeName)
{
    const ContentTypeInfo* pContentType = GameDesignData::single().getContentType(contentTypeName);
    std::unique_ptr<AnimalTraits> traits(new AnimalTraits(contentTypeName));
    traits->level = pContentType->catalogRibbons;
    return placeNewAnimal(pInterface, pTileContentPlan, traits.release());
}

// Fills a home with a flock of animals without traits. They get no active entity, so they cannot
// be picked, and no work, so no workplace is taken for them.
void AnimalFactory::createAnimalForHome(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                                        const ContentTypeInfo* pContentType,
                                        const ContentTypeInfo* pRememberedContentType, bool withChicks)
{
    QOR_ASSERT_MSG(pInterface && pTileContentPlan, "pInterface && pTileContentPlan");
    QOR_ASSERT_MSG(pContentType, "pContentType");
    AnimalHome* pAnimalHome = homeOfPlan(*pTileContentPlan);
    std::string species;
    std::string variant;
    splitTypeName(pContentType->name, species, variant);

    // With chicks, index 0 is the cock, 1 to 7 are seven birds of the content's variant and 8 to
    // 12 are the five chicks, since 13 - 5 = 8. Without chicks the cock is followed by twelve
    // birds of the variant.
    for (int i = 0; i < kFlockSize; ++i)
    {
        Animal* pAnimal = nullptr;
        if (i == 0)
            pAnimal = createAnimal(species, kCockVariant, -1);
        else if (withChicks && i >= kFlockSize - kFlockChicks)
            pAnimal = createAnimal(kChickSpecies, "", -1);
        else
            pAnimal = createAnimal(species, variant, -1);
        // The result is left unused on purpose of the count alone: a bird without room is
        // destroyed and the flock is one smaller, while the loop goes on with the next.
        placeAtFreePosition(pAnimal, pAnimalHome, pInterface);
    }
    // Set after the loop however many birds found room, and null is passed on as it is.
    pAnimalHome->setRememberedContentType(pRememberedContentType);
}

} // namespace Game
