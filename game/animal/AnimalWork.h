#pragma once

namespace Game
{

/** What an animal asks of its maintenance work (milking, grooming,
    shearing): the job the corral posts on a workplace of the animal's own.
    The animal owns its work and deletes it with itself; before that,
    destroyAnimal gives the work's workplace back. Main thread only. */
class AnimalWork
{
public:
    virtual ~AnimalWork() = default;

    /// Gives the workplace back to the work manager and forgets it.
    virtual void removeWorkplace() = 0;
    /// Shows or hides the job icon over the animal.
    virtual void setIconShown(bool shown) = 0;
    /// A worker is at the workplace, tending the animal.
    virtual bool isInProgress() const = 0;

protected:
    AnimalWork() = default;
    AnimalWork(const AnimalWork&) = default;
    AnimalWork& operator=(const AnimalWork&) = default;
};

} // namespace Game
