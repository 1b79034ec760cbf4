/*
 * Turns a parsed KCS song into a project tree, tracks first and sequences second. One note budget
 * and one set of finding counts run through the whole conversion, so notes of tracks use up the
 * cap before notes of sequences. Each entry with notes yields a track element plus a clip built by
 * the same helper; the clip goes into the arrangement for a track and into a scene slot for a
 * sequence. The transport and the count of dropped notes come last, when it is certain that there
 * is something to put in the document.
 */
#include "Core/Readers/Retro/Kcs/KcsConversion.h"

#include <cmath>

namespace sarnik
{

// Divides tick values by the resolution, so a note at tick 36 with a resolution of 24 gets the
// time 1.5. The resolution must not be zero; the parser guarantees this by accepting a fixed list
// of values.
XmlNode kcsClip (const KcsEntry& entry, std::uint16_t resolution, RetroNoteBudget& budget)
{
    const double r = resolution;
    std::vector<XmlNode> notes;
    std::uint64_t end = 0;
    for (const auto& note : entry.notes)
    {
        // The end is taken before the budget is asked, so the clip keeps its full length even when
        // the cap drops its later notes.
        end = std::max (end, note.time + note.duration);
        if (! budget.take())
            continue;
        notes.push_back (makeXmlNode ("Note",
                                      { { "time", retroNumberText ((double) note.time / r) },
                                        { "duration", retroNumberText ((double) note.duration / r) },
                                        { "channel", std::to_string (note.channel) },
                                        { "key", std::to_string (note.key) },
                                        { "vel", retroNumberText (note.velocity / 127.0) } },
                                      {}));
    }
    std::vector<XmlNode> notesElement;
    notesElement.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", { { "time", "0" }, { "duration", retroNumberText ((double) end / r) } },
                        std::move (notesElement));
}

XmlNode kcsTrackElement (const std::string& id, const std::string& name)
{
    XmlAttributes attributes { { "id", id }, { "contentType", "notes" } };
    if (! name.empty())
        attributes.push_back ({ "name", name });
    return makeXmlNode ("Track", std::move (attributes), {});
}

std::vector<XmlNode> kcsTransport (const KcsSong& song, RetroFindingCounts& counts)
{
    // The tempo events are bound by reference, so this empty list has to live as long as the
    // function. Looking at the front is enough for track 0, because the parser appends tracks in
    // ascending number.
    const std::vector<KcsTempoEvent> none;
    const auto& events = ! song.tracks.empty() && song.tracks.front().number == 0 ? song.tracks.front().tempoEvents : none;
    const auto usable = [] (double tempo) { return std::isfinite (tempo) && tempo > 0.0 && tempo <= 999.0; };

    std::optional<double> start;
    bool atZero = false;
    double candidate = 0.0;
    // No break here: with several events at time 0 the last one wins. A value of 1205 gives 120.5.
    for (const auto& event : events)
        if (event.time == 0)
        {
            atZero = true;
            candidate = event.value / 10.0;
        }
    // An event at time 0 displaces the header tempo even when its own value is unusable, such as 0
    // or 9991; the tempo is then reported as unknown.
    if (atZero)
    {
        if (usable (candidate))
            start = candidate;
    }
    else if (song.headerTempo.has_value())
    {
        candidate = std::round ((double) *song.headerTempo * 10.0) / 10.0;
        if (usable (candidate))
            start = candidate;
    }

    double current = start.value_or (-1.0);
    for (const auto& event : events)
        if (event.time > 0 && event.value / 10.0 != current)
        {
            counts.add ("kcs_tempowechsel", 1);
            current = event.value / 10.0;
        }

    std::vector<XmlNode> children;
    if (start.has_value())
        children.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", retroNumberText (*start) } }, {}));
    else
        counts.set ("kcs_tempo_unbekannt", 1);
    counts.set ("kcs_taktart_unbekannt", 1);
    return children;
}

KcsConversion convertKcsFile (const KcsSong& song)
{
    KcsConversion result;
    RetroFindingCounts counts;
    RetroNoteBudget budget;
    std::vector<XmlNode> structure;
    std::vector<XmlNode> lanes;
    std::vector<XmlNode> scenes;

    for (const auto& track : song.tracks)
    {
        if (track.number >= 48)
        {
            counts.add ("kcs_spuren_ab_48", (std::int64_t) track.notes.size());
            continue;
        }
        // Counted before the check for notes, so that an entry holding nothing but unended notes
        // still contributes to the finding.
        counts.add ("kcs_noten_ohne_ende", track.unendedNotes);
        if (track.notes.empty())
            continue;
        const auto id = "kcs_track_" + std::to_string (track.number);
        structure.push_back (kcsTrackElement (id, track.name));
        std::vector<XmlNode> clip;
        clip.push_back (kcsClip (track, song.resolution, budget));
        lanes.push_back (makeXmlNode ("Clips", { { "track", id } }, std::move (clip)));
    }
    for (const auto& sequence : song.sequences)
    {
        counts.add ("kcs_noten_ohne_ende", sequence.unendedNotes);
        if (sequence.notes.empty())
            continue;
        const auto number = std::to_string (sequence.number);
        // The separate id prefix keeps sequence 5 apart from track 5, as both end up in the same
        // structure list.
        structure.push_back (kcsTrackElement ("kcs_seq_" + number, sequence.name));
        std::vector<XmlNode> clip;
        clip.push_back (kcsClip (sequence, song.resolution, budget));
        std::vector<XmlNode> slot;
        slot.push_back (makeXmlNode ("ClipSlot", { { "id", "kcs_slot_" + number }, { "track", "kcs_seq_" + number } },
                                     std::move (clip)));
        std::vector<XmlNode> slotLanes;
        slotLanes.push_back (makeXmlNode ("Lanes", {}, std::move (slot)));
        scenes.push_back (makeXmlNode ("Scene", { { "id", "kcs_scene_" + number }, { "name", sequence.name } },
                                       std::move (slotLanes)));
        counts.add ("kcs_sequenzen_als_szenen", 1);
    }
    // With no notes anywhere the result has neither document nor findings.
    if (structure.empty())
        return result;

    auto transport = kcsTransport (song, counts);
    // Read after the last clip, because each clip may still add to the dropped notes.
    counts.add ("kcs_noten_gekappt", budget.droppedNotes());
    result.findings = counts.findings();
    result.document = retroProjectDocument (song.cub ? "Dr. T's Tiger Cub" : "Dr. T's KCS", "", std::move (transport),
                                            std::move (structure), std::move (lanes), std::move (scenes));
    return result;
}

} // namespace sarnik
