/*
 * Splits a type name into species and variant, raises an animal's level, and writes and reads its
 * traits through Boost serialization. save and load go through the fields in the same order, and
 * the version tells load whether the last one is present. load checks the values after reading
 * them and throws on a bad one; once it returns, the level is in range, the position is finite and
 * the orientation has unit length.
 */
#include "game/animal/AnimalTraits.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{
/// The squared length below which a saved orientation is no rotation at all.
const float kMinQuaternionNormSquared = 1e-6f;

[[noreturn]] void refuseTraits(const std::string& reason)
{
    QOR_THROW("Bad animal traits: " + reason);
}
} // namespace

// Cuts at the first underscore, so later ones stay in the variant: "cow_brown_2" gives "cow" and
// "brown_2".
void splitTypeName(const std::string& typeName, std::string& species, std::string& variant)
{
    const std::string::size_type pos = typeName.find('_');
    QOR_ASSERT(pos != std::string::npos);
    species = typeName.substr(0, pos);
    variant = typeName.substr(pos + 1);
}

AnimalTraits::AnimalTraits(const std::string& typeName)
{
    splitTypeName(typeName, species, variant);
}

// At kMaxLevel a further call changes nothing.
void AnimalTraits::raiseLevel()
{
    level = std::min(level + 1, kMaxLevel);
}

template <class Archive>
void AnimalTraits::save(Archive& archive, unsigned int /*version*/) const
{
    using boost::serialization::make_nvp;
    // Position and orientation share the names "x" and "y", so their order tells them apart. A
    // field added or moved here needs the same change in load.
    archive << make_nvp("species", species) << make_nvp("variant", variant) << make_nvp("mat", materialIndex)
            << make_nvp("home", home) << make_nvp("q", level) << make_nvp("x", position.x) << make_nvp("y", position.y)
            << make_nvp("w", orientation.w) << make_nvp("x", orientation.x) << make_nvp("y", orientation.y)
            << make_nvp("z", orientation.z) << make_nvp("young", young) << make_nvp("sex", sex)
            << make_nvp("fitCp", fitCp);
}

template <class Archive>
void AnimalTraits::load(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    SavedClaims::of(archive).note(this);
    // Checked before the fields are read, because a newer version may lay them out differently.
    if (version > static_cast<unsigned int>(kVersion))
        refuseTraits("unknown version " + std::to_string(version));
    archive >> make_nvp("species", species) >> make_nvp("variant", variant) >> make_nvp("mat", materialIndex) >>
        make_nvp("home", home) >> make_nvp("q", level) >> make_nvp("x", position.x) >> make_nvp("y", position.y) >>
        make_nvp("w", orientation.w) >> make_nvp("x", orientation.x) >> make_nvp("y", orientation.y) >>
        make_nvp("z", orientation.z) >> make_nvp("young", young) >> make_nvp("sex", sex);
    // Data of version 0 ends before this field; the assignment also clears what the object held
    // earlier.
    fitCp = 0;
    if (version >= 1)
        archive >> make_nvp("fitCp", fitCp);

    // The values are already in the object at this point, so a refusal leaves the bad ones there.
    if (species.empty())
        refuseTraits("no species");
    if (level < 0 || level > kMaxLevel)
        refuseTraits("level " + std::to_string(level) + " of " + species);
    if (materialIndex < -1)
        refuseTraits("material index " + std::to_string(materialIndex) + " of " + species);
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        refuseTraits("position of " + species);
    // Finite parts can still be large enough for Norm to overflow, hence the last test. A length
    // near zero gives normalise nothing to scale to 1.
    if (!std::isfinite(orientation.w) || !std::isfinite(orientation.x) || !std::isfinite(orientation.y) ||
        !std::isfinite(orientation.z) || !(orientation.Norm() >= kMinQuaternionNormSquared) ||
        !std::isfinite(orientation.Norm()))
        refuseTraits("orientation of " + species);
    orientation.normalise();
}

// The archives the farm is saved in.
template void AnimalTraits::save(boost::archive::text_oarchive&, unsigned int) const;
// The template bodies live in this source file, so another archive type needs its own line here to
// link. Text is written by Boost's archive but read through CheckedTextIArchive.
template void AnimalTraits::load(CheckedTextIArchive&, unsigned int);
template void AnimalTraits::save(boost::archive::binary_oarchive&, unsigned int) const;
template void AnimalTraits::load(boost::archive::binary_iarchive&, unsigned int);
template void AnimalTraits::save(boost::archive::xml_oarchive&, unsigned int) const;
template void AnimalTraits::load(boost::archive::xml_iarchive&, unsigned int);

} // namespace Game
