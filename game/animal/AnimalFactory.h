#pragma once

#include "game/animal/AnimalTemplate.h"
#include "game/animal/HomeYardKeeper.h"
#include "qor/QorSingleton.h"

#include <OgrePrerequisites.h>

#include <string>

namespace Game
{

class Animal;
class AnimalTraits;
class AnimalVisual;
class Brain;
class ContentTypeInfo;
class PickableRegistry;
class TileContentPlan;
class WorkManager;

/** Builds every animal: it picks the species' template and variant, builds
    the visual, the agent and the brain, constructs the animal and, for
    animals with traits, attaches the traits and the animal's maintenance
    work with a workplace of its own; then it finds the animal a free place
    in its home's yard and puts it there. Coops (a whole flock), corrals
    (births), the farm builder and the buy window (one animal of a content
    type), the homes (fish and butterflies) and the restore of a loaded farm
    all make their animals here.

    It owns the species templates, read once when it is constructed, and
    hands them out by name for the factory's whole life. A process-wide
    singleton made with the farm and owned by the animal manager; the work
    manager it makes workplaces with is told to it and outlives it.
    Main thread only. */
class AnimalFactory : public QOR::Singleton<AnimalFactory>, public YardAnimalMaker
{
public:
    /// The flock a coop is filled with, cock first.
    static const int kFlockSize; ///< 13
    /// The last birds of a flock with chicks that are chicks.
    static const int kFlockChicks; ///< 5
    /// The variant of a flock's first bird.
    static const char* const kCockVariant; ///< "cock"
    /// The species of the chicks.
    static const char* const kChickSpecies; ///< "chicken"

    /** Reads every species' template from "<folder><species>.xml" (the
        folder ends with "/"); the first broken file throws and no factory
        is made. The animals' models go into the scene manager. */
    AnimalFactory(Ogre::SceneManager* sceneManager, const std::string& templateFolder);
    virtual ~AnimalFactory();
    AnimalFactory(const AnimalFactory&) = delete;
    AnimalFactory& operator=(const AnimalFactory&) = delete;

    /// The work manager that makes the workplaces of animal work (not owned).
    void setWorkManager(WorkManager* pWorkManager) { mpWorkManager = pWorkManager; }
    WorkManager* getWorkManager() const { return mpWorkManager; }
    Ogre::SceneManager* getSceneManager() const { return mpSceneManager; }

    /// The template of the species; an unknown one throws "Can't get:" + species.
    const AnimalTemplate& getTemplate(const std::string& species) const;
    const AnimalTemplateMap& getTemplates() const { return mTemplates; }

    /** A new brain for the template class: cows, horses and sheep their
        own, "hen", "duck" and "turkey" the hen brain, "chicken" the chick
        brain, every other class the plain wandering brain. */
    static Brain* createBrain(const std::string& className);
    /** A new visual of the template's look of the variant (an unknown one
        throws "Can't get" + variant) with the material of the index, -1
        leaving the choice to the visual. */
    AnimalVisual* createVisual(const AnimalTemplate& animalTemplate, const std::string& variant,
                               int materialIndex) const;
    /** A new animal of the species without traits, in no yard, with its
        visual, agent and brain; an empty variant is one of the species'
        variants drawn with equal chances. */
    Animal* createAnimal(const std::string& species, const std::string& variant, int materialIndex);
    /// As above with the material left to the visual (the homes' fish and butterflies).
    Animal* createAnimal(const std::string& species, const std::string& variant) override;
    /** A new animal of the traits' species, variant and material (the
        material the visual chose is written back) that owns the traits,
        with its maintenance work on a new workplace of the work manager
        (asserts "mpWorkManager") and the sex flag of the design's animal
        record of the traits' type name. Asserts "pAnimalTraits". Every
        animal with traits is made here, so a tool that makes them another
        way (a benchmark's light animals) overrides it. */
    virtual Animal* createAnimalWithTraits(AnimalTraits* pAnimalTraits);
    /** Makes the animal of the traits and puts it at a free position of the
        yard of the plan's home, pickable through the interface; a corral
        takes it into its care. Without a free position the animal goes
        again and the answer is null. Asserts "pInterface && pTileContentPlan"
        and, for a plan whose content keeps no animals, "pAnimalHome". */
    Animal* placeNewAnimal(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                           AnimalTraits* pAnimalTraits);
    /** A newborn of the content type (species + "_" + variant) in the plan's
        home: young, at the level of the content type's catalog ribbons. */
    Animal* createYoung(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                        const std::string& contentTypeName);
    /// A grown animal of the content type in the plan's home, as bought.
    Animal* createAnimalOfSpecies(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                                  const std::string& contentTypeName);
    /** Fills a coop with its flock of the content type: a cock of the
        species, then birds of the species and variant, the last five of
        them chicks of any variant when asked; a bird without a free place
        is dropped. The coop then remembers the remembered content type. */
    void createAnimalForHome(PickableRegistry* pInterface, TileContentPlan* pTileContentPlan,
                             const ContentTypeInfo* pContentType, const ContentTypeInfo* pRememberedContentType,
                             bool withChicks);

private:
    /// Fills the template map from the folder, in the species' loading order.
    void loadTemplates(const std::string& folder);

    AnimalTemplateMap mTemplates;         ///< species -> template
    Ogre::SceneManager* mpSceneManager;   ///< where visuals are built; not owned
    WorkManager* mpWorkManager = nullptr; ///< makes animal work's workplaces; not owned
};

} // namespace Game
