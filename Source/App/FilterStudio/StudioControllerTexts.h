#pragma once

// The small texts both halves of the studio controller build with; not for other files.

#include "App/FilterStudio/StudioTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Formats/NumberText.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace sarnik::studiocontroller
{
inline const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");

inline void logStudio (const juce::String& text)
{
    juce::Logger::writeToLog ("Filter studio | " + text);
}

inline juce::String tr (const char* text)
{
    return juce::translate (text);
}

inline juce::String withCount (const char* text, std::int64_t count)
{
    return interfaceCountedText (juce::translate (text), count);
}

inline juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

/** A known fact's text; an unknown one's with the reasons after its first line in brackets. */
inline juce::String factText (const DetailFact& fact)
{
    if (fact.known)
        return fact.value;
    const auto detail = fact.tooltip.fromFirstOccurrenceOf ("\n", false, false);
    if (detail.isEmpty())
        return fact.value;
    return fact.value + " (" + detail.replace ("\n", "; ") + ")";
}

inline std::optional<std::int32_t> originOf (const std::optional<ValueOrigin>& origin)
{
    if (!origin.has_value())
        return std::nullopt;
    return originCode (*origin);
}

/** How many projects, as the tiles say it. */
inline juce::String projectsText (std::int64_t count)
{
    return count == 1 ? tr ("1 project") : withCount ("COUNT projects", count);
}
} // namespace sarnik::studiocontroller
