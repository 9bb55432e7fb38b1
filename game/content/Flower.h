#pragma once

#include <OgreMaterial.h>
#include <OgrePrerequisites.h>

#include <string>

namespace Game
{
class ContentTypeInfo;
class Model;

/** The looks the flower tool gives a flower or a flower-bed decoration:
    a see-through copy of its material while the tool carries it, and a
    copy with a highlight pass while the pointer is over it. The copies are
    the caller's; it gives them back with releaseLookMaterial. */
namespace FlowerLooks
{
/// Alpha of a carried flower's or decoration's diffuse colour.
const float kCarriedAlpha = 0.7f;

/** A copy of the base material named cloneName whose best technique's
    first pass is drawn see-through; the entity shows it. */
Ogre::MaterialPtr makeTransparentClone(Ogre::Entity* entity, const Ogre::MaterialPtr& base,
                                       const std::string& cloneName);
/** A copy of the base material named cloneName with a highlight pass added
    to its best technique: pushed out along the normals, drawn additively
    where the first pass's texture is opaque. */
Ogre::MaterialPtr makeHighlightClone(const Ogre::MaterialPtr& base, const std::string& cloneName);
/// Removes a copy made above from the material manager (nothing for a null one) and nulls it.
void releaseLookMaterial(Ogre::MaterialPtr& material);
/// Gives every sub-entity of the entity the material (nothing for a null one).
void showMaterial(Ogre::Entity* entity, const Ogre::MaterialPtr& material);
/// The number that the last character of a material's name stands for; 0 when it is no digit.
int colourOfMaterial(const std::string& materialName);
} // namespace FlowerLooks

/** One flower planted on a spot of a flower bed: its flower, shadow and
    bloom models, its growth phase from 0 (just sprouted) to 1 (in full
    bloom), its colour variant and the design item it grew from. The flower
    bed owns it and steps it once per simulation step.

    States: growing (after planting, each spring and after the flower tool
    let go of the bed) until the phase reaches its target; resting at the
    target (1 in full bloom) until growth starts again. Main thread only. */
class Flower
{
public:
    /// Growth-time units per simulation step of 0.04 s.
    static const float kGrowthPerStep;

    Flower();
    ~Flower();
    Flower(const Flower&) = delete;
    Flower& operator=(const Flower&) = delete;

    /** Takes over the three models (the bloom hangs on a child of the main
        model's node); the main model's first sub-entity material becomes
        the base material. */
    void setModels(Model* main, Model* bloom, Model* shadow);
    void setFlowerName(const std::string& name) { mFlowerName = name; }
    void setContentName(const std::string& name) { mContentName = name; }
    void setGrowUp(float growUp) { mGrowUp = growUp; }
    /// Asserts "mpContentTypeInfo".
    void setContentInfo(const ContentTypeInfo* info);
    /** The colour variant from the item's material name; the flower name
        must be set first. */
    void setColourFromMaterial(const std::string& materialName);
    void setColour(int colour) { mColour = colour; }
    /// Moves the main node (and with it shadow and bloom).
    void setPosition(const Ogre::Vector3& position);

    /// The phase and the bloom's scale that shows it.
    void setPhase(float phase);
    /// Grows from the phase it has to 1.
    void startGrowing();
    /// One simulation step of growth; nothing unless growing.
    void update();
    /// Jumps to the target (0 to 1), remembering the phase before; growth stops.
    void setTargetPhase(float targetPhase);
    /// Back to the phase before the last setTargetPhase.
    void restorePhase();
    /// Turns about the vertical axis by a random angle within 45 degrees, then grows.
    void randomizeAndGrow();

    /// The see-through look while the flower tool carries the flower; kept until the flower goes.
    void makeTransparent();
    /// The highlight look (made the first time), or the base material.
    void setHighlighted(bool highlighted);
    /// Lets go of the highlight copy, so that the next highlight copies again.
    void releaseHighlight();

    float getPhase() const { return mPhase; }
    float getGrowUp() const { return mGrowUp; }
    bool isGrowing() const { return mGrowing; }
    int getColour() const { return mColour; }
    const std::string& getFlowerName() const { return mFlowerName; }
    const std::string& getContentName() const { return mContentName; }
    const ContentTypeInfo* getContentInfo() const { return mpContentTypeInfo; }
    Model* getModel() const { return mpMain; }
    Model* getShadowModel() const { return mpShadow; }
    Model* getBloomModel() const { return mpBloom; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    /// The main entity, or null without models.
    Ogre::Entity* getEntity() const;
    const Ogre::MaterialPtr& getBaseMaterial() const { return mBaseMaterial; }
    const Ogre::MaterialPtr& getHighlightMaterial() const { return mHighlightMaterial; }
    const Ogre::MaterialPtr& getTransparentMaterial() const { return mTransparentMaterial; }

private:
    /// Deletes the three models (bloom, shadow, main) and the looks' copies.
    void releaseModels();

    Model* mpMain = nullptr;                            ///< flower mesh on the main node; owned
    Model* mpShadow = nullptr;                          ///< shadow on the main node; owned, the node is not its own
    Model* mpBloom = nullptr;                           ///< bloom on a child of the main node; owned
    Ogre::MaterialPtr mBaseMaterial;                    ///< the main entity's material as made
    Ogre::MaterialPtr mTransparentMaterial;             ///< the carried look's copy, or null
    Ogre::MaterialPtr mHighlightMaterial;               ///< the highlight's copy, or null
    Ogre::SceneNode* mpNode = nullptr;                  ///< the main model's node
    float mTargetPhase = 1.0f;                          ///< where growth ends
    float mStartPhase = 0.0f;                           ///< where growth began
    bool mGrowing = false;                              ///< growth runs
    float mDuration = 0.0f;                             ///< growth-time units from start to target
    float mElapsed = 0.0f;                              ///< growth-time units run so far
    long mElapsedSteps = 0;                             ///< simulation steps of growth so far
    float mPreviousPhase = 0.0f;                        ///< the phase before the last setTargetPhase
    const ContentTypeInfo* mpContentTypeInfo = nullptr; ///< the design item; not owned
    std::string mFlowerName;                            ///< the mesh name of the item's flower-bed data
    std::string mContentName;                           ///< the item's name
    float mPhase = 0.0f;                                ///< growth 0..1
    float mGrowUp = 0.0f;                               ///< time to grow from 0 to 1, in growth-time units
    int mColour = 0;                                    ///< colour variant
};

} // namespace Game
