#pragma once

// What the card of a drag out of the program says: the file's name and
// format, a line of facts (length, rate and depth of audio; tempo and length
// of MIDI) and a picture (the notes of MIDI, the waveform of audio), for an
// audio or other file, a ".mid" file, or a pattern whose MIDI file was just
// written. Read on the message thread when the drag starts.

#include "App/ProjectDetail/Pictures.h"
#include "Core/Analysis/Sound/WaveSummary.h"
#include "Core/Model/SoundingNote.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sarnik
{

struct DragPreview
{
    juce::String title;
    juce::String format;
    /** May be empty. */
    juce::String facts;
    NotePicture picture;
    std::vector<PeakRecord> peaks;
};

/** The extension in capitals ("MID" reads "MIDI"); empty without one. */
juce::String fileFormatLabel (const juce::File& file);

/** One decimal, a trailing ".0" dropped. */
juce::String bpmNumberText (double number);

/** The notes of every track that end and are not struck again before they end, at 960 ticks
    per quarter note, with the latest end. */
std::pair<std::vector<SoundingNote>, std::int64_t> readMidiFileNotes (const juce::MidiFile& midi);

/** "BPM" of a file with one usable tempo, then the length in seconds; empty without a tempo. */
juce::String midiFileFactsText (const juce::MidiFile& midi, std::int64_t latestEnd);

/** The tempo and the length at it; empty when the tempo is unknown or not above 0. */
juce::String clipFactsText (std::int64_t lengthTicks, std::optional<double> tempo);

/** Length, rate and depth from JUCE's readers; empty when none reads the file. */
juce::String audioFileFactsText (const juce::File& file);

DragPreview fileDragPreview (const juce::File& file, const std::vector<PeakRecord>* peaks);
DragPreview midiFileDragPreview (const juce::File& file);
DragPreview clipDragPreview (const juce::File& file, const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                             std::optional<double> tempo);

} // namespace sarnik
