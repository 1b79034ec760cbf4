#pragma once

// What the user reads where they pressed Play when nothing could play: what went
// wrong and what to do about it. The players give either a reason code (the
// arrangement and scene previews) or the error text of the audio output (clips,
// samples, masters); both come out as the same words.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace sarnik
{

struct PlayFailureReport
{
    juce::String problem;
    /** What to do; empty when there is nothing the user can change. */
    juce::String remedy;

    /** The problem and the remedy on lines of their own. */
    juce::String text() const;
};

/** No value when the reason is empty (nothing failed). */
std::optional<PlayFailureReport> playFailureReport (const juce::String& reason);

/** Says a player's reason beside the control whose press played nothing. The window makes one
    for each press; the players' commands carry it to where the failure is known. */
using PlayFailureReporter = std::function<void (const juce::String& reason)>;

} // namespace sarnik
