#include "game/tool/PropToolWidget.h"

#include "game/tool/PropTool.h"
#include "game/ui/Interface.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
/// The root of the panel: the name box, whose own animation the widget hears.
const char* const kRoot = "pnl_propmode2";
const char* const kNameText = "prop_name_txt";
const char* const kHintText = "prop_hint_txt";
} // namespace

const char* const PropToolWidget::kPanes[3] = {"panelbottom5", "pnl_propmode1", kRoot};

std::string PropToolWidget::getName() const
{
    return PropTool::kPanel;
}

PropTool* PropToolWidget::tool() const
{
    return getActivitySecure<PropTool>();
}

VelGui::Element* PropToolWidget::element(const std::string& name) const
{
    return getRootElement()->findInLayer(name);
}

void PropToolWidget::onCreate()
{
    for (const char* name : kPanes)
        VelGui::requireElement(getRootElement(), name, name != std::string(kRoot));
    // The texts stay as the layout made them: the hint line holds its own words.
    VelGui::Element* pNameText = element(kNameText);
    QOR_ASSERT(pNameText);
    VelGui::Element* pHintText = element(kHintText);
    QOR_ASSERT(pHintText);
}

void PropToolWidget::onOpen()
{
    PropTool* propTool = tool();
    std::string name;
    if (propTool->getGrabbedPropName(name))
        VelGui::setElementText(element(kNameText), TextUtils::translate("prop/" + name));
    propTool->getInterface()->closeInfoWindows();
    for (const char* pane : kPanes)
        VelGui::showElement(element(pane));
}

void PropToolWidget::onClose()
{
    for (const char* pane : kPanes)
        VelGui::hideElement(element(pane));
}

} // namespace Game
