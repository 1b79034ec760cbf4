#include "Core/Export/Runs/ReportValues.h"

#include "Core/Export/ExportTimelineBuild.h"

#include <cstring>

namespace sarnik
{

namespace
{
// A byte search: a report checks every value of every line, and
// juce::String::contains decodes each character on the way.
bool containsText (const juce::String& text, const char* part)
{
    return std::strstr (text.toRawUTF8(), part) != nullptr;
}

// Replaced until none is left: " | | " would otherwise leave one behind.
juce::String withoutSeparator (juce::String text, const char* separator)
{
    while (containsText (text, separator))
        text = text.replace (separator, " - ");
    return text;
}
} // namespace

juce::String reportValue (const juce::String& text)
{
    // Most values need nothing: a report of many lines is not to copy each twice.
    bool clean = true;
    for (auto p = text.getCharPointer(); clean && ! p.isEmpty(); ++p)
        clean = *p >= 32 || *p == '\t';
    if (clean && ! containsText (text, " | "))
        return text;
    auto bytes = text.toStdString();
    replaceControlChars (bytes);
    return withoutSeparator (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()), " | ");
}

juce::String reportLocationValue (const juce::String& text)
{
    return withoutSeparator (reportValue (text), " @ ");
}

juce::String reportLineStartValue (const juce::String& text)
{
    return reportValue (text).trimStart();
}

} // namespace sarnik
