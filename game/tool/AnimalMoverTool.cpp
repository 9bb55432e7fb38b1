/*
 * Lets the player lift animals out of their yards, carry several at once, and set them down in a
 * corral or sell them, with the scenario's time frozen while the tool is active. A left press goes
 * to tryPick over an animal and otherwise to dropAt, while update keeps the cursor and the corral
 * hint in step with the mouse. The hint and the drop both ask whyNotDrop, so they give the same
 * verdict on a corral. mHeld and mLifted run in parallel: entry i of one belongs to entry i of the
 * other, so both must change together. init has to run before onActivate, which uses the camera
 * made there.
 */
#include "game/tool/AnimalMoverTool.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/design/GameEnums.h"
#include "game/entity/ActiveEntity.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/terrain/Terrain.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/Cursor.h"
#include "gui/Hint.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OIS/OISKeyboard.h>

#include <algorithm>

namespace Game
{

namespace
{
/// The refusal hint: the common text with the reason in its place.
std::string refusalText(const std::string& key, const std::string& reasonKey)
{
    return TextUtils::translateWithValues(key, {{"$PARAM", TextUtils::translate(reasonKey)}});
}

/// Stands in the yard, clear of its walls and of its animals' dummies.
bool isFreeInYard(AnimalYard& yard, float radius, const Ogre::Vector2& point)
{
    Boundary* boundary = yard.getBoundary();
    QOR_ASSERT(boundary);
    // The dummies are lent to the boundary for this one test and taken away again below, so no
    // return may come between the two calls.
    boundary->setExtraDummies(&yard.getDummies());
    const bool free = IsPositionFree(*boundary, radius, point);
    boundary->setExtraDummies(nullptr);
    return free;
}
} // namespace

AnimalMoverTool::AnimalMoverTool(View* view) : mpView(view)
{
    QOR_ASSERT(view);
}

AnimalMoverTool::~AnimalMoverTool() = default;

int AnimalMoverTool::getType() const
{
    return TM_ANIMAL_MOVER;
}

void AnimalMoverTool::init()
{
    QOR_ASSERT_MSG(getInterface(), "mpInterface");
    // The activation and the camera steps use this pointer without a null check, so it must exist
    // before any of them is called.
    mpNodeCamera.reset(new NodeViewMode(mpView));
    mpNodeCamera->setSpeed(kCameraSpeed);
    mpNodeCamera->setSlowDownDistance(kCameraSlowDownDistance);
}

bool AnimalMoverTool::addListener(AnimalMoverToolListener* listener)
{
    bool known = false;
    // forEach visits the whole list, so the match is collected in a flag. A listener added twice
    // would otherwise hear of each pick and drop twice.
    mListeners.forEach([&](AnimalMoverToolListener* item) { known = known || item == listener; });
    if (known || !listener)
        return false;
    mListeners.add(listener);
    return true;
}

bool AnimalMoverTool::removeListener(AnimalMoverToolListener* listener)
{
    bool known = false;
    mListeners.forEach([&](AnimalMoverToolListener* item) { known = known || item == listener; });
    if (known)
        mListeners.remove(listener);
    return known;
}

// ---------------------------------------------------------------- activation

void AnimalMoverTool::onActivate(int forced)
{
    Interface* ui = getInterface();
    if (ScenarioState* state = ui->getScenarioState())
        state->setTimeFrozen(true);
    ui->setPickMask(kPickMask);
    playCursor("picking");
    if (VelGui::Widget* panel = ui->findWidget(kPanel))
        if (!panel->isShown())
            panel->open(this, false);
    // The activation is a click too: an animal under the cursor is taken at once.
    onMousePressed(0);
    const Terrain* terrain = ui->getFarm() ? ui->getFarm()->getTerrain() : nullptr;
    mpNodeCamera->setTerrain(terrain);
    if (terrain)
        mpNodeCamera->setFieldSetTargets(mpView->getGroundPointAtHeight(0.0f));
    // Without a terrain or without targets the view keeps the mode it has, and the camera steps do
    // nothing.
    if (terrain && mpNodeCamera->getTargetCount() > 0)
    {
        mpNodeCamera->goToFirst();
        mpView->setViewMode(mpNodeCamera.get(), forced != 0);
    }
}

void AnimalMoverTool::onDeactivate()
{
    Interface* ui = getInterface();
    if (ScenarioState* state = ui->getScenarioState())
        state->setTimeFrozen(false);
    ui->setPickMask(0);
    if (VelGui::Widget* panel = ui->findWidget(kPanel))
        if (panel->isShown())
            panel->close();
    ui->clearHint();
    // Done before the animals go back, because returnHeldAnimals may destroy one whose traits the
    // hint still shows.
    mAnimalHint.setAnimalTraits(nullptr);
    mpLastWorkplace = nullptr;
    returnHeldAnimals();
}

void AnimalMoverTool::returnHeldAnimals()
{
    // Goes by index because the animal and the place it came from sit at the same position in two
    // lists. After the last animal was dropped or sold the lists are empty and nothing happens.
    for (size_t i = 0; i < mHeld.size(); ++i)
    {
        Animal* animal = mHeld[i];
        const Lifted& from = mLifted[i];
        // The home is looked up by its guid, not through a stored pointer, since it can disappear
        // while the animal is in hand. No yard manager counts as no yard.
        AnimalYard* yard =
            AnimalYardManager::singlePtr() ? AnimalYardManager::single().findYardByGuid(from.homeGuid) : nullptr;
        if (!yard)
        {
            // Its home went while it was held: nothing keeps it any more.
            QOR::logMessage(QOR::classChannel<AnimalMoverTool>(),
                            "The home of a held animal is gone: the animal goes with it", QOR::LL_WARNING);
            destroyAnimal(animal);
            continue;
        }
        // The old spot is preferred. If it is taken by now, any free position in the yard will do,
        // and if there is none the animal goes back to the old spot all the same.
        Ogre::Vector2 position = from.position;
        if (!isFreeInYard(*yard, animal->getRadius(), position))
        {
            Ogre::Vector2 free;
            if (Animal::findFreePosition(animal->getRadius(), &free, yard, false))
                position = free;
        }
        AnimalMoverInterface::placeAnimalInYard(animal, yard, getInterface(), position, false);
    }
    // Cleared only after the loop, which still indexes both lists. This also drops the pointers to
    // animals destroyed on the way.
    mHeld.clear();
    mLifted.clear();
}

// ---------------------------------------------------------------- picking and dropping

bool AnimalMoverTool::tryPick(Animal* animal)
{
    if (!animal)
        return false;
    // Comes before the checks, so a refused pick resets the hover as well.
    getInterface()->resetHover();
    if ((animal->getAnimalWork() && animal->getAnimalWork()->isInProgress()) || animal->isLocked())
        return false;
    // Only an animal standing in a yard can be lifted out of it.
    if (!animal->isVisible() || !animal->getYard())
        return false;
    // Full hands refuse before anyone hears of the animal or it leaves its yard.
    if (static_cast<int>(mHeld.size()) >= kMaxHeld)
        return false;
    mHeld.push_back(animal);
    // Home and position must be noted before takeAnimal lifts the animal out of its yard:
    // returnHeldAnimals has nothing else to go by.
    mLifted.push_back(Lifted{animal->getHome()->getGuid(), animal->getPosition()});
    // Listeners are called when the animal already counts as held, so getHeldAnimalsPrice includes
    // it, but before it is taken from the yard.
    mListeners.forEach([animal](AnimalMoverToolListener* listener) { listener->onAnimalPicked(animal); });
    AnimalMoverInterface::takeAnimal(animal);
    return true;
}

AnimalMoverTool::DropRefusal AnimalMoverTool::whyNotDrop(const TileContent* content, const Animal* animal)
{
    // The first failing check names the reason, so a full corral of another species reports
    // DR_FULL. This one comes first because the later checks ask about a corral; a corral that is
    // not operational is refused here too.
    if (!content || content->getType() != TC_CORRAL || !content->isOperational())
        return DR_NOT_A_CORRAL;
    if (!animal || !animal->getTraits())
        return DR_NOTHING_HELD;
    if (!AnimalHome::corralHasRoom(content, 1))
        return DR_FULL;
    if (!AnimalHome::corralAcceptsSpecies(content, animal->getTraits()->species))
        return DR_OTHER_KIND;
    // Only an animal with a non-zero sex can be refused here; one with sex 0 passes whatever the
    // corral holds.
    if (animal->getTraits()->sex && !AnimalHome::corralAnimalsMovable(content))
        return DR_SECOND_MALE;
    return DR_NONE;
}

std::string AnimalMoverTool::dropRefusalKey(DropRefusal refusal)
{
    switch (refusal)
    {
    case DR_FULL:
        return "hint/animalmove/dropdisabled/full";
    case DR_OTHER_KIND:
        return "hint/animalmove/dropdisabled/samekind";
    case DR_SECOND_MALE:
        return "hint/animalmove/dropdisabled/onemale";
    // DR_NONE, DR_NOT_A_CORRAL and DR_NOTHING_HELD end here: they have no reason to show, and the
    // empty key makes dropHintText return an empty text.
    default:
        return "";
    }
}

std::string AnimalMoverTool::dropHintText(const TileContent* content, const Animal* animal)
{
    const DropRefusal refusal = whyNotDrop(content, animal);
    if (refusal == DR_NONE)
        return TextUtils::translate("hint/animalmove/drop");
    const std::string reason = dropRefusalKey(refusal);
    return reason.empty() ? "" : refusalText("hint/animalmove/dropdisabled", reason);
}

bool AnimalMoverTool::dropAt(TileContent* content, const Ogre::Vector2& point)
{
    // Animals leave the hand in the order they were picked: after picking A, B and C, the first
    // drop places A. The hint speaks of the same front animal.
    if (mHeld.empty() || whyNotDrop(content, mHeld.front()) != DR_NONE)
        return false;
    // whyNotDrop has already made sure that the content is an operational corral, so a failed cast
    // is a programming error, not a refusal.
    AnimalHome* pHome = dynamic_cast<AnimalHome*>(content);
    QOR_ASSERT_MSG(pHome, "pHome");
    AnimalYard* pYard = AnimalYardManager::single().findYard(pHome);
    QOR_ASSERT_MSG(pYard, "pYard");
    Animal* animal = mHeld.front();
    // A wall or another animal in the way changes nothing: the animal stays in hand and the player
    // can click elsewhere.
    if (!isFreeInYard(*pYard, animal->getRadius(), point))
        return false;
    AnimalMoverInterface::placeAnimal(animal, pHome, getInterface(), point, true);
    mHeld.erase(mHeld.begin());
    mLifted.erase(mLifted.begin());
    // The corral's hint is redone for the next animal in hand.
    mpLastWorkplace = nullptr;
    // Both lists have let go of the animal by now, so a listener that asks for the price gets that
    // of the remaining ones.
    mListeners.forEach([animal](AnimalMoverToolListener* listener) { listener->onAnimalPlaced(animal); });
    if (mHeld.empty())
        getInterface()->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    return true;
}

void AnimalMoverTool::sellHeldAnimals()
{
    if (mHeld.empty())
        return;
    // The price has to be taken while the animals still exist and mHeld still lists them; once it
    // is cleared the price is 0.
    if (ScenarioState* state = getInterface()->getScenarioState())
        state->addIncome(C_LIVESTOCK, getHeldAnimalsPrice());
    // The hint may still show one of them.
    getInterface()->clearHint();
    mAnimalHint.setAnimalTraits(nullptr);
    for (Animal* animal : mHeld)
        destroyAnimal(animal);
    mHeld.clear();
    mLifted.clear();
}

int AnimalMoverTool::getHeldAnimalsPrice() const
{
    return mHeld.empty() ? 0 : getAnimalsPrice(mHeld);
}

void AnimalMoverTool::nextCamera()
{
    if (mpNodeCamera->getTargetCount() > 0)
        mpNodeCamera->goToNext();
}

void AnimalMoverTool::previousCamera()
{
    if (mpNodeCamera->getTargetCount() > 0)
        mpNodeCamera->goToPrevious();
}

// ---------------------------------------------------------------- input

void AnimalMoverTool::playCursor(const char* state)
{
    // A missing cursor or a state it does not have is passed over silently.
    if (VelGui::Cursor* cursor = getInterface()->getCursor())
        if (cursor->hasState(state))
            cursor->playState(state);
}

TileContentPlan* AnimalMoverTool::pickPlan() const
{
    Farm* farm = getInterface()->getFarm();
    TileContentManager* contents = farm ? farm->getTileContentManager() : nullptr;
    return contents ? contents->pickPlan(getInterface()->getMouseRay()) : nullptr;
}

void AnimalMoverTool::onMousePressed(int button)
{
    if (button == 1)
    {
        nextCamera();
        return;
    }
    if (button != 0)
        return;
    // An animal under the cursor takes the click even when tryPick refuses it, so a click on an
    // animal standing in a corral does not drop the one in hand.
    ActiveEntity* hovered = getInterface()->getHoveredEntity();
    if (hovered && hovered->getBindingId() == AB_ANIMAL)
    {
        tryPick(AnimalActiveEntity::getAnimalOf(hovered));
        return;
    }
    TileContentPlan* plan = pickPlan();
    VelGui::Cursor* cursor = getInterface()->getCursor();
    if (!plan || !cursor)
        return;
    // The point under the cursor on the corral's own ground, which need not lie at height 0.
    const AnimalHome* home = dynamic_cast<const AnimalHome*>(plan->getContent());
    const float height = home && home->isHeightSet() ? home->getHeight() : 0.0f;
    // Any plan may be passed on, whatever its content: dropAt does the checking and leaves
    // everything as it was when it refuses.
    dropAt(plan->getContent(), cursor->getGroundPoint(height));
}

bool AnimalMoverTool::onKeyPressed(int key)
{
    // With animals in hand Escape is the interface's: the in-game menu.
    if (key != OIS::KC_ESCAPE || !mHeld.empty())
        return false;
    switchToManagerTool();
    return true;
}

void AnimalMoverTool::onEntityEnter(ActiveEntity* entity)
{
    if (!entity || entity->getBindingId() != AB_ANIMAL)
        return;
    Animal* mpAnimal = AnimalActiveEntity::getAnimalOf(entity);
    QOR_ASSERT_MSG(mpAnimal, "mpAnimal");
    std::string text;
    // Tested first, so with full hands the hint gives that reason even over a working or locked
    // animal.
    if (static_cast<int>(mHeld.size()) >= kMaxHeld)
        text = refusalText("hint/animalmove/pickdisabled", "hint/animalmove/pickdisabled/palletefull");
    else if ((mpAnimal->getAnimalWork() && mpAnimal->getAnimalWork()->isInProgress()) || mpAnimal->isLocked())
        text = refusalText("hint/animalmove/pickdisabled", "hint/animalmove/pickdisabled/working");
    else
        text = TextUtils::translate("hint/animalmove/pick");
    mAnimalHint.setText(text);
    mAnimalHint.setAnimalTraits(mpAnimal->getTraits());
    getInterface()->showHint(&mAnimalHint, VelGui::GUI_HINT_ENTITY);
}

void AnimalMoverTool::onEntityLeave(ActiveEntity* entity)
{
    (void)entity;
    getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
    // Forgetting the workplace makes update see a change if the cursor is now over a corral, so
    // the corral's hint replaces the one just hidden.
    mpLastWorkplace = nullptr;
}

void AnimalMoverTool::onWorkplaceRemoved(Workplace* workplace)
{
    (void)workplace;
    // Cleared whichever workplace went, so update does not compare against a removed one. At worst
    // a hint is built once more.
    mpLastWorkplace = nullptr;
}

void AnimalMoverTool::update(float dt)
{
    (void)dt;
    Interface* ui = getInterface();
    VelGui::Cursor* cursor = ui->getCursor();
    // The state is compared first, so a cursor state already playing is not started again on each
    // update. Over the GUI only "picking" turns to "idle"; other states are left alone.
    if (cursor && ui->isMouseOverGui())
    {
        if (cursor->getStateName() == "picking")
            playCursor("idle");
    }
    else if (cursor && cursor->getStateName() != "picking")
        playCursor("picking");

    Workplace* workplace = nullptr;
    TileContentPlan* plan = nullptr;
    // Over a GUI element the workplace stays null, which hides a corral hint shown before.
    if (!ui->getHoveredElement())
    {
        plan = pickPlan();
        workplace = plan ? plan->getWorkplace() : nullptr;
        // Over an animal the animal's hint speaks.
        if (ui->getHoveredEntity())
            return;
    }
    // The hint is touched only when the workplace changes. Moving within one corral costs no new
    // text, and whoever needs the hint redone sets mpLastWorkplace to null.
    if (workplace == mpLastWorkplace)
        return;
    if (!workplace)
        ui->hideHint(VelGui::GUI_HINT_ENTITY);
    else
        hintCorral(plan);
    // Remembered even if hintCorral found nothing to say, so the same place is not asked again on
    // the next update.
    mpLastWorkplace = workplace;
}

void AnimalMoverTool::hintCorral(TileContentPlan* plan)
{
    // With empty hands the animal is null, which ends in an empty text and hides the hint.
    const std::string text = dropHintText(plan ? plan->getContent() : nullptr, mHeld.empty() ? nullptr : mHeld.front());
    // Off a corral, a corral's hint from before says nothing about this place.
    if (text.empty())
    {
        getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
        return;
    }
    mDropHint.setText(text);
    getInterface()->showHint(&mDropHint, VelGui::GUI_HINT_ENTITY);
}

} // namespace Game
