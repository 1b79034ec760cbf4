#pragma once

// The small outlined badge that names a plugin format ("VST3", "CLAP", ...),
// painted the same way by the plugin sheet, the export instrument list and a
// project's plugins tab.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{

/** How a badge looks; the defaults are the plugin sheet's badge. */
struct FormatBadgeStyle
{
    float fontHeight = 9.0f;
    bool bold = false;
    float corner = 3.0f;
    /** A dashed outline (3 on, 2 off) instead of a solid one. */
    bool dashed = false;
    juce::Colour outline { 0xff454b56 };
    juce::Colour text { 0xffb4b9c0 };
};

/** 0 for an empty text (no badge), else the text's width in the badge font rounded
    to the nearest pixel plus 10: the badge's full width. */
int formatBadgeWidth (const juce::String& format);

/** The 1 px outline along `outline` (a pixel grid rectangle moved in by half a
    pixel) and the text centred in `textArea` on one line. */
void paintFormatBadge (juce::Graphics& g, juce::Rectangle<float> outline, juce::Rectangle<int> textArea,
                       const juce::String& format, const FormatBadgeStyle& style = {});

} // namespace sarnik
