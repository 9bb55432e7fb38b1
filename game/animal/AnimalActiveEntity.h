#pragma once

#include "game/entity/ActiveEntity.h"

namespace Game
{

class Animal;
class Model;
class PickableRegistry;

/** Makes an animal's models pickable and highlightable by the mouse. Made
    by the animal when it gets its traits and registered with the game
    interface while the animal stands in a yard. Owned by its animal. */
class AnimalActiveEntity : public ActiveEntity
{
public:
    /// The kind of the picked entity that the tools read.
    static constexpr int kKind = 16;
    /// The pick layer of animals.
    static constexpr int kPickLayer = 20;

    /// Highlights the entities of the first model and, when given, of the second.
    AnimalActiveEntity(Animal* pAnimal, Model* first, Model* second);
    /// Out of picking first when registered.
    ~AnimalActiveEntity() override;

    /// Registers for picking (asserts "pInterface").
    void registerWithInterface(PickableRegistry* pInterface);
    void unregister();
    bool isRegistered() const { return mRegistered; }

    Animal* getAnimal() const;
    /// The animal behind a picked entity, or null for another kind of entity.
    static Animal* getAnimalOf(ActiveEntity* entity);

    /// The ray hits the sphere of the animal's radius standing on its position, while it is visible.
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    bool isPickable() override { return true; }
    int getBindingId() override { return kKind; }
    bool highlightsSharedMaterials() override { return false; }

private:
    Animal* mpAnimal;                        ///< not owned
    PickableRegistry* mpInterface = nullptr; ///< where it is registered; not owned
    bool mRegistered = false;
};

} // namespace Game
