#pragma once

#include "game/design/GameEnums.h"

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/version.hpp>

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{

/** One of a person's five skills: experience gathered by work and the level
    it has reached. Owned by the person's traits. */
class CharacterSkill
{
public:
    explicit CharacterSkill(SkillType type) : mType(type) {}
    virtual ~CharacterSkill() = default;

    SkillType getType() const { return mType; }
    float getExperience() const { return mExperience; }
    int getLevel() const { return mLevel; }
    void setExperience(float experience) { mExperience = experience; }
    void setLevel(int level) { mLevel = level; }

    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    SkillType mType;          ///< which of the five skills
    float mExperience = 0.0f; ///< experience gathered so far
    int mLevel = 0;           ///< a SkillLevelType, bounded by the rule tables
};

/** A passing effect on one attribute, such as a meal's, that lasts until
    the season ends. Owned by the traits it was added to. */
struct TraitModifier
{
    TraitModifier(CharacterAttributeType attribute, int value, const std::string& hint)
        : attribute(attribute), value(value), hint(hint)
    {
    }

    CharacterAttributeType attribute; ///< the attribute it changes
    int value;                        ///< how much it adds
    std::string hint;                 ///< language key the interface shows with it; may be empty
};

/** Hears the changes of a person's traits that the figure or its owner must
    show. Every operation does nothing unless overridden. */
class CharacterTraitsListener
{
public:
    virtual ~CharacterTraitsListener() = default;

    virtual void onSkillLevelUp(SkillType /*skill*/, int /*newLevel*/) {}
    virtual void onFatigueLevelChanged(bool /*rose*/) {}
    /// The person ate; the meal's morale bonus, 0 to 3.
    virtual void onFed(int /*moraleBonus*/) {}
    virtual void onAgeGroupChanged(AgeType /*newGroup*/, bool /*looksChanged*/) {}
};

/** Everything the game knows about one person apart from the figure: name,
    looks (the figure's meshes), role, age, attributes, skills, and the
    state of the current season (hunger, fatigue, food modifiers) from which
    morale follows. Owned by a worker or a guest for hire; the figure and
    the owner listen through one CharacterTraitsListener.

    The rule tables of the design data must be loaded before traits are
    changed. Main thread only. */
class CharacterTraits
{
public:
    static constexpr int kSkillCount = 5; ///< S_TILTH to S_COOKING
    static constexpr int kMinMorale = -8;
    static constexpr int kMaxMorale = 6;
    static constexpr int kMaxFatigueLevel = 6;
    static constexpr int kMaxAttribute = 8; ///< attributes with modifiers lie in 0..8
    static const float kFatiguePointsPerLevel;
    static const float kRecoveryScale; ///< recovery points per unit of rate and second

    CharacterTraits();
    virtual ~CharacterTraits();

    CharacterTraits(const CharacterTraits&) = delete;
    CharacterTraits& operator=(const CharacterTraits&) = delete;

    /** Reads a person of a scenario. Too few elements or looks attributes
        throw QOR::Exception naming the person and the file; unknown age or
        skill names throw from the name tables. */
    void readFromXml(const TiXmlElement& element);
    /// Rolls attributes and skill levels with the shared generator.
    void randomizeAttributes();
    /// The group and the first age of it; nothing else is recomputed.
    void setAgeGroup(AgeType group);

    bool isChild() const;
    CharacterSkill& getSkill(SkillType type);
    const CharacterSkill& getSkill(SkillType type) const;
    int getSkillLevel(SkillType type) const;
    /// How far the skill is between its level and the next, 0 to 1.
    float getSkillProgress(SkillType type) const;
    /// The modifiers of an attribute summed; vitality adds the bonus of the age.
    int getModifierSum(CharacterAttributeType type) const;
    int sumModifiers(CharacterAttributeType type) const;
    int getFatigueMoraleEffect() const { return -(mFatigueLevel / 2); }
    int getHungerMoraleEffect() const { return -(mHunger / 2); }
    int getStarvingMoraleEffect() const;

    /// The level and the experience at which that level begins.
    void setSkillLevel(SkillType type, int level);
    /// Adds experience and raises the level by at most one.
    void addSkillExperience(SkillType type, float amount);
    /// Takes ownership of the modifier.
    void addModifier(TraitModifier* mod);
    void clearModifiers();
    void addFatigue(float dt);
    void recoverFatigue(float dt);
    /// A night's rest: two seconds' worth of recovery at once.
    void refresh();
    void updateFatigueLevel();
    void setHunger(int value);
    void setEnvironmentMorale(int value);
    /// The person ate; `quiet` keeps the listener from hearing it.
    void setFed(bool quiet);
    void updateAgeGroup();
    void updateAttributes();
    void computeMorale();
    /// The end of a season: a year older, hunger counted, the season's state cleared.
    void growOlder();

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    CharacterRole getRole() const { return mRole; }
    void setRole(CharacterRole role) { mRole = role; }
    bool isMale() const { return mMale; }
    void setMale(bool male) { mMale = male; }
    const std::string& getBody() const { return mBody; }
    void setBody(const std::string& body) { mBody = body; }
    const std::string& getHead() const { return mHead; }
    void setHead(const std::string& head) { mHead = head; }
    const std::string& getHair() const { return mHair; }
    void setHair(const std::string& hair) { mHair = hair; }
    const std::string& getHat() const { return mHat; }
    void setHat(const std::string& hat) { mHat = hat; }
    const std::string& getHairColour() const { return mHairColour; }
    void setHairColour(const std::string& colour) { mHairColour = colour; }
    const std::string& getClothes() const { return mClothes; }
    void setClothes(const std::string& clothes) { mClothes = clothes; }
    bool hasPartner() const { return mPartner; }
    void setPartner(bool partner) { mPartner = partner; }
    AgeType getAgeGroup() const { return mAgeGroup; }
    int getAge() const { return mAge; }
    void setAge(int age) { mAge = age; }
    int getBaseStrength() const { return mBaseStrength; }
    int getBaseDexterity() const { return mBaseDexterity; }
    int getBaseVitality() const { return mBaseVitality; }
    void setBaseAttributes(int strength, int dexterity, int vitality);
    int getHungrySeasons() const { return mHungrySeasons; }
    const std::vector<int>& getTags() const { return mTags; }
    std::vector<int>& getTags() { return mTags; }
    CharacterTraitsListener* getListener() const { return mListener; }
    void setListener(CharacterTraitsListener* listener) { mListener = listener; }
    const std::vector<std::unique_ptr<TraitModifier>>& getModifiers() const { return mModifiers; }
    int getStrength() const { return mStrength; }
    int getDexterity() const { return mDexterity; }
    int getVitality() const { return mVitality; }
    int getMorale() const { return mMorale; }
    int getFatigueLevel() const { return mFatigueLevel; }
    float getFatiguePoints() const { return mFatiguePoints; }
    float getRecoveryRate() const { return mRecoveryRate; }
    int getHunger() const { return mHunger; }
    bool wasFedThisSeason() const { return mFedThisSeason; }
    int getEnvironmentMorale() const { return mEnvironmentMorale; }
    bool isHungerExempt() const { return mHungerExempt; }
    void setHungerExempt(bool exempt) { mHungerExempt = exempt; }
    /// The player cannot pick the person while set (asleep, in the kitchen); not saved.
    bool isUnpickable() const { return mUnpickable; }
    void setUnpickable(bool unpickable) { mUnpickable = unpickable; }

    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /// Reads the saved fields into this person, then recomputes the age group.
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    void createSkills();
    void readPerson(const TiXmlElement& element);

    std::string mName; ///< the person's first name
    CharacterRole mRole = CR_UNSET;
    bool mMale = true;
    std::string mBody;       ///< body model; the figure is "character_" + body
    std::string mHead;       ///< head part
    std::string mHair;       ///< hair part
    std::string mHat;        ///< hat part; "hat0" is none
    std::string mHairColour; ///< hair colour name
    std::string mClothes;    ///< suffix of the body material; may be empty
    bool mPartner = false;   ///< from the scenario
    AgeType mAgeGroup = A_NEWBORN;
    int mAge = 0; ///< years; one per season end
    int mBaseStrength = 0;
    int mBaseDexterity = 0;
    int mBaseVitality = 0;
    int mHungrySeasons = 0;                                 ///< seasons ended without food
    std::vector<std::unique_ptr<CharacterSkill>> mSkills;   ///< one per skill type, in type order
    std::vector<int> mTags;                                 ///< TraitTagType values
    CharacterTraitsListener* mListener = nullptr;           ///< set by the owner; not owned
    std::vector<std::unique_ptr<TraitModifier>> mModifiers; ///< this season's effects
    int mStrength = 0;                                      ///< derived attributes
    int mDexterity = 0;
    int mVitality = 0;
    int mMorale = 0;             ///< derived, kMinMorale..kMaxMorale
    int mFatigueLevel = 0;       ///< 0..kMaxFatigueLevel
    float mFatiguePoints = 0.0f; ///< kFatiguePointsPerLevel per level
    float mRecoveryRate = 0.0f;  ///< recovery rate of the current vitality
    int mHunger = 0;             ///< set by the scenario state
    bool mFedThisSeason = false;
    int mEnvironmentMorale = 0; ///< the environment's share of morale
    bool mHungerExempt = false; ///< no hunger and no hungry season while set
    bool mUnpickable = false;   ///< kept out of picking for now; not saved
};

} // namespace Game

BOOST_CLASS_VERSION(Game::CharacterTraits, 1)
BOOST_CLASS_VERSION(Game::CharacterSkill, 0)
