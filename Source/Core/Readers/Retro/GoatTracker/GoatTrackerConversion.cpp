/*
 * Plays each subtune's orderlists, one per voice, through the song's patterns and writes the
 * resulting notes as project XML. A first pass measures the voices, a second walks them into
 * events up to the longest measured length, and each note then lasts until the next event of its
 * voice. The finding counts and the note budget are shared by all subtunes, so earlier subtunes
 * use up the cap first. Every subtune is collected before any XML is built, because a voice gets
 * its track from a note in whichever subtune has one.
 */
#include "Core/Readers/Retro/GoatTracker/GoatTrackerConversion.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// Ends walks in which time stands still. A voice holding only the end mark with restart 0 jumps to
// itself without adding a row, so it would never reach a length set by another voice.
constexpr int maxOrderlistSteps = 100000;

// Four rows make a beat, so 6 rows give "1.5".
std::string beats (std::uint64_t rows)
{
    return retroNumberText ((double) rows * 0.25);
}

/** The entries of an orderlist, without its restart byte. */
std::size_t entryCount (const std::vector<std::uint8_t>& list)
{
    return list.empty() ? 0 : list.size() - 1;
}

// Counts the rows of one pass up to the end mark, without following the restart. A repeat entry
// applies to the next pattern only: 0xD3 stands for 4 plays, so in front of a pattern of 32 rows
// it adds 128.
std::uint64_t voiceLength (const GoatTrackerSong& song, const std::vector<std::uint8_t>& list)
{
    std::uint64_t sum = 0;
    std::uint64_t repeat = 1;
    for (std::size_t i = 0; i < entryCount (list); ++i)
    {
        const auto entry = list[i];
        if (entry == 0xFF)
            break;
        if (entry >= 0xE0)
            continue;
        if (entry >= 0xD0)
        {
            repeat = entry - 0xCFu;
            continue;
        }
        // Measuring ends at an entry that names no pattern; rows behind it do not count towards
        // the length.
        if (entry >= song.patterns.size())
            break;
        sum += song.patterns[entry].size() * repeat;
        repeat = 1;
    }
    return sum;
}

// The clip starts at 0 and lasts for the length passed in, which is the whole subtune's, so the
// clips of one subtune are equally long even where a voice falls silent early.
XmlNode voiceClip (std::uint64_t length, std::vector<XmlNode> notes)
{
    std::vector<XmlNode> notesElement;
    notesElement.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", { { "time", "0" }, { "duration", beats (length) } }, std::move (notesElement));
}
} // namespace

// Tracks, arrangement lanes and scene slots all take their voice id from here, which is what makes
// their references match.
std::string goatTrackerVoiceId (std::size_t voice)
{
    return "goattracker_voice_" + std::to_string (voice + 1);
}

