/*
 * Turns the note columns of a pattern track into "Note" elements with a start, a length and a
 * final key. The notes are built in two passes: the first collects the notes and OFFs of each
 * column with their times, the second ends each note at the next event of its column and applies
 * the transposition of its instrument. Those transpositions are worked out beforehand from the
 * instrument elements, whose layout depends on the document version. Notes whose key can't be
 * settled are left out and counted as findings.
 */
#include "Core/Readers/Renoise/RenoiseNotes.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// A note or an OFF in one note column. A key of -1 goes with an OFF, an instrument of -1 means
// that none is known, and a volume of -1 makes the note go out without a velocity.
struct ColumnEvent
{
    double time = 0.0;
    std::int32_t key = -1;
    std::int32_t instrument = -1;
    std::int32_t volume = -1;
    std::int32_t line = 0;
    bool off = false;
};

/** The Transpose of the first child of that name, with any fraction dropped. */
void addTranspose (const XmlNode* place, std::int64_t& sum, int& count)
{
    if (place == nullptr)
        return;
    if (const auto value = truncatedInt32 (childNumber (place, "Transpose")))
    {
        // A transposition of 0 isn't counted: 12 in one place and 0 in another is still a clear
        // 12, while 12 and -12 add up to 0 but count as two places.
        sum += *value;
        count += *value != 0 ? 1 : 0;
    }
}

bool hasChild (const XmlNode* node, std::string_view name)
{
    return xmlFirstChild (node, name) != nullptr;
}
} // namespace

void countRenoiseFinding (RenoiseFindingCounts& counts, const std::string& code, std::int64_t count)
{
    if (count > 0)
        counts[code] += count;
}

// Adds up the places that can transpose: the global properties for all versions, plus the plugin
// and MIDI parts as laid out from version 53 on or from 29 to 52. Below version 29 the global
// properties stand alone.
std::int32_t instrumentTranspose (const XmlNode& instrument, std::int32_t version, bool& phrase, bool& unclear)
{
    std::int64_t sum = 0;
    int count = 0;
    addTranspose (xmlFirstChild (&instrument, "GlobalProperties"), sum, count);
    if (version >= 53)
    {
        const auto* plugin = xmlFirstChild (&instrument, "PluginGenerator");
        // A plugin's transposition counts if it has a device; the MIDI part below needs a device
        // name.
        if (hasChild (plugin, "PluginDevice"))
            addTranspose (plugin, sum, count);
        const auto* midi = xmlFirstChild (&instrument, "MidiGenerator");
        if (const auto* device = childText (midi, "DeviceName"); device != nullptr && ! device->empty())
            addTranspose (midi, sum, count);
        if (const auto* phrases = xmlFirstChild (&instrument, "PhraseGenerator"))
        {
            const auto* mode = childText (phrases, "PlaybackMode");
            // The flag is written just in this branch; elsewhere the value the caller passed in
            // stays, which is why the caller must clear it.
            phrase = false;
            // Phrases count when playback isn't "Off" and at least one phrase has a non-empty line
            // list; a missing mode counts as off.
            if (mode != nullptr && *mode != "Off")
                for (const auto* item : xmlChildrenNamed (xmlFirstChild (phrases, "Phrases"), ""))
                    if (const auto* lines = xmlFirstChild (item, "Lines"); lines != nullptr && ! lines->children.empty())
                        phrase = true;
        }
    }
    else if (version >= 29)
    {
        const auto* plugin = xmlFirstChild (&instrument, "PluginProperties");
        if (hasChild (plugin, "PluginDevice"))
            addTranspose (plugin, sum, count);
        const auto* midi = xmlFirstChild (&instrument, "MidiOutputProperties");
        if (const auto* active = childText (midi, "IsActive"); active != nullptr && *active == "true")
            addTranspose (midi, sum, count);
    }
    unclear = count > 1;
    // The bound makes the 64-bit sum fit the return type and lets a caller add a key to it without
    // overflow.
    return (std::int32_t) std::clamp<std::int64_t> (sum, -1000000, 1000000);
}

// The table follows the order of the instrument elements, so a column's instrument number is the
// index into it.
RenoiseInstruments::RenoiseInstruments (const RenoiseSong& song)
{
    for (const auto* instrument : instrumentElements (song))
    {
        Transpose transpose;
        transpose.semitones = instrumentTranspose (*instrument, song.docVersion, transpose.phrase, transpose.unclear);
        any = any || transpose.semitones != 0 || transpose.phrase || transpose.unclear;
        transposes.push_back (transpose);
    }
}

std::int32_t noteKey (const std::string* text)
{
    if (text == nullptr || text->size() != 3)
        return -1;
    static const std::map<char, int> letters { { 'C', 0 }, { 'D', 2 }, { 'E', 4 }, { 'F', 5 },
                                               { 'G', 7 }, { 'A', 9 }, { 'B', 11 } };
    const auto letter = letters.find ((*text)[0]);
    const auto sign = (*text)[1];
    const auto octave = (*text)[2];
    if (letter == letters.end() || (sign != '-' && sign != '#') || octave < '0' || octave > '9')
        return -1;
    // Each letter takes a sharp, so E#4 gives 4 + 48 + 1 = 53, the same key as F-4. Results run
    // from 0 for C-0 to 120 for B#9.
    return letter->second + 12 * (octave - '0') + (sign == '#' ? 1 : 0);
}

