#include "Window/PlayFailurePlacement.h"

namespace sarnik
{
namespace
{
/** The spot of the last mouse press in the component, as a small area; none outside it. */
juce::Rectangle<int> lastPressIn (const juce::Component& component)
{
    const auto point = component.getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownPosition())
                           .roundToInt();
    if (!component.getLocalBounds().contains (point))
        return {};
    return juce::Rectangle<int> (20, 20).withCentre (point);
}

/** Whether the component and its parents up to the top are visible: isShowing() also asks for a
    window, which the content of an offscreen window has not. */
bool visibleWithin (const juce::Component* component, const juce::Component& top)
{
    for (; component != nullptr && component != &top; component = component->getParentComponent())
        if (!component->isVisible())
            return false;
    return component == &top;
}
} // namespace

PlayFailurePlacement::PlayFailurePlacement (juce::Component& noticeAnchor) : anchor (noticeAnchor) {}

void PlayFailurePlacement::report (const juce::String& reason, juce::Component* pressed, juce::Rectangle<int> area)
{
    const auto shown = playFailureReport (reason);
    if (!shown)
        return;
    auto& parent = anchor;
    if (!visibleWithin (pressed, parent))
    {
        pressed = &parent;
        area = lastPressIn (parent);
    }
    if (area.isEmpty())
        area = pressed != &parent ? pressed->getLocalBounds() : parent.getLocalBounds().withSizeKeepingCentre (0, 0);
    failureNote.show (parent, parent.getLocalArea (pressed, area), shown->text());
}

PlayFailureReporter PlayFailurePlacement::reporterBeside (juce::Component& control, juce::Rectangle<int> area)
{
    return [this, living = std::weak_ptr<int> (alive), control = juce::Component::SafePointer<juce::Component> (&control),
            area] (const juce::String& reason)
    {
        if (!living.expired())
            report (reason, control.getComponent(), area);
    };
}

PlayFailureReporter PlayFailurePlacement::reporterAtPress (juce::Component& pressedView)
{
    return reporterBeside (pressedView, lastPressIn (pressedView));
}
} // namespace sarnik
