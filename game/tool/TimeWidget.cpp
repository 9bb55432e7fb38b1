/*
 * Runs the clock panel, which is kept current in two ways. The gameplay hub calls update each
 * frame to place the hand, while the farm's scenario events change season, alert and fast-forward,
 * but only between open and close. Opening therefore reads the present state first, to catch up
 * with events it did not hear. onCreate has to run before onOpen, because it makes the meal button
 * that opening shows or hides. Clicks are passed on to the farm activity.
 */
#include "game/tool/TimeWidget.h"

#include "game/core/GameplayHub.h"
#include "game/play/ScenarioState.h"
#include "game/ui/FarmCommonActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

namespace Game
{

namespace
{
/// The hand at midnight, and how far it turns back each hour, in degrees.
const float kMidnightAngle = 120.0f;
const float kDegreesPerHour = 30.0f;
const int kSummer = 1;
/// The dialog's modes: a message with OK, a question with yes and no.
const int kMessage = 0;
const int kQuestion = 1;
} // namespace

CanSkipDialog::CanSkipDialog(SkipSeasonInterface* skip) : mpSkipSeasonInterface(skip)
{
    QOR_ASSERT(mpSkipSeasonInterface);
}

// A yes returns to TimeWidget::skipSeason, which looks up its activity only then.
void CanSkipDialog::onDialogResult(int result)
{
    if (result == DR_YES)
        mpSkipSeasonInterface->skipSeason();
}

const char* const TimeWidget::kName = "tool_manager_time";

// The angle is not wrapped: it is 0 at 4 hours, -60 at 6 and -240 at 12, which is the midnight
// position one full turn on.
float TimeWidget::handAngle(float hours)
{
    return kMidnightAngle - kDegreesPerHour * hours;
}

std::string TimeWidget::seasonPicture(int season)
{
    return season != 0 ? "interface_time_bg1" : "interface_time_bg2";
}

std::string TimeWidget::weatherPicture(int weather)
{
    return "interface_time_weather" + std::to_string(weather);
}

// The question's listener gets this widget while it is still being built; its constructor only
// stores and checks the pointer.
TimeWidget::TimeWidget()
    : mpCanSkip(std::make_shared<CanSkipDialog>(this)), mpCannotSkip(std::make_shared<CannotSkipDialog>())
{
}

TimeWidget::~TimeWidget()
{
    // The hub may be gone before the panel, so it is asked for again and null is accepted.
    if (mOnHub)
        if (GameplayHub* hub = GameplayHub::singlePtr())
            hub->removeAnimable(this);
}

FarmCommonActivity* TimeWidget::activity() const
{
    return getActivitySecure<FarmCommonActivity>();
}

VelGui::Element* TimeWidget::element(const std::string& name) const
{
    return getRootElement()->findInLayer(name);
}

void TimeWidget::onCreate()
{
    createButton(this, "btn2_season", T_SEASON);
    mpMealAlert = createButton(this, "btn_kitalert", T_MEAL_ALERT);
    createButton(this, "btn_play", T_PLAY);
    createButton(this, "btn_ffwd", T_FAST_FORWARD);
    if (GameplayHub* hub = GameplayHub::singlePtr())
    {
        hub->addAnimable(this);
        mOnHub = true;
    }
}

void TimeWidget::onOpen()
{
    FarmCommonActivity* farm = activity();
    farm->addScenarioListener(this);
    // A farm loaded in summer, or a return from another tool, shows the season that runs.
    showSeason(farm->getScenarioState()->getSeasonInfo());
    if (farm->getScenarioState()->getDayPhase() == kMealTimePhase)
        showMealAlert();
    else
        clearMealAlert();
    onFastForwardChanged(farm->isFastForward());
    update(0.0f);
}

void TimeWidget::onClose()
{
    activity()->removeScenarioListener(this);
}

void TimeWidget::update(float)
{
    // The hub turns the hand also while the panel is closed: then there is no clock to read.
    if (!isShown() || !getActivity())
        return;
    element("ind_time_hand")->setRotation(handAngle(activity()->getDayTime()));
}

void TimeWidget::skipSeason()
{
    activity()->skipSeason();
}

void TimeWidget::onSeasonStarted(const SeasonInfo& season)
{
    showSeason(season);
    clearMealAlert();
}

void TimeWidget::showSeason(const SeasonInfo& season)
{
    VelGui::toPictureElement(element("ind_time"))->setPicture(seasonPicture(season.season).c_str());
    VelGui::Element* weather = element("ind_time_weather");
    weather->setVisible(season.season == kSummer);
    if (season.season == kSummer)
        VelGui::toPictureElement(weather)->setPicture(weatherPicture(season.weather).c_str());
}

void TimeWidget::onDayPhaseChanged(int phase)
{
    // Phases other than meal time and cooking leave the alert as it stands.
    if (phase == kMealTimePhase)
        showMealAlert();
    else if (phase == kCookingPhase)
    {
        hideButton(mpMealAlert);
        VelGui::hideElement(element("alert_hung"));
    }
}

void TimeWidget::onFastForwardChanged(bool on)
{
    // Exactly one of the two pictures is visible. The click handler does not touch them, so the
    // button follows the farm's reported state and not the click itself.
    element("btn_ffwd_img")->setVisible(!on);
    element("btn_ffwd_img2")->setVisible(on);
}

void TimeWidget::clearMealAlert()
{
    mpMealAlert->getRoot()->setVisible(false);
    element("alert_hung")->setVisible(false);
}

void TimeWidget::showMealAlert()
{
    showButton(mpMealAlert);
    VelGui::Element* hunger = element("alert_hung");
    // The button appears at every meal time, the warning only when hunger is critical; the else
    // branch hides a warning left from an earlier showing.
    if (activity()->isHungerCritical())
        VelGui::showElementAgain(hunger);
    else
        hunger->setVisible(false);
}

void TimeWidget::onControlClicked(VelGui::Control* control)
{
    FarmCommonActivity* farm = activity();
    switch (control->getTag())
    {
    case T_SEASON:
        // Whether a skip is possible is asked at the click. The dialog gets a plain pointer, and
        // the widget's shared pointers keep both listeners alive as long as the widget exists.
        if (farm->canSkipSeason())
            farm->openDialog(TextUtils::translate("dialog/skip"), kQuestion, mpCanSkip.get());
        else
            farm->openDialog(TextUtils::translate("dialog/skip/disabled"), kMessage, mpCannotSkip.get());
        break;
    case T_MEAL_ALERT:
        farm->openCooking();
        break;
    case T_PLAY:
        farm->setFastForward(false);
        break;
    case T_FAST_FORWARD:
        farm->setFastForward(true);
        break;
    default:
        break;
    }
}

} // namespace Game
