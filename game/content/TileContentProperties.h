#pragma once

#include <map>
#include <string>

namespace Game
{
class ContentTypeInfo;

/** The player's choice for a tile content, what it grows or keeps (a crop,
    a vegetable, a fruit tree, an animal kind, a flower), with the numbers
    its produce is worked out from. A plain record; the content that holds
    it owns it (at most one per content). Saved by the item's name only:
    the numbers are rebuilt by the content and the next season start. */
class TileContentProperties
{
public:
    /// Quality classes of produce: nothing grows, bad, normal, big yield.
    static constexpr int kQualityClasses = 4;

    TileContentProperties();

    void setItem(const ContentTypeInfo* item) { mpItem = item; }
    /// The design data's item of that name; QOR::Exception "Can't find content: " + name when unknown.
    void setItemByName(const std::string& name);
    const ContentTypeInfo* getItem() const { return mpItem; }
    /// The item is set and has yield information.
    bool hasYieldInfo() const;

    /** Splits the amount into the quality classes by the quality-effect
        shares of the yield factor; the classes add up to the amount
        whenever the shares cover it. */
    void splitAmountByQuality();

    const ContentTypeInfo* mpItem = nullptr; ///< the choice (not owned), or null
    float mYieldFactor = 0.0f;               ///< worked out from fitness, weather, work and grade
    int mAmount = 0;                         ///< produce the content will give
    float mWorkFactor = 0.0f;                ///< how well the content was cared for, 0 to 1
    int mQualityGrade = 0;                   ///< raised by each reached quality-up critical job
    std::map<int, int> mAmountByQuality;     ///< amount per quality class 0 to 3, all four present
    int mWildVariant = 1;                    ///< wild land only: the look the scenario places
};

} // namespace Game
