#pragma once

#include "game/animal/Locomotion.h"
#include "game/animal/SteeringBehavior.h"

#include <OgreVector.h>

#include <map>
#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{

/** The animations that may stand for one animation state of a species
    ("idle", "move", ...), each with a use count, and the one chosen last.
    The counts steer the choice so that an animation is seldom repeated. */
struct AnimationSet
{
    std::map<std::string, int> useCounts; ///< animation name -> times it was chosen (seeded randomly)
    std::string lastAnimation;            ///< the previous choice; empty before the first

    /** Adds an animation (once; a repeated name counts once) and draws every
        count of the set afresh, uniformly from 0 to the set's size - 1. */
    void addAnimation(const std::string& name);
    /** Chooses the next animation: every animation but the last choice has
        an equal share of the draw, the last choice half of one, and an
        animation never chosen is taken as soon as the walk reaches it.
        Updates the counts and, but for the fall-back to the first, the last
        choice. The set must not be empty. */
    std::string pickAnimation();
};

/// How a species' animations are played.
enum AnimationKind
{
    AK_BLENDING = 0, ///< skeletal animations cross-faded by a SimpleAnimBlender
    AK_MORPHING = 1, ///< pose animations faded in by an AnimationWeightFader
};

/// One look of a species (its variant): the model files, materials and scale.
struct ModelDescription
{
    std::string model;                  ///< model file name without ".model"
    std::string model2;                 ///< second model (a sheep after shearing), empty for none
    std::vector<std::string> materials; ///< by index; empty keeps the models' own materials
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};

/** What every visual of a species starts from: its looks by variant and
    its animation states. Each AnimalVisual keeps its own copy, whose use
    counts change as it plays. */
struct AnimalVisualBlock
{
    std::map<std::string, ModelDescription> models; ///< variant -> look
    AnimationKind animationKind = AK_BLENDING;
    bool animationsGiven = false;                            ///< the file had an animation list
    std::map<std::string, AnimationSet> stateToAnimBindings; ///< state name -> its animations

    /** The look of a variant; an unknown one throws QOR::Exception "Can't get"
        followed directly by the variant. */
    ModelDescription getModelDescription(const std::string& variant) const;
};

/** Everything the game knows of one species, read from its template file
    "<species>.xml": the brain class, the body's limits, the steering
    behaviours' weights and ranges, the sounds of its events and its visual
    block. Templates are read once per farm and never change afterwards;
    each animal keeps a pointer to its species' template.

    Broken files are refused with a QOR::Exception that names the file: a
    missing or unparsable file, a missing section, element or attribute, a
    value that is no number (or no "true"/"false" where one is meant), a
    number out of its range, an unexpected element, and an animation state
    that the species' brain plays but the file does not bind. */
class AnimalTemplate
{
public:
    /// The misc block: how the animal turns and where its collision dummy sits.
    struct Misc
    {
        int sampleNumber = 25;             ///< recent headings averaged into the shown heading
        float slowRotation = 0.7f;         ///< cosine above which a turn plays "rotation-slow"
        float moveDummyAlongDirection = 0; ///< distance of the dummy ahead of the animal
        bool useDummy = false;             ///< the animal owns a collision dummy
    };

    /// The body's size and motion limits; each animal's locomotion copies them.
    typedef LocomotionPhysics Physics;

    /** The weights and ranges of the steering behaviours, in file order
        (viewDistanceSq is worked out after reading). */
    typedef SteeringTuning Steering;

    /// Reads the template file at the path; see the class comment for what it refuses.
    explicit AnimalTemplate(const std::string& path);

    const std::string& getClass() const { return mClass; }
    const Misc& getMisc() const { return mMisc; }
    const Physics& getPhysics() const { return mPhysics; }
    const Steering& getSteering() const { return mSteering; }
    /// Event id ("onIdle", "onFailedMaintain") -> effect template name.
    const std::map<std::string, std::string>& getSounds() const { return mSounds; }
    const AnimalVisualBlock& getVisual() const { return mVisual; }
    /// The look of a variant; an unknown one throws "Can't get" + variant.
    ModelDescription getModelDescription(const std::string& variant) const;

    /** The animation states that the brain of the class, and the goals it
        runs, play by name; a template that has animations must bind them all. */
    static std::vector<std::string> requiredStates(const std::string& className);

private:
    void readSteering(const TiXmlElement* section);
    void readMisc(const TiXmlElement* section);
    void readPhysics(const TiXmlElement* section);
    void readSounds(const TiXmlElement* section);
    void readVisual(const TiXmlElement* section);
    void readModel(const TiXmlElement& element);
    void readAnimations(const TiXmlElement& list);
    void checkStates() const;

    std::string mPath;    ///< of the file, for messages
    std::string mSpecies; ///< the file's name without folder and ".xml"
    std::string mClass;   ///< picks the brain; first half of the type names
    Misc mMisc;
    Physics mPhysics;
    std::map<std::string, std::string> mSounds; ///< event id -> effect template
    Steering mSteering;
    AnimalVisualBlock mVisual;
};

/// The species whose templates the farm loads, in loading order.
extern const char* const kAnimalSpecies[10];

/// The folder of the template files, below the data folder.
extern const char* const kAnimalTemplateFolder; ///< "scripts/game/animals/"

/// Species name -> template; node-based, so animals may point at the values.
typedef std::map<std::string, AnimalTemplate> AnimalTemplateMap;

/** Loads every species of kAnimalSpecies from "<folder><species>.xml" into
    the map; the first broken file throws and leaves the map partly filled. */
void loadAnimalTemplates(const std::string& folder, AnimalTemplateMap& templates);

/// The template of a species in the map; an unknown one throws "Can't get:" + species.
const AnimalTemplate& getAnimalTemplate(const AnimalTemplateMap& templates, const std::string& species);

} // namespace Game
