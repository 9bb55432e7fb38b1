#pragma once

#include <OgrePrerequisites.h>

#include <cstdint>
#include <string>

namespace Game
{

class AnimalTraits;
class CharacterTraits;
class ContentTypeInfo;
class Corral;
class FoodTypeInfo;
class Job;
class TileContent;
class Worker;

/** Hears the gameplay events that the game's subsystems broadcast through
    the gameplay hub. Every event has an empty default, so a listener
    overrides only what it cares about. A listener is not owned by the hub
    and must unregister itself before it goes away.

    Work types and workplace kinds are the integer enumerations of the
    design data; positions are ground (2D) or world (3D) positions. */
class GameplayListener
{
public:
    /// A job ended; the position is that of its job icon on the ground.
    virtual void onJobFinished(Job* /*job*/, int /*workType*/, const Ogre::Vector2& /*position*/) {}
    /// A workplace posted a job: its work type, the language key of its name, where its icon stands.
    virtual void onJobPosted(int /*workType*/, const std::string& /*nameKey*/, const Ogre::Vector2& /*iconPosition*/) {}
    /// A product was harvested, gathered or sold for the given amount.
    virtual void onProduced(const ContentTypeInfo* /*product*/, int /*amount*/, const Ogre::Vector3& /*position*/) {}
    /// Rank points were earned; never 0.
    virtual void onPointsEarned(int /*points*/, const Ogre::Vector3& /*position*/) {}
    /// The kitchen finished cooking a meal.
    virtual void onCookingFinished(const FoodTypeInfo* /*food*/, int /*portions*/) {}
    /// A character ate from a salver.
    virtual void onFoodEaten(CharacterTraits* /*eater*/, const FoodTypeInfo* /*food*/, std::uint8_t /*amount*/) {}
    /// A job's critical work reached its limit; the work type is the job's.
    virtual void onJobCritical(int /*workType*/, const Ogre::Vector2& /*iconPosition*/) {}
    /// A worker was assigned to a workplace; content is null for workplaces that are no tile content.
    virtual void onWorkerAssigned(int /*workplaceKind*/, TileContent* /*content*/, Worker* /*worker*/) {}
    /// A game window was shown.
    virtual void onWindowOpened(const std::string& /*windowName*/) {}
    virtual void onContentPropertiesChanged(TileContent* /*content*/) {}
    virtual void onCorralPopulationChanged(Corral* /*corral*/) {}
    /// An animal was neglected until critical: its traits, whose level was just raised.
    virtual void onAnimalCritical(AnimalTraits* /*traits*/) {}
    virtual void onContentCritical(TileContent* /*content*/) {}
    virtual void onContentStateChanged(TileContent* /*content*/) {}
    /// A labourer was hired or sent away.
    virtual void onLabourerHired() {}

protected:
    ~GameplayListener() = default; ///< never deleted through the interface
};

} // namespace Game
