#include "Core/Export/Runs/ReportValues.h"

#include "Core/Export/ExportTimelineBuild.h"

namespace sarnik
{

namespace
{
// Replaced until none is left: " | | " would otherwise leave one behind.
juce::String withoutSeparator (juce::String text, const char* separator)
{
    while (text.contains (separator))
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
    if (clean && ! text.contains (" | "))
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
