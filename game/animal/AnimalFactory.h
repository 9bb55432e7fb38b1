#pragma once

namespace Game
{

class Animal;
class AnimalTraits;

/** Builds animals: the species' template and look, the visual, agent and
    brain, and for animals with traits their traits and work. Owned by the
    animal manager; the animal manager re-creates a loaded farm's animals
    through it. Main thread only. */
class AnimalFactory
{
public:
    virtual ~AnimalFactory() = default;

    /** A new animal of the traits' species and variant that owns the traits,
        not yet in any yard. */
    virtual Animal* createAnimalWithTraits(AnimalTraits* pAnimalTraits) = 0;

protected:
    AnimalFactory() = default;
    AnimalFactory(const AnimalFactory&) = default;
    AnimalFactory& operator=(const AnimalFactory&) = default;
};

} // namespace Game
