#pragma once

#include "game/design/GameEnums.h"
#include "game/terrain/TilePlanIcon.h"
#include "qor/QorSingleton.h"

#include <OgrePrerequisites.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class OBB;

namespace Game
{
class AttachmentSet;
class MaterialClonePool;
class ModelPrototype;
class TileContent;
class TileContentPlan;

/** Makes what plans and contents put into the scene: the tile content of a
    plan with its scene node (and, for crop contents, its critical progress
    bar), the construction entities of the plan icons, and the named
    entities the contents build from (fences, dirt piles, trees, crops,
    vegetables, weeds, tools). Every name comes from one running counter, so
    that many contents can use the same meshes.

    The kinds of content this library builds are the factory's own; the
    kinds of the libraries above are registered with it (a registration
    lasts as long as its handle, and stands in for an own kind while it
    lives), so that libraries above the contents add their kinds without
    this one knowing them. One per farm: the tile-content manager creates it and deletes it;
    everyone else reaches it through single(). It is also the terrain's
    TileContentServices while it lives. Main thread only. */
class TileContentFactory : public TileContentServices, public QOR::Singleton<TileContentFactory>
{
public:
    /// Makes a new, empty content of a kind.
    using Maker = std::function<TileContent*()>;

    /// A kind's maker, registered while the handle lives.
    class Registration
    {
    public:
        Registration(TileContentType type, Maker maker);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        TileContentType mType; ///< the kind registered
        Maker mPrevious;       ///< the maker it replaced, given back at the end
    };

    /// Makes its entities in the scene manager.
    explicit TileContentFactory(Ogre::SceneManager* sceneManager);
    ~TileContentFactory() override;
    TileContentFactory(const TileContentFactory&) = delete;
    TileContentFactory& operator=(const TileContentFactory&) = delete;

    using QOR::Singleton<TileContentFactory>::single;
    using QOR::Singleton<TileContentFactory>::singlePtr;

    /// Whether the kind is the factory's own or has a maker registered.
    static bool isConstructable(TileContentType type);

    // Contents
    /** The plan's content of its type, linked with the plan both ways, with
        its node; asserts "tcplan". A kind without a maker throws
        QOR::Exception "Unconstructable tile content type". */
    TileContent* create(TileContentPlan* tcplan);
    /// The content's node "tc_" + n at the plan's content place, and a crop content's bar; asserts "tcplan".
    void createContentNode(TileContentPlan* tcplan);

    // Plan icons
    /** The material of a plan icon of the type; TC_WILD and any type without
        one throw QOR::Exception "No plan material for this content". */
    static std::string getConstructionMaterial(int type);
    /** A new construction entity of the type with its own copy of the
        type's material (named uniquely), render-queue group 28. */
    Ogre::Entity* createConstructionEntity(TileContentType kind) override;
    /// Destroys a construction entity and the material copy made for it.
    void destroyConstructionEntity(Ogre::Entity* entity);
    std::unique_ptr<TilePlanIcon> createPlanIcon(Tile& tile, TileContentType kind) override;
    TileContentType getContentType(const TileContentPlan& plan) const override;

    // Builders; none attaches its entity unless it says so.
    Ogre::Entity* createShadowEntity(const std::string& base);
    /// Pole with its shadow, attached to the node.
    void addFencePole(Ogre::SceneNode* node);
    /// Edge of a level 1 to 5 with its shadow, attached.
    void addFenceEdge(Ogre::SceneNode* node, int level);
    void addFenceManger(Ogre::SceneNode* node);
    void addCorralDoors(Ogre::SceneNode* node);
    /// The text with the next counter value appended.
    std::string appendUniqueNumber(const std::string& text);
    Ogre::Entity* createDirtPile(int level);
    /** A tree of the fruit at a stage 1 to 5, with its shadow, the box of its
        model and its attachment set (owned by the caller). */
    Ogre::Entity* createTree(const std::string& fruit, int stage, AttachmentSet*& attachments, Ogre::Entity*& shadow,
                             ::OBB*& box);
    void createBranches(const std::string& fruit, int stage, std::vector<Ogre::Entity*>& list);
    /// Model prototypes of the ground fruit piles (owned by the caller).
    void createGroundFruitModels(const std::string& fruit, int variant, int count, std::vector<ModelPrototype*>& list);
    /** Attaches the fishing-spot marker and its shadow to the node; returns
        the marker and sets the shadow (both destroyed by the caller). */
    Ogre::Entity* addFishingSpot(Ogre::SceneNode* node, Ogre::Entity*& shadow);
    Ogre::Entity* createToolEntity(const std::string& name);

