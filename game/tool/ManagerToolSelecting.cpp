// The manager tool's selected worker and animal: selecting them, what the
// panels read of them and what they do with them.

#include "game/tool/ManagerTool.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/content/TileContentCommon.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/PortraitManager.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/tool/AnimalMoverTool.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/ui/Interface.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "gui/Hint.h"
#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

#include <vector>

namespace Game
{

namespace
{
/// How high over his feet the camera looks at a worker it shows: half way up his figure.
const float kFocusHeight = 0.9f;
} // namespace

// Returns true if this call opened his panel or toggled his window, not whether the selection
// changed. toggleInfo matters only when the worker is already selected.
bool ManagerTool::selectWorker(Worker* pWorker, bool toggleInfo, bool focus)
{
    QOR_ASSERT(pWorker);
    bool shown = false;
    if (pWorker != mpSelectedWorker)
    {
        if (mpSelectedWorker)
            mpSelectedWorker->setSelected(false);
        pWorker->setSelected(true);
        mpSelectedWorker = pWorker;
        // placeMarks() reads mpSelectedWorker, so the field is set first. It moves both nodes to
        // the worker, and show() then starts the drop at the position they have just been given.
        placeMarks();
        mpRing->show(mpRing->getNode()->getPosition());
        mpSecondMark->show(mpSecondMark->getNode()->getPosition());
        mpDestination->hide();
        // Goes through a copy, so a listener may add or remove listeners during the call without
        // breaking the loop.
        for (ManagerToolListener* listener : std::vector<ManagerToolListener*>(mListeners))
            listener->onWorkerSelected();
    }
    else if (toggleInfo)
    {
        // The selected worker clicked again: his window, once his panel is up (or while there is no panel).
        VelGui::Widget* panel = getInterface()->findWidget("tool_manager_worker");
        if (!panel || panel->isShown())
        {
            toggleWorkerInfo();
            shown = true;
        }
    }
    // A listener may have changed the selection in its callback; this puts the requested worker
    // back before his panel opens.
    mpSelectedWorker = pWorker;
    if (VelGui::Widget* panel = getInterface()->findWidget("tool_manager_worker"))
        if (!panel->isShown())
        {
            panel->open(this, false);
            shown = true;
        }
    if (focus)
        focusSelectedWorker();
    return shown;
}

// The field is cleared before the listeners are told, so they find nobody selected. The
// information windows close even when there was no worker to deselect.
void ManagerTool::deselectWorker()
{
    if (mpSelectedWorker)
    {
        mpRing->hide();
        mpSecondMark->hide();
        closePanel("tool_manager_worker");
        mpSelectedWorker->setSelected(false);
        mpSelectedWorker = nullptr;
        for (ManagerToolListener* listener : std::vector<ManagerToolListener*>(mListeners))
            listener->onWorkerDeselected();
    }
    getInterface()->closeInfoWindows();
    mpSelectedWorker = nullptr;
}

// Drops the selection without calling anything on the worker himself, which suits a worker who can
// no longer be used. Unlike deselectWorker() it neither tells the listeners nor closes the
// information windows.
void ManagerTool::forgetSelectedWorker()
{
    if (!mpSelectedWorker)
        return;
    mpSelectedWorker = nullptr;
    // His panel would show nobody.
    closePanel("tool_manager_worker");
    mpRing->hide();
    mpSecondMark->hide();
}

// Passes toggleInfo as true: if the work manager hands back the worker already selected, his
// window is toggled rather than nothing happening. The camera moves to him either way.
void ManagerTool::selectNextWorker()
{
    if (WorkManager* work = workManager())
        if (Worker* next = work->getNextWorker(mpSelectedWorker))
        {
            selectWorker(next, true, false);
            focusSelectedWorker();
        }
}

// Changes the selection quietly: the camera stays put, and getting the same worker back does not
// toggle his window.
void ManagerTool::selectNextSelectableWorker()
{
    if (WorkManager* work = workManager())
        if (Worker* next = work->getNextSelectableWorker(mpSelectedWorker))
            selectWorker(next, false, false);
}

// Needs a selected worker who has a character; only the camera may be missing.
void ManagerTool::focusSelectedWorker()
{
    QOR_ASSERT(mpSelectedWorker);
    if (mpStrategyCamera)
        mpStrategyCamera->moveToShow(mpSelectedWorker->getCharacter()->getSceneNode()->getPosition() +
                                     Ogre::Vector3(0.0f, kFocusHeight, 0.0f));
}

// Nobody selected gives null here, while the name and key getters below require a selection.
CharacterTraits* ManagerTool::getSelectedWorkerTraits() const
{
    return mpSelectedWorker ? mpSelectedWorker->getTraits() : nullptr;
}

bool ManagerTool::hasAnimals() const
{
    Farm* farm = getInterface()->getFarm();
    AnimalManager* animals = farm ? farm->getAnimalManager() : nullptr;
    return animals && animals->hasAnimals();
}

int ManagerTool::countGrownWorkers() const
{
    WorkManager* work = workManager();
    return work ? work->countGrownWorkers() : 0;
}

std::string ManagerTool::getSelectedWorkerName() const
{
    QOR_ASSERT(mpSelectedWorker);
    return mpSelectedWorker->getTraits()->getName();
}

std::string ManagerTool::getSelectedWorkerKey() const
{
    QOR_ASSERT(mpSelectedWorker);
    PortraitManager* portraits = getInterface()->getPortraitManager();
    return portraits ? portraits->getPortraitKey(mpSelectedWorker, "") : std::string();
}

std::string ManagerTool::getSelectedAnimalIconName() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return TileContentCommon::getIconNameByItemName(mpSelectedAnimal->getTraits()->getTypeName());
}

