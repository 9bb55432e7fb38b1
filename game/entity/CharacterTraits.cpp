/*
 * Builds, ages and saves the state of one person: base attributes, skills, age, hunger and
 * fatigue. A person comes from a scenario element through readFromXml or from a saved record
 * through load, and both end in updateAgeGroup, which derives age group, attributes and morale
 * from the stored values. Later changes of hunger, fatigue, modifiers or environment recompute
 * morale themselves, while setBaseAttributes, setAgeGroup and clearModifiers leave the derived
 * values to their caller. Thresholds, rates and age bonuses come from the shared rule tables.
 * growOlder closes a season: it counts hunger, clears the season's state and moves the age on.
 */
#include "game/entity/CharacterTraits.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterRules.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorRandom.h"
#include "qor/XmlUtils.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Game
{

const float CharacterTraits::kFatiguePointsPerLevel = 100.0f;
const float CharacterTraits::kRecoveryScale = 0.02f;

namespace
{

/// Seconds of recovery a night's rest is worth.
const float kRefreshSeconds = 2.0f;
/// Hungry seasons count against morale down to this.
const int kMostStarving = -2;
/// A meal's morale bonus as the listener hears it is at most this.
const int kMostFedBonus = 3;
/// The looks element names body, head, hair, hat and hair colour; clothes may follow.
const int kLooksAttributes = 5;

RuleTables& ruleTables()
{
    return GameDesignData::single().getRuleTables();
}

// Cuts to 0..kMaxAttribute, so 10 becomes 8 and -2 becomes 0.
int clampAttribute(int value)
{
    return std::max(0, std::min(value, CharacterTraits::kMaxAttribute));
}

// An element without text has a null GetText, which must not reach atoi; it counts as 0, as does
// text that does not start with a number.
int textAsInt(const TiXmlElement& element)
{
    const char* text = element.GetText();
    return text ? std::atoi(text) : 0;
}

} // namespace

template <class Archive>
void CharacterSkill::serialize(Archive& archive, unsigned int version)
{
    if (Archive::is_loading::value)
        refuseNewerRecord(version, 0, "a skill");
    // The type goes through a local, so loading cannot overwrite mType before the two have been
    // compared.
    int type = mType;
    archive& boost::serialization::make_nvp("type", type);
    archive& boost::serialization::make_nvp("exp", mExperience);
    archive& boost::serialization::make_nvp("lvl", mLevel);
    if (!Archive::is_loading::value)
        return;
    // The skill slots are fixed by the traits: a record fills the slot of its own type only.
    if (type != mType)
        QOR_THROW("Bad saved skill: type " + std::to_string(type) + " in the slot of " + std::to_string(mType));
    // The finite test is needed beside the sign test: a NaN compares false with everything and
    // would pass as not negative.
    if (!std::isfinite(mExperience) || mExperience < 0.0f)
        QOR_THROW("Bad saved skill: experience " + std::to_string(mExperience));
    // Skills rise as far as the rule tables have levels, past the three that have names.
    if (mLevel < L_NOVICE || mLevel > ruleTables().getMaxSkillLevel())
        QOR_THROW("Bad saved skill: level " + std::to_string(mLevel));
}

CharacterTraits::CharacterTraits()
{
    createSkills();
}

CharacterTraits::~CharacterTraits() = default;

// Slot i holds the skill of type i. getSkill indexes by type, and save and load walk the slots in
// this order, so the order is part of the saved format.
void CharacterTraits::createSkills()
{
    mSkills.clear();
    for (int type = 0; type < kSkillCount; ++type)
        mSkills.emplace_back(new CharacterSkill(static_cast<SkillType>(type)));
}

// Wraps readPerson only to add the person and the file to its errors. The name is the first
// element read, so it is normally known by the time a later element fails.
void CharacterTraits::readFromXml(const TiXmlElement& element)
{
    try
    {
        readPerson(element);
    }
    catch (const QOR::Exception& e)
    {
        const TiXmlDocument* document = element.GetDocument();
        const std::string file = document && document->Value() ? document->Value() : "";
        const std::string person = mName.empty() ? "(unnamed)" : mName;
        std::string message = e.what();
        // Drops the location tail of the first exception. Without the marker, find returns npos
        // and substr keeps the whole text.
        message = message.substr(0, message.find("\nThrown in "));
        QOR_THROW("Bad person \"" + person + "\" in " + file + ": " + message);
    }
}

// The first six elements are taken by position and their tags are not checked. The optional
// "attribs", "skills" and "starving" are recognised by tag, but only in that order: child moves on
// only past a match, so an unknown element there hides whatever follows it.
void CharacterTraits::readPerson(const TiXmlElement& element)
{
    const TiXmlElement* child = element.FirstChildElement();
    // Hands out the current element and steps to the next one; running out throws with the name of
    // the part that was expected.
    const auto next = [&child](const char* what) {
        if (!child)
            QOR_THROW(std::string("no element for the ") + what);
        const TiXmlElement* current = child;
        child = child->NextSiblingElement();
        return current;
    };

    if (const char* name = next("name")->GetText())
        mName = name;
    const char* role = next("role")->GetText();
    mRole = static_cast<CharacterRole>(GameEnums::parseCharacterRole(role ? role : ""));
    // The sex and the age have to be set before randomizeAttributes may run below, since it reads
    // mMale for the bonuses and mAge for the vitality.
    mMale = XmlUtils::isTrue(next("sex")->GetText());
    const char* age = next("age group")->GetText();
    setAgeGroup(GameEnums::parseAgeType(age ? age : ""));
    mPartner = XmlUtils::isTrue(next("partner")->GetText());

    // Looks count by position too; the attribute names are ignored. Without a sixth attribute
    // mClothes keeps its value.
    std::vector<std::string> looks;
    for (const TiXmlAttribute* a = next("looks")->FirstAttribute(); a; a = a->Next())
        looks.push_back(a->ValueStr());
    if (static_cast<int>(looks.size()) < kLooksAttributes)
        QOR_THROW("the looks need " + std::to_string(kLooksAttributes) + " attributes, found " +
                  std::to_string(looks.size()));
    mBody = looks[0];
    mHead = looks[1];
    mHair = looks[2];
    mHat = looks[3];
    mHairColour = looks[4];
    if (looks.size() > 5)
        mClothes = looks[5];

    if (child && child->ValueStr() == "attribs")
    {
        std::vector<int> values;
        for (const TiXmlAttribute* a = child->FirstAttribute(); a && values.size() < 3; a = a->Next())
            values.push_back(transform(a->ValueStr(), int()));
        if (values.size() < 3)
            QOR_THROW("\"attribs\" needs 3 attributes, found " + std::to_string(values.size()));
        setBaseAttributes(values[0], values[1], values[2]);
        child = child->NextSiblingElement();
    }
    else
    {
        // Rolls the skills as well as the attributes; a "skills" element that follows overwrites
        // the rolled levels of the types it lists.
        randomizeAttributes();
    }

    if (child && child->ValueStr() == "skills")
    {
        for (const TiXmlElement* skill = child->FirstChildElement(); skill; skill = skill->NextSiblingElement())
        {
            const TiXmlAttribute* type = skill->FirstAttribute();
            const TiXmlAttribute* level = type ? type->Next() : nullptr;
            if (!level)
                QOR_THROW("a skill of \"skills\" needs a type and a level");
            // The level is checked here because setSkillLevel looks it up in the rule tables
            // without a check of its own.
            const int value = transform(level->ValueStr(), int());
            const int maxLevel = ruleTables().getMaxSkillLevel();
            if (value < L_NOVICE || value > maxLevel)
                QOR_THROW("skill level " + std::to_string(value) + " is not within 0 to " + std::to_string(maxLevel));
            setSkillLevel(GameEnums::parseSkillType(type->ValueStr()), value);
        }
        child = child->NextSiblingElement();
    }

    if (child && child->ValueStr() == "starving")
        mHungrySeasons = textAsInt(*child);

    // Needed last: setBaseAttributes and the "starving" count above change only stored values, and
    // this brings attributes, recovery rate and morale in line with them.
    updateAgeGroup();
}

// Summing several small draws makes middling values likelier than extremes. Men get 2 extra
// strength, women 2 extra dexterity, and vitality starts from 4 for both.
void CharacterTraits::randomizeAttributes()
{
    const auto threeDraws = [] { return QOR::randInt(0, 2) + QOR::randInt(0, 2) + QOR::randInt(0, 2); };
    mBaseStrength = threeDraws() + (mMale ? 2 : 0);
    mBaseDexterity = threeDraws() + (mMale ? 0 : 2);
    mBaseVitality = 4;
    for (int i = 0; i < 4; ++i)
        mBaseVitality += QOR::randInt(0, 1);
    for (int type = 0; type < kSkillCount; ++type)
    {
        const int level = QOR::randInt(0, 1) + QOR::randInt(0, 1);
        setSkillLevel(static_cast<SkillType>(type), level);
    }
    updateAttributes();
    computeMorale();
}

void CharacterTraits::setAgeGroup(AgeType group)
{
    mAge = ruleTables().getAgeStart(group);
    mAgeGroup = group;
}

bool CharacterTraits::isChild() const
{
    return mAgeGroup == A_NEWBORN || mAgeGroup == A_BABY || mAgeGroup == A_CHILD;
}

// Shares the range check of the const version. Casting the const away is sound because this
// overload runs only on a non-const object.
CharacterSkill& CharacterTraits::getSkill(SkillType type)
{
    const CharacterTraits& self = *this;
    return const_cast<CharacterSkill&>(self.getSkill(type));
}

const CharacterSkill& CharacterTraits::getSkill(SkillType type) const
{
    if (type < 0 || type >= kSkillCount)
        QOR_ASSERT_MSG(false, "Bad skill type");
    return *mSkills[static_cast<size_t>(type)];
}

int CharacterTraits::getSkillLevel(SkillType type) const
{
    if (type == S_NONE)
        return 0;
    return getSkill(type).getLevel();
}

// The share of the way between two thresholds: with levels starting at 100 and 200, an experience
// of 150 gives 0.5. At the top level there is no next threshold to look up, so the answer is 0.
float CharacterTraits::getSkillProgress(SkillType type) const
{
    if (type == S_NONE || mRole == CR_LABOURER)
        return 0.0f;
    const CharacterSkill& skill = getSkill(type);
    const RuleTables& tables = ruleTables();
    if (skill.getLevel() >= tables.getMaxSkillLevel())
        return 0.0f;
    const float thisLevel = tables.getSkillLevelValue(skill.getLevel());
    const float nextLevel = tables.getSkillLevelValue(skill.getLevel() + 1);
    QOR_ASSERT(nextLevel != thisLevel);
    return (skill.getExperience() - thisLevel) / (nextLevel - thisLevel);
}

int CharacterTraits::getModifierSum(CharacterAttributeType type) const
{
    int sum = sumModifiers(type);
    if (type == CA_VITALITY)
        sum += ruleTables().getAgingRow(mAge).vitalityBonus;
    return sum;
}

int CharacterTraits::sumModifiers(CharacterAttributeType type) const
{
    int sum = 0;
    for (const std::unique_ptr<TraitModifier>& mod : mModifiers)
    {
        if (mod->attribute == type)
            sum += mod->value;
    }
    return sum;
}

// One hungry season costs 1 morale, two or more cost 2: for five, max(-5, -2) is -2.
int CharacterTraits::getStarvingMoraleEffect() const
{
    return std::max(-mHungrySeasons, kMostStarving);
}

void CharacterTraits::setSkillLevel(SkillType type, int level)
{
    CharacterSkill& skill = getSkill(type);
    skill.setLevel(level);
    // One point past the threshold: a level that starts at 100 stores 101. Experience has to move
    // with the level, or progress and the next level-up would be reckoned from the old amount.
    skill.setExperience(ruleTables().getSkillLevelValue(level) + 1.0f);
}

void CharacterTraits::addSkillExperience(SkillType type, float amount)
{
    if (type == S_NONE || mRole == CR_LABOURER)
        return;
    CharacterSkill& skill = getSkill(type);
    skill.setExperience(skill.getExperience() + amount);
    const RuleTables& tables = ruleTables();
    // The top level is tested first so that the lookup of level + 1 stays inside the table. With
    // thresholds of 100 and 200, a jump from 50 to 250 gives level 1 now, and the next call raises
    // it to 2.
    if (skill.getLevel() < tables.getMaxSkillLevel() &&
        skill.getExperience() >= tables.getSkillLevelValue(skill.getLevel() + 1))
    {
        skill.setLevel(skill.getLevel() + 1);
        if (mListener)
            mListener->onSkillLevelUp(type, skill.getLevel());
    }
}

void CharacterTraits::addModifier(TraitModifier* mod)
{
    QOR_ASSERT(mod);
    mModifiers.emplace_back(mod);
    // Both are recomputed because the modifier may act on an attribute or on morale, and
    // updateAttributes does not touch morale.
    updateAttributes();
    computeMorale();
}

// Recomputes nothing, so attributes and morale still include the removed effects until the caller
// updates them, as growOlder does.
void CharacterTraits::clearModifiers()
{
    mModifiers.clear();
}

void CharacterTraits::addFatigue(float dt)
{
    // The rate depends on the level already reached. The points are not capped here, so at 750 the
    // level stays 6 and recovery must first bring them below 600 to lower it.
    mFatiguePoints += ruleTables().getFatigueRate(mFatigueLevel) * dt;
    updateFatigueLevel();
}

void CharacterTraits::recoverFatigue(float dt)
{
    // With a recovery rate of 50, two seconds take off 50 * 0.02 * 2 = 2 points; the total stops
    // at 0.
    mFatiguePoints = std::max(0.0f, mFatiguePoints - mRecoveryRate * kRecoveryScale * dt);
    updateFatigueLevel();
}

void CharacterTraits::refresh()
{
    recoverFatigue(kRefreshSeconds);
}

void CharacterTraits::updateFatigueLevel()
{
    const float level = std::floor(mFatiguePoints / kFatiguePointsPerLevel);
    // The cap is tested on the float, before the cast, because converting a float too large for an
    // int is undefined. 250 points give level 2.
    const int newLevel = level >= kMaxFatigueLevel ? kMaxFatigueLevel : std::max(0, static_cast<int>(level));
    if (newLevel == mFatigueLevel)
        return;
    const bool rose = mFatigueLevel < newLevel;
    mFatigueLevel = newLevel;
    // Heard only when the level changes, and before morale is recomputed, so a listener that asks
    // for morale here still gets the previous value.
    if (mListener)
        mListener->onFatigueLevelChanged(rose);
    computeMorale();
}

void CharacterTraits::setHunger(int value)
{
    mHunger = value;
    computeMorale();
}

void CharacterTraits::setEnvironmentMorale(int value)
{
    mEnvironmentMorale = value;
    computeMorale();
}

// Ends the run of hungry seasons and keeps growOlder from counting this one. The listener hears
// the sum of all morale modifiers, so a meal's modifier must be added before this call to be part
// of it.
void CharacterTraits::setFed(bool quiet)
{
    mHunger = 0;
    mFedThisSeason = true;
    mHungrySeasons = 0;
    computeMorale();
    if (!quiet && mListener)
        mListener->onFed(std::min(sumModifiers(CA_MORALE), kMostFedBonus));
}

// The age decides the group here, which makes mAge the value to store; the group itself is not
// saved.
void CharacterTraits::updateAgeGroup()
{
    mAgeGroup = ruleTables().getAgingRow(mAge).ageType;
    updateAttributes();
    computeMorale();
}

void CharacterTraits::updateAttributes()
{
    RuleTables& tables = ruleTables();
    const int vitality = mBaseVitality + tables.getAgingRow(mAge).vitalityBonus;
    // Only a person with modifiers is clamped. A base vitality of 7 with an age bonus of 3 stays
    // 10 without modifiers, but becomes 8 as soon as there is one, whatever attribute it acts on.
    if (!mModifiers.empty())
    {
        mStrength = clampAttribute(mBaseStrength + sumModifiers(CA_STRENGTH));
        mDexterity = clampAttribute(mBaseDexterity + sumModifiers(CA_DEXTERITY));
        mVitality = clampAttribute(vitality + sumModifiers(CA_VITALITY));
    }
    else
    {
        mStrength = mBaseStrength;
        mDexterity = mBaseDexterity;
        mVitality = vitality;
    }
    // The age bonus can carry a vitality without modifiers past the table.
    const int lastRow = tables.getVitalityRowCount() - 1;
    mRecoveryRate = tables.getVitality(std::max(0, std::min(mVitality, lastRow)));
}

void CharacterTraits::computeMorale()
{
    // Fatigue level 4 (-2), hunger 3 (-1), environment 1, one hungry season (-1) and a meal of 2
    // add up to -1. The sum is clamped only at the end, so a bonus can offset a penalty beyond the
    // limits.
    const int morale = getFatigueMoraleEffect() + getHungerMoraleEffect() + mEnvironmentMorale +
                       getStarvingMoraleEffect() + sumModifiers(CA_MORALE);
    mMorale = std::max(kMinMorale, std::min(morale, kMaxMorale));
}

void CharacterTraits::growOlder()
{
    // Must come before the resets below, which clear mFedThisSeason, and before the group changes:
    // the season counts by the group the person lived it in, so children gather no hungry seasons.
    if (!mFedThisSeason && mAgeGroup > A_CHILD && !mHungerExempt)
        ++mHungrySeasons;
    ++mAge;
    mFedThisSeason = false;
    mHunger = 0;
    // Points and level are reset directly rather than through updateFatigueLevel, so the listener
    // hears no fatigue change at a season's end.
    mFatiguePoints = 0.0f;
    mFatigueLevel = 0;
    clearModifiers();
    // Follows both the new age and the cleared modifiers, since the vitality bonus and the
    // recovery rate depend on them.
    updateAttributes();

    const AgeType group = ruleTables().getAgingRow(mAge).ageType;
    if (group != mAgeGroup)
    {
        // Stored before the looks are assigned and the listener is called, so both already find
        // the new group in the person.
        mAgeGroup = group;
        bool looksChanged = false;
        if (group == A_YOUTH)
        {
            GameRules::assignRandomBody(this);
            looksChanged = true;
        }
        else if (group == A_MATURE)
        {
            GameRules::assignHat(this);
            looksChanged = true;
        }
        if (mListener)
            mListener->onAgeGroupChanged(group, looksChanged);
    }
    computeMorale();
}

// Sets only the base values, unclamped; the derived attributes stay as they were until
// updateAttributes runs.
void CharacterTraits::setBaseAttributes(int strength, int dexterity, int vitality)
{
    mBaseStrength = strength;
    mBaseDexterity = dexterity;
    mBaseVitality = vitality;
}

template <class Archive>
void CharacterTraits::save(Archive& archive, unsigned int /*version*/) const
{
    using boost::serialization::make_nvp;
    // The order of the fields is the format: text and binary archives store no names, so load must
    // read exactly this sequence. Hunger, fatigue, modifiers and the fed flag are not written.
    int role = mRole;
    archive << make_nvp("name", mName) << make_nvp("role", role) << make_nvp("sex", mMale) << make_nvp("body", mBody)
            << make_nvp("head", mHead) << make_nvp("hair", mHair) << make_nvp("hat", mHat)
            << make_nvp("hairColour", mHairColour) << make_nvp("clothes", mClothes) << make_nvp("partner", mPartner)
            << make_nvp("lived", mAge) << make_nvp("str", mBaseStrength) << make_nvp("dex", mBaseDexterity)
            << make_nvp("vit", mBaseVitality) << make_nvp("starving", mHungrySeasons)
            << make_nvp("env", mEnvironmentMorale);
    for (const std::unique_ptr<CharacterSkill>& skill : mSkills)
        archive << make_nvp("skill", *skill);
    // The tags are saved as the enumeration they are, with its class information.
    std::vector<int> tags = mTags;
    const SavedCollection<std::vector<int>, true, TraitTagType> savedTags(tags);
    archive << make_nvp("tags", savedTags);
}

template <class Archive>
void CharacterTraits::load(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    SavedClaims::of(archive).note(this);
    // The 1 matches the class version declared in the header; both must rise together when a field
    // is added.
    refuseNewerRecord(version, 1, "a person");
    int role = 0;
    archive >> make_nvp("name", mName) >> make_nvp("role", role) >> make_nvp("sex", mMale) >> make_nvp("body", mBody) >>
        make_nvp("head", mHead) >> make_nvp("hair", mHair) >> make_nvp("hat", mHat) >>
        make_nvp("hairColour", mHairColour);
    // Any other value counts as unset.
    mRole = role >= CR_FAMILY && role <= CR_LABOURER ? static_cast<CharacterRole>(role) : CR_UNSET;
    // Version 0 records have no clothes field. Reading one would take the partner flag in its
    // place and shift everything after it.
    if (version >= 1)
        archive >> make_nvp("clothes", mClothes);
    else
        mClothes.clear();
    archive >> make_nvp("partner", mPartner) >> make_nvp("lived", mAge) >> make_nvp("str", mBaseStrength) >>
        make_nvp("dex", mBaseDexterity) >> make_nvp("vit", mBaseVitality) >> make_nvp("starving", mHungrySeasons) >>
        make_nvp("env", mEnvironmentMorale);
    // No count is stored. The constructor has already made the slots, and each record is read into
    // the existing skill, which checks its type.
    for (std::unique_ptr<CharacterSkill>& skill : mSkills)
        archive >> make_nvp("skill", *skill);
    // Tags are read into a local list first, so only values within the known range reach mTags.
    std::vector<int> tags;
    SavedCollection<std::vector<int>, true, TraitTagType> savedTags(tags);
    archive >> make_nvp("tags", savedTags);
    const std::string person = "Bad saved person \"" + QOR::clipText(mName) + "\": ";
    // Checked before updateAgeGroup, which looks the age up in the aging table.
    if (mAge < 0 || mHungrySeasons < 0)
        QOR_THROW(person + "age " + std::to_string(mAge) + ", hungry seasons " + std::to_string(mHungrySeasons));
    mTags.clear();
    for (const int tag : tags)
    {
        if (tag < T_IDLER || tag > T_FISHERMAN)
            QOR_THROW(person + "tag " + std::to_string(tag));
        mTags.push_back(tag);
    }
    // Fills in what the record leaves out: age group, attributes, recovery rate and morale.
    updateAgeGroup();
}

// The archives the farm is saved in.
template void CharacterTraits::save(boost::archive::text_oarchive&, unsigned int) const;
// The template bodies live in this source file, so other code can link only against the archive
// types listed here; a new save format needs its own save and load lines. These also instantiate
// CharacterSkill::serialize.
template void CharacterTraits::load(CheckedTextIArchive&, unsigned int);
template void CharacterTraits::save(boost::archive::binary_oarchive&, unsigned int) const;
template void CharacterTraits::load(boost::archive::binary_iarchive&, unsigned int);
template void CharacterTraits::save(boost::archive::xml_oarchive&, unsigned int) const;
template void CharacterTraits::load(boost::archive::xml_iarchive&, unsigned int);

} // namespace Game
