/*
 * Builds the card shown while a file or pattern is dragged out. A ".mid" file is parsed into notes
 * at 960 ticks per quarter, and the latest note end then sets both the picture's width and the
 * length in seconds. Other files are opened with JUCE's audio readers for their facts and take
 * their waveform from the caller, while a clip brings its own notes and length, so its file only
 * lends its name. When reading fails, the card still carries title and format.
 */
#include "App/FilterStudio/StudioDragPreview.h"

#include "Core/Analysis/Music/MusicalTime.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace sarnik
{

namespace
{
constexpr const char* gap = "  ";

/** The scaled tick, rounded half away from zero; none when not finite, negative or too large. */
std::optional<std::int64_t> scaledTick (double ticks, int perQuarter)
{
    // At 480 ticks per quarter, tick 120 becomes 240. The upper limit is 2^63 as a double, the
    // first value the cast to 64 bits could not hold.
    const double scaled = std::round (ticks * 960.0 / perQuarter);
    if (!std::isfinite (scaled) || scaled < 0.0 || scaled >= 9.2233720368547758e18)
        return std::nullopt;
    return (std::int64_t) scaled;
}

NotePicture pictureOfNotes (const std::vector<SoundingNote>& notes, std::int64_t length)
{
    if (notes.empty() || length <= 0)
        return {};
    return buildNotePicture (soundingNotesPicture (notes, length));
}
} // namespace

juce::String fileFormatLabel (const juce::File& file)
{
    // Only the part after the last dot counts: "kick.01.wav" gives "WAV". A name ending in a dot
    // gives an empty label.
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    if (dot < 0)
        return {};
    auto label = name.substring (dot).trimCharactersAtStart (".").toUpperCase();
    return label == "MID" ? juce::String ("MIDI") : label;
}

juce::String bpmNumberText (double number)
{
    // Rounding comes before the ".0" is dropped, so 127.96 turns into "128.0" and then "128".
    // Seconds and kHz go through here too.
    auto text = juce::String (number, 1);
    if (text.endsWith (".0"))
        text = text.dropLastCharacters (2);
    return text;
}

std::pair<std::vector<SoundingNote>, std::int64_t> readMidiFileNotes (const juce::MidiFile& midi)
{
    // JUCE gives a negative time format for files timed in SMPTE frames; these have no quarter
    // note to scale by.
    const int perQuarter = midi.getTimeFormat();
    if (perQuarter <= 0)
        return {};
    struct Event
    {
        double time;
        bool on;
        int channel, key, velocity;
    };
    // All tracks go into one list, so notes are paired by channel and key across tracks.
    std::vector<Event> events;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
        {
            const auto& m = holder->message;
            const double time = m.getTimeStamp();
            // Passing true lets note-ons of velocity 0 through both tests; everything but notes is
            // skipped. The event is then stored with isNoteOn (false), which makes velocity 0 the
            // end of a note, as MIDI defines it.
            if (!std::isfinite (time) || time < 0.0 || !(m.isNoteOn (true) || m.isNoteOff (true)))
                continue;
            events.push_back ({time, m.isNoteOn (false), m.getChannel(), m.getNoteNumber(), m.getVelocity()});
        }
    // At equal times ends go before starts. A key released and struck again on the same tick thus
    // closes its first note instead of counting as an overlap.
    std::stable_sort (events.begin(), events.end(),
                      [] (const Event& a, const Event& b)
                      {
                          if (a.time != b.time)
                              return a.time < b.time;
                          return !a.on && b.on;
                      });
    struct Open
    {
        double start = 0, end = 0;
        int key = 0, velocity = 0;
        bool overlapping = false, ended = false;
    };
    std::vector<Open> notes;
    // The latest unfinished note of each channel and key, held as an index because notes may move
    // in memory as it grows.
    std::map<std::pair<int, int>, std::size_t> open;
    for (const auto& e : events)
    {
        const auto slot = std::make_pair (e.channel, e.key);
        if (e.on)
        {
            notes.push_back ({e.time, 0.0, e.key, e.velocity, false, false});
            // Which end belongs to which strike is unclear here, so both notes are marked and
            // later dropped. With strikes at 0 and 240 and ends at 480 and 600, the first end
            // closes the second strike and the last end finds nothing open.
            if (const auto found = open.find (slot); found != open.end())
            {
                notes[found->second].overlapping = true;
                notes.back().overlapping = true;
            }
            open[slot] = notes.size() - 1;
        }
        else if (const auto found = open.find (slot); found != open.end())
        {
            notes[found->second].end = e.time;
            notes[found->second].ended = true;
            open.erase (found);
        }
    }
    std::vector<SoundingNote> result;
    std::int64_t latest = 0;
    for (const auto& n : notes)
    {
        if (n.overlapping || !n.ended || !(n.start < n.end))
            continue;
        // Rounding can make a very short note vanish: at 9600 ticks per quarter, 0 to 1 scales to
        // 0 to 0, and the note is dropped.
        const auto start = scaledTick (n.start, perQuarter), end = scaledTick (n.end, perQuarter);
        if (!start.has_value() || !end.has_value() || *start >= *end)
            continue;
        SoundingNote note;
        note.time = *start;
        note.key = n.key;
        note.duration = *end - *start;
        // Velocity is stored as text on a scale of 0 to 1: 100 becomes "0.787402".
        note.vel = juce::String::formatted ("%f", n.velocity / 127.0).toStdString();
        result.push_back (std::move (note));
        // Only kept notes extend the length, so a dropped note at the end does not widen the
        // picture.
        latest = std::max (latest, *end);
    }
    return {std::move (result), latest};
}

juce::String midiFileFactsText (const juce::MidiFile& midi, std::int64_t latestEnd)
{
    juce::MidiMessageSequence tempos;
    midi.findAllTempoEvents (tempos);
    if (tempos.getNumEvents() == 0 || latestEnd <= 0)
        return {};
    juce::MidiMessageSequence kept;
    int count = 0;
    double bpm = 0.0;
    for (const auto* holder : tempos)
    {
        // Tempo events without a positive, finite length are left out of both the count and the
        // timing below. 0.5 seconds per quarter gives 120 BPM.
        const double secondsPerQuarter = holder->message.getTempoSecondsPerQuarterNote();
        if (!std::isfinite (secondsPerQuarter) || secondsPerQuarter <= 0.0)
            continue;
        kept.addEvent (holder->message);
        ++count;
        bpm = 60.0 / secondsPerQuarter;
    }
    if (count == 0)
        return {};
    const int perQuarter = midi.getTimeFormat();
    // A small stand-alone file lets JUCE convert the end through every tempo change: track 0 holds
    // the tempos, track 1 a single note-off at the end, whose time is read back in seconds. For
    // latestEnd 1920 at 480 ticks per quarter that event sits at tick 960, which is 1 second at
    // 120 BPM.
    juce::MidiFile timing;
    timing.setTicksPerQuarterNote (perQuarter);
    timing.addTrack (kept);
    juce::MidiMessageSequence end;
    end.addEvent (juce::MidiMessage::noteOff (1, 60), (double) perQuarter * (double) latestEnd / 960.0);
    timing.addTrack (end);
    timing.convertTimestampTicksToSeconds();
    const double seconds = timing.getTrack (1)->getEventPointer (0)->message.getTimeStamp();

    juce::String text;
    // With several tempo events no single number would be true, so only the length is shown.
    if (count == 1 && std::isfinite (bpm) && bpm > 0.0)
        text = bpmNumberText (bpm) + " BPM";
    if (std::isfinite (seconds) && seconds >= 0.0)
        text += (text.isEmpty() ? "" : gap) + bpmNumberText (seconds) + " s";
    return text;
}

juce::String clipFactsText (std::int64_t lengthTicks, std::optional<double> tempo)
{
    if (!tempo.has_value() || !std::isfinite (*tempo) || *tempo <= 0.0)
        return {};
    auto text = bpmNumberText (*tempo) + " BPM";
    // The length may be refused or unusable; the tempo then stands alone.
    const auto seconds = ticksToSeconds (lengthTicks, juce::String::formatted ("%.6f", *tempo).toStdString());
    if (seconds.known && std::isfinite (seconds.value) && seconds.value >= 0.0)
        text += gap + bpmNumberText (seconds.value) + " s";
    return text;
}

juce::String audioFileFactsText (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The reader belongs to the caller, hence the unique_ptr.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    const double rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    juce::String text;
    if (rate > 0 && length > 0)
        text = bpmNumberText ((double) length / rate) + " s";
    if (rate > 0)
    {
        if (text.isNotEmpty())
            text += gap;
        // 44100 reads "44.1 kHz" and 48000 reads "48 kHz"; rates under 1000 stay in Hz.
        text += rate >= 1000 ? bpmNumberText (rate / 1000.0) + " kHz" : juce::String (rate) + " Hz";
    }
    if (reader->bitsPerSample != 0)
        text += (text.isEmpty() ? "" : gap) + juce::String ((int) reader->bitsPerSample) + " bit";
    return text;
}

DragPreview midiFileDragPreview (const juce::File& file)
{
    DragPreview card;
    // Title and format are set before the file is read, so the early return below still hands back
    // a usable card.
    card.title = file.getFileName();
    card.format = fileFormatLabel (file);
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // With false, JUCE does not add note-offs of its own, so readMidiFileNotes pairs just the
    // events the file holds.
    if (!in.openedOk() || !midi.readFrom (in, false) || midi.getTimeFormat() <= 0)
        return card;
    const auto [notes, latest] = readMidiFileNotes (midi);
    card.picture = pictureOfNotes (notes, latest);
    card.facts = midiFileFactsText (midi, latest);
    return card;
}

DragPreview fileDragPreview (const juce::File& file, const std::vector<PeakRecord>* peaks)
{
    if (file.getFileName().endsWithIgnoreCase (".mid"))
        return midiFileDragPreview (file);
    DragPreview card;
    card.title = file.getFileName();
    card.format = fileFormatLabel (file);
    card.facts = audioFileFactsText (file);
    // The peaks are copied, so the card does not depend on the caller's list afterwards. Null
    // leaves the waveform empty.
    if (peaks != nullptr)
        card.peaks = *peaks;
    return card;
}

DragPreview clipDragPreview (const juce::File& file, const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                             std::optional<double> tempo)
{
    DragPreview card;
    card.title = file.getFileName();
    card.format = fileFormatLabel (file);
    // The notes and lengthTicks must share one tick scale, since the length is the width the notes
    // are drawn against.
    card.picture = pictureOfNotes (notes, lengthTicks);
    card.facts = clipFactsText (lengthTicks, tempo);
    return card;
}

} // namespace sarnik