// Each voice is walked up to the longest single pass among them, so a shorter voice jumps to its
// restart and plays on. With passes of 64 and 128 rows and a restart at 0, the shorter voice is
// heard twice.
SubtuneEvents collectSubtuneEvents (const GoatTrackerSong& song,
                                    const std::vector<std::vector<std::uint8_t>>& orderlists,
                                    RetroFindingCounts& counts, RetroNoteBudget& budget)
{
    SubtuneEvents subtune;
    std::uint64_t length = 0;
    for (const auto& list : orderlists)
        length = std::max (length, voiceLength (song, list));

    std::uint64_t longest = 0;
    for (const auto& list : orderlists)
    {
        // The reference stays valid for this round only; the next emplace_back may move the lists.
        auto& events = subtune.voices.emplace_back();
        const auto entries = entryCount (list);
        std::size_t position = 0;
        std::uint64_t time = 0;
        int transposition = 0;
        std::uint64_t repeat = 1;
        int steps = 0;

        const auto visitRow = [&] (const GoatTrackerRow& row, std::uint64_t rowTime)
        {
            const auto note = row[0];
            const auto command = row[2];
            if (note >= 0x60 && note <= 0xBC)
            {
                // Byte 0x60 gives key 12 and 0xBC gives key 104 before transposition; shifted by
                // -16, 0x60 would be -4 and is counted instead of written. A note with command 3
                // starts no event, so the note before it sounds on. That test stands before
                // take(), which keeps such a note from using up the budget.
                const int pitch = note - 84 + transposition;
                if (pitch < 0 || pitch > 127)
                    counts.add ("goattracker_tonhoehe_unlesbar", 1);
                else if (command != 3 && budget.take())
                    events.push_back ({ rowTime, pitch, 0 });
            }
            else if (note == 0xBE)
            {
                // A kept key-off takes a place in the budget like a note, so the cap bounds all
                // stored events. A refused one is not counted, as no note is lost with it.
                if (budget.take (false))
                    events.push_back ({ rowTime, 0, 1 });
            }
            else if (note != 0x00 && note != 0xBD && note != 0xBF)
                counts.add ("goattracker_toncode_unbekannt", 1);

            // These counts follow the rows as played, whatever the note byte: a command in a
            // pattern played four times counts four times.
            if (command == 0x0F)
                counts.add ("goattracker_tempo_befehle", 1);
            if (command == 0x0E && row[3] != 0)
                counts.add ("goattracker_funktempo_befehle", 1);
            if (command >= 1 && command <= 3)
                counts.add ("goattracker_portamento_befehle", 1);
            if (note == 0xBF)
                counts.add ("goattracker_keyon_befehle", 1);
        };

        // The position test also covers lists without entries and a restart that points behind the
        // entries.
        while (time < length && steps < maxOrderlistSteps && position < entries)
        {
            ++steps;
            const auto entry = list[position];
            if (entry == 0xFF)
            {
                // The byte behind the entries is the restart position. Transposition and a pending
                // repeat are not reset by the jump.
                position = list[entries];
                continue;
            }
            ++position;
            // 0xF0 means no shift, 0xF3 three semitones up, 0xEE two down. The value replaces the
            // one before it and holds until the next such entry.
            if (entry >= 0xE0)
                transposition = entry - 0xF0;
            else if (entry >= 0xD0)
                repeat = entry - 0xCFu;
            else if (entry < song.patterns.size())
            {
                const auto& rows = song.patterns[entry];
                // Both loops test the length, so the last pattern is cut where the subtune ends:
                // at time 96 of 100 only four more rows are visited. Time moves on after a whole
                // pass, which is why the rows inside are placed at time plus visited.
                for (std::uint64_t play = 0; play < repeat && time < length; ++play)
                {
                    std::uint64_t visited = 0;
                    for (const auto& row : rows)
                    {
                        if (time + visited >= length)
                            break;
                        visitRow (row, time + visited);
                        ++visited;
                    }
                    time += visited;
                }
                // The repeat is spent on one pattern, as in voiceLength; the two must agree or the
                // measured length no longer fits the walk.
                repeat = 1;
            }
            else
                counts.set ("goattracker_orderliste_unlesbar", 1);
        }
        // The length comes from what the walks reached, so it falls below the measured one when
        // all of them stop early.
        longest = std::max (longest, time);
    }
    subtune.length = longest;
    return subtune;
}

// A key-off makes no element but ends the note before it. Starts at rows 0 and 8 with a key-off at
// 12 give notes of 8 and 4 rows, that is 2 beats and 1 beat. Each call counts the key-offs again,
// so a voice should pass through here once.
std::vector<XmlNode> goatTrackerVoiceNotes (const std::vector<GoatTrackerEvent>& events, std::uint64_t length,
                                            RetroFindingCounts& counts)
{
    std::vector<XmlNode> notes;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        const auto& event = events[i];
        if (event.kind == 1)
        {
            counts.add ("goattracker_keyoff_befehle", 1);
            continue;
        }
        const auto end = i + 1 < events.size() ? events[i + 1].time : length;
        // Times are unsigned, so the difference is formed only when the end lies later; otherwise
        // the note gets one row.
        const auto rows = end > event.time ? end - event.time : 1;
        notes.push_back (makeXmlNode ("Note",
                                      { { "time", beats (event.time) },
                                        { "duration", beats (rows) },
                                        { "key", std::to_string (event.pitch) },
                                        { "vel", "1" } },
                                      {}));
    }
    return notes;
}

