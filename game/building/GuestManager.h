#pragma once

#include "game/building/LabourerGrade.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/entity/HoverText.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace Game
{

class CharacterManager;
class CharacterTraits;
class Language;
class PickableRegistry;

/// What a guest standing on the farm is there for.
class GuestController
{
public:
    virtual ~GuestController() = default;
    virtual std::string getTypeName() const = 0;
};

/// A labourer waiting to be hired, of a grade of the scenario.
class LabourerController : public GuestController
{
public:
    explicit LabourerController(const LabourerGrade* grade) : mpGrade(grade) {}
    std::string getTypeName() const override { return "labourer"; }
    const LabourerGrade* getGrade() const { return mpGrade; }

private:
    const LabourerGrade* mpGrade; ///< the scenario's
};

/** One labourer for hire standing by the sign: a figure idling for ever,
    changing between its two idles at random, that the player can point at
    ("hint/hire") and hire. Owns its traits until the hire hands them to the
    worker, and its controller; the figure belongs to the character manager
    and, once hired, to the worker. Owned by the guest manager. */
class Guest : public ActiveEntity, public Character::AnimationListener, public HoverText
{
public:
    /// The pick kind of a guest.
    static const int kBindingId = AB_GUEST;

    /** Listens to the figure, highlights its head and body (not its hair or
        shadow) and starts it idling. Asserts "chr != NULL". */
    Guest(Character* chr, std::unique_ptr<CharacterTraits> traits, std::unique_ptr<LabourerController> controller,
          const std::string& hint);
    ~Guest() override;

    // ActiveEntity
    bool intersects(const Ogre::Ray& ray) override;
    float getPickDepth(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    bool isPickable() override { return true; }
    int getBindingId() override { return mBindingId; }
    const std::string* getTextHint() override { return &mHint; }
    bool highlightsSharedMaterials() override { return false; }

    // HoverText
    const std::string& getText() const override { return mHint; }

    // Character::AnimationListener
    void onAnimationBlockFinished(Character* character) override;

    /// Queues one idle ("idle1" or "idle2") at a speed of 0.8 to 1.2.
    void queueIdle();
    /// The traits go to the worker that the hire makes; the guest keeps a view of none.
    std::unique_ptr<CharacterTraits> takeTraits();
    /// Lets go of the figure (the worker takes it) and of its highlight.
    void releaseCharacter();

    Character* getCharacter() const { return mpCharacter; }
    CharacterTraits* getTraits() const { return mpTraits.get(); }
    const LabourerController& getController() const { return *mpController; }
    const LabourerGrade* getGrade() const { return mpController->getGrade(); }
    /// What hiring this labourer costs once: the wage of its grade's skill level.
    int getWage() const;
    void setBindingId(int id) { mBindingId = id; }

private:
    Character* mpCharacter;                    ///< not owned; null once hired
    std::unique_ptr<CharacterTraits> mpTraits; ///< until the hire takes them
    std::unique_ptr<LabourerController> mpController;
    std::string mHint; ///< the translated "hint/hire"
    int mBindingId = 0;
};

/** The labourers for hire of the running season: the grades the scenario
    offers, the spots where one labourer of each grade stands, and the sign
    beside them, shown while labourers are offered.

    Per grade: nobody standing (labourers left >= 0) -> one spawned at the
    grade's spot (one fewer left) -> hired (the next one spawned at once
    while any are left) or sent away with all others at the season's end.
    The grades and their counts stay until they are handed in again.

    Owned by the farm. The character manager and the picking registry it is
    given outlive it; its destructor sends every standing guest away.
    Main thread only. */
class GuestManager
{
public:
    /// The hint shown while the pointer rests on a labourer.
    static const char* const kHintKey;

    GuestManager(CharacterManager& characters, PickableRegistry* picking, const Language& language);
    ~GuestManager();
    GuestManager(const GuestManager&) = delete;
    GuestManager& operator=(const GuestManager&) = delete;

    /// The clothes every labourer wears, the scenario's.
    void setLabourClothes(const std::string& clothes) { mLabourClothes = clothes; }
    /// The sign (asserts "sn"): hidden with its children until a labourer stands.
    void setSignNode(Ogre::SceneNode* sn);
    void addSpawnNode(Ogre::SceneNode* node);

    /** Offers the grade's labourers again: a new grade takes the next spawn
        node; every grade handed in gets its full count, nobody standing. A
        new grade beyond the spawn nodes is refused with a warning. */
    void addGrade(const LabourerGrade* grade);
    /// One labourer at the spot of every grade that has nobody standing and labourers left.
    void spawnGuests();
    /** The hire took the guest's traits (takeTraits) and its figure: the
        guest leaves picking and the hover, is deleted (with any traits not
        taken), the next of its grade is spawned and the hire is told to the
        gameplay hub. */
    void hireGuest(Guest* guest);
    /// Every standing labourer leaves (its figure destroyed) and the sign hides.
    void removeAllGuests();
    /// Labourers of the grade still to come after the one standing; asserts "grade", 0 for one never handed in.
    int getAvailableCount(const LabourerGrade* grade) const;

    const std::list<std::unique_ptr<Guest>>& getGuests() const { return mGuests; }
    Ogre::SceneNode* getSignNode() const { return mSignNode; }
    /// The spot of the grade, or null for one never handed in.
    Ogre::SceneNode* getSpawnNode(const LabourerGrade* grade) const;

private:
    /// A grade handed in, with its state.
    struct GradeSlot
    {
        const LabourerGrade* grade = nullptr;
        int left = 0;          ///< labourers still to come
        bool standing = false; ///< one of the grade stands by the sign
        Ogre::SceneNode* node = nullptr;
    };

    Guest* spawnGuest(const LabourerGrade* grade);
    GradeSlot* findSlot(const LabourerGrade* grade);
    const GradeSlot* findSlot(const LabourerGrade* grade) const;
    void showSign(bool visible);
    /// Out of picking and the hover, then its figure destroyed (when it still has one) and deleted.
    void dropGuest(std::list<std::unique_ptr<Guest>>::iterator it, bool destroyCharacter);

    CharacterManager& mCharacters;
    PickableRegistry* mPicking; ///< may be null
    const Language& mLanguage;  ///< names the labourers and words the hint
    std::string mLabourClothes;
    std::list<std::unique_ptr<Guest>> mGuests; ///< standing, in spawn order
    std::vector<Ogre::SceneNode*> mSpawnNodes; ///< in the order added
    std::vector<GradeSlot> mGrades;            ///< in the order handed in
    Ogre::SceneNode* mSignNode = nullptr;
};

} // namespace Game
