#pragma once

#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Entity;
class SceneNode;
}

namespace Game
{
class EffectHandle;
class EffectInstanciator;
class Model;
class ModelPrototype;
class OrchardTree;
struct SavedDroppingPhase;
class SavedRecordSet;
class StaticGeometryBuilder;
class TagPoints;

/** One pile of fallen fruit around an orchard tree: its main model and the
    small and medium fruit around it, a quality class, and the share of the
    pile still lying there. Piles of the best class glow while they lie.
    Owned by the dropping phase. */
class DropArea
{
public:
    DropArea() = default;
    ~DropArea();
    DropArea(const DropArea&) = delete;
    DropArea& operator=(const DropArea&) = delete;

    /// Shows model i exactly when the share is above i / count, and marks it for the batch alike.
    void showFraction(float fraction);
    /// The share, and the main model (shown and marked for the batch) only when the pile is complete.
    void fill(float fraction);
    /// The share left after picking; the main model goes with the last of it.
    void setRemaining(float fraction);
    /// A pile of the best class glows at its place (in the orchard node's frame).
    void createBigYieldEffect(const Ogre::SceneNode* orchardNode);
    void clearBigYieldEffect();
    void clearModels();

    std::vector<Model*> models;               ///< small and medium fruit; owned
    std::vector<bool> batched;                ///< per model, whether the ground batch takes it
    Model* bigModel = nullptr;                ///< the pile's main model; owned
    bool bigBatched = false;                  ///< the ground batch takes the main model
    int quality = 2;                          ///< class 1, 2 or 3; recomputed, not saved
    EffectInstanciator* effects = nullptr;    ///< the tree's; not owned
    EffectHandle* effect = nullptr;           ///< the glow, or null
    Ogre::Vector3 pick = Ogre::Vector3::ZERO; ///< the main model's place in the orchard node's frame; saved
    float phase = 0.0f;                       ///< share still shown, 1 full, 0 picked; saved
};

/** The last phase of an orchard tree's year: ripe fruit falls from the tree
    one piece at a time over a time that grows with the tree's stage, and
    piles of it build up in rings around the tree. When the time is over
    every pile is complete, the best ones glow and the tree tells its
    orchard, which posts the harvest; the piles shrink as they are picked
    and go with the tree's next visuals. While nobody picks, the shown pile
    models are batched into one static geometry, built anew as the piles
    grow; the first pick gives them back to the scene for good.

    States: nothing set up; dropping (a fruit may be falling); finished.
    Owned by its tree. Main thread only. */
class DroppingPhase
{
public:
    /// Seconds the fruit of a tree drops: base plus per stage.
    static constexpr float kBaseDropSeconds = 20.0f;
    static constexpr float kDropSecondsPerStage = 10.0f;
    /// Units per second a falling fruit drops.
    static constexpr float kFallSpeed = 4.0f;

    explicit DroppingPhase(OrchardTree& owner);
    ~DroppingPhase();
    DroppingPhase(const DroppingPhase&) = delete;
    DroppingPhase& operator=(const DroppingPhase&) = delete;

    void setFruitCounts(int n);
    /// Counts, times and piles into the saved record (the piles made in the set).
    void saveTo(SavedDroppingPhase& saved, SavedRecordSet& records) const;
    /// A checked saved record's counts, times and piles, before the set-up places them.
    void restoreFrom(const SavedDroppingPhase& saved);
    /// Asserts "mGrownFruits > 0".
    void setDuration(float seconds);
    /** Builds the piles for the produce amounts by class (1 bad, 2 normal,
        3 big yield) around the orchard node; a loaded phase reuses its saved
        piles' places. Asserts "fruits->getSize() > 0". */
    void setup(bool restored, TagPoints* fruits, const std::string& kindName, int stage,
               const std::map<int, int>& amounts);
    void update(float dt);
    void setPickProgress(int index, float progress);
    /// The batched pile models go back to the scene, unless they went since the last build.
    void dissolveBatch();
    /// The falling fruit (while one falls) and the ground batch.
    void setVisible(bool visible);
    /// Destroys everything made by setup; counts and times go back to nothing.
    void reset();

    int getGrownFruits() const { return mGrownFruits; }
    int getOnTreeFruits() const { return mOnTreeFruits; }
    float getDroppingDuration() const { return mDroppingDuration; }
    float getDroppingTimeout() const { return mDroppingTimeout; }
    bool isFinished() const { return mFinished != 0; }
    bool isFalling() const { return mFalling; }
    const std::vector<std::unique_ptr<DropArea>>& getDropAreas() const { return mDropAreas; }
    DropArea& getDropArea(int index) const;
    /// The pile models batched now; empty before the first pile shows and after a pick began.
    std::vector<Model*> getBatchedModels() const;

private:
    /// Every pile filled to the share, and the marked models batched anew.
    void updateAreas(float progress);
    /// A new model from a random prototype of the list, around the centre, under the orchard node.
    Model* randomModel(const std::vector<ModelPrototype*>& list, const Ogre::Vector3& centre, float spread,
                       bool faceTree);
    void destroyFalling();
    void clearPrototypes();

    OrchardTree& mOwner;
    Ogre::SceneNode* mpFallingNode = nullptr;   ///< carries the one falling fruit; hidden when none falls
    Ogre::Entity* mpFallingEntity = nullptr;    ///< a fruit of the tree's kind
    std::vector<ModelPrototype*> mSmallModels;  ///< ground fruit, variant 1; owned
    std::vector<ModelPrototype*> mBigModels;    ///< variant 2; owned
    std::vector<ModelPrototype*> mMediumModels; ///< variant 3; owned
    bool mFalling = false;
    float mDroppingDuration = 0.0f;                       ///< saved as "droppingDuration"
    float mDroppingTimeout = 0.0f;                        ///< saved as "droppingTimeout"
    int mGrownFruits = 0;                                 ///< saved as "grownFruits"
    int mOnTreeFruits = 0;                                ///< saved as "onTreeFruits"
    int mFinished = 0;                                    ///< saved without a key
    std::vector<std::unique_ptr<DropArea>> mDropAreas;    ///< saved as "dropAreas"
    TagPoints* mpFruits = nullptr;                        ///< the tree's fruit; not owned
    std::unique_ptr<StaticGeometryBuilder> mpGroundBatch; ///< the shown pile models; made at the first set-up
    bool mBatchDissolved = true;                          ///< the ground batch holds no models
    bool mVisible = true;                                 ///< the orchard is shown
};

} // namespace Game
