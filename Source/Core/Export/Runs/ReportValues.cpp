#include "Core/Export/Runs/ReportValues.h"

#include "Core/Platform/SafeFileName.h"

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

// A control breaks the line for some reader (U+0085 and U+2028 as a line feed does) or shows the
// line in another order than it has (the bidirectional controls); the tab separates columns.
bool breaksReportLine (juce::juce_wchar c)
{
    return c != '\t' && isNameControl ((std::uint32_t) c);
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
        clean = ! breaksReportLine (*p);
    if (clean)
        return containsText (text, " | ") ? withoutSeparator (text, " | ") : text;
    juce::String cleaned;
    cleaned.preallocateBytes (text.getNumBytesAsUTF8());
    for (const auto c : text)
        cleaned += breaksReportLine (c) ? juce::juce_wchar (' ') : c;
    return withoutSeparator (cleaned, " | ");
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
