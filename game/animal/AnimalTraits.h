#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/version.hpp>

#include <string>

namespace Game
{

class Animal;

/** What is kept of an animal with the farm and shown to the player: its
    species and variant, level, youth, sex and the home it lives in. Owned by
    its animal from Animal::setTraits on. Main thread only. */
class AnimalTraits
{
public:
    /// The version of the saved record; "fitCp" is read from version 1 on.
    static constexpr int kVersion = 1;
    /// The highest level.
    static constexpr int kMaxLevel = 6;

    /// Empty traits, to be filled by loading.
    AnimalTraits() = default;
    /// Traits of the type name species + "_" + variant (asserts it has a "_").
    explicit AnimalTraits(const std::string& typeName);

    std::string getTypeName() const { return species + "_" + variant; }
    void setYoung(bool flag) { young = flag; }
    void setPose(const Ogre::Vector2& place, const Ogre::Quaternion& turn)
    {
        position = place;
        orientation = turn;
    }
    /// One level up, never above kMaxLevel.
    void raiseLevel();

    /** Writes the saved fields in their fixed order: species, variant,
        "mat", "home", "q", "x", "y", "w", "x", "y", "z", "young", "sex",
        "fitCp". */
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /** Reads them ("fitCp" from version 1 on); a version above kVersion, no
        species, a level outside 0..kMaxLevel, a material index below -1, a
        position that is no number or an orientation that is no rotation
        throws QOR::Exception "Bad animal traits: " and the reason. */
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    Animal* owner = nullptr; ///< not saved
    std::string species;
    std::string variant;
    int materialIndex = -1; ///< "mat"; -1 lets the visual draw one
    int home = 0;           ///< guid of the home whose yard holds the animal
    int level = 0;          ///< "q", 0 to kMaxLevel
    Ogre::Vector2 position = Ogre::Vector2::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    bool young = false;
    bool sex = false; ///< true for males
    int fitCp = 0;    ///< kept for the animal's work
};

/// Splits a type name at its first "_" (asserts "pos != string::npos").
void splitTypeName(const std::string& typeName, std::string& species, std::string& variant);

} // namespace Game

BOOST_CLASS_VERSION(Game::AnimalTraits, 1)
