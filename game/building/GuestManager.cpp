/*
 * Offers labourers for hire, at most one per grade from each spawning pass, and keeps every figure
 * idling while it waits. A Guest wraps a character and queues a new idle whenever the last one
 * ends. The manager pairs grades with spawn nodes by index, so the nodes must be added before the
 * grades, and the clothes set before spawning. spawnGuests fills the free spots; hiring and
 * sending away both mark the grade's spot free and end in dropGuest, which takes the guest out of
 * picking before deleting it.
 */
#include "game/building/GuestManager.h"

#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/GameRules.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/AnimationBlock.h"
#include "game/present/Model.h"
#include "game/work/PickableRegistry.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <iterator>

namespace Game
{

namespace
{
const char* const kGuestChannel = "class Game::GuestManager";
const float kIdleSpeedBase = 0.8f;  ///< slowest idle
const float kIdleSpeedRange = 0.4f; ///< added at random
} // namespace

// The guest

Guest::Guest(Character* chr, std::unique_ptr<CharacterTraits> traits, std::unique_ptr<LabourerController> controller,
             const std::string& hint)
    : mpCharacter(chr), mpTraits(std::move(traits)), mpController(std::move(controller)), mHint(hint)
{
    QOR_ASSERT(chr != NULL);
    mpCharacter->addAnimationListener(this);
    if (Ogre::Entity* head = mpCharacter->getHeadEntity())
        addEntity(head);
    if (Model* body = mpCharacter->getModel())
    {
        for (Ogre::Entity* entity : body->getEntities())
            addEntity(entity);
    }
    queueIdle();
    mpCharacter->dropQueuedAnimationBlocks();
    mpCharacter->startAnimationBlock();
}

Guest::~Guest()
{
    // After releaseCharacter the pointer is null, so a hired figure is not touched again from
    // here.
    if (mpCharacter)
        mpCharacter->removeAnimationListener(this);
    clearEntities();
}

std::unique_ptr<CharacterTraits> Guest::takeTraits()
{
    return std::move(mpTraits);
}

bool Guest::intersects(const Ogre::Ray& ray)
{
    return mpCharacter && mpCharacter->intersects(ray);
}

float Guest::getPickDepth(const Ogre::Ray& ray)
{
    return mpCharacter ? mpCharacter->pickDepth(ray) : -1.0f;
}

void Guest::onAnimationBlockFinished(Character* character)
{
    (void)character;
    // Each finished block queues its successor, which is what keeps the idling going without any
    // update call.
    queueIdle();
}

void Guest::queueIdle()
{
    if (!mpCharacter)
        return;
    // The speed is drawn before the idle.
    const float speed = kIdleSpeedBase + kIdleSpeedRange * QOR::rand01();
    const int idle = QOR::randInt(1, 2);
    AnimationBlock block;
    // The speed is the base plus a random share of the range: a draw of 0.5 gives 0.8 + 0.4 * 0.5
    // = 1.0.
    block.addAnimation("idle" + std::to_string(idle), 1, false, speed, AnimationMarks());
    mpCharacter->pushAnimationBlock(block);
}

int Guest::getWage() const
{
    return GameRules::labourerWage(getGrade()->level);
}

void Guest::releaseCharacter()
{
    // The listener has to go while the pointer is still set. Once it is null a further call skips
    // this step, which matters on a hire: hireGuest releases the figure and dropGuest then does so
    // again.
    if (mpCharacter)
        mpCharacter->removeAnimationListener(this);
    mpCharacter = nullptr;
    clearEntities();
}

// The manager

const char* const GuestManager::kHintKey = "hint/hire";

GuestManager::GuestManager(CharacterManager& characters, PickableRegistry* picking, const Language& language)
    : mCharacters(characters), mPicking(picking), mLanguage(language)
{
}

GuestManager::~GuestManager()
{
    // dropGuest erases the element it is given, so the front is a different guest each time until
    // the list is empty.
    while (!mGuests.empty())
        dropGuest(mGuests.begin(), true);
}

void GuestManager::setSignNode(Ogre::SceneNode* sn)
{
    QOR_ASSERT(sn);
    mSignNode = sn;
    showSign(false);
}

void GuestManager::addSpawnNode(Ogre::SceneNode* node)
{
    QOR_ASSERT(node != NULL);
    mSpawnNodes.push_back(node);
}

void GuestManager::addGrade(const LabourerGrade* grade)
{
    QOR_ASSERT(grade);
    // Grades are told apart by address, not by content, so the same object must be handed in again
    // to refill its slot.
    GradeSlot* slot = findSlot(grade);
    if (!slot)
    {
        // The new grade would take the node at index mGrades.size(). With two nodes and two grades
        // there is no index 2, so a third grade is logged and dropped.
        if (mGrades.size() >= mSpawnNodes.size())
        {
            QOR_LOG(kGuestChannel,
                    "No spot is left for another labourer grade; " + std::to_string(mSpawnNodes.size()) +
                        " spots for " + std::to_string(mGrades.size() + 1) + " grades",
                    QOR::LL_WARNING);
            return;
        }
        GradeSlot added;
        added.grade = grade;
        added.node = mSpawnNodes[mGrades.size()];
        mGrades.push_back(added);
        slot = &mGrades.back();
    }
    // A negative count is treated as none. Standing is cleared without a look at the guest list,
    // so the grade's earlier guest must have left first, or the next spawn would put a second
    // labourer on the same spot.
    slot->left = std::max(grade->count, 0);
    slot->standing = false;
}

void GuestManager::spawnGuests()
{
    for (GradeSlot& slot : mGrades)
    {
        if (slot.standing || slot.left < 1)
            continue;
        Guest* guest = spawnGuest(slot.grade);
        Character* chr = guest->getCharacter();
        chr->setPosition(slot.node->_getDerivedPosition());
        // The node's local Z axis turned into world space gives the facing; only its ground part,
        // x and z, is passed on.
        const Ogre::Vector3 facing = slot.node->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        chr->setDirection(Ogre::Vector2(facing.x, facing.z));
        // The one now standing no longer counts: a grade of 3 has 2 left after its first spawn.
        --slot.left;
        slot.standing = true;
    }
}

Guest* GuestManager::spawnGuest(const LabourerGrade* grade)
{
    showSign(true);
    // The traits come first because the figure is made from them; the guest then takes ownership
    // of them.
    std::unique_ptr<CharacterTraits> traits = GameRules::createGuestTraits(mLanguage, grade->grade, mLabourClothes);
    Character* chr = mCharacters.createCharacter(traits.get());
    std::unique_ptr<Guest> guest(new Guest(chr, std::move(traits),
                                           std::unique_ptr<LabourerController>(new LabourerController(grade)),
                                           translate(mLanguage, kHintKey)));
    guest->setBindingId(Guest::kBindingId);
    if (mPicking)
        mPicking->addPickable(guest.get(), 0);
    mGuests.push_back(std::move(guest));
    // The local pointer is empty after the move, so the address is read back from the list.
    return mGuests.back().get();
}

void GuestManager::hireGuest(Guest* guest)
{
    QOR_ASSERT(guest != NULL);
    const auto it = std::find_if(mGuests.begin(), mGuests.end(),
                                 [guest](const std::unique_ptr<Guest>& g) { return g.get() == guest; });
    QOR_ASSERT(it != mGuests.end());
    if (it == mGuests.end())
        return;
    // The traits and the figure now belong to the worker.
    guest->takeTraits();
    guest->releaseCharacter();
    // Free the slot before the guest is deleted, as its grade is read from it, and before
    // spawnGuests, which skips a grade still marked as standing.
    if (GradeSlot* slot = findSlot(guest->getGrade()))
        slot->standing = false;
    dropGuest(it, false);
    spawnGuests();
    // Told last, so whoever reacts to the hire finds the next labourer already in place.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->fireLabourerHired();
}

void GuestManager::removeAllGuests()
{
    for (auto it = mGuests.begin(); it != mGuests.end();)
    {
        // Erasing a list element invalidates only its own iterator, so the successor is fetched
        // beforehand.
        const auto next = std::next(it);
        if ((*it)->getBindingId() == Guest::kBindingId)
        {
            // The labourer sent away is not given back: with 2 left and one standing, 2 remain
            // until addGrade restores the count.
            if (GradeSlot* slot = findSlot((*it)->getGrade()))
                slot->standing = false;
            dropGuest(it, true);
        }
        it = next;
    }
    showSign(false);
}

int GuestManager::getAvailableCount(const LabourerGrade* grade) const
{
    QOR_ASSERT(grade);
    const GradeSlot* slot = findSlot(grade);
    return slot ? slot->left : 0;
}

Ogre::SceneNode* GuestManager::getSpawnNode(const LabourerGrade* grade) const
{
    const GradeSlot* slot = findSlot(grade);
    return slot ? slot->node : nullptr;
}

GuestManager::GradeSlot* GuestManager::findSlot(const LabourerGrade* grade)
{
    const auto it =
        std::find_if(mGrades.begin(), mGrades.end(), [grade](const GradeSlot& slot) { return slot.grade == grade; });
    // This points into the vector, so it must not be kept across an addGrade call that may grow
    // it.
    return it != mGrades.end() ? &*it : nullptr;
}

const GuestManager::GradeSlot* GuestManager::findSlot(const LabourerGrade* grade) const
{
    const auto it =
        std::find_if(mGrades.begin(), mGrades.end(), [grade](const GradeSlot& slot) { return slot.grade == grade; });
    return it != mGrades.end() ? &*it : nullptr;
}

void GuestManager::showSign(bool visible)
{
    if (mSignNode)
        mSignNode->setVisible(visible, true);
}

void GuestManager::dropGuest(std::list<std::unique_ptr<Guest>>::iterator it, bool destroyCharacter)
{
    Guest* guest = it->get();
    // Still hovered, the deleted guest would be highlighted and asked for its hint next frame.
    if (mPicking)
        mPicking->forgetPickable(guest);
    // Read before the release, which nulls the guest's pointer. The release in turn precedes the
    // destruction, so the listener is removed from a figure that still exists.
    Character* chr = guest->getCharacter();
    guest->releaseCharacter();
    if (destroyCharacter && chr)
        mCharacters.destroyCharacter(chr);
    // This deletes the guest, so neither the local pointer nor the caller's may be used
    // afterwards.
    mGuests.erase(it);
}

} // namespace Game
