/*
 * Builds one project document from the decoded voices of a Sidplayer file. A single pass over the
 * voices merges tempo changes and measure marks and writes a track and a clip for each voice with
 * notes. The first three voices set the tempo map and bring their own beat positions; later voices
 * are placed by converting their jiffies with that finished map, so the voices must come in order.
 * Transport, markers and findings are written last, when conflicts among all voices are known.
 */
#include "Core/Readers/Retro/Sidplayer/SidplayerConversion.h"

#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include <map>
#include <set>

namespace sarnik
{

std::string sidplayerNumberText (double value)
{
    return retroNumberText (value);
}

SidplayerConversion convertSidplayerFile (const std::vector<SidplayerVoice>& voices)
{
    SidplayerConversion result;
    // Tempo is kept twice: by beat for the document, and by jiffy for placing the voices after the
    // third.
    std::map<double, double> beatTempos;
    std::map<std::uint64_t, std::uint8_t> jiffyTempos;
    std::map<int, double> measures;
    std::set<std::pair<double, int>> markers;
    bool tempoUnknown = false;
    RetroFindingCounts counts;
    RetroNoteBudget budget;
    std::vector<std::string> earlyEnds;
    std::vector<XmlNode> tracks;
    std::vector<XmlNode> lanes;

    // The jiffy tempo map of voices 1 to 3 as a tempo list, for the voices after them.
    const auto jiffyList = [&jiffyTempos]
    {
        std::vector<SidplayerTempoPoint> list;
        for (const auto& [jiffy, tempo] : jiffyTempos)
            list.push_back ({ jiffy, 0, tempo, 0.0 });
        return list;
    };
    std::vector<SidplayerTempoPoint> laterVoicesTempo;

    for (std::size_t n = 0; n < voices.size(); ++n)
    {
        const auto& voice = voices[n];
        const auto number = std::to_string (n + 1);
        if (n < 3)
            for (const auto& event : voice.tempoEvents)
            {
                // In the jiffy map a later voice replaces an earlier entry at the same jiffy.
                jiffyTempos[event.jiffy] = event.tempoByte;
                const auto found = beatTempos.find (event.beats);
                // Voices may repeat a tempo change at the same beat as long as they agree. With
                // 120 and then 90 at beat 8, the first value stays, but the tempo of the whole
                // file counts as unknown.
                if (found == beatTempos.end() || found->second == event.bpm)
                    beatTempos[event.beats] = event.bpm;
                else
                {
                    counts.set ("sidplayer_tempo_konflikt", 1);
                    tempoUnknown = true;
                }
            }
        // Taken once, when voices 1 to 3 have all contributed and before the fourth needs it.
        if (n == 3)
            laterVoicesTempo = jiffyList();

        if (! voice.usable)
        {
            counts.add ("sidplayer_stimme_unlesbar", 1);
            if (voice.errorCount > 0)
                counts.add ("sidplayer_befehl_nicht_unterstuetzt", 1);
            // An unusable voice that was merely cut off goes on, so the notes before the cut are
            // kept.
            if (! voice.cut)
                continue;
        }
        if (voice.cut)
            earlyEnds.push_back ("Voice " + number + " at jiffy " + std::to_string (voice.endJiffy));
        if (voice.jiffyCommand)
        {
            counts.add ("sidplayer_jif_tempo_unbekannt", 1);
            tempoUnknown = true;
        }
        if (voice.soundCommandsIgnored)
            counts.add ("sidplayer_klangbefehle_ignoriert", 1);

        for (const auto& measure : voice.measureNumbers)
        {
            // The first position seen for a measure number is the reference. If voice 1 has
            // measure 3 at beat 8 and voice 2 has it at 8.5, the finding is set and both become
            // markers; at equal beats the set keeps just one.
            const double beats = n < 3 ? measure.beats : jiffiesToBeats (measure.jiffy, laterVoicesTempo);
            const auto found = measures.find (measure.number);
            if (found == measures.end() || found->second == beats)
                measures[measure.number] = beats;
            else
                counts.set ("sidplayer_taktmarken_nicht_ausgerichtet", 1);
            markers.insert ({ beats, measure.number });
        }

        // A voice without notes gets no track, but the others keep their numbers, so voices 1 and
        // 3 may stand without a 2.
        if (voice.notes.empty())
            continue;
        const auto id = "sidplayer_voice_" + number;
        tracks.push_back (makeXmlNode ("Track", { { "id", id }, { "name", "SID " + number }, { "contentType", "notes" } }, {}));
        std::vector<XmlNode> notes;
        double clipEnd = 0.0;
        for (const auto& note : voice.notes)
        {
            double start = note.startBeats;
            double end = note.startBeats + note.lengthBeats;
            // Start and end are converted separately, so a tempo change in the middle of a note is
            // reflected in its length.
            if (n >= 3)
            {
                start = jiffiesToBeats (note.startJiffy, laterVoicesTempo);
                end = jiffiesToBeats (note.endJiffy, laterVoicesTempo);
            }
            // Comes before the budget check, so notes that are dropped still count towards the
            // length of the clip.
            clipEnd = std::max (clipEnd, end);
            if (! budget.take())
                continue;
            notes.push_back (makeXmlNode ("Note",
                                          { { "time", sidplayerNumberText (start) },
                                            { "duration", sidplayerNumberText (end - start) },
                                            { "key", std::to_string (note.key) },
                                            { "vel", "1" } },
                                          {}));
        }
        std::vector<XmlNode> notesElement;
        notesElement.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
        std::vector<XmlNode> clip;
        clip.push_back (makeXmlNode ("Clip", { { "time", "0" }, { "duration", sidplayerNumberText (clipEnd) } },
                                     std::move (notesElement)));
        lanes.push_back (makeXmlNode ("Clips", { { "track", id } }, std::move (clip)));
    }

    // Without a track there is nothing to show, and the result goes back as it was constructed.
    if (tracks.empty())
        return result;
    // Ensures an entry at beat 0. If the first change is 120 at beat 4, the map becomes 100 at 0
    // and 120 at 4, and begin() below yields the starting tempo of 100.
    if (beatTempos.empty() || beatTempos.begin()->first > 0.0)
        beatTempos[0.0] = 100.0;
    counts.add ("sidplayer_noten_gekappt", budget.droppedNotes());

    std::vector<XmlNode> transport;
    std::vector<XmlNode> arrangement;
    arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    // With an unknown tempo the Transport element stays empty, so no doubtful value is passed on
    // as fact.
    if (tempoUnknown)
        counts.set ("sidplayer_tempo_unbekannt", 1);
    else
    {
        transport.push_back (makeXmlNode (
            "Tempo", { { "unit", "bpm" }, { "value", sidplayerNumberText (beatTempos.begin()->second) } }, {}));
        if (beatTempos.size() > 1)
            arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    }
    if (! markers.empty())
    {
        std::vector<XmlNode> markerList;
        // The set is ordered by beat and then by measure number, so the markers are written in
        // playing order.
        for (const auto& [beats, measure] : markers)
            markerList.push_back (makeXmlNode (
                "Marker", { { "time", sidplayerNumberText (beats) }, { "name", "MS# " + std::to_string (measure) } }, {}));
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markerList)));
    }

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", "Compute! Sidplayer" }, { "version", "" } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));

    result.findings = counts.findings();
    // Added separately because it carries a text as well as a count, such as "Voice 1 at jiffy
    // 960, Voice 3 at jiffy 1200" with a count of 2.
    if (! earlyEnds.empty())
    {
        std::string detail;
        for (const auto& text : earlyEnds)
            detail += (detail.empty() ? "" : ", ") + text;
        result.findings.push_back ({ "sidplayer_voices_end_early", detail, (std::int64_t) earlyEnds.size() });
    }
    return result;
}

} // namespace sarnik
