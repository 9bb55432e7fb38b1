#pragma once

namespace Game
{
class Animal;
class CharacterTraits;
class Worker;
class Workplace;

/** The manager tool as the info windows' view-models steer it: its
    selected worker and animal, selecting them and gliding the camera to
    them, handing the animal to the mover and sending a worker to a
    workplace. The manager tool implements it; the view-models keep a plain
    pointer, which lives as long as the interface's tools. Main thread only. */
class SelectionTool
{
public:
    /// The selected worker, or null.
    virtual Worker* getSelectedWorker() const = 0;
    /// The selected worker's traits, or null.
    virtual CharacterTraits* getSelectedWorkerTraits() const = 0;
    /** Selects the worker as a click on him does (toggleInfo: a click on the
        selected worker toggles his info window); with focus the camera glides
        to him. True when his panel opened or his info window was toggled. */
    virtual bool selectWorker(Worker* worker, bool toggleInfo, bool focus) = 0;
    /// The camera glides to the selected worker; there must be one.
    virtual void focusSelectedWorker() = 0;

    /// The selected animal, or null.
    virtual Animal* getSelectedAnimal() const = 0;
    /// Selects the animal; the selected one clicked again toggles its info window.
    virtual void selectAnimal(Animal* animal) = 0;
    /// The camera glides to the selected animal; there must be one.
    virtual void focusSelectedAnimal() = 0;
    /// Hands the selected animal to the animal mover tool.
    virtual void startMovingSelectedAnimal() = 0;

    /** Sends the worker to the workplace's job when the work manager agrees;
        a refusal is said in his talk bubble. */
    virtual bool orderToWorkplace(Worker* worker, Workplace* workplace) = 0;

protected:
    ~SelectionTool() = default;
};

} // namespace Game