std::vector<XmlNode> patternTrackNotes (const RenoiseSong& song, const RenoiseInstruments& instruments,
                                        const RenoiseLineTiming& lines, double endTime, double cutTime,
                                        const RenoisePatternTrack& patternTrack, RenoiseFindingCounts& findings,
                                        bool sceneMode, RenoiseColumnInstruments* columnInstruments)
{
    std::vector<XmlNode> notes;
    if (! lines.present() || patternTrack.track == nullptr || patternTrack.track->name != "PatternTrack"
        || patternTrack.aliasChain)
        return notes;
    // With no memory from the caller, remembered instruments last for this call; with one, they
    // carry on into the caller's next pattern.
    RenoiseColumnInstruments own;
    auto& remembered = columnInstruments != nullptr ? *columnInstruments : own;

    std::map<std::size_t, std::vector<ColumnEvent>> columns;
    for (const auto* line : patternTrack.lines)
    {
        const auto index = lineIndex (*line);
        // Lines before the one a break went on at never play.
        if (index < 0 || index < lines.firstLine)
            continue;
        const auto* noteColumns = xmlFirstChild (line, "NoteColumns");
        if (noteColumns == nullptr)
            continue;
        for (std::size_t c = 0; c < noteColumns->children.size(); ++c)
        {
            const auto* column = &noteColumns->children[c];
            const auto* noteText = childText (column, "Note");
            const auto key = noteKey (noteText);
            const bool off = noteText != nullptr && *noteText == "OFF";
            const auto given = columnHexValue (childText (column, "Instrument"));
            // An OFF that names an instrument leaves the memory alone; a real note with a number
            // changes it for later notes of the column.
            if (key >= 0 && given)
                remembered[c] = *given;
            if (key < 0 && ! off)
                continue;

            const auto delay = columnHexValue (childText (column, "Delay")).value_or (0);
            const auto lpb = lines.lpbAt (index);
            // A line of no lines per beat takes no time, and neither does its delay.
            const auto fraction = lineDelayFraction (delay, lineTickDelay (*line), lines.ticksPerLine);
            // The delay is a part of a line, so it is divided by the lines per beat: a delay of
            // 128 is half a line, and at 4 lines per beat that is 0.125 beats.
            const auto delayBeats = lpb > 0.0 ? fraction / lpb : 0.0;
            ColumnEvent event;
            event.time = lines.lineBeat (index) + delayBeats;
            event.key = key;
            event.off = off;
            event.line = index;
            if (given)
                event.instrument = *given;
            else if (const auto found = remembered.find (c); found != remembered.end())
                event.instrument = found->second;
            // An empty volume means full, 128. A value that can't be read or is above 128 leaves
            // -1.
            const auto* volume = childText (column, "Volume");
            if (volume == nullptr || volume->empty() || *volume == "..")
                event.volume = 128;
            else if (const auto value = columnHexValue (volume); value && *value <= 128)
                event.volume = *value;
            columns[c].push_back (event);
        }
    }

    for (auto& [c, events] : columns)
    {
        // Events at equal times, as on lines that take no time, keep the order in which they were
        // collected.
        std::stable_sort (events.begin(), events.end(),
                          [] (const ColumnEvent& a, const ColumnEvent& b) { return a.time < b.time; });
        for (std::size_t k = 0; k < events.size(); ++k)
        {
            const auto& event = events[k];
            if (event.off)
                continue;
            const bool last = k + 1 == events.size();
            // A note lasts until the next event of its column, be it a note or an OFF; the last
            // one lasts until the end time.
            const auto next = last ? endTime : events[k + 1].time;
            // Counted before the tests below, so it includes a last note that is then dropped.
            if (sceneMode && last)
                countRenoiseFinding (findings, "renoise_szene_notenende");
            // The cut shortens a note that crosses it: start 2, next event 3 and cut 2.5 give a
            // length of 0.5. Notes left without a positive length are dropped, such as one whose
            // successor starts at the same time.
            const auto end = std::min (cutTime, next);
            if (! (event.time < cutTime) || ! (event.time < endTime) || ! (event.time < end))
                continue;

            auto key = event.key;
            if (event.instrument >= 0 && (std::size_t) event.instrument < instruments.size())
            {
                const auto& transpose = instruments.of ((std::size_t) event.instrument);
                if (transpose.unclear)
                {
                    countRenoiseFinding (findings, "renoise_transposition_unklar");
                    continue;
                }
                if (transpose.phrase)
                {
                    countRenoiseFinding (findings, "renoise_phrasen_ausloeser");
                    continue;
                }
                key += transpose.semitones;
            }
            else if (instruments.size() > 0 && instruments.anyTransposes())
            {
                // With no known instrument the key is in doubt as soon as some instrument of the
                // song transposes. If none does, the written key stands and the note is kept.
                countRenoiseFinding (findings, "renoise_instrument_unbekannt");
                continue;
            }
            // Tested after the transposition: B-9 is 119, and 12 semitones more give 131, which is
            // dropped.
            if (key < 0 || key > 127)
            {
                countRenoiseFinding (findings, "renoise_tonhoehe_ausserhalb");
                continue;
            }

            XmlAttributes attributes { { "time", formatAttributeNumber (event.time) },
                                       { "duration", formatAttributeNumber (end - event.time) },
                                       { "key", std::to_string (key) },
                                       { "renoiseSourceColumn", std::to_string (c) },
                                       { "renoiseSourceRow", std::to_string (event.line) } };
            // A volume of 64 becomes a velocity of 0.5, and 128 becomes 1.
            if (event.volume >= 0)
                attributes.push_back ({ "vel", formatAttributeNumber (event.volume / 128.0) });
            notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
        }
    }
    return notes;
}

} // namespace sarnik
