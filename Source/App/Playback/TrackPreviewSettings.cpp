/*
 * Turns the preview state of an arrangement track into what is saved and shown: a sparse settings
 * row, an instrument guess from the track's name, and the label and tooltip of an automatic
 * choice. The functions share no state. The two instrument types number their kinds differently:
 * in LaneInstrument 1 is drums and 2 a program, in ArrangementAutoInstrument 1 is a program and 2
 * drums.
 */
#include "App/Playback/TrackPreviewSettings.h"

#include "Core/Analysis/Music/InstrumentGuess.h"
#include "Core/Model/GeneralMidi.h"

namespace sarnik
{

TrackSettings trackSettingsRow (const std::string& trackDawId, const LaneValues& lane, bool projectMuted,
                                const LaneInstrument& instrument)
{
    TrackSettings row;
    row.trackDawId = juce::String (trackDawId);
    if (lane.volume < 1.0f)
        row.volume = lane.volume;
    // Works in both directions: with the project muted and the lane audible, the row holds muted =
    // false.
    if (lane.muted != projectMuted)
        row.muted = lane.muted;
    if (lane.solo)
        row.solo = true;
    if (instrument.kind == 1)
        row.instrumentKind = juce::String ("drums");
    else if (instrument.kind == 2)
    {
        row.instrumentKind = juce::String ("program");
        row.instrumentProgram = instrument.program;
    }
    return row;
}

LaneInstrument guessedInstrumentChoice (const ArrangementLane& lane)
{
    LaneInstrument choice;
    const auto guess = guessTrackRoleFromNames ({}, lane.name.toStdString());
    // The guess has its own fields, which trackSettingsRow does not read, so it does not enter the
    // saved row.
    choice.guessedKind = guess.kind;
    choice.guessedProgram = guess.program;
    return choice;
}

std::pair<juce::String, juce::String> autoInstrumentTexts (const sarnik::ArrangementAutoInstrument& chosen)
{
    juce::String label;
    if (chosen.kind == 2)
        label = juce::translate ("Drums");
    else if (chosen.kind == 1)
        label = juce::String (std::string (generalMidiProgramName (chosen.program)));
    else if (chosen.kind == 3)
        label = juce::translate ("Mixed");
    // Covers kind 0 and also a program whose name comes back empty.
    if (label.isEmpty())
        label = juce::translate ("Auto");
    juce::String tooltip;
    if (chosen.kind == 3)
        tooltip = juce::translate ("Auto: several instruments, chosen from the track name and notes");
    else if (chosen.kind != 0)
        tooltip = juce::translate ("Auto: NAME, chosen from the track name and notes").replace ("NAME", label);
    return { label, tooltip };
}

} // namespace sarnik
