#include "Core/Export/Writers/Ableton/AbletonXml.h"

#include "Core/Formats/NumberText.h"

namespace sarnik
{

juce::XmlElement* findXmlPath (juce::XmlElement* element, const char* path)
{
    const juce::StringArray steps = juce::StringArray::fromTokens (path, "/", "");
    for (const auto& step : steps)
    {
        if (element == nullptr)
            return nullptr;
        element = element->getChildByName (step);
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
    if (! text.containsOnly ("-0123456789") || text.isEmpty())
        return fallback;
    return text.getIntValue();
}

std::string translatedReason (const char* text)
{
    return juce::translate (text).toStdString();
}

} // namespace sarnik
