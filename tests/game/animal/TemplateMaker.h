#pragma once

#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/HomeYardKeeper.h"
#include "qor/QorRandom.h"
#include "tests/support/OgreTestEnv.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace AnimalTest
{

/// The species templates that come with the game, read from the data folder.
inline std::unique_ptr<Game::AnimalTemplateMap> readBundledTemplates()
{
    std::unique_ptr<Game::AnimalTemplateMap> templates(new Game::AnimalTemplateMap);
    Game::loadAnimalTemplates(OrvalenTest::dataDir() + "/" + Game::kAnimalTemplateFolder, *templates);
    return templates;
}

/** Builds animals from the bundled templates as the animal factory does
    for homes (any variant when none is asked for, no traits, no brain), and
    for the fixtures animals of a given look, material and brain. */
class TemplateMaker : public Game::YardAnimalMaker
{
public:
    TemplateMaker(const Game::AnimalTemplateMap& templates, Ogre::SceneManager* scene)
        : mTemplates(templates), mpScene(scene)
    {
    }
    Game::Animal* createAnimal(const std::string& species, const std::string& variant) override
    {
        const Game::AnimalTemplate& animalTemplate = Game::getAnimalTemplate(mTemplates, species);
        std::string look = variant;
        if (look.empty())
        {
            const auto& looks = animalTemplate.getVisual().models;
            auto it = looks.begin();
            std::advance(it, QOR::randInt(0, static_cast<int>(looks.size()) - 1));
            look = it->first;
        }
        return makeAnimal(species, look);
    }

    /** An animal of the species in the look, drawing nothing at random: in
        the material of the index (-1: its model's own) and with the brain
        (may be null), without traits. The caller owns it. */
    Game::Animal* makeAnimal(const std::string& species, const std::string& look, int materialIndex = -1,
                             Game::Brain* brain = nullptr)
    {
        const Game::AnimalTemplate& animalTemplate = Game::getAnimalTemplate(mTemplates, species);
        made.push_back(species + "_" + look);
        return new Game::Animal(&animalTemplate, new Game::Agent,
                                new Game::AnimalVisual(mpScene, animalTemplate.getModelDescription(look),
                                                       animalTemplate.getVisual(), materialIndex),
                                brain, look);
    }

    std::vector<std::string> made; ///< type names, in the order made

private:
    const Game::AnimalTemplateMap& mTemplates;
    Ogre::SceneManager* mpScene;
};

} // namespace AnimalTest
