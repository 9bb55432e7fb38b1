/*
 * Builds the models of one animal and plays its state animations on them. The constructor loads
 * one or two models, takes the second off the scene, dresses both in the same material and creates
 * at most one player, a blender or a weight fader, from the first state binding. playState, update
 * and isAnimationFinished then branch on which player exists. Switching models carries the
 * placement over to the other one and hands it the blender, while visibility and scale are set on
 * both.
 */
#include "game/animal/AnimalVisual.h"

#include "game/present/AnimationWeightFader.h"
#include "game/present/Model.h"
#include "game/present/SimpleAnimBlender.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

namespace Game
{

const float AnimalVisual::kFadeSeconds = 0.2f;
const float AnimalVisual::kFadeJitterSeconds = 0.1f;

namespace
{

std::unique_ptr<Model> createAnimalModel(Ogre::SceneManager* sceneManager, const std::string& name)
{
    std::unique_ptr<Model> model(new Model);
    model->load(name + ".model");
    model->createInstance(sceneManager);
    // Later code takes front() of the entity list unchecked, so a model without entities is
    // refused here.
    if (model->getEntities().empty())
        QOR_THROW("The animal model " + name + ".model has no entity");
    return model;
}

void applyAnimalMaterial(Model* model, const std::string& material)
{
    // A missing second model is a normal case: the constructor calls this for both pointers.
    if (!model)
        return;
    // Materials are looked up in every resource group.
    model->getEntities().front()->getSubEntity(0)->setMaterialName(
        material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

void setAnimalModelVisible(Model* model, bool visible)
{
    if (model && model->getRootNode())
        model->getRootNode()->setVisible(visible, true);
}

} // namespace

AnimalVisual::AnimalVisual(Ogre::SceneManager* sceneManager, const ModelDescription& description,
                           const AnimalVisualBlock& block, int materialIndex)
    : mAnimations(block)
{
    mpModel = createAnimalModel(sceneManager, description.model);
    if (!description.model2.empty())
    {
        mpModel2 = createAnimalModel(sceneManager, description.model2);
        mpModel2->detach();
    }

    const int count = static_cast<int>(description.materials.size());
    // A look without materials ignores the given index and leaves mMaterialIndex at -1.
    if (count > 0)
    {
        // With three materials the valid indices are 0 to 2: -1 draws one, while -2 or 3 ends in
        // the exception below. The member keeps the drawn index, so getMaterialIndex reports the
        // actual choice and not -1.
        mMaterialIndex = materialIndex == -1 ? QOR::randInt(0, count - 1) : materialIndex;
        if (mMaterialIndex < 0 || mMaterialIndex >= count)
        {
            QOR::logMessage("Uknown material: " + std::to_string(mMaterialIndex) +
                                " max id is: " + std::to_string(count - 1),
                            QOR::LL_SYSTEM);
            QOR_THROW("AnimalVisual");
        }
        const std::string& material = description.materials[static_cast<std::size_t>(mMaterialIndex)];
        applyAnimalMaterial(mpModel.get(), material);
        applyAnimalMaterial(mpModel2.get(), material);
    }

    if (mAnimations.animationsGiven && !mAnimations.stateToAnimBindings.empty())
    {
        // The first state starts at once; the choice is not counted.
        AnimationSet first = mAnimations.stateToAnimBindings.begin()->second;
        const std::string animation = first.pickAnimation();
        if (mAnimations.animationKind == AK_BLENDING)
        {
            // Both models are prepared now, because switchModels hands over the blender without
            // repeating this call.
            for (Model* model : {mpModel.get(), mpModel2.get()})
            {
                if (model)
                    model->setAnimatedEntity(model->getEntities().front()->getName(), false);
            }
            mpBlender.reset(new SimpleAnimBlender(mpModel.get()));
            mpBlender->setAnimation(animation, true);
        }
        else
        {
            mpWeightFader.reset(new AnimationWeightFader(mpModel->getEntities().front()));
            mpWeightFader->play(animation, kFadeSeconds + QOR::randFloat(0.0f, kFadeJitterSeconds));
        }
    }

    setVisible(true);
    for (Model* model : {mpModel.get(), mpModel2.get()})
    {
        if (model)
            model->setScale(description.scale);
    }
}

AnimalVisual::~AnimalVisual()
{
    // The blender lets go of the model's states before the models go.
    mpBlender.reset();
    // The fader is declared before the models and members are destroyed in reverse order, so
    // without this reset it would outlive the entity it was given.
    mpWeightFader.reset();
}

Model* AnimalVisual::getActiveModel() const
{
    if (mFirstModelActive)
        return mpModel.get();
    QOR_ASSERT(mpModel2);
    return mpModel2.get();
}

void AnimalVisual::useSecondModel()
{
    QOR_ASSERT(mpModel2);
    // A repeated call must stop here: another switch would copy the old pose of the detached first
    // model over the shown one.
    if (!mFirstModelActive)
        return;
    switchModels(mpModel.get(), mpModel2.get());
    mFirstModelActive = false;
}

void AnimalVisual::useFirstModel()
{
    QOR_ASSERT(mpModel2);
    if (mFirstModelActive)
        return;
    switchModels(mpModel2.get(), mpModel.get());
    mFirstModelActive = true;
}

// The incoming model still has the pose it had when it was last shown, so the outgoing one's
// placement is copied over. The blender follows last and from then on works on the shown model.
void AnimalVisual::switchModels(Model* from, Model* to)
{
    to->attachToSceneRoot();
    to->setPosition(from->getPosition());
    to->setOrientation(from->getOrientation());
    to->setScale(from->getScale());
    from->detach();
    if (mpBlender)
        mpBlender->setModel(to);
}

void AnimalVisual::playState(const std::string& state, bool loop)
{
    // Without animations no player was created, so even an unknown state name passes silently.
    if (!mpBlender && !mpWeightFader)
        return;
    AnimalVisualBlock& animations = mAnimations;
    auto it = animations.stateToAnimBindings.find(state);
    if (mpBlender)
    {
        // The assertion's text does not name the missing state, so it is logged first.
        if (it == mAnimations.stateToAnimBindings.end())
            QOR::logMessage("Can't find anim: " + state, QOR::LL_SYSTEM);
        QOR_ASSERT(it != animations.stateToAnimBindings.end());
        // The pick is made on the stored set, not on a copy, so its use counts carry over to the
        // next call.
        mpBlender->blendTo(it->second.pickAnimation(), loop);
        return;
    }
    QOR_ASSERT(it != animations.stateToAnimBindings.end());
    // The morphing kind does not count its choices.
    AnimationSet choice = it->second;
    // The fade lasts 0.2 seconds plus up to 0.1 at random. The loop flag plays no part for this
    // kind.
    mpWeightFader->play(choice.pickAnimation(), kFadeSeconds + QOR::randFloat(0.0f, kFadeJitterSeconds));
}

void AnimalVisual::update(float dt)
{
    if (mpBlender)
        mpBlender->update(dt);
    if (mpWeightFader)
        mpWeightFader->update(dt);
}

bool AnimalVisual::isAnimationFinished() const
{
    // With a weight fader the answer is true at once, so it cannot be used to wait for a morphing
    // animation.
    return !mpBlender || mpBlender->isComplete();
}

void AnimalVisual::setVisible(bool visible)
{
    // switchModels copies no visibility, so the detached model gets the flag too and a hidden
    // animal stays hidden after a switch.
    setAnimalModelVisible(mpModel.get(), visible);
    setAnimalModelVisible(mpModel2.get(), visible);
}

void AnimalVisual::setScale(float scale)
{
    for (Model* model : {mpModel.get(), mpModel2.get()})
    {
        if (model)
            model->setScale(Ogre::Vector3(scale, scale, scale));
    }
}

} // namespace Game
