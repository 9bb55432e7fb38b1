/*
 * Shows and hides the kitchen panel from two sides: a change of day phase decides whether it is up
 * at all, and the frame update keeps it current while open. The update watches the idle
 * animation's frame and has the texts pulled from the view-model once per loop. When the texts
 * first find the meal cooking, they hide the root, and a later update brings it back through
 * showMeal with the cooking layout.
 */
#include "game/ui/KitchenIndicatorWidget.h"

#include "game/ui/CookingActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
const char* const kIdleAnimation = "a_idle";
}

void KitchenIndicatorWidget::onCreate()
{
    mpButton = createButton(this, "btn_indcook", kButtonTag);
    VelGui::Element* root = getRootElement();
    mpFood = VelGui::toPictureElement(findWindowElement(*this, "btn_indcook_food"));
    mpPhaseText = findWindowText(*this, "btn_indcook_txt1");
    mpTimeText = findWindowText(*this, "btn_indcook_txt2");
    mpEffect = VelGui::requireElement(root, "btn_indcook_eff", false);
    mpProgress = VelGui::requireElement(root, "btn_indcook_pro", false);
    mpButton->getRoot()->setVisible(true);
}

CookIndicatorActivity* KitchenIndicatorWidget::activity() const
{
    return getActivitySecure<CookIndicatorActivity>();
}

void KitchenIndicatorWidget::onOpen()
{
    CookIndicatorActivity* cooking = activity();
    mFrames.on();
    cooking->addScenarioListener(this);
    mListening = true;
    // Phase 1 is not the meal's, so a panel opened outside the meal is hidden at once, without the
    // closing animation.
    mLastPhase = 1;
    // Called by hand because the listener hears only later changes; the phase already running must
    // set the first layout.
    onDayPhaseChanged(cooking->getDayPhase());
    // Set beforehand, so the first idle frame up to 15 fills the texts without waiting for a full
    // loop.
    mIdleFrame = true;
    // If the meal already cooks, showMeal has just laid it out; this stops refreshTexts from
    // hiding the root for a second showing.
    mCookingShown = cooking->isCooking();
}

void KitchenIndicatorWidget::onClose()
{
    mpProgress->setVisible(false);
    mFrames.off();
    if (mListening)
        activity()->removeScenarioListener(this);
    mListening = false;
}

void KitchenIndicatorWidget::onControlClicked(VelGui::Control* control)
{
    if (control->getTag() == kButtonTag)
        activity()->openCooking();
}

void KitchenIndicatorWidget::showMeal()
{
    CookIndicatorActivity* cooking = activity();
    VelGui::Element* root = getRootElement();
    // Hidden first, so showElement starts from a hidden root even if the panel was already up.
    root->setVisible(false);
    VelGui::showElement(root);
    const bool bar = cooking->isCooking() && cooking->hasCookingPhase();
    mpEffect->setVisible(bar);
    mpProgress->setVisible(bar);
    const std::string food = cooking->getFoodPictureName();
    if (!food.empty())
        mpFood->setPicture(food.c_str());
    // The button takes up its idle loop as after any of its animations.
    mpButton->onAnimationEvent(mpButton->getRoot(), std::string());
}

void KitchenIndicatorWidget::onDayPhaseChanged(int phase)
{
    VelGui::Element* root = getRootElement();
    if (phase == kMealPhase)
        showMeal();
    else
    {
        if (mLastPhase == kMealPhase)
        {
            root->stopAnimation();
            VelGui::hideElement(root);
        }
        else
            root->setVisible(false);
        mpProgress->setVisible(false);
    }
    mLastPhase = phase;
}

void KitchenIndicatorWidget::update(float)
{
    if (!getActivity())
        return;
    const VelGui::Element* button = mpButton->getRoot();
    const VelGui::ElementAnimation* animation = button->getCurrentAnimation();
    if (animation && animation->name == kIdleAnimation)
    {
        // Counted from the animation's own start. Frame 16 arms the flag, the wrap to frame 0
        // refreshes once and clears it, and frames 1 to 15 then do nothing.
        const float frame = VelGui::getAnimationFrame(button) - animation->startFrame;
        if (frame > kIdleLoopFrame)
            mIdleFrame = true;
        else if (mIdleFrame)
        {
            mIdleFrame = false;
            refreshTexts();
        }
    }
    if (!getRootElement()->isVisible() && activity()->isCooking())
        showMeal();
}

void KitchenIndicatorWidget::refreshTexts()
{
    CookIndicatorActivity* cooking = activity();
    if (cooking->isPreparing())
    {
        mCookingShown = false;
        if (cooking->hasNoCook())
        {
            // Nobody cooks, so no time can be told.
            TextUtils::setTranslatedText(mpPhaseText, "win/cooking/progress/nocooks");
            VelGui::setElementText(mpTimeText, "?");
        }
        else
        {
            TextUtils::setTranslatedText(mpPhaseText, "win/cooking/progress/preparing/short");
            VelGui::setElementText(mpTimeText, cooking->getTimeLeftText());
        }
    }
    else if (cooking->isCooking())
    {
        if (!mCookingShown)
        {
            mCookingShown = true;
            // The next frame brings the panel back with the cooking layout.
            VelGui::hideElement(getRootElement());
        }
        TextUtils::setTranslatedText(mpPhaseText, "win/cooking/progress/cooking/short");
        VelGui::setElementText(mpTimeText, cooking->getTimeLeftText());
    }
    // Runs for preparing and cooking alike; without a cook the bar keeps its last length.
    if (!cooking->hasNoCook())
        mpProgress->setScale(Ogre::Vector2(cooking->getProgress(), 1.0f));
}

} // namespace Game