    Ogre::Entity* createCoopGround();
    Ogre::Entity* createCoopStage(int stage, Ogre::Entity*& shadow);
    Ogre::Entity* createCoopDoor();
    Ogre::Entity* createFieldGround(int tiles);
    Ogre::Entity* createFieldRows(int tiles);
    Ogre::Entity* createFieldSticks();
    Ogre::Entity* createFieldRow();
    /// The tilth strips' clones of their material, which the strips take while their earth is turned and give back.
    MaterialClonePool& getTilthClones() { return *mpTilthClones; }
    /// The patch beds' clones of their material, which the beds take while they stand and give back.
    MaterialClonePool& getBedClones() { return *mpBedClones; }
    /** The clones of materials that the faders of fields and patches share,
        or null where there is no factory; a fader holds them as long as it
        lives, the factory's going notwithstanding. */
    static std::shared_ptr<MaterialClonePool> sharedFadeClones();
    /// The fields' clones of their crop's material, which a field takes for its harvest and gives back after it.
    MaterialClonePool& getCropClones() { return *mpCropClones; }
    Ogre::Entity* createFieldCropEntity(const std::string& name, const std::string& suffix);
    /// A field crop's block: "vegetable_" + crop + suffix (+ "_bad") + ".mesh".
    Ogre::Entity* createFieldCrop(const std::string& crop, const std::string& suffix, bool bad);
    Ogre::Entity* createOrchardSticks();
    Ogre::Entity* createOrchardBuild();
    Ogre::Entity* createTreeStageEntity(const std::string& fruit, int stage);
    Ogre::Entity* createFruitEntity(const std::string& fruit);
    Ogre::Entity* createBloomEntity(const std::string& fruit);
    Ogre::Entity* createPatchSticks();
    Ogre::Entity* createPatchSlots();
    Ogre::Entity* createPatchSlotsOverlay();
    Ogre::Entity* createPatchStage(int a, int b);
    /** A vegetable's variant, drawn from 1 to the variations; 0, the plain
        look, without variations (and then nothing is drawn). */
    static int drawVariant(int variations);
    /// "vegetable_" + name (+ "_" + variant when not 0) (+ "_bad") + suffix + ".mesh".
    Ogre::Entity* createVegetableEntity(const std::string& name, int variant, const std::string& suffix, bool bad);
    Ogre::Entity* createVegetableShadow(const std::string& name);
    /// The leaves of the vegetable's look: "_leaves1" and "_leaves2" after its name, variant and "_bad".
    void createVegetableLeaves(const std::string& name, int variant, Ogre::Entity*& first, Ogre::Entity*& second,
                               bool bad);
    Ogre::Entity* createSeedling(Ogre::Entity*& shadow);
    /// "tilecontent_" + name + "_weed_" (+ the variant when not 0) + ".mesh".
    static std::string weedMeshName(const std::string& name, int variant);
    /// An entity of the weed's mesh, weedMeshName.
    Ogre::Entity* createWeedEntity(const std::string& name, int variant);
    Ogre::Entity* createVegetableFruits(const std::string& name, int count);

    Ogre::SceneManager* getSceneManager() const { return mpSceneManager; }
    int getCounter() const { return mCounter; }

    /// Render-queue groups.
    static constexpr Ogre::uint8 kShadowGroup = 40;
    static constexpr Ogre::uint8 kConstructionGroup = 28;
    static constexpr Ogre::uint8 kCriticalBarGroup = 30;

private:
    /// "ent_" + the next counter value from the mesh, in the group (0 leaves the default).
    Ogre::Entity* makeEntity(const std::string& mesh, Ogre::uint8 group = 0);
    /// The mesh with its shadow, both attached to the node.
    void addWithShadow(Ogre::SceneNode* node, const std::string& base);
    /// "_" + the variant, or empty for 0.
    static std::string variantSuffix(int variant);

    Ogre::SceneManager* mpSceneManager; ///< where everything is made
    int mCounter = 0;                   ///< raised before each name
    std::map<Ogre::Entity*, std::string>
        mConstructionClones;                          ///< the material copy made for each live construction entity
    std::unique_ptr<MaterialClonePool> mpTilthClones; ///< "tb_Clone" + a number; owned
    std::unique_ptr<MaterialClonePool> mpBedClones;   ///< "bed_Clone" + a number; owned
    std::shared_ptr<MaterialClonePool> mpFadeClones;  ///< "fade" + factory + "_Clone" + a number
    std::unique_ptr<MaterialClonePool> mpCropClones;  ///< "crop_Clone" + a number; owned
};

} // namespace Game
