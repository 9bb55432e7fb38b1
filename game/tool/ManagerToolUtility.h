#pragma once

#include "game/present/Occlusion.h"

#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class SceneManager;
class SceneNode;
class Technique;
}

class OBB;

namespace Game
{
class Model;

/** The manager tool's marks on the ground: a selection is a model on a node
    of its own that drops in from above while fading in, turns slowly about
    the vertical and lives until it is hidden or for a fixed time. */
namespace ManagerToolUtility
{

/// A mark as the manager tool drives it.
class SelectionInterface
{
public:
    virtual ~SelectionInterface() = default;
    virtual void show(const Ogre::Vector3& position) = 0;
    virtual void update(float dt) = 0;
    virtual void hide() = 0;
    virtual void setScale(const Ogre::Vector3& scale) = 0;
    virtual void setPosition(const Ogre::Vector3& position) = 0;
};

/** The passes of a material technique with the alpha each has at full
    strength: a technique of five passes has 1, 1, 0.4, 0.3, 0.1, of six
    1, 1, 1, 0.4, 0.3, 0.1, any other the diffuse alphas it comes with. */
class AlphaHolder
{
public:
    explicit AlphaHolder(Ogre::Technique* pTechnique);

    /// Every pass at the fraction of its full alpha.
    void setAlpha(float x);
    /// Every pass at its full alpha.
    void restore();
    /// Takes another technique, first giving the old one its alphas back when asked.
    void setTechnique(Ogre::Technique* pTechnique, bool restoreOld);
    Ogre::Technique* getTechnique() const { return mpTechnique; }
    const std::vector<float>& getBaseAlphas() const { return mBaseAlphas; }

private:
    Ogre::Technique* mpTechnique = nullptr; ///< the material's; not owned
    std::vector<float> mBaseAlphas;         ///< one per pass
};

/// How long a mark lives and how it fades: alive until it ends.
class Life
{
public:
    virtual ~Life() = default;
    virtual void end() { mDead = true; }
    virtual void restart() = 0;
    virtual void update(float dt) { (void)dt; }

    bool isDead() const { return mDead; }
    bool isFading() const { return mFading; }
    float getAlpha() const { return mAlpha; }

protected:
    bool mDead = false;
    bool mFading = false;
    float mAlpha = 1.0f;
};

/// Lives until it is hidden.
class SimpleLife : public Life
{
public:
    void restart() override;
};

/// Lives for its time, fading out over the last part of it.
class TTLlife : public Life
{
public:
    TTLlife(float timeToLive, float fadeTime) : mTimeToLive(timeToLive), mFadeTime(fadeTime) {}
    void restart() override;
    void update(float dt) override;
    float getRemaining() const { return mRemaining; }

private:
    float mTimeToLive;
    float mFadeTime;
    float mRemaining = 0.0f;
};

/// The drop from above: the model's offsets from the node and how long the drop takes.
struct DropIn
{
    Ogre::Vector3 from = Ogre::Vector3::ZERO;
    Ogre::Vector3 to = Ogre::Vector3::ZERO;
    float duration = 0.0f; ///< 0: no drop, no fade-in
    float remaining = 0.0f;
    bool running = false;
};

/** One mark: the model (a model file, or a bare mesh for a name ending in
    ".mesh") on a node of its own under the scene root, hidden until shown.
    It takes part in the occlusion look with the rim colour. Owns its model
    and its life. Main thread only. */
class Selection : public SelectionInterface, public Occludee
{
public:
    /// Turn about the vertical, radians a second.
    static constexpr float kTurnSpeed = 0.45f;

    Selection(Ogre::SceneManager* sceneManager, const std::string& modelName, const DropIn& dropIn,
              std::unique_ptr<Life> life);
    ~Selection() override;

    void show(const Ogre::Vector3& position) override;
    void update(float dt) override;
    void hide() override;
    void setScale(const Ogre::Vector3& scale) override;
    void setPosition(const Ogre::Vector3& position) override;

    // Occludee
    const OBB& getOcclusionBox() override;
    const std::vector<Ogre::Entity*>& getEntities() override;
    void onOcclusionChanged(bool occluded) override;

    bool isShown() const;
    const DropIn& getDropIn() const { return mDropIn; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    Model& getModel() const { return *mpModel; }
    Life& getLife() const { return *mpLife; }
    AlphaHolder& getAlphaHolder() const { return *mpAlphaHolder; }

    /// The drop's progress k for the fraction t of its time: ln(t + 0.2) + 1, kept within 0..1.
    static float dropProgress(float t);

private:
    Ogre::SceneManager* mpSceneManager;
    DropIn mDropIn;
    Ogre::SceneNode* mpNode = nullptr; ///< under the scene root; destroyed with the selection
    std::unique_ptr<AlphaHolder> mpAlphaHolder;
    std::unique_ptr<Model> mpModel;
    std::unique_ptr<Life> mpLife;
    std::unique_ptr<OBB> mpBox; ///< the occlusion position
    bool mShown = false;        ///< between show and hide or the life's end
};

} // namespace ManagerToolUtility
} // namespace Game