XmlNode goatTrackerSubtuneScene (const SubtuneEvents& subtune, std::size_t index, RetroFindingCounts& counts)
{
    // The id counts from 0 and the name from 1: index 1 gives "goattracker_scene_1" and "Subtune
    // 2".
    const auto sceneId = "goattracker_scene_" + std::to_string (index);
    const auto name = "Subtune " + std::to_string (index + 1);
    std::vector<XmlNode> slots;
    for (std::size_t voice = 0; voice < subtune.voices.size(); ++voice)
    {
        auto notes = goatTrackerVoiceNotes (subtune.voices[voice], subtune.length, counts);
        // A voice without notes gets no slot, while the others keep their own number, so each slot
        // still points to the track of its voice.
        if (notes.empty())
            continue;
        std::vector<XmlNode> clip;
        clip.push_back (voiceClip (subtune.length, std::move (notes)));
        slots.push_back (makeXmlNode ("ClipSlot",
                                      { { "id", sceneId + "_" + std::to_string (voice) },
                                        { "track", goatTrackerVoiceId (voice) },
                                        { "name", name } },
                                      std::move (clip)));
    }
    std::vector<XmlNode> lanes;
    lanes.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
    return makeXmlNode ("Scene", { { "id", sceneId }, { "name", name } }, std::move (lanes));
}

GoatTrackerConversion GoatTrackerSongToProject (const GoatTrackerSong& song)
{
    // Returned without a document when there are no subtunes or no notes; retroConverted then
    // turns that into the caller's error text.
    GoatTrackerConversion result;
    if (song.subtunes.empty())
        return result;

    RetroFindingCounts counts;
    RetroNoteBudget budget;
    std::vector<SubtuneEvents> subtunes;
    for (const auto& orderlists : song.subtunes)
        subtunes.push_back (collectSubtuneEvents (song, orderlists, counts, budget));

    std::vector<XmlNode> tracks;
    for (std::size_t voice = 0; voice < subtunes.front().voices.size(); ++voice)
    {
        // All subtunes are searched because scenes refer to these tracks as well as the
        // arrangement. A voice with nothing but key-offs gets none.
        const bool hasNote = std::any_of (subtunes.begin(), subtunes.end(), [voice] (const SubtuneEvents& subtune)
        {
            return voice < subtune.voices.size()
                   && std::any_of (subtune.voices[voice].begin(), subtune.voices[voice].end(),
                                   [] (const GoatTrackerEvent& event) { return event.kind == 0; });
        });
        if (hasNote)
            tracks.push_back (makeXmlNode ("Track",
                                           { { "id", goatTrackerVoiceId (voice) },
                                             { "name", "SID " + std::to_string (voice + 1) },
                                             { "contentType", "notes" } },
                                           {}));
    }

    const auto& first = subtunes.front();
    std::vector<XmlNode> lanes;
    for (std::size_t voice = 0; voice < first.voices.size(); ++voice)
    {
        auto notes = goatTrackerVoiceNotes (first.voices[voice], first.length, counts);
        if (notes.empty())
            continue;
        std::vector<XmlNode> clip;
        clip.push_back (voiceClip (first.length, std::move (notes)));
        lanes.push_back (makeXmlNode ("Clips", { { "track", goatTrackerVoiceId (voice) } }, std::move (clip)));
    }
    // A song often opens with a silent "music off" subtune and keeps its music in the later ones:
    // only a song without any note has nothing to show.
    if (tracks.empty())
        return result;
    if (lanes.empty())
        counts.add ("goattracker_erster_subtune_still", 1);

    std::vector<XmlNode> scenes;
    // Starts at 1, since subtune 0 is already the arrangement.
    for (std::size_t index = 1; index < subtunes.size(); ++index)
        scenes.push_back (goatTrackerSubtuneScene (subtunes[index], index, counts));

    counts.add ("goattracker_tempo_unbekannt", 1);
    counts.add ("goattracker_taktart_unbekannt", 1);
    counts.add ("goattracker_takte_unbekannt", 1);
    counts.add ("goattracker_noten_gekappt", budget.droppedNotes());

    // A silent first subtune leaves the arrangement out; there is a scene for each subtune past the first.
    result.document = retroProjectDocument ("GoatTracker", song.identifier, {}, std::move (tracks), std::move (lanes),
                                            std::move (scenes));
    // Taken last because building the lanes and scenes still adds key-off counts.
    result.findings = counts.findings();
    return result;
}

} // namespace sarnik
