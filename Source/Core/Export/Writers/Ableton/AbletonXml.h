#pragma once

// Small element functions every part of the Live set writer uses: paths of
// element names, the `Value` attribute Live keeps every setting in, and the
// number text of the set.

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

/** Live's start time, before the arrangement: an event there holds a parameter's value ahead of its first point. */
inline constexpr double liveStartTime = -63072000.0;

/** Follows a "/"-separated path of element names, taking the first child of
    each name; null as soon as a step is missing. */
juce::XmlElement* findXmlPath (juce::XmlElement* element, const char* path);

/** Sets the `Value` attribute of the element at the path; false when the path is missing. */
bool setXmlPathValue (juce::XmlElement* element, const char* path, const juce::String& text);

/** The plain decimal text of a number (no exponent); empty when it is not finite. */
juce::String liveNumberText (double value);

/** An element Live points at from envelopes: its name ends with "Target" or
    begins with "ControllerTargets.". */
bool isAutomationTargetTag (const juce::String& name);

/** The `Value` attribute as an integer; fallback when absent or not a whole number. */
int liveIntValue (const juce::XmlElement* element, int fallback);

/** A reason text of the program, through the translation table. */
std::string translatedReason (const char* text);

} // namespace sarnik
