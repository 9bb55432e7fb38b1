#pragma once

#include <OgrePrerequisites.h>

#include <string>

namespace Game
{
class ContentTypeInfo;
class Tile;

/** The running scenario as the tile contents see it: the player's rank and
    cash, payment for what contents plant, the well fed by the parks, the
    season and its weather, the year's harvest quality, the values and
    flags of the scenario's farm areas, which contents the scenario permits,
    the critical notices of the game interface and whether time stands
    still. The scenario play above the contents implements it for the
    running farm; the tile-content manager is given one and hands it to its
    contents. Main thread only. */
class ContentScenario
{
public:
    virtual ~ContentScenario() = default;

    /// The profile's rank.
    virtual int getRank() const = 0;
    /// The cash the player may spend now.
    virtual int getSpendableCash() const = 0;
    /// Pays the item's price for a content at the world position.
    virtual void payForContentAt(const ContentTypeInfo* item, const Ogre::Vector3& position) = 0;
    /// The farm has a park (the well is fed) or not.
    virtual void setWellState(bool hasPark) = 0;
    /// 0 spring, 1 summer.
    virtual int getSeasonIndex() const = 0;
    /// The running season's weather (0 none; in summer 1 sunny, 2 cloudy, 3 rainy).
    virtual int getWeather() const = 0;
    /// The mean yield factor of the farm's crops at the summer start, read by the year's grading.
    virtual void setHarvestQuality(float quality) = 0;

    /** The value the scenario's farm area gives a content type (the
        starting fitness of a plan there); 0 when the area sets none. An
        area the scenario does not define throws QOR::Exception. */
    virtual int getAreaValueForType(int areaId, int type) const = 0;
    /// Whether the scenario marks the farm area as expandable; throws as above.
    virtual bool isAreaExpandable(int areaId) const = 0;
    /// Unlocks the farm area of the tile's field set when its requirements are met now.
    virtual void unlockAreaIfRequirementsMet(int areaId, Tile* tile) = 0;
    /// Whether the scenario lets the player buy the content record.
    virtual bool isContentPermitted(const ContentTypeInfo* item) const = 0;

    /// A critical notice with the picture at the world position (none while notices are suppressed).
    virtual void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture) = 0;
    virtual void showCriticalNoticeWithText(const Ogre::Vector3& position, const std::string& picture,
                                            const std::string& text) = 0;
    /// The scenario's time stands still (nothing is stepped).
    virtual bool isTimeFrozen() const = 0;
};

} // namespace Game
