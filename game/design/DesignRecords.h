#pragma once

#include <OgreVector.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Game
{

/** The design records read from the design database. Each is a plain record
    owned by GameDesignData; every other object keeps plain pointers to them
    and never deletes them.

    The windows and menus call some fields by other names:

        level (of an item)      ContentTypeInfo::catalogRibbons
        required rank           ContentTypeInfo::rank, ScenarioInfo::rank
        fitness class           YieldInfo::fitnessWeight, 0 to 5
        weather class           YieldInfo::weatherWeight, 0 to 5
        work amount             YieldInfo::workWeight
        discount, bonus factor  YieldInfo::discountPrice, YieldInfo::bonusPrice
        picture number          ScenarioInfo::picture
        target score            ScenarioInfo::targetScore

    An item's icon is "interface_icon_" + its name: every content's catalog
    picture is its own name, and a recipe's (used as it stands) is
    "interface_icon_" + the food's name. */

/// Kind-specific data of a content type (vegetables, flower-bed items).
class SpecificContentTypeInfo
{
public:
    virtual ~SpecificContentTypeInfo();
};

/// A vegetable of the patches.
class VegetableTypeInfo : public SpecificContentTypeInfo
{
public:
    int variations = 0;     ///< number of mesh variants; 0: one mesh without variant suffix
    bool isBig = false;     ///< one plant per slot instead of three
    bool hasLeaves = false; ///< grows leaf meshes beside the vegetable
};

/// A flower or a decoration of the flower beds.
class FlowerbedPropTypeInfo : public SpecificContentTypeInfo
{
public:
    std::string mesh;      ///< mesh name of the flower or decoration
    std::string material;  ///< material; its last character is the colour variant
    int side = 0;          ///< read by the flower-bed code
    bool isFlower = false; ///< a flower, not a decoration
    int growTime = 0;      ///< read by the flower-bed code
};

/// How the yield of a crop is worked out.
struct YieldInfo
{
    float bonusPrice = 0.0f;    ///< factor of the revenue in a good year
    float discountPrice = 0.0f; ///< factor of the revenue in a bad year
    int fitnessWeight = 0;      ///< weight of the content's fitness in its yield, 0 to 5
    int weatherWeight = 0;      ///< weight of the weather in its yield, 0 to 5
    float workWeight = 0.0f;    ///< weight of the work done in its yield
    int discountRevenue = 0;    ///< floor(discountPrice x revenue), set after loading
    int bonusRevenue = 0;       ///< floor(bonusPrice x revenue), set after loading
};

/// Anything that can be built, grown, kept or cooked, by name.
class ContentTypeInfo
{
public:
    const YieldInfo* getYieldInfo() const { return yieldInfo.get(); }

    std::string name;           ///< key of the content
    int home = 0;               ///< the tile-content kind (TileContentType)
    int product = 0;            ///< the product kind (ProductType)
    int price = 0;              ///< price of the content
    int revenue = 0;            ///< base revenue of its product
    int rank = 0;               ///< rank required to buy it
    std::string catalogPicture; ///< the item's own name (see above)
    int catalogCategory = 0;
    int catalogRibbons = 0; ///< the item's level; also that of a newborn animal of this content
    std::unique_ptr<SpecificContentTypeInfo> specificInfo; ///< vegetable or flower-bed data, or null
    std::unique_ptr<YieldInfo> yieldInfo;                  ///< yield parameters, or null
};

/// The sex of one animal type ("species_variant").
struct AnimalInfo
{
    int contentId = 0; ///< id of the content row the animal belongs to
    bool isMale = false;
    std::string animalName; ///< species + "_" + variant; key of the record
};

/// A movable object of the farm: well, bucket, plates, cradles, decorations.
class PropTypeInfo
{
public:
    bool hasController() const { return !controllerClass.empty(); }

    std::string name;
    std::string model;           ///< a ".mesh" or ".model" file
    std::string controllerClass; ///< class of its behaviour; empty: none
    bool hasActiveEntity = false;
    std::vector<Ogre::Vector2> actionPoints; ///< where workers stand, in the prop's local x/z plane
};

/// A dish the kitchen can cook.
struct FoodTypeInfo
{
    std::string name;
    int portionCosts = 0;
    int preparationTime = 0;
    int cookingTime = 0;
    int popularity = 0;    ///< 0 to 3, the morale a meal gives
    int effect = 0;        ///< FoodEffectType
    int traitModifier = 0; ///< CharacterAttributeType that an FE_MODIFIER food changes
    int effectParam = 0;   ///< strength of the effect
    int rank = 0;          ///< rank required to cook it
    std::string catalogPicture;
};

/// A scenario of the campaign.
struct ScenarioInfo
{
    int id = 0;
    int countryId = 0;
    std::string name; ///< names the scenario's files
    int difficulty = 0;
    int rank = 0;     ///< rank required to play it
    int sequence = 0; ///< position within its country
    bool available = false;
    int picture = 0;
    int progress = 0; ///< written by the main menu from the active profile
    /// The median score of the scenario's online players, written by the main
    /// menu from the greeting's reply; none until one arrives.
    std::optional<int> targetScore;
};

/// A country of the campaign; its scenarios point into the design data's scenario list.
class CountryInfo
{
public:
    /// Whether one of its scenarios is available; false without scenarios.
    bool hasAvailableScenario() const;

    int id = 0;
    std::vector<ScenarioInfo*> scenarios; ///< sorted by sequence after loading
};

/// A body or head of a grown-up character.
struct BodyPartInfo
{
    std::string name;
    bool isMale = false;
};

} // namespace Game