// The fitness is the level in the animal's traits, unscaled.
int ManagerTool::getSelectedAnimalFitness() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return mpSelectedAnimal->getTraits()->level;
}

bool ManagerTool::isSelectedAnimalMale() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return mpSelectedAnimal->getTraits()->sex;
}

std::string ManagerTool::getSelectedAnimalTypeName() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return mpSelectedAnimal->getTraits()->getTypeName();
}

// The pointer is copied first because deselectAnimal() clears mpSelectedAnimal. Without a scenario
// state no income is booked, yet the animal still goes.
void ManagerTool::sellSelectedAnimal()
{
    Animal* animal = mpSelectedAnimal;
    if (!animal)
        return;
    // The price comes from the animal's traits, so it is worked out before the animal is
    // destroyed.
    if (ScenarioState* state = scenarioState())
        state->addIncome(C_LIVESTOCK, getAnimalPrice(animal->getTraits()));
    // The selection, its panel and the animal's window go before the animal does.
    deselectAnimal();
    // takeAnimal() is given the animal while it still exists, so destroyAnimal() has to come last.
    AnimalMoverInterface::takeAnimal(animal);
    destroyAnimal(animal);
}

void ManagerTool::toggleWorkerInfo()
{
    if (UIActivityFactoryImpl* windows = getInterface()->getWindows())
        windows->toggleCharacterInfo(this);
}

void ManagerTool::toggleAnimalInfo()
{
    if (UIActivityFactoryImpl* windows = getInterface()->getWindows())
        windows->toggleAnimalInfo(this);
}

void ManagerTool::focusSelectedAnimal()
{
    QOR_ASSERT(mpSelectedAnimal);
    if (mpStrategyCamera)
        mpStrategyCamera->moveTo(mpSelectedAnimal->getPosition(), false);
}

// The animal is remembered before the mode changes, since leaving this tool may clear the
// selection. The mover tool is entered even with no animal selected; it then starts with nothing
// picked.
void ManagerTool::startMovingSelectedAnimal()
{
    Animal* animal = mpSelectedAnimal;
    getInterface()->setToolMode(TM_ANIMAL_MOVER, 0, nullptr, nullptr);
    AnimalMoverTool* pAnimalMoverTool = dynamic_cast<AnimalMoverTool*>(getInterface()->getToolMode(TM_ANIMAL_MOVER));
    QOR_ASSERT(pAnimalMoverTool);
    if (animal)
        pAnimalMoverTool->tryPick(animal);
}

// Selecting the same animal again toggles its window and leaves the ring alone.
void ManagerTool::selectAnimal(Animal* pAnimal)
{
    QOR_ASSERT(pAnimal);
    if (pAnimal == mpSelectedAnimal)
    {
        toggleAnimalInfo();
        return;
    }
    mpSelectedAnimal = pAnimal;
    // This moves the ring to the animal only while no worker with a character is selected, because
    // placeMarks() prefers the worker.
    placeMarks();
    mpRing->show(mpRing->getNode()->getPosition());
    openPanel("tool_manager_animal");
}

// The panel closes while the animal is still set, as getters such as getSelectedAnimalFitness()
// assert a selection. The hint is hidden even if no animal was selected.
void ManagerTool::deselectAnimal()
{
    if (mpSelectedAnimal)
    {
        closePanel("tool_manager_animal");
        mpRing->hide();
    }
    getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
    mpSelectedAnimal = nullptr;
}

} // namespace Game
