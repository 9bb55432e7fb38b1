#pragma once

#include "game/animal/AnimalTemplate.h"

#include <OgrePrerequisites.h>

#include <memory>
#include <string>

namespace Game
{

class AnimationWeightFader;
class Model;
class SimpleAnimBlender;

/** What the player sees of one animal: its model, or two models of which
    one is shown at a time (a sheep before and after shearing), dressed in
    one of its look's materials, and the species' animation states. Goals
    ask it to play a state by name; it picks one of the state's animations,
    varying the choice, and plays it through a blender (blending kind) or a
    weight fader (morphing kind). Without animations in the template it
    plays nothing.

    Owned by its animal and updated once a frame. The inactive model is
    detached from the scene. Main thread only. */
class AnimalVisual
{
public:
    /** Builds the models of the look in the scene manager, applies the
        material of the index (-1: a random one of the look's materials) and
        starts the first state's animation. A material index the look does
        not have is logged and throws QOR::Exception "AnimalVisual"; model
        files that do not load throw their own errors. */
    AnimalVisual(Ogre::SceneManager* sceneManager, const ModelDescription& description, const AnimalVisualBlock& block,
                 int materialIndex);
    ~AnimalVisual();
    AnimalVisual(const AnimalVisual&) = delete;
    AnimalVisual& operator=(const AnimalVisual&) = delete;

    Model* getFirstModel() const { return mpModel.get(); }
    Model* getSecondModel() const { return mpModel2.get(); }
    /// The shown model; asserts "mpModel2" when the second is shown but missing.
    Model* getActiveModel() const;
    bool isFirstModelActive() const { return mFirstModelActive; }
    /// Shows the second model in the first's place; asserts "mpModel2".
    void useSecondModel();
    /// Shows the first model in the second's place; asserts "mpModel2".
    void useFirstModel();

    /** Plays one of the state's animations. A state the species lacks is
        logged and fails the assertion "it != animations.stateToAnimBindings.end()". */
    void playState(const std::string& state, bool loop);
    void update(float dt);
    /// The one-shot animation has ended; true when there is no blender.
    bool isAnimationFinished() const;
    void setVisible(bool visible);
    /// A uniform scale on both models, replacing the look's scale.
    void setScale(float scale);

    int getMaterialIndex() const { return mMaterialIndex; }
    const AnimalVisualBlock& getAnimations() const { return mAnimations; }

private:
    /// Seconds a morphing animation takes to fade in, before a random extra of up to kFadeJitterSeconds.
    static const float kFadeSeconds;
    static const float kFadeJitterSeconds;

    void switchModels(Model* from, Model* to);

    std::unique_ptr<AnimationWeightFader> mpWeightFader; ///< morphing kind only
    AnimalVisualBlock mAnimations;                       ///< own copy; its use counts change while playing
    std::unique_ptr<Model> mpModel;                      ///< the first model
    std::unique_ptr<Model> mpModel2;                     ///< the second model, or null
    bool mFirstModelActive = true;
    std::unique_ptr<SimpleAnimBlender> mpBlender; ///< blending kind only; on the active model
    int mMaterialIndex = -1;                      ///< into the look's materials; -1 with none
};

} // namespace Game
