/*
 * Finds elements by path and reads or writes their Value attribute, with the number and reason
 * texts that go with them. The setter builds on the path lookup, so a missing step surfaces as
 * null there and as false from the setter.
 */
#include "Core/Export/Writers/Ableton/AbletonXml.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <string_view>

namespace sarnik
{

juce::XmlElement* findXmlPath (juce::XmlElement* element, const char* path)
{
    const std::string_view steps (path);
    for (size_t from = 0; element != nullptr && from <= steps.size();)
    {
        // For "PluginDesc/VstPluginInfo" the steps end at 10 and 24; the next start, 25, is past
        // the size and ends the loop.
        const auto to = std::min (steps.find ('/', from), steps.size());
        element = element->getChildByName (juce::String (steps.data() + from, to - from));
        from = to + 1;
    }
    return element;
}

bool setXmlPathValue (juce::XmlElement* element, const char* path, const juce::String& text)
{
    auto* target = findXmlPath (element, path);
    if (target == nullptr)
        return false;
    target->setAttribute ("Value", text);
    return true;
}

juce::String liveNumberText (double value)
{
    const auto text = formatNumberPlain (value);
    return text ? juce::String (*text) : juce::String();
}

bool isAutomationTargetTag (const juce::String& name)
{
    return name.endsWith ("Target") || name.startsWith ("ControllerTargets.");
}

int liveIntValue (const juce::XmlElement* element, int fallback)
{
    if (element == nullptr || ! element->hasAttribute ("Value"))
        return fallback;
    const auto text = element->getStringAttribute ("Value").trim();
    // An empty text passes containsOnly, hence the second test; "1.5" gives the fallback, not 1.
    if (! text.containsOnly ("-0123456789") || text.isEmpty())
        return fallback;
    return text.getIntValue();
}

std::string translatedReason (const char* text)
{
    return juce::translate (text).toStdString();
}

} // namespace sarnik
