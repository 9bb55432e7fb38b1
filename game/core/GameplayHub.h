#pragma once

#include "game/core/GameplayListener.h"
#include "game/core/WalkList.h"
#include "qor/QorSingleton.h"

#include <OgrePrerequisites.h>

#include <cstdint>
#include <string>

namespace Game
{

class Animable;

/// Told every frame before the frame is rendered, with the scaled frame time.
class PreFrameListener
{
public:
    virtual void onPreFrame(float dt) = 0;

protected:
    ~PreFrameListener() = default;
};

/// Told every frame after the frame is rendered, with the scaled frame time.
class PostFrameListener
{
public:
    virtual void onPostFrame(float dt) = 0;

protected:
    ~PostFrameListener() = default;
};

/** The per-frame heart of play and its event bus, held by the application
    root. It updates the registered Animables once a frame with the frame
    time times the game's time scale, tells the frame listeners before and
    after rendering, and broadcasts the gameplay events to the gameplay
    listeners, first registered first, on the raiser's call stack.

    Nothing registered here is owned. Every list may change while it is being
    walked: an entry added during a walk is reached by that walk, an entry
    removed during a walk is not reached by it any more. */
class GameplayHub : public QOR::Singleton<GameplayHub>
{
public:
    GameplayHub();
    ~GameplayHub();

    void addAnimable(Animable* animable);
    void removeAnimable(Animable* animable); ///< every occurrence
    /** The Animable is not updated until it is woken, keeping its place in
        the order. An Animable sleeps while it has nothing to do, and every
        path that gives it work wakes it; one woken during the frame's walk
        is updated in that walk when its place lies ahead. Nothing when it
        is not registered. */
    void sleepAnimable(Animable* animable);
    void wakeAnimable(Animable* animable);
    /// Registered and not asleep.
    bool isAnimableAwake(Animable* animable) const;
    void addGameplayListener(GameplayListener* listener);
    void removeGameplayListener(GameplayListener* listener);
    void addPreFrameListener(PreFrameListener* listener);
    void removePreFrameListener(PreFrameListener* listener);
    void addPostFrameListener(PostFrameListener* listener);
    void removePostFrameListener(PostFrameListener* listener);

    void setTimeScale(float scale) { mTimeScale = scale; }
    float getTimeScale() const { return mTimeScale; }
    void setPaused(bool paused) { mPaused = paused; }
    bool isPaused() const { return mPaused; }

    /// Updates every awake Animable with dt x the time scale, in registration order.
    void updateAnimables(float dt);
    void firePreFrame(float dt);
    void firePostFrame(float dt);

    /// Forgets every Animable (the scene is being reset).
    void clearAnimables();
    /// Forgets everything registered (play has ended).
    void clearAll();

    void fireJobFinished(Job* job, int workType, const Ogre::Vector2& position);
    void fireJobPosted(int workType, const std::string& nameKey, const Ogre::Vector2& iconPosition);
    void fireProduced(const ContentTypeInfo* product, int amount, const Ogre::Vector3& position);
    /// Nothing is broadcast for 0 points.
    void firePointsEarned(int points, const Ogre::Vector3& position);
    void fireCookingFinished(const FoodTypeInfo* food, int portions);
    void fireFoodEaten(CharacterTraits* eater, const FoodTypeInfo* food, std::uint8_t amount);
    /// The job's critical work reached its limit. The raiser hands in the
    /// job with the job's own work type, which is all the listeners hear of
    /// it (the hub can't read it: jobs live further up); the job must not
    /// be null.
    void fireJobCritical(Job* job, int workType, const Ogre::Vector2& iconPosition);
    void fireWorkerAssigned(int workplaceKind, TileContent* content, Worker* worker);
    void fireWindowOpened(const std::string& windowName);
    void fireContentPropertiesChanged(TileContent* content);
    void fireCorralPopulationChanged(Corral* corral);
    /// An animal became critical; its traits carry the raised level.
    void fireAnimalCritical(AnimalTraits* traits);
    void fireContentCritical(TileContent* content);
    void fireContentStateChanged(TileContent* content);
    void fireLabourerHired();

private:
    WalkList<PreFrameListener> mPreFrameListeners;   ///< told before rendering
    WalkList<PostFrameListener> mPostFrameListeners; ///< told after rendering
    WalkList<Animable> mAnimables;                   ///< updated every frame while awake, registration order
    WalkList<GameplayListener> mGameplayListeners;   ///< hear the gameplay events
    float mTimeScale = 1.0f;                         ///< 3 while play is fast-forwarded
    bool mPaused = false;                            ///< set while the scenario's time is frozen
};

} // namespace Game
