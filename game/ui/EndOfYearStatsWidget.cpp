/*
 * Fills the end-of-year pages from the activity and steps the window through its save, page and
 * grade states. onCreate looks the elements up by name; onOpen fills texts, pictures and bars,
 * resets the state and registers with the hub, whose update() calls then poll the year-end save
 * and play the grade steps. Clicks move mPage from 0 to 1 and, for a completed scenario, on to 2.
 * The continue button needs both mSettled and page 1, so settling and turning the page both try to
 * show it. Animation events record the next step in mGradePhase, and the next update() carries it
 * out.
 */
#include "game/ui/EndOfYearStatsWidget.h"

#include "game/core/GameplayHub.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/EndOfYearActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <OgreColourValue.h>

namespace Game
{

namespace
{
const char* const kYearEndSound = "ui/yearend.ogg";
const char* const kGradeSound = "ui/grade.ogg";

const int kGradesPerPage = 3;
const int kLastPage = 2;

// Builds the layout's element name for a table cell; row and column count from 1, so ('r', 1, 2)
// gives "yearend_r1_val2".
std::string rowName(char kind, int row, int column)
{
    return std::string("yearend_") + kind + std::to_string(row) + "_val" + std::to_string(column);
}
} // namespace

void EndOfYearStatsWidget::setValueColour(VelGui::TextElement* text, bool negative)
{
    // The ledger's colours are the catalog's.
    CatalogWidget::setValueColour(text, negative);
}

EndOfYearStatsWidget::~EndOfYearStatsWidget()
{
    // A window destroyed while still open would otherwise leave the hub with a dangling pointer.
    unregister();
}

VelGui::TextElement* EndOfYearStatsWidget::text(const std::string& name) const
{
    return VelGui::toTextElement(getRootElement()->findInLayer(name));
}

VelGui::PictureElement* EndOfYearStatsWidget::picture(const std::string& name) const
{
    return VelGui::toPictureElement(getRootElement()->findInLayer(name));
}

void EndOfYearStatsWidget::onCreate()
{
    VelGui::Element* root = getRootElement();
    mpContinue = createButton(this, "btnt_yearend", T_CONTINUE);
    mpNextPage = createButton(this, "btnt_yearnxt", T_NEXT_PAGE);
    mpEndScenario = createButton(this, "btnt_scenend", T_END_SCENARIO);
    mpExit = createButton(this, "btnt_yearexit", T_EXIT);

    // Categories count from 0 but the layout's rows from 1, hence the + 1: category 3 finds
    // "yearend_r4_val1" to "yearend_r4_val3". The push order fixes the indices 0..2 that onOpen
    // relies on.
    for (int category : EndOfYearActivity::getRevenueCategories())
        for (int column = 1; column <= 3; ++column)
            mRevenueRows[category].push_back(text(rowName('r', category + 1, column)));
    for (int category : EndOfYearActivity::getCostCategories())
        mCostRows[category] = text(rowName('c', category + 1, 1));
    for (int row : EndOfYearActivity::getTotalRows())
        for (int column = 1; column <= 2; ++column)
            mTotalRows[row].push_back(text(rowName('t', row + 1, column)));
    mpCash = text("yearend_t4_val1");
    mpCashChange = text("yearend_t4_val2");
    mpResult = text("yearend_t5_val1");
    mpResultChange = text("yearend_t5_val2");
    for (int i = 1; i <= 2 * kGradesPerPage; ++i)
    {
        mGrades.push_back(picture("yearend_g" + std::to_string(i) + "_img"));
        // Without this listener the "a_grade" and "a_grade2" events would not reach
        // onAnimationEvent, and the chain would stop after the first grade.
        mGrades.back()->setAnimListener(this);
    }
    mpSaveIndicator = VelGui::requireElement(root, "yearend_au", true);
    for (int i = 1; i <= 3; ++i)
        mPages.push_back(VelGui::requireElement(root, "yearend_page" + std::to_string(i), true));
    for (int k = 1; k <= kGraphYears; ++k)
    {
        mBars.push_back(VelGui::requireElement(root, "yearend_gr_bar" + std::to_string(k), true));
        mBarYears.push_back(text("yearend_gr_year" + std::to_string(k)));
        mBarValues.push_back(text("yearend_gr_val" + std::to_string(k)));
        // The layout's own position is kept because onOpen moves the text; adding to the current
        // position instead would make the offsets pile up with every opening.
        mBarValuePlaces.push_back(mBarValues.back()->getPosition());
    }
    mpExitText = root->findInLayer("yearend_txt24");
    QOR_ASSERT(mpExitText);
    mpLastCash = text("yearend_txt17");
    mpLastResult = text("yearend_txt18");
    mpYearsLeft = text("yearend_txt22");
    // showYearsLeft shows and hides the parent without checking it for null.
    QOR_ASSERT(mpYearsLeft->getParent());
}

EndOfYearActivity* EndOfYearStatsWidget::activity() const
{
    return getActivitySecure<EndOfYearActivity>();
}

void EndOfYearStatsWidget::onOpen()
{
    EndOfYearActivity* year = activity();
    showButton(mpNextPage);
    mPage = 0;
    // Set even if the save has already ended: the first update() then finds it finished and starts
    // the linger, so the buttons go through the same path in either case.
    mSaving = true;
    mSaveFailed = false;
    mSettled = false;
    mLinger = 0.0f;
    hideButton(mpContinue);
    hideButton(mpEndScenario);
    hideButton(mpExit);

    mpSaveIndicator->setVisible(true);
    mpSaveIndicator->playAnimation("a_active", true);
    // The flag keeps the widget from being added twice if it is opened again without a close in
    // between.
    if (!mOnHub)
        GameplayHub::single().addAnimable(this);
    mOnHub = true;

    bool negative = false;
    // The category number also serves as the line number of the income comparison, so the two
    // numberings must stay in step.
    for (auto& row : mRevenueRows)
    {
        row.second[0]->setText(year->getRevenueText(row.first));
        row.second[1]->setText(year->getComparisonText(row.first, 0, negative));
        setValueColour(row.second[1], negative);
        row.second[2]->setText(year->getComparisonText(row.first, 1, negative));
    }
    for (auto& row : mCostRows)
        row.second->setText(year->getCostText(row.first));
    for (auto& row : mTotalRows)
    {
        row.second[0]->setText(year->getTotalText(row.first, negative));
        setValueColour(row.second[0], negative);
        row.second[1]->setText(year->getTotalChangeText(row.first, negative));
        setValueColour(row.second[1], negative);
    }
    mpCash->setText(year->getCashText());
    mpResult->setText(std::to_string(year->getValuation()));
    const int change = year->getValuationChange();
    mpResultChange->setText(std::to_string(change));
    setValueColour(mpResultChange, change < 0);

    const int yearGrades[] = {year->getGrowthGrade(), year->getHarvestGrade(), year->getHappinessGrade()};
    const int scenarioGrades[] = {year->getGrowthLevel(), year->getHarvestLevel(), year->getHappinessLevel()};
    for (int i = 0; i < kGradesPerPage; ++i)
    {
        mGrades[i]->setPicture(EndOfYearActivity::getGradePictureName(yearGrades[i]).c_str());
        mGrades[i]->setVisible(false);
        mGrades[i + kGradesPerPage]->setPicture(EndOfYearActivity::getGradePictureName(scenarioGrades[i]).c_str());
    }
    // No grade step is pending until the root's "a_show" event arrives.
    mGradePhase = -1;

    playSound(kYearEndSound);

    // Bar k stands for the year kGraphYears - k back: k = 1 is 8 years back, k = 9 the last closed
    // year. With a shorter history the leading bars are scaled to 0 and their texts emptied, which
    // also clears what an earlier opening left there.
    for (int k = 1; k <= kGraphYears; ++k)
    {
        float height = 0.0f;
        const bool known = year->getValuationBar(kGraphYears - k, height);
        mBars[k - 1]->setScale(Ogre::Vector2(1.0f, known ? height : 0.0f));
        int number = 0;
        int value = 0;
        const bool figure = year->getValuationFigure(kGraphYears - k, number, value);
        mBarYears[k - 1]->setText(
            figure ? TextUtils::translateWithValues("win/yearend/graphyear", {{"$YEAR", std::to_string(number)}}) : "");
        mBarValues[k - 1]->setText(figure ? std::to_string(value) : "");
        // The value stands on the bar's top, however high the bar grew.
        const float barHeight = mBars[k - 1]->getSize().y * (known ? height : 0.0f);
        // For a bar of size 200 and a height of 0.45 the text is moved by 90 from its stored
        // place; an unknown year leaves it there.
        mBarValues[k - 1]->setPosition(mBarValuePlaces[k - 1] + Ogre::Vector2(0.0f, barHeight));
    }

    mpLastCash->setText(year->getCashText());
    mpLastResult->setText(std::to_string(year->getValuation()));
    // Comes after the fills because showing page 0 makes its children visible, and showPage then
    // hides the grades again until their steps come.
    showPage(0);
}

void EndOfYearStatsWidget::showPage(int page)
{
    // Showing an element shows everything under it: each page then hides again what it keeps back.
    mPage = page;
    for (size_t i = 0; i < mPages.size(); ++i)
        mPages[i]->setVisible(static_cast<int>(i) == mPage);
    if (mPage == 0)
    {
        for (int i = 0; i < kGradesPerPage; ++i)
            mGrades[i]->setVisible(false);
        mpCashChange->setVisible(false);
    }
    else if (mPage == 1)
        mpExitText->setVisible(mSettled && (mSaveFailed || !activity()->isScenarioCompleted()));
    else
        for (int i = kGradesPerPage; i < 2 * kGradesPerPage; ++i)
            mGrades[i]->setVisible(false);
    showYearsLeft();
}

void EndOfYearStatsWidget::onClose()
{
    // Covers the grades of both pages, since the window may close in the middle of a grade step.
    for (VelGui::PictureElement* grade : mGrades)
        grade->stopAnimation();
    unregister();
}

void EndOfYearStatsWidget::unregister()
{
    // Makes a second call harmless: onClose and the destructor both come here.
    if (!mOnHub)
        return;
    mOnHub = false;
    // The hub may already be gone when the widget is destroyed, so it is asked for by pointer and
    // may be null.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

void EndOfYearStatsWidget::showYearsLeft()
{
    VelGui::Element* holder = mpYearsLeft->getParent();
    const int left = activity()->getYearsLeft();
    // The holder goes away as a whole on the last page or when no years are left, so no "0" is
    // ever written.
    holder->setVisible(mPage != kLastPage && left > 0);
    if (holder->isVisible())
        mpYearsLeft->setText(std::to_string(left));
}

void EndOfYearStatsWidget::showButtonsThatLeadOn()
{
    // Called when the save settles and when page 1 opens; whichever comes second gets past this
    // check.
    if (!mSettled || mPage != 1)
        return;
    const bool over = activity()->isScenarioCompleted();
    VelGui::Element* label = mpContinue->getRoot()->findChild("btnt_yearend_txt", true, false);
    QOR_ASSERT(label);
    // A failed save takes precedence over a completed scenario: exit is offered even then, so the
    // player is not stuck if the retries keep failing.
    if (mSaveFailed)
    {
        // The year stays until it is saved or left without it: continue tries the save again.
        TextUtils::setTranslatedText(label, "win/yearend/retry");
        TextUtils::setTranslatedText(mpExitText, "win/yearend/savefailed");
        showButton(mpExit);
        mpExitText->setVisible(true);
    }
    else
    {
        TextUtils::setTranslatedText(label, over ? "dialog/continue" : "win/yearend/nextxear");
        TextUtils::setTranslatedText(mpExitText, activity()->isSaveSwitchedOff() ? "win/yearend/exittext/nosave"
                                                                                 : "win/yearend/exittext");
        if (!over)
            showButton(mpExit);
        mpExitText->setVisible(!over);
    }
    activity()->refreshMouse();
    showButton(mpContinue);
}

void EndOfYearStatsWidget::retrySave()
{
    mSaveFailed = false;
    mSaving = true;
    mSettled = false;
    mLinger = 0.0f;
    hideButton(mpContinue);
    // Must be hidden here, because after a successful retry in a completed scenario
    // showButtonsThatLeadOn does not touch the exit button again.
    hideButton(mpExit);
    mpExitText->setVisible(false);
    mpSaveIndicator->setVisible(true);
    mpSaveIndicator->playAnimation("a_active", true);
    // Has to happen before the next update(), which would otherwise find no save running and take
    // the old failure for the new result.
    activity()->retrySave();
}

void EndOfYearStatsWidget::toSecondPage()
{
    hideButton(mpNextPage);
    // Sets mPage to 1, which showButtonsThatLeadOn below checks; calling that first would leave
    // the buttons hidden if the save had already settled.
    showPage(1);
    getRootElement()->playAnimation("a_switchpage2", false);
    showButtonsThatLeadOn();
}

void EndOfYearStatsWidget::toThirdPage()
{
    hideButton(mpNextPage);
    hideButton(mpContinue);
    showPage(kLastPage);
    getRootElement()->playAnimation("a_switchpage3", false);
    showButton(mpEndScenario);
}

void EndOfYearStatsWidget::onControlClicked(VelGui::Control* control)
{
    switch (control->getTag())
    {
    case T_CONTINUE:
        // Checked first, so the last page cannot be reached while the year is marked as unsaved.
        if (mSaveFailed)
            retrySave();
        else if (activity()->isScenarioCompleted())
            toThirdPage();
        else
            close();
        break;
    case T_NEXT_PAGE:
        if (mPage == 0)
            toSecondPage();
        break;
    case T_END_SCENARIO:
    case T_EXIT:
        activity()->requestExit();
        break;
    default:
        break;
    }
}

// Index into mGrades: 0 for the year's three, 3 for the scenario's. The graph page also yields 0,
// so callers rule out page 1 beforehand.
int EndOfYearStatsWidget::firstGradeOfPage() const
{
    return mPage == kLastPage ? kGradesPerPage : 0;
}

void EndOfYearStatsWidget::onAnimationEvent(VelGui::Element* element, const std::string& name)
{
    if (element == getRootElement())
    {
        // The page is compared as well, so an "a_show" event arriving after the player has already
        // turned the page starts no grades.
        if ((name == "a_show" && mPage == 0) || (name == "a_switchpage3" && mPage == kLastPage))
            mGradePhase = 0;
    }
    else if (mPage != 1)
    {
        const int first = firstGradeOfPage();
        for (int i = 0; i < kGradesPerPage; ++i)
        {
            if (element != mGrades[first + i])
                continue;
            if (name == "a_grade")
            {
                // Grade i owns phases 2i and 2i + 1. For i = 1, "a_grade" leads to phase 3, its
                // own second animation, and "a_grade2" to phase 4, the appearance of grade 2. The
                // last grade's "a_grade2" sets nothing, which ends the chain.
                mGradePhase = 2 * i + 1;
                playSound(kGradeSound);
            }
            else if (name == "a_grade2" && i < kGradesPerPage - 1)
                mGradePhase = 2 * i + 2;
        }
    }
    VelGui::Widget::onAnimationEvent(element, name);
}

void EndOfYearStatsWidget::stepGrades()
{
    if (mGradePhase == -1)
        return;
    // The page may have been turned between the event and this update; the pending step is
    // dropped, as the graph page has no grades.
    if (mPage == 1)
    {
        mGradePhase = -1;
        return;
    }
    // Halving the phase gives the grade and its remainder the animation: phase 3 on the last page
    // is picture 3 + 1 = 4, playing "a_grade2".
    VelGui::PictureElement* grade = mGrades[firstGradeOfPage() + mGradePhase / 2];
    if (mGradePhase % 2 == 0)
    {
        grade->setVisible(true);
        grade->playAnimation("a_grade", false);
    }
    else
        grade->playAnimation("a_grade2", false);
    // Back to idle, so a step is played once and the chain waits for the next animation event.
    mGradePhase = -1;
}

void EndOfYearStatsWidget::update(float dt)
{
    // The calls below use the activity without a null check.
    if (!getActivity())
        return;
    if (mSaving && !activity()->isSaving())
    {
        mSaving = false;
        mSaveFailed = activity()->hasSaveFailed();
        // The countdown starts with the next update(), as this branch excludes the one below.
        mLinger = kLingerSeconds;
    }
    else if (!mSaving && !mSettled)
    {
        // The linger is the player's time: fast-forward does not shorten it.
        const float scale = GameplayHub::single().getTimeScale();
        // Dividing undoes the time scale: at double speed a dt of 0.04 counts as 0.02 seconds. A
        // scale of 0 would divide by zero, so dt is then taken as it is.
        mLinger -= scale > 0.0f ? dt / scale : dt;
        if (mLinger <= 0.0f)
        {
            mpSaveIndicator->setVisible(false);
            mSettled = true;
            showButtonsThatLeadOn();
        }
    }
    stepGrades();
}

} // namespace Game
