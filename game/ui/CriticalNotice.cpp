/*
 * Shows warning pictures, some with text, over points of the world and takes them down again. The
 * manager picks a notice of the wanted kind, then show() anchors it through the shared registry
 * and starts its countdown. update() runs the countdown and starts the hide animation, whose event
 * leads to vanish(), where the anchor and the showing flag are dropped. A notice must go through
 * add() before it is shown, since that hands it the registry.
 */
#include "game/ui/CriticalNotice.h"

#include "game/core/GameplayHub.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"

namespace Game
{

// ---------------------------------------------------------------- CriticalNotice

CriticalNotice::CriticalNotice(VelGui::Element* root, bool withText) : mpRoot(root), mWithText(withText)
{
    QOR_ASSERT(root);
    root->setAnimListener(this);
    root->setVisible(false);
    if (withText)
        mpCaption = VelGui::toTextElement(root->findChild(root->getName() + "_txt", true, false));
    mpPicture = VelGui::toPictureElement(root->findChild(root->getName() + "_img", true, false));
    GameplayHub::single().addAnimable(this);
}

CriticalNotice::~CriticalNotice()
{
    if (mpRegistry)
        mpRegistry->remove(this);
    // The root may have been given another listener since, so only our own registration is
    // cleared. The root is used here and must outlive the notice.
    if (mpRoot->getAnimListener() == this)
        mpRoot->setAnimListener(nullptr);
    // The hub may already be gone at this point, so it is fetched as a pointer that can be null.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

void CriticalNotice::show(const Ogre::Vector3& point, const std::string& picture)
{
    QOR_ASSERT(mpRegistry);
    mpPicture->setPicture(picture.c_str());
    mpRoot->setVisible(true);
    mpRoot->playAnimation("a_show", false);
    mpRegistry->addAtPoint(this, point);
    mShowing = true;
    mTimeLeft = kShowSeconds;
}

void CriticalNotice::setText(const std::string& text)
{
    QOR_ASSERT(mpCaption);
    mpCaption->setText(text);
}

void CriticalNotice::hide(bool immediately)
{
    if (!mShowing)
        return;
    if (immediately)
    {
        mpRoot->stopAnimation();
        vanish();
    }
    else
        mpRoot->playAnimation("a_hide", false);
}

void CriticalNotice::vanish()
{
    mpRoot->setVisible(false);
    if (mpRegistry)
        mpRegistry->remove(this);
    mShowing = false;
}

void CriticalNotice::setScreenPosition(const Ogre::Vector2& position)
{
    mpRoot->setPosition(position);
}

void CriticalNotice::onAnimationEvent(VelGui::Element* element, const std::string& name)
{
    // An event that comes after hide(true) has already finished the job changes nothing.
    if (element == mpRoot && name == "a_hide" && mShowing)
        vanish();
}

void CriticalNotice::update(float dt)
{
    if (!mShowing)
        return;
    // The overlays switched off (the debug view) take the notices with them.
    if (overlaysHidden())
    {
        hide(true);
        return;
    }
    // No time left means the hide animation is under way, and going on would restart it at each
    // update. With 0.01 left and a dt of 0.02 the count falls to -0.01, hide(false) runs once, and
    // later updates stop here.
    if (mTimeLeft <= 0.0f)
        return;
    mTimeLeft -= dt;
    if (mTimeLeft <= 0.0f)
        hide(false);
}

// ---------------------------------------------------------------- CriticalNoticeManager

void CriticalNoticeManager::add(CriticalNotice* notice)
{
    QOR_ASSERT(notice);
    notice->setRegistry(&mRegistry);
    mNotices.emplace_back(notice);
}

CriticalNotice* CriticalNoticeManager::acquire(bool withText)
{
    for (const std::unique_ptr<CriticalNotice>& notice : mNotices)
        if (notice->hasText() == withText && !notice->isShowing())
            return notice.get();
    // All of the kind are up: the one shown longest goes at once (the first of them on a tie).
    CriticalNotice* oldest = nullptr;
    // A notice in its hide animation has zero or less left, so it is taken before those still
    // counting down. With 3.2, 1.0 and 1.0 left, the strict comparison keeps the first 1.0.
    for (const std::unique_ptr<CriticalNotice>& notice : mNotices)
        if (notice->hasText() == withText && (!oldest || notice->getTimeLeft() < oldest->getTimeLeft()))
            oldest = notice.get();
    if (oldest)
        oldest->hide(true);
    return oldest;
}

void CriticalNoticeManager::showNotice(const Ogre::Vector3& point, const std::string& picture)
{
    if (overlaysHidden())
        return;
    CriticalNotice* cn = acquire(false);
    QOR_ASSERT(cn);
    cn->show(point, picture);
}

void CriticalNoticeManager::showNoticeWithText(const Ogre::Vector3& point, const std::string& picture,
                                               const std::string& text)
{
    if (overlaysHidden())
        return;
    CriticalNotice* cn = acquire(true);
    QOR_ASSERT(cn);
    cn->setText(text);
    cn->show(point, picture);
}

void CriticalNoticeManager::hideAll()
{
    for (const std::unique_ptr<CriticalNotice>& notice : mNotices)
        notice->hide(true);
}

} // namespace Game
