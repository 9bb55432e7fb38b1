#pragma once

#include "game/content/TileContent.h"
#include "game/core/Animable.h"
#include "game/core/OBB.h"
#include "game/entity/ActiveEntity.h"
#include "game/present/Occlusion.h"
#include "game/work/ActivityModes.h"

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Entity;
}

namespace Game
{
class AlphaFader;
class Model;
class SimpleAnimBlender;
class Wild;

/** A big stone of wild land, a child model of the detailed model. States:
    lying (0), lifted by a worker (1), carried away (2); only the state is
    saved. A plain record owned by its wild land. */
struct Stone
{
    enum State
    {
        SS_LYING = 0,
        SS_LIFTED = 1,
        SS_GONE = 2,
    };
    Model* model = nullptr;         ///< the stone's child model; owned by the detailed model
    Ogre::Entity* entity = nullptr; ///< its first entity
    Ogre::Entity* shadow = nullptr; ///< its second entity
    int state = SS_LYING;
};

/** A tree of wild land, a child model of the detailed model that hides
    figures behind it while it stands. States: standing (0), cut (1, the
    moment its activity finishes), falling (2), fallen and fading (3); only
    the state is saved. Owned by the wild land's trees. */
class Tree : public Occluder
{
public:
    enum State
    {
        TS_STANDING = 0,
        TS_CUT = 1,
        TS_FALLING = 2,
        TS_FALLEN = 3,
    };

    Tree();
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    /// The box while the tree's model is in the scene, else null.
    const OBB* getOcclusionBox() override;

    Model* model = nullptr;                     ///< the tree's child model; owned by the detailed model
    Ogre::Entity* top = nullptr;                ///< the entity whose name ends "_top", the highlight target
    Ogre::Entity* shadow = nullptr;             ///< the entity whose name ends "_shadow"
    std::unique_ptr<SimpleAnimBlender> blender; ///< over the top entity's animations
    int state = TS_STANDING;
    OBB box; ///< from the model's "box" node
};

/** The trees of one wild tile, whose chop and fall animations run every
    frame. Registered with the gameplay hub while it lives; owned by its
    wild land. */
class Trees : public Animable
{
public:
    explicit Trees(Wild& owner);
    ~Trees() override;
    Trees(const Trees&) = delete;
    Trees& operator=(const Trees&) = delete;

    /// Advances every tree's animation; a fall that has ended fades the tree out.
    void update(float dt) override;

    std::vector<std::unique_ptr<Tree>> list; ///< in the detailed model's order

private:
    Wild& mOwner;
};

/** The cheap model a wild tile shows until its first worker comes, with
    the box that hides figures behind it. Owned by its wild land. */
class WildStatic : public Occluder
{
public:
    WildStatic();
    ~WildStatic();
    WildStatic(const WildStatic&) = delete;
    WildStatic& operator=(const WildStatic&) = delete;

    const OBB* getOcclusionBox() override { return model ? &box : nullptr; }

    std::unique_ptr<Model> model; ///< "tilecontent_wild" + variant + "_static.model"
    OBB box;                      ///< over the tile, 8 x 6 x 8 units
};

/** Uncleared land on a farm tile: trees and big stones that workers clear
    in two jobs, first the trees (W_CLEAR_TREES_WILD), then the stones
    (W_CLEAR_STONES_WILD); then the tile content queues its own removal and
    the tile becomes free land. Felled trees yield wood. While a job is set
    the tile can be highlighted and picked.

    Until the first worker comes the tile shows one static model; then the
    detailed model with separate trees and stones takes its place. Placed by
    the scenario's start-up (its properties carry the look, which the tile
    keeps before it drops them) or restored by the loader; never planned by
    the player, and left as it is when the plan tool hides contents. Owned
    by its plan. Main thread only. */
class Wild : public TileContent, public ActiveEntity, public StoneSource
{
public:
    /// The pick layer of scenario-placed workplaces.
    static constexpr int kPickLayer = 20;
    /// Stone activities are tagged from here on, tree activities below.
    static constexpr int kStoneTagBase = 100;

    Wild();
    ~Wild() override;

    // The tile content
    TileContentType getType() const override { return TC_WILD; }
    void build(bool restored) override;
    bool hasProductIcon() const override { return false; }
    bool acceptsProperties() const override { return false; }
    bool needsPropertiesChoice() const override { return false; }
    /// A new season puts lifted stones back and switches the highlight off.
    void onSeasonStarted(const SeasonInfo& season) override;
    void placeWorkplaceIcons() override;
    Job* createFollowUpJob(Job* job) override;

    // What the workplace reports
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onWorkerEntered(Job* job, Worker* worker) override;
    /// The rock-picking mode of a clearing activity lifts and carries this tile's stones.
    void bindActivityMode(Activity* activity, WorkerStateMode* mode) override;
    void onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument) override;
    void onActivityFinished(Activity* activity) override;

    // What the job factory reads
    bool hasUncutTrees() const override;
    void prepareTreeJob(Job* job) override;
    void prepareStoneJob(Job* job) override;

    // Picking
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override;
    bool isPickable() override;
    int getBindingId() override { return AB_WILD; }
    bool highlightsSharedMaterials() override { return false; }

    // Stones in a worker's hands
    /// The stone is lifted: hidden, its shadow fading out.
    void liftStone(int index) override;
    /// A copy of the stone's entity for the worker to carry, and the turn of the stone's node.
    Ogre::Entity* cloneStone(int index, Ogre::Quaternion& orientation) override;

    void registerTreeHighlights();
    void registerStoneHighlights();

    // State
    int getVariant() const { return mVariant; }
    bool isWorkStarted() const { return mWorkStarted; }
    const std::vector<Stone>& getStones() const { return mStones; }
    const Trees& getTrees() const { return *mpTrees; }
    Model* getDetailedModel() const { return mpDetailed.get(); }
    const WildStatic& getStatic() const { return mStatic; }
    /** A loaded tile's saved state, before it is built: its look, whether
        work had started and the state of each tree and stone in the
        detailed model's order. */
    void restoreState(int variant, bool workStarted, const std::vector<int>& treeStates,
                      const std::vector<int>& stoneStates);

    /// The tree fell: every part but its shadow fades out.
    void fadeOutTree(Tree& tree);

protected:
    SavedContent* makeSavedKind(SavedRecordSet& records) const override;
    void takeSavedKind(const SavedContent& saved) override;

private:
    /// The wild's node position of a child model, in the content node's ground frame.
    Ogre::Vector2 localGround(const Model& model) const;
    /// Shows the detailed model in place of the static one while a job is laid out, when work has not started.
    void attachDetailed(bool attach);
    void fellTree(Tree& tree);
    /// The cleared tile's ground fades out and is hidden.
    void fadeOutGround();

    std::unique_ptr<Model> mpDetailed;   ///< "tilecontent_wild" + variant + ".model"
    WildStatic mStatic;                  ///< shown until work starts
    std::unique_ptr<AlphaFader> mpFader; ///< fades trees, shadows and the cleared ground
    std::vector<Stone> mStones;          ///< saved as "stones"
    std::unique_ptr<Trees> mpTrees;      ///< saved as "trees"
    int mVariant = 1;                    ///< saved as "variant"
    bool mWorkStarted = false;           ///< saved as "workStarted"
    bool mPickRegistered = false;        ///< in the game interface's picking
};

} // namespace Game
