/*
 * Sorts a player's reason into a problem and, where the user can act, a remedy. An empty reason
 * gives no report. Otherwise the first matching case wins: missing output, then the MIDI code,
 * then other codes, then free text, so the order of the tests matters.
 */
#include "App/Playback/PlayFailure.h"

#include "App/Playback/ArrangementCommands.h"

namespace sarnik
{
namespace
{
bool isOutputMissing (const juce::String& reason)
{
    // The arrangement's code, and the texts of the audio setup and of a player without one.
    return reason == "audio_device_required" || reason.startsWith ("No audio output") || reason.startsWith ("No audio setup");
}

bool isArrangementCode (const juce::String& reason)
{
    // A space, capital or digit marks the reason as a message. An empty string would pass too, so
    // playFailureReport turns it away first.
    return reason.containsOnly ("abcdefghijklmnopqrstuvwxyz_");
}

/** The players' reasons stay English where they are compared; they are translated when shown. */
juce::String playerReasonText (const juce::String& reason)
{
    // Only an exact match is translated; a reason with anything added comes back as it was given.
    for (const char* text : {"No MIDI output device is available", "The MIDI output device could not be opened",
                             "The built-in sound generator could not load its sounds",
                             "This system has no built-in sound generator Sarnik can use"})
        if (reason == text)
            return juce::translate (text);
    return reason;
}
} // namespace

juce::String PlayFailureReport::text() const
{
    return remedy.isEmpty() ? problem : problem + "\n" + remedy;
}

std::optional<PlayFailureReport> playFailureReport (const juce::String& reason)
{
    if (reason.isEmpty())
        return std::nullopt;
    // Must come before the code test: "audio_device_required" is itself made of code letters and
    // would otherwise get a report without a remedy.
    if (isOutputMissing (reason))
        return PlayFailureReport{juce::translate ("No audio output device is available"),
                                 juce::translate ("Connect or choose an audio output in the settings.")};
    if (reason == "midi_output_unavailable")
        return PlayFailureReport{arrangementReasonText (reason),
                                 juce::translate ("Choose another MIDI output in the settings.")};
    if (isArrangementCode (reason))
        return PlayFailureReport{arrangementReasonText (reason), {}};
    return PlayFailureReport{juce::translate ("This cannot play"), playerReasonText (reason)};
}

} // namespace sarnik
