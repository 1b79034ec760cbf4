#pragma once

// The TRACK blocks of a written REAPER project: name, volume, pan and mute,
// the folder and routing lines the project writer hands in, MIDI items with
// their event lists, the FX chain and audio items. Positions are seconds on
// the one tempo map of the writer call; MIDI events are ticks of 960 per
// quarter note from the item start. Whatever cannot be written becomes an
// omission of the result, and a changed name a notice.

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** What every track of one writer call shares. */
struct ReaperTrackContext
{
    const ExportTimeline& timeline;
    /** The timeline's tempo map, built once for the call. */
    const TempoMap& tempo;
    /** The folder of the written project, which sample paths are made relative to. */
    juce::File projectFolder;
    ProjectWriteResult& result;

    double secondsAt (double beat) const { return tempo.secondsAt (beat); }
};

/** Appends the TRACK block of the track; folderLine and routingLines are whole
    lines (with their line ends) or empty. */
void writeReaperTrack (std::string& out, const ExportTrack& track, ReaperTrackContext& context,
                       const std::string& folderLine, const std::string& routingLines);

/** The fields of a VOLPAN line of the track: volume (1 when absent), pan on
    REAPER's -1 to 1 (0 when absent), "-1 -1 1". */
std::string reaperVolPanText (const ExportTrack& track);

/** Appends the envelope blocks of the track's volume, pan and mute automation,
    their names after the prefix ("MASTER" for the master's); device lanes are
    the FX chain's. */
void writeReaperEnvelopes (std::string& out, const ExportTrack& track, ReaperTrackContext& context,
                           std::string_view prefix);

/** Appends one ITEM block of the notes from start to end (beats; a negative
    end is taken from the notes), or refuses it with one omission per note (one
    for an empty item): "MIDI section has an invalid position or length". */
void writeReaperMidiItem (std::string& out, const std::vector<const ExportNote*>& notes, double start, double end,
                          const std::string& name, const std::string& colour, bool muted, const std::string& trackName,
                          ReaperTrackContext& context);

/** Appends the SOURCE MIDI block of the notes from the item start (beats);
    writtenNotes grows by one per note written, and end (when given) is set to
    the last note-off in beats. A note that cannot be written is one omission
    with the track's name. */
void writeReaperMidiSource (std::string& out, const std::vector<const ExportNote*>& notes, std::int32_t& writtenNotes,
                            double* end, double itemStart, bool itemMuted, const std::string& trackName,
                            ExportOmissions& omissions);

/** The note can be written: finite start of at least 0, finite length above 0
    and a finite end, key 0..127, velocity 1..127, channel 0..15. */
bool isWritableReaperNote (const ExportNote& note);

/** A mixer channel as a track without content: name, id, colour, mute, volume,
    pan and destination taken over. */
ExportTrack exportChannelAsTrack (const ProjectChannel& channel);

/** The omission reasons of the MIDI items and the notes. */
inline constexpr const char* reaperInvalidNoteReason = "Note has an invalid position, pitch, length or velocity";
inline constexpr const char* reaperMissingSectionReason = "Note refers to a missing MIDI section";
inline constexpr const char* reaperInvalidSectionReason = "MIDI section has an invalid position or length";

} // namespace sarnik
