/*
 * Turns a person's traits into a living figure and keeps that figure until it is destroyed by
 * address or the manager goes. Creation looks up the prototype for the body, makes a model from
 * it, hands the model to the new figure and lists the figure, and the frame update then walks that
 * list.
 */
#include "game/entity/CharacterManager.h"

#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

CharacterManager::CharacterManager() = default;

CharacterManager::~CharacterManager()
{
    // The figures' models come from the prototypes: figures go first.
    mCharacters.clear();
    mPrototypes.clear();
}

Character* CharacterManager::createCharacter(const CharacterTraits* traits)
{
    QOR_ASSERT(traits != NULL);
    std::unique_ptr<Character> chr(new Character(this));
    // The figure joins the list only after setup succeeds, so a loader error frees it and leaves
    // the list as it was. A body "boy2" asks for the model "character_boy2".
    chr->setup(getModel("character_" + traits->getBody()), traits);
    chr->setVisible(mCharactersVisible);
    mCharacters.push_back(std::move(chr));
    return mCharacters.back().get();
}

Model* CharacterManager::getModel(const std::string& name)
{
    auto prototype = mPrototypes.find(name);
    if (prototype == mPrototypes.end())
    {
        // The file is loaded before the map gets an entry, so a failed load leaves no empty
        // prototype behind and the next request tries again.
        std::unique_ptr<ModelPrototype> loaded(
            new ModelPrototype(PresentationHost::single().getSceneManager(), name + ".model", ""));
        prototype = mPrototypes.emplace(name, std::move(loaded)).first;
    }
    return prototype->second->createModel();
}

void CharacterManager::destroyCharacter(Character* chr)
{
    QOR_ASSERT(chr != NULL);
    const auto found = std::find_if(mCharacters.begin(), mCharacters.end(),
                                    [chr](const std::unique_ptr<Character>& owned) { return owned.get() == chr; });
    // Deleting a figure owned elsewhere would free it twice.
    QOR_ASSERT(found != mCharacters.end());
    mCharacters.erase(found);
}

void CharacterManager::update(float dt)
{
    // A figure must not be destroyed from within its own update, as the loop still needs its list
    // node to move on.
    for (const std::unique_ptr<Character>& chr : mCharacters)
        chr->update(dt);
}

bool CharacterManager::hasCharacter(const Character* chr) const
{
    return std::any_of(mCharacters.begin(), mCharacters.end(),
                       [chr](const std::unique_ptr<Character>& owned) { return owned.get() == chr; });
}

const ModelPrototype* CharacterManager::getPrototype(const std::string& name) const
{
    const auto found = mPrototypes.find(name);
    return found == mPrototypes.end() ? nullptr : found->second.get();
}

} // namespace Game
