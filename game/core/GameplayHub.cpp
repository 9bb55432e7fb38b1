/*
 * Passes frame time and gameplay events on to whatever is registered. Each kind of receiver has
 * its own list, and each update or fire call walks one list and returns when the walk is done. The
 * hub does not chain the frame steps itself: the caller runs the pre-frame, update and post-frame
 * calls in the order it needs. The lists hold pointers they don't own, so an object must be
 * removed before it is destroyed.
 */
#include "game/core/GameplayHub.h"

#include "game/core/Animable.h"
#include "qor/QorAssert.h"

namespace Game
{

GameplayHub::GameplayHub() {}

GameplayHub::~GameplayHub() {}

void GameplayHub::addAnimable(Animable* animable)
{
    mAnimables.add(animable);
}
void GameplayHub::removeAnimable(Animable* animable)
{
    mAnimables.remove(animable);
}
void GameplayHub::sleepAnimable(Animable* animable)
{
    mAnimables.sleep(animable);
}
void GameplayHub::wakeAnimable(Animable* animable)
{
    mAnimables.wake(animable);
}
bool GameplayHub::isAnimableAwake(Animable* animable) const
{
    return mAnimables.isAwake(animable);
}
void GameplayHub::addGameplayListener(GameplayListener* listener)
{
    mGameplayListeners.add(listener);
}
void GameplayHub::removeGameplayListener(GameplayListener* listener)
{
    mGameplayListeners.remove(listener);
}
void GameplayHub::addPreFrameListener(PreFrameListener* listener)
{
    mPreFrameListeners.add(listener);
}
void GameplayHub::removePreFrameListener(PreFrameListener* listener)
{
    mPreFrameListeners.remove(listener);
}
void GameplayHub::addPostFrameListener(PostFrameListener* listener)
{
    mPostFrameListeners.add(listener);
}
void GameplayHub::removePostFrameListener(PostFrameListener* listener)
{
    mPostFrameListeners.remove(listener);
}

// At a time scale of 3, a frame of 0.02 s reaches each Animable as 0.06 s. The pause flag is not
// consulted here, nor in the two frame calls below; the hub merely stores it for those who ask.
void GameplayHub::updateAnimables(float dt)
{
    // The scale is read per call: an Animable may change it mid-walk.
    mAnimables.forEach([this, dt](Animable* animable) { animable->update(dt * mTimeScale); });
}

void GameplayHub::firePreFrame(float dt)
{
    mPreFrameListeners.forEach([this, dt](PreFrameListener* listener) { listener->onPreFrame(dt * mTimeScale); });
}

void GameplayHub::firePostFrame(float dt)
{
    mPostFrameListeners.forEach([this, dt](PostFrameListener* listener) { listener->onPostFrame(dt * mTimeScale); });
}

// Frame and gameplay listeners stay registered, so they go on hearing the hub after a scene reset.
void GameplayHub::clearAnimables()
{
    mAnimables.clear();
}

// Only registrations go: the time scale and the pause flag keep their values, and whoever needs
// them reset must set them.
void GameplayHub::clearAll()
{
    mPreFrameListeners.clear();
    mPostFrameListeners.clear();
    mAnimables.clear();
    mGameplayListeners.clear();
}

void GameplayHub::fireJobFinished(Job* job, int workType, const Ogre::Vector2& position)
{
    // Capturing by reference is enough here and in the calls below, because the walk ends before
    // the raiser's arguments go out of scope.
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onJobFinished(job, workType, position); });
}

void GameplayHub::fireJobPosted(int workType, const std::string& nameKey, const Ogre::Vector2& iconPosition)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onJobPosted(workType, nameKey, iconPosition); });
}

void GameplayHub::fireProduced(const ContentTypeInfo* product, int amount, const Ogre::Vector3& position)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onProduced(product, amount, position); });
}

void GameplayHub::firePointsEarned(int points, const Ogre::Vector3& position)
{
    // Only 0 is held back; a negative amount is still broadcast.
    if (points == 0)
        return;
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onPointsEarned(points, position); });
}

void GameplayHub::fireCookingFinished(const FoodTypeInfo* food, int portions)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onCookingFinished(food, portions); });
}

void GameplayHub::fireFoodEaten(CharacterTraits* eater, const FoodTypeInfo* food, std::uint8_t amount)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onFoodEaten(eater, food, amount); });
}

// The job serves the null check alone and is not passed on, so a listener can't tell which job it
// was, only its work type and icon position.
void GameplayHub::fireJobCritical(Job* job, int workType, const Ogre::Vector2& iconPosition)
{
    QOR_ASSERT(job != NULL);
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onJobCritical(workType, iconPosition); });
}

// The content is handed on untested, so listeners must be ready for null.
void GameplayHub::fireWorkerAssigned(int workplaceKind, TileContent* content, Worker* worker)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onWorkerAssigned(workplaceKind, content, worker); });
}

void GameplayHub::fireWindowOpened(const std::string& windowName)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onWindowOpened(windowName); });
}

void GameplayHub::fireContentPropertiesChanged(TileContent* content)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onContentPropertiesChanged(content); });
}

void GameplayHub::fireCorralPopulationChanged(Corral* corral)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onCorralPopulationChanged(corral); });
}

// Listeners get nothing but the traits, so the raiser must have raised the level before calling.
void GameplayHub::fireAnimalCritical(AnimalTraits* traits)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onAnimalCritical(traits); });
}

void GameplayHub::fireContentCritical(TileContent* content)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onContentCritical(content); });
}

void GameplayHub::fireContentStateChanged(TileContent* content)
{
    mGameplayListeners.forEach([&](GameplayListener* l) { l->onContentStateChanged(content); });
}

// Carries no details: a listener learns that the labourers changed, not who or in which direction.
void GameplayHub::fireLabourerHired()
{
    mGameplayListeners.forEach([](GameplayListener* l) { l->onLabourerHired(); });
}

} // namespace Game
