#pragma once

namespace Game
{

/** The base of everything that keeps animals in a yard: coops and corrals,
    fields, flower beds with their butterflies and water areas with their
    fish. Declared here with what the tile contents ask of every home; the
    animals build the yards behind it. Main thread only. */
class AnimalHome
{
public:
    virtual ~AnimalHome() = default;

    /// The home's yard holds at least one animal.
    virtual bool hasAnimals() const = 0;

protected:
    AnimalHome() = default;
    AnimalHome(const AnimalHome&) = default;
    AnimalHome& operator=(const AnimalHome&) = default;
};

} // namespace Game
