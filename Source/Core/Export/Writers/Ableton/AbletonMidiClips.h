#pragma once

// The arrangement MIDI clips of one Live MIDI track: one `MidiClip` per MIDI
// section (and one for the notes outside every section), each a copy of the
// template's clip with its notes grouped into one `KeyTrack` per key. Every
// note Live cannot hold is reported on its own; nothing is dropped unsaid.

#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

/** A note Live can hold: finite start >= 0, finite length > 0 with a finite
    end, key 0..127, velocity 1..127, channel 0..15. */
bool isLiveNoteValid (const ExportNote& note);

/** Fills a copy of the clip prototype with the notes (times relative to start)
    and its start, end and loop values; counts written notes and reports refused ones. */
void writeAbletonNotes (juce::XmlElement& clip, const ExportTrack& track, const std::vector<const ExportNote*>& notes,
                        double start, double end, ProjectWriteResult& result);

class MidiClipWriter
{
public:
    /** The prototype is copied; clips go to the end of events. */
    MidiClipWriter (const juce::XmlElement& clipPrototype, const ExportTrack& track, const ExportTimeline& timeline,
                    juce::XmlElement& events, ProjectWriteResult& result);

    /** Appends one clip; a request without a usable range writes none and
        reports each of its notes. The colour ("#rrggbb", or empty for the
        template's) is shown by the nearest of Live's palette. */
    void writeClip (const std::vector<const ExportNote*>& notes, double start, double end, const juce::String& name,
                    int id, bool disabled, const std::string& colour);

    /** The clip requests of the whole track: one per MIDI section, then one for
        the notes in none; notes naming a section the track lacks are reported. */
    void writeTrackClips();

private:
    juce::XmlElement prototype;
    const ExportTrack& track;
    const ExportTimeline& timeline;
    juce::XmlElement& events;
    ProjectWriteResult& result;
};

} // namespace sarnik
