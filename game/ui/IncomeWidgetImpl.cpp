#include "game/ui/IncomeWidgetImpl.h"

#include "game/core/GameplayHub.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

namespace
{

/// Screen units a number moves per second.
const float kRiseSpeed = 40.0f;
/// A long frame moves a number no further than this many seconds would.
const float kLongestRiseStep = 0.1f;
/// Above any life an element can have: the search for the least starts here.
const float kLifeBound = 666.0f;

} // namespace

IncomeWidgetImpl::Income::Income(VelGui::Element* root, WorldGuiRegistry& registry, bool money)
    : mpRoot(root), mpValue(nullptr), mRegistry(registry), mMoney(money)
{
    QOR_ASSERT(root != NULL);
    mpValue = VelGui::toTextElement(root->findChild(root->getName() + "val", true, false));
    mpRoot->setVisible(false);
    mpRoot->setAnimListener(this);
    if (mpRoot->findAnimation("a_initialize"))
        mpRoot->playAnimation("a_initialize", false);
}

IncomeWidgetImpl::Income::~Income()
{
    // The registry is not told: the interface that owns it goes before the GUI's widgets.
    mpRoot->setAnimListener(nullptr);
}

void IncomeWidgetImpl::Income::show(int amount, const Ogre::Vector3& position)
{
    mpRoot->setVisible(true);
    mpRoot->playAnimation("a_show", false);
    mpValue->setText(TextUtils::formatThousands(amount));
    mLife = kLifeSeconds;
    mActive = true;
    mHiding = false;
    mRise = 0.0f;
    mDirection = amount <= 0 ? -1.0f : 1.0f;
    // An element taken over while it still shows keeps one anchor: the new one.
    if (WorldGuiRegistry::Entry* entry = mRegistry.find(this))
    {
        entry->node = nullptr;
        entry->point = position;
    }
    else
        mRegistry.addAtPoint(this, position);
}

void IncomeWidgetImpl::Income::update(float dt)
{
    mLife -= dt;
    mRise += std::min(dt, kLongestRiseStep) * kRiseSpeed * mDirection;
    if (mLife < 0.0f && !mHiding)
    {
        mpRoot->playAnimation("a_hide", false);
        mHiding = true;
    }
}

void IncomeWidgetImpl::Income::onAnimationEvent(VelGui::Element*, const std::string& name)
{
    if (name == "a_show" || name == "a_idle")
        mpRoot->playAnimation("a_idle", false);
    else if (name == "a_hide")
    {
        mActive = false;
        mHiding = false;
        mpRoot->setVisible(false);
        mRegistry.remove(this);
    }
}

void IncomeWidgetImpl::Income::setScreenPosition(const Ogre::Vector2& position)
{
    mpRoot->setPosition(position + Ogre::Vector2(0.0f, 1.0f) * mRise);
}

IncomeWidgetImpl::Income* chooseIncome(const std::vector<std::unique_ptr<IncomeWidgetImpl::Income>>& incomes,
                                       bool money)
{
    IncomeWidgetImpl::Income* next = nullptr;
    for (const auto& income : incomes)
        if (income->isMoney() == money && !income->isActive())
            return income.get();
    for (const auto& income : incomes)
        if (income->isMoney() == money && income->isHiding())
            return income.get();
    float least = kLifeBound;
    for (const auto& income : incomes)
        if (income->isMoney() == money && income->getLife() < least)
        {
            least = income->getLife();
            next = income.get();
        }
    QOR_ASSERT(next != NULL);
    return next;
}

IncomeWidgetImpl::IncomeWidgetImpl(WorldGuiRegistry& registry) : mRegistry(registry)
{
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->addAnimable(this);
}

IncomeWidgetImpl::~IncomeWidgetImpl()
{
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

void IncomeWidgetImpl::onCreate()
{
    VelGui::Element* root = getRootElement();
    QOR_ASSERT(root != NULL);
    const struct
    {
        const char* prefix;
        bool money;
    } kinds[] = {{"ind_status_g", true}, {"ind_status_r", false}};
    for (const auto& kind : kinds)
        for (int n = 1; n <= 2; ++n)
        {
            VelGui::Element* element = root->findChild(kind.prefix + std::to_string(n), true, false);
            mIncomes.emplace_back(new Income(element, mRegistry, kind.money));
        }
}

void IncomeWidgetImpl::showMoney(int amount, const Ogre::Vector3& position)
{
    showRoot();
    chooseIncome(mIncomes, true)->show(amount, position);
}

void IncomeWidgetImpl::showPoints(int points, const Ogre::Vector3& position)
{
    showRoot();
    chooseIncome(mIncomes, false)->show(points, position);
}

void IncomeWidgetImpl::showRoot()
{
    // Never opened as a window: the numbers' holder shows with the first of them and stays.
    VelGui::Element* root = getRootElement();
    if (root->isVisible())
        return;
    // Showing an element shows everything under it: the numbers not shown hide again.
    root->setVisible(true);
    for (const auto& income : mIncomes)
        if (!income->isActive())
            income->getRoot()->setVisible(false);
}

void IncomeWidgetImpl::update(float dt)
{
    for (const auto& income : mIncomes)
        if (income->isActive())
            income->update(dt);
}

} // namespace Game
