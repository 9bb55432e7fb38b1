#pragma once

#include "game/building/PropControllers.h"
#include "game/core/Animable.h"
#include "game/present/EffectManager.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace Ogre
{
class AnimationState;
class Entity;
class SceneManager;
}

namespace Game
{
struct FoodTypeInfo;

/** The meal on a plate model: its four portion entities (slots 1 to 4,
    the entities with the "BaseWhite" material whose names end in the slot
    digit) and the plate's animation. Owned by the plate's or the stack's
    controller; the entities belong to the prop's model. */
class MealPlates
{
public:
    /// Takes the entity when it is a meal entity; false when not.
    bool addEntity(Ogre::Entity* entity);
    /// Slot i (1 to 4) shows exactly when i <= portions.
    void showPortions(int portions);
    /// Every meal entity wears "misc_foodplate_meal" + (popularity + 1).
    void showMeal(const FoodTypeInfo* food);
    void hideAll() { showPortions(0); }
    /// The entity of slot 1 to 4, or null.
    Ogre::Entity* getEntity(int slot) const;
    void setAnimationState(Ogre::AnimationState* state);
    Ogre::AnimationState* getAnimationState() const { return mpAnimationState; }
    void setAnimationEnabled(bool enabled);
    /// The animation advances while it is enabled.
    void update(float dt);
    /** Destroys the plate animation (state and animation) in the scene
        manager before the prop's nodes go; forgets it. */
    void destroyAnimation(Ogre::SceneManager* scene);

private:
    std::array<Ogre::Entity*, 4> mEntities{};
    Ogre::AnimationState* mpAnimationState = nullptr;
};

/** A plate of one meal, 1 to 4 portions. Put on the eating place it posts
    an eating job there, one "food_eat" activity per portion dealt round
    the seats; every eaten portion is a food-eaten event, and the empty
    plate shrinks away. */
class PropSalver : public PropController,
                   public WorkplaceListener,
                   public Animable,
                   public HoverText,
                   public ScaleFader::Listener
{
public:
    PropSalver();
    ~PropSalver() override;

    void setFood(const FoodTypeInfo* food);
    const FoodTypeInfo* getFood() const { return mpFood; }
    void setPortions(int portions);
    int getPortions() const { return mPortions; }
    /// Set when the cooking had a critical.
    void setBonus(bool bonus) { mBonus = bonus; }
    bool hasBonus() const { return mBonus; }
    MealPlates& getPlates() { return mPlates; }

    // PropController
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override;
    void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override;
    void setup() override;
    void teardown() override;
    void onUnplaced(PropPlace* place) override;
    void onPlaced() override;

    // WorkplaceListener
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onActivityStarted(Activity* activity, Worker* worker) override;
    void onActivityFinished(Activity* activity) override;
    Job* onJobFinished(Job* job) override;
    void onWorkerAdded(int workplaceType, Worker* worker) override;
    WorkerAssignment* createWorkerAssignment() override;

    void update(float dt) override;
    const std::string& getText() const override { return mHintText; }
    void onScaleOutFinished(Ogre::Node* node) override;

    /// Four at most: one per meal entity.
    static const int kMaxSeats = 4;

private:
    /// Leaves the gameplay hub and the scale fader.
    void leaveServices();

    std::string mHintText;
    int mPortions = 0;                    ///< left to eat
    const FoodTypeInfo* mpFood = nullptr; ///< the design data's
    bool mBonus = false;                  ///< the cooking had a critical
    MealPlates mPlates;
    std::map<Activity*, Worker*> mEaters; ///< who eats each portion
    WorkplaceLease mLease;                ///< the eating place's workplace while the meal is eaten
    bool mInHub = false;                  ///< an Animable of the gameplay hub
    bool mEaten = false;                  ///< the job finished: the next scale-out ends the plate
    bool mGone = false;                   ///< shrunk away: the next update deletes the prop
    ScaleFader* mpScaleFader = nullptr;   ///< the application's, listened to since setup; may be null
};

/** The stack of plates on the kitchen table after a meal: shows the top
    plate's meal, smokes, and gives the plates one by one to the prop
    tool; empty, it shrinks away. */
class PropFoodStack : public PropController,
                      public IPropStack,
                      public HoverText,
                      public Animable,
                      public ScaleFader::Listener
{
public:
    PropFoodStack();
    ~PropFoodStack() override;

    const std::vector<Prop*>& getPlates() const { return mStack; }
    bool isReady() const { return mReady; }
    /// The last plate went: the stack shrinks away and takes no more plates.
    bool isLeaving() const { return mEmptied; }
    MealPlates& getPlateVisual() { return mPlates; }
    Effect* getSmoke() const { return mSmoke.get(); }

    // PropController
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override;
    void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override;
    void setup() override;
    void teardown() override;

    // IPropStack
    Prop* pop() override;
    void push(Prop* plate) override;
    void restock() override;
    bool isEmpty() override { return mStack.empty(); }

    void update(float dt) override;
    const std::string& getText() const override { return mHintText; }
    void onScaleInFinished(Ogre::Node* node) override;
    void onScaleOutFinished(Ogre::Node* node) override;

private:
    /// The display shows the top plate.
    void refresh();
    /// Leaves the gameplay hub and the scale fader.
    void leaveServices();

    std::string mHintText;
    std::vector<Prop*> mStack; ///< bottom first
    MealPlates mPlates;
    HeldEffect mSmoke;                  ///< "food_platesmoke" from setup on
    bool mReady = false;                ///< scaled in: plates may be taken
    bool mEmptied = false;              ///< the last plate went: the next scale-out ends the stack
    bool mGone = false;                 ///< shrunk away: the next update deletes the prop
    bool mInHub = false;                ///< an Animable of the gameplay hub
    ScaleFader* mpScaleFader = nullptr; ///< the application's, listened to since setup; may be null
};

} // namespace Game
