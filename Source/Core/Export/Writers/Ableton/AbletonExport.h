#pragma once

// The Ableton Live set writer: the export timeline of one project into a
// gzip-compressed Live 10 set (.als). It never builds Live XML from nothing:
// it parses the built-in template, rewrites tempo, time signature, tracks and
// locators, renumbers the ids and writes the file under a hidden name
// first. Items Live cannot hold become omissions; only a bad plan, a template
// without the structure it needs or a failed write end it with an error.

#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik
{

struct LiveTimeSignature
{
    int numerator = 4;
    int denominator = 4;
    bool valid = false;
    /** Both numbers were halved to fit. */
    bool rewritten = false;
};

/** The signature as Live holds it (numerator 1..99, denominator 1, 2, 4, 8 or
    16), halving both while the denominator is above 16 and both are even;
    4/4 and not valid when it cannot fit. */
LiveTimeSignature liveTimeSignature (int numerator, int denominator);

/** What the export does before the writer: replaces the timeline's start
    signature by its Live fit and says so in the timeline's notices when it
    had to rewrite it or fall back to 4/4. */
void applyLiveTimeSignature (ExportTimeline& timeline);

/** Writes the set to target (the full path of the .als) from the template
    text (abletonExportTemplate()). The timeline is only read. */
ProjectWriteResult writeAbletonExport (const ExportTimeline& timeline, const juce::File& target,
                                       std::string_view templateText);

/** The text gzipped at level 1 and put in place by writeFileIntoPlace; false,
    with the earlier target whole and no hidden file left behind, when that fails. */
bool writeGzipXmlFile (const juce::String& text, const juce::File& target);

/** The same for the texts one after the other. */
bool writeGzipXmlFile (std::initializer_list<std::string_view> parts, const juce::File& target);

/** The text of `FloatEvent` elements with ids from 0, each a (time, value)
    pair, laid out as XmlElement's default text format lays out children
    indented by `indent` spaces: the first without its indent, the others each
    on a line of its own. */
std::string liveFloatEventsText (const std::vector<std::pair<double, double>>& events, std::size_t indent);

/** Appends a `Locator` per usable marker with ids from `NextPointeeId` on;
    false when the set has no locator list or no positive `NextPointeeId`. */
bool writeAbletonLocators (juce::XmlElement& liveSet, const ExportTimeline& timeline, ProjectWriteResult& result);

/** Gives every target id of the set anew, in document order from `NextPointeeId`,
    and points every `PointeeId` at its target's new id. */
bool renumberPointeeIds (juce::XmlElement& liveSet);

/** The `Automation/Events` of the first envelope pointing at targetId, emptied,
    when it held at least one eventName; else null. */
juce::XmlElement* findAutomationEvents (juce::XmlElement* envelopes, const juce::String& targetId,
                                        const char* eventName);

/** findAutomationEvents for the parameter's `AutomationTarget`. */
juce::XmlElement* findParameterEnvelopeEvents (juce::XmlElement* parameter, juce::XmlElement* envelopes,
                                               const char* eventName);

} // namespace sarnik
