/*
 * Builds the tracks, clips and notes of the document from a parsed song. convertPro24Song walks
 * tracks and their patterns, and pro24PatternClip makes one clip from each pattern that has notes.
 * A single note budget runs through the whole song, so early tracks use it up first. Findings
 * gather in one counter that the transport step also writes to, which is why they are taken out
 * only near the end.
 */
#include "Core/Readers/Retro/Pro24/Pro24Conversion.h"

namespace sarnik
{
namespace
{
// 144 ticks become 1.5 beats.
std::string beats (double ticks)
{
    return retroNumberText (ticks / 96.0);
}
} // namespace

// Reads pattern.events without a null test, so the caller must first check that the pattern is
// complete. The mismatch flag is only set and the length count only raised, letting one pair
// collect over all patterns of a track. A note on another channel than the track's is kept,
// without a channel attribute.
XmlNode pro24PatternClip (const Pro24Pattern& pattern, std::uint8_t channel, bool& channelMismatch,
                          std::int64_t& missingLengths, RetroNoteBudget& budget)
{
    std::vector<XmlNode> notes;
    for (const auto& note : pattern.events->notes)
    {
        if (! budget.take())
            continue;
        XmlAttributes attributes { { "time", beats (note.time) },
                                   { "duration", beats (note.duration) },
                                   { "key", std::to_string (note.key) },
                                   { "vel", retroNumberText (note.velocity / 127.0) } };
        if (note.channel == channel)
            attributes.push_back ({ "channel", std::to_string (note.channel) });
        else
            channelMismatch = true;
        notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
    }
    std::vector<XmlNode> notesElement;
    notesElement.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    XmlAttributes attributes { { "time", beats (pattern.start) } };
    // A zero length is counted as missing, and the clip goes out without a duration.
    if (pattern.length != 0)
        attributes.push_back ({ "duration", beats (pattern.length) });
    else
        ++missingLengths;
    return makeXmlNode ("Clip", std::move (attributes), std::move (notesElement));
}

std::vector<XmlNode> pro24Transport (const Pro24Song& song, RetroFindingCounts& counts)
{
    std::vector<XmlNode> children;
    // The header tempo is used only if the master track has exactly one tempo event, at time 0. A
    // second event, or a single one at tick 96, leaves the tempo out and sets the finding.
    if (song.tempoTimes.size() == 1 && song.tempoTimes.front() == 0 && song.tempo != 0)
        children.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", std::to_string (song.tempo) } }, {}));
    else
        counts.set ("pro24_tempo_unbekannt", 1);
    counts.set ("pro24_taktart_unbekannt", 1);
    return children;
}

Pro24Conversion convertPro24Song (const Pro24Song& song)
{
    Pro24Conversion result;
    RetroFindingCounts counts;
    RetroNoteBudget budget;
    std::vector<XmlNode> structure;
    std::vector<XmlNode> lanes;
    for (const auto& track : song.tracks)
    {
        std::vector<XmlNode> clips;
        bool mismatch = false;
        std::int64_t missingLengths = 0;
        for (const auto& pattern : track.patterns)
        {
            if (! pattern.complete())
            {
                counts.add ("pro24_muster_unlesbar", 1);
                continue;
            }
            if (pattern.hasSettings)
                counts.add ("pro24_einstellungen_nicht_angewendet", 1);
            if (pattern.events->notes.empty())
                continue;
            if (budget.exhausted())
            {
                // Entries that share one event list would repeat it past the cap.
                budget.refuse ((std::int64_t) pattern.events->notes.size());
                continue;
            }
            clips.push_back (pro24PatternClip (pattern, track.channel, mismatch, missingLengths, budget));
        }
        // Counted once per track, however many of its notes differ.
        if (mismatch)
            counts.add ("pro24_kanal_unbekannt", 1);
        counts.add ("pro24_musterlaenge_unbekannt", missingLengths);
        if (clips.empty())
            continue;
        // Numbers only the tracks that are kept: if the first track has no clips, the second
        // becomes pro24_track_0. The id must match in the track and its lane.
        const auto id = "pro24_track_" + std::to_string (structure.size());
        XmlAttributes attributes { { "id", id }, { "contentType", "notes" } };
        if (! track.name.empty())
            attributes.push_back ({ "name", track.name });
        structure.push_back (makeXmlNode ("Track", std::move (attributes), {}));
        lanes.push_back (makeXmlNode ("Clips", { { "track", id } }, std::move (clips)));
    }
    // With no track left the result has neither document nor findings.
    if (structure.empty())
        return result;

    // Must run before the findings are taken, since it adds the tempo and time signature ones.
    auto transport = pro24Transport (song, counts);
    counts.add ("pro24_noten_gekappt", budget.droppedNotes());
    result.findings = counts.findings();
    // Every track kept brings its lane, so the arrangement is never left out.
    result.document = retroProjectDocument ("Steinberg Pro-24", song.headerSize == 2946 ? "III" : "", std::move (transport),
                                            std::move (structure), std::move (lanes), {});
    return result;
}

} // namespace sarnik
