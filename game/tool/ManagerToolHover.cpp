// The manager tool's frame: what the pointer hovers, its hints, the corral
// ghosts and the marks under the selected worker or animal.

#include "game/tool/ManagerTool.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Ghosts.h"
#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/content/AnimalHome.h"
#include "game/content/FlowerBed.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/ui/Interface.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "gui/Cursor.h"
#include "gui/Hint.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

namespace Game
{

// A hovered animal with a yard wins over the mouse ray: its home's plan is taken even if the ray
// would meet another content. A home that is no TileContent, or one without a plan, falls through
// to the ray. The result is null while there is no farm.
TileContentPlan* ManagerTool::pickPlan(ActiveEntity* hovered) const
{
    const Animal* animal = hovered ? AnimalActiveEntity::getAnimalOf(hovered) : nullptr;
    const TileContent* home =
        animal && animal->getYard() ? dynamic_cast<const TileContent*>(animal->getHome()) : nullptr;
    if (home && home->getPlan())
        return home->getPlan();
    Interface* ui = getInterface();
    Farm* farm = ui->getFarm();
    TileContentManager* contents = farm ? farm->getTileContentManager() : nullptr;
    return contents ? contents->pickPlan(ui->getMouseRay()) : nullptr;
}

// Tries its sources in order and returns the first workplace found, so a plan without one does not
// end the search. update() passes the plan that pickPlan() has just found for the same entity.
Workplace* ManagerTool::pickWorkplace(ActiveEntity* entity, TileContentPlan* plan) const
{
    // The plan under the pointer, or the home of the animal hovered.
    if (plan && plan->getWorkplace())
        return plan->getWorkplace();
    // Else what the work manager finds: the workplace the hovered entity
    // stands for (the kitchen's for the house and the kitchen, the bushes',
    // the fishpond's, the building site's) or a prop place's.
    Interface* ui = getInterface();
    const Farm* farm = ui->getFarm();
    WorkManager* works = farm ? farm->getWorkManager() : nullptr;
    if (Workplace* picked = works ? works->pickWorkplace(ui->getMouseRay(), entity) : nullptr)
        return picked;
    // A job icon stands for its workplace too.
    if (entity && entity->getBindingId() == AB_JOB_ICON)
        if (JobIcon* icon = dynamic_cast<JobIcon*>(entity))
            return icon->getWorkplace();
    return nullptr;
}

void ManagerTool::showTextHint(const std::string& key)
{
    showTextHintText(TextUtils::translateWithValues(key, {}));
}

// Takes text that is ready to show, such as a worker's own name, which must not be looked up as a
// translation key. All text hints share mTextHint, so a new text replaces the last one.
void ManagerTool::showTextHintText(const std::string& text)
{
    mTextHint.setText(text);
    getInterface()->showHint(&mTextHint, VelGui::GUI_HINT_ENTITY);
}

// Pairs the skill the job asks for with the selected worker's level in that same skill. The level
// is 0 when nobody is selected or he has no traits.
void ManagerTool::showJobHint(const Job& job)
{
    const std::string text =
        TextUtils::translateWithValues("hint/cmd/" + GameEnums::workTypeName(job.getWorkType()), {});
    const int skill = job.getSkill();
    const CharacterTraits* traits = mpSelectedWorker ? mpSelectedWorker->getTraits() : nullptr;
    mJobHint.set(text, skill, traits ? traits->getSkillLevel(job.getSkill()) : 0);
    getInterface()->showHint(&mJobHint, VelGui::GUI_HINT_ENTITY);
    if (!isDragPanning())
        playCursor("work");
}

// A null plan, or one with no content yet, leaves whatever hint is up untouched. update() passes
// product as true when the workplace is asking what to grow; hintWorkplace() passes false.
void ManagerTool::showTileContentHint(TileContentPlan* plan, bool product)
{
    TileContent* content = plan ? plan->getContent() : nullptr;
    if (!content)
        return;
    mTileContentHint.setContent(getInterface()->getFarm(), content);
    mTileContentHint.setProduct(product);
    getInterface()->showHint(&mTileContentHint, VelGui::GUI_HINT_ENTITY);
}

// Accepts null, because onEntityEnter() passes the result of a cast that can fail. Children get
// their name only, without role or traits.
void ManagerTool::showWorkerHint(Worker* worker)
{
    const CharacterTraits* traits = worker ? worker->getTraits() : nullptr;
    if (!traits)
        return;
    if (traits->isChild())
    {
        showTextHintText(traits->getName());
        return;
    }
    mWorkerHint.setTexts(traits->getName(), TextUtils::translate(std::string("character/") +
                                                                 GameEnums::characterRoleName(traits->getRole())));
    mWorkerHint.setTraits(traits);
    getInterface()->showHint(&mWorkerHint, VelGui::GUI_HINT_ENTITY);
}

// The workplace must not be null; update() calls this only when the hovered workplace has changed
// to a real one and no worker is under the pointer. With a worker selected and a job on offer the
// answer is about the job alone, so neither the content hint nor the corral ghosts appear.
void ManagerTool::hintWorkplace(Workplace* workplace, TileContentPlan* plan)
{
    if (mpSelectedWorker && workplace->getJob())
    {
        // A full workplace refuses the selected worker unless it is the one he is already at,
        // where the job hint still applies.
        if (workplace->isFull() && workplace != mpSelectedWorker->getCurrentWorkplace())
            showTextHint("hint/maxworkers");
        else
            showJobHint(*workplace->getJob());
        return;
    }
    if (!plan)
        return;
    const int type = plan->getType();
    if (type == TC_CORRAL)
    {
        // A corral that is not operational gets its content hint here. showCorralGhosts() below
        // then updates no ghosts for it, since it asks for an operational corral with animals.
        if (plan->getContent() && !plan->getContent()->isOperational())
            showTileContentHint(plan, false);
        ScenarioState* state = scenarioState();
        if (state && state->getScenario().isContentTypePermitted(TC_CORRAL))
        {
            // The pointer can go straight from one corral to another without a frame that has no
            // workplace, so update() has not cleared the first one's ghosts.
            clearGhosts();
            showCorralGhosts(plan);
        }
    }
    else if (type == TC_COOP || type == TC_WILD || type == TC_PARK)
        showTextHint("plan/" + GameEnums::tileContentTypeName(type));
    else
        showTileContentHint(plan, false);
}

// The cursor starts as idle and is then overridden by what the entity calls for, so a null entity
// simply leaves it idle. What follows depends on the selection: with a worker selected only a job
// can raise a hint, otherwise the entity's kind picks it.
void ManagerTool::onEntityEnter(ActiveEntity* entity)
{
    playCursor("idle");
    if (!entity)
        return;
    // For the selected worker an animal matters only as work: it must have both a workplace and a
    // job. Anything else returns without a hint, which leaves workplaces to update().
    if (mpSelectedWorker)
    {
        Animal* animal = AnimalActiveEntity::getAnimalOf(entity);
        AnimalWork* work = animal ? animal->getAnimalWork() : nullptr;
        if (work && work->getWorkplace() && work->hasJob())
            showJobHint(*work->getJob());
        return;
    }
    if (!isDragPanning())
        playCursor("pointing");
    switch (entity->getBindingId())
    {
    case AB_PROP:
    {
        // The prop's text is shown as it stands, without translation. A prop with no text hides
        // the hint, so that the previous entity's does not linger over it.
        const std::string* text = entity->getTextHint();
        if (text && !text->empty())
        {
            mTextHint.setText(*text);
            getInterface()->showHint(&mTextHint, VelGui::GUI_HINT_ENTITY);
        }
        else
            getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
        break;
    }
    case AB_BUILDING:
        showTextHint("hint/house");
        break;
    case AB_KITCHEN:
        showTextHint("hint/kitchen");
        break;
    case AB_GHOST:
        showTextHint("win/catalog/buy");
        break;
    case AB_ANIMAL:
        if (Animal* animal = AnimalActiveEntity::getAnimalOf(entity))
            if (animal->getTraits())
            {
                mAnimalInfoHint.setText(TextUtils::translate("content/" + animal->getTraits()->getTypeName()));
                mAnimalInfoHint.setAnimalTraits(animal->getTraits());
                getInterface()->showHint(&mAnimalInfoHint, VelGui::GUI_HINT_ENTITY);
            }
        break;
    case AB_WORKER:
        showWorkerHint(dynamic_cast<Worker*>(entity));
        break;
    default:
        break;
    }
}

// Forgetting the hovered workplace makes the next update() see the one under the pointer as new.
// Sliding from an animal onto the ground of its own corral therefore brings up the corral's hint,
// although the workplace is the same.
void ManagerTool::onEntityLeave(ActiveEntity*)
{
    if (mpHoveredWorkplace)
        mpHoveredWorkplace->resetWorkSpots();
    mpHoveredWorkplace = nullptr;
    getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
    if (!isDragPanning())
        playCursor("idle");
}

// Moves the camera, works out what the pointer is over, then reacts to the difference from the
// last frame. Until it is overwritten near the end, mpHoveredWorkplace still holds the last
// frame's workplace, and the comparisons in between depend on that.
void ManagerTool::update(float dt)
{
    if (mSuspended || !mpStrategyCamera)
        return;
    Interface* ui = getInterface();
    if (VelGui::Cursor* cursor = ui->getCursor())
        mpStrategyCamera->updateEdgeScroll(cursor);
    const Ogre::Vector2 direction = keyScrollDirection();
    if (direction != Ogre::Vector2::ZERO)
        mpStrategyCamera->setScrollDirection(direction);
    else if (!mpStrategyCamera->isScrolling())
        mpStrategyCamera->stopScrolling();

    ActiveEntity* entity = nullptr;
    TileContentPlan* plan = nullptr;
    Workplace* workplace = nullptr;
    // Over the interface all three stay null, so moving onto a window counts as leaving the
    // workplace.
    if (!ui->isMouseOverGui())
    {
        entity = ui->getHoveredEntity();
        plan = pickPlan(entity);
        workplace = pickWorkplace(entity, plan);
    }
    // A worker standing on a workplace keeps the hint onEntityEnter() gave him; without this flag
    // the workplace behind him would replace it.
    const bool workerHovered = entity && entity->getBindingId() == AB_WORKER;
    if (workplace != mpHoveredWorkplace && !workerHovered)
    {
        // The ghosts go with the plan they stood by: one hovered is forgotten with them.
        if (entity && entity->getBindingId() == AB_GHOST && mGhostsShown)
            entity = nullptr;
        // Only a move to no workplace clears here. hintWorkplace() does its own clearing before it
        // shows the ghosts of a permitted corral.
        if (!workplace)
            clearGhosts();
    }
    if (workplace != mpHoveredWorkplace)
    {
        if (!workplace)
        {
            ui->hideHint(VelGui::GUI_HINT_ENTITY);
            if (!isDragPanning())
                playCursor("idle");
        }
        else if (!workerHovered)
            hintWorkplace(workplace, plan);
        // Unlike the hints, the job mark follows the workplace even while a worker is hovered.
        markSelectedJob(workplace, entity);
        // A workplace asking what to grow: the question is the hint.
        if (workplace && !workerHovered && workplace->getJobIcon() && workplace->isQueryIconVisible())
        {
            // This comes after hintWorkplace() so that it replaces the hint just shown. A coop, or
            // a workplace found without a plan, gets the general product text instead of the
            // content hint.
            if (plan && plan->getType() != TC_COOP)
                showTileContentHint(plan, true);
            else
                showTextHint("hint/product");
        }
    }
    // Runs after the picking because a bed counts only when no entity is hovered, and because it
    // may hide the hint only when no workplace has claimed it.
    hoverFlowerBed(entity, workplace);
    if (workerHovered)
    {
        if (mpHoveredWorkplace)
            mpHoveredWorkplace->resetWorkSpots();
    }
    else if (workplace != mpHoveredWorkplace)
    {
        // The old workplace resets its spots before the new one refreshes. While the workplace
        // stays the same neither call is made.
        if (mpHoveredWorkplace)
            mpHoveredWorkplace->resetWorkSpots();
        if (workplace)
            workplace->refreshWorkSpots();
    }
    highlightHouse(entity);
    // Set only now, since the steps above compare against the previous frame's value.
    mpHoveredWorkplace = workplace;
    // The marks are moved to the selection before their own update turns and fades them, so they
    // keep up with a walking worker each frame.
    placeMarks();
    mpDestination->update(dt);
    mpRing->update(dt);
    mpSecondMark->update(dt);
}

// Looks for a bed only when no entity is hovered, no worker is selected and the pointer is off the
// interface. It acts on a change of bed alone, so holding still over one does not restart the
// cursor or the hint each frame.
void ManagerTool::hoverFlowerBed(ActiveEntity* entity, const Workplace* workplace)
{
    Interface* ui = getInterface();
    FlowerBed* bed = !entity && !mpSelectedWorker && !ui->isMouseOverGui() ? findFlowerBedUnderCursor() : nullptr;
    if (bed == mpHoveredBed)
        return;
    mpHoveredBed = bed;
    if (bed)
    {
        // A click here opens the flower tool: the hand and the hint say so.
        if (!isDragPanning())
        {
            playCursor("flowerbed");
            showTextHint("hint/flowerbed");
        }
    }
    else if (!entity && !workplace)
    {
        // An entity or a workplace hovered instead has asked for its own hint
        // (a content is found under the pointer without an entity, too).
        ui->hideHint(VelGui::GUI_HINT_ENTITY);
        if (!isDragPanning())
            playCursor("idle");
    }
}

// The number of ghosts follows from the species and the number of tiles in the plan. mGhostsShown
// is set even if the corral is empty or not operational, so it means that ghosts were asked for,
// not that there are some.
void ManagerTool::showCorralGhosts(TileContentPlan* pTileContentPlan)
{
    QOR_ASSERT_MSG(pTileContentPlan, "pTileContentPlan");
    TileContent* content = pTileContentPlan->getContent();
    if (pTileContentPlan->getType() == TC_CORRAL && content)
    {
        AnimalHome* pAnimalHome = dynamic_cast<AnimalHome*>(content);
        QOR_ASSERT_MSG(pAnimalHome, "pAnimalHome");
        if (content->isOperational() && pAnimalHome->hasAnimals())
        {
            std::string species;
            // The name is expected to be found because hasAnimals() has just been true.
            const bool res = pAnimalHome->getSpeciesName(species);
            QOR_ASSERT_MSG(res, "res");
            const int capacity = GetMaxAnimals(species, static_cast<int>(pTileContentPlan->getTiles().size()));
            GhostManager::single().updateGhosts(pTileContentPlan, species, capacity);
        }
    }
    mGhostsShown = true;
}

void ManagerTool::clearGhosts()
{
    if (!mGhostsShown)
        return;
    GhostManager::single().clearGhosts();
    mGhostsShown = false;
}

// mHouseHighlighted remembers whether the last frame lit the house for an order. Without that
// memory every frame with no worker selected would switch off the highlight an ordinary hover
// gives.
void ManagerTool::highlightHouse(ActiveEntity* entity)
{
    Farm* farm = getInterface()->getFarm();
    Building* house = farm ? farm->getBuilding() : nullptr;
    Kitchen* kitchen = farm ? farm->getKitchen() : nullptr;
    const int kind = entity ? entity->getBindingId() : 0;
    const bool wanted = mpSelectedWorker && house && (kind == AB_BUILDING || kind == AB_KITCHEN);
    if (wanted)
    {
        // The house and its kitchen are one destination for the selected worker: both light up.
        house->setHighlighted(true, false);
        if (kitchen)
            kitchen->setHighlighted(true, false);
    }
    else if (mHouseHighlighted && house)
    {
        // Lit for the order: what the pointer no longer holds goes dark again (the house takes the kitchen along).
        if (house != entity)
            house->setHighlighted(false, false);
        // The kitchen is set after the house, which takes it along when it goes dark. If the
        // worker is deselected while the pointer rests on the kitchen, the house goes dark and the
        // kitchen is lit again here.
        if (kitchen)
            kitchen->setHighlighted(kitchen == entity, false);
    }
    mHouseHighlighted = wanted;
}

void ManagerTool::hideSelectedJob()
{
    mpSelectedJobNode->setVisible(false);
    mSelectedJobShown = false;
}

// A workplace with a job and an icon gets the mark at the icon's place and angle. With no such
// icon the mark is hidden only if no entity is hovered; over an entity it stays as it was.
void ManagerTool::markSelectedJob(Workplace* workplace, ActiveEntity* entity)
{
    JobIcon* icon = workplace && workplace->getJob() ? workplace->getJobIcon() : nullptr;
    if (icon)
    {
        mpSelectedJobNode->setPosition(icon->getPosition());
        mpSelectedJobNode->setOrientation(icon->getOrientation());
        mpSelectedJobNode->setVisible(true);
        mSelectedJobShown = true;
    }
    else if (!entity)
        hideSelectedJob();
}

// A selected worker with a character takes precedence over a selected animal. With neither, the
// marks stay where they are.
void ManagerTool::placeMarks()
{
    if (mpSelectedWorker && mpSelectedWorker->getCharacter())
    {
        // The facing's y is the world's z: (1, 0) puts the marks kMarkLead ahead along x, (0, 1)
        // the same distance along z. Their height stays that of his node.
        const Ogre::Vector2 facing = mpSelectedWorker->getDirection2D();
        const Ogre::Vector3 at = mpSelectedWorker->getCharacter()->getSceneNode()->_getDerivedPosition() +
                                 Ogre::Vector3(facing.x, 0.0f, facing.y) * kMarkLead;
        mpRing->setPosition(at);
        mpSecondMark->setPosition(at);
    }
    else if (mpSelectedAnimal)
    {
        // Here kMarkLead lifts the ring above the ground instead of leading it, and only the ring
        // is placed. Without a terrain the ground counts as height 0.
        const Ogre::Vector2 at = mpSelectedAnimal->getPosition();
        Terrain* terrain = Terrain::singlePtr();
        mpRing->setPosition(Ogre::Vector3(at.x, (terrain ? terrain->getHeight(at) : 0.0f) + kMarkLead, at.y));
    }
}

} // namespace Game
