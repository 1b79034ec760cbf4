/*
 * Turns one song of the parsed project into a tree of XML nodes, then, in a second step, adds the
 * sound files to that tree. convertMorningDawProject picks the song, builds a Track and a Clips
 * lane per track, and notes for each distinct sound file the lane and clip positions that play it.
 * The caller resolves those references to files and hands both lists to convertMorningDawAudio,
 * which finds the clips again purely by position. Lanes and clips must therefore not be reordered,
 * inserted or removed between the two calls.
 */
#include "Core/Readers/MorningDaw/MorningDawConversion.h"

#include "Core/Readers/Common/AttributeHelpers.h"
#include "Core/Readers/Common/ConversionFindings.h"

#include <map>

namespace sarnik
{
namespace
{
bool hasAudioClipOnTrack (const MorningDawSong& song, std::int64_t slot)
{
    for (const auto& clip : song.audioClips)
        if (clip.track == slot)
            return true;
    return false;
}

// Emits a node just for the values the song holds, so a track with no mixer values gives an empty
// list and the caller leaves out its Channel.
std::vector<XmlNode> mixerNodes (const MorningDawTrackMix& mix)
{
    std::vector<XmlNode> nodes;
    if (mix.mute)
        nodes.push_back (makeXmlNode ("Mute", { attributePair ("value", *mix.mute ? "true" : "false") }, {}));
    // Pan runs from -1 to 1 in the record and from 0 to 1 in the document: -1 becomes 0, the
    // centre 0 becomes 0.5 and 1 becomes 1.
    if (mix.pan)
        nodes.push_back (makeXmlNode (
            "Pan", { attributePair ("unit", "normalized"), attributePair ("value", formatAttributeNumber ((*mix.pan + 1.0) * 0.5)) }, {}));
    if (mix.gain)
        nodes.push_back (makeXmlNode (
            "Volume", { attributePair ("unit", "linear"), attributePair ("value", formatAttributeNumber (*mix.gain)) }, {}));
    return nodes;
}

// Rows become beats by dividing by lpb, the rows per beat. Note positions are absolute in the
// song, while the document wants them relative to the clip: with 4 rows per beat and a clip at row
// 16, a note at row 18 gets time 0.5.
XmlNode noteClipNode (const MorningDawClip& clip, double lpb)
{
    double end = clip.start + clip.length;
    std::vector<XmlNode> notes;
    notes.reserve (clip.notes.size());
    for (const auto& note : clip.notes)
    {
        // The clip grows to the end of its last-sounding note. The timeline clip of the pattern
        // order arrives with length 0 and gets its whole duration here: start 0 and a note at row
        // 30 lasting 4 rows give 34 rows, or 8.5 beats at 4 rows per beat.
        end = std::max (end, note.position + note.length);
        XmlAttributes attributes;
        addAttribute (attributes, "time", formatAttributeNumber ((note.position - clip.start) / lpb));
        addAttribute (attributes, "duration", formatAttributeNumber (note.length / lpb));
        addAttribute (attributes, "channel", "0");
        addAttribute (attributes, "key", std::to_string (note.pitch));
        // Velocity is scaled so that 127 becomes 1.0.
        addAttribute (attributes, "vel", formatAttributeNumber (note.velocity / 127.0));
        notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
    }
    XmlAttributes attributes;
    addAttribute (attributes, "time", formatAttributeNumber (clip.start / lpb));
    addAttribute (attributes, "duration", formatAttributeNumber ((end - clip.start) / lpb));
    if (! clip.name.empty())
        addAttribute (attributes, "name", clip.name);
    if (clip.color)
        addAttribute (attributes, "color", *clip.color);
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

// Two time units meet here: position and duration are rows turned into beats, while the offset is
// written undivided because contentTimeUnit declares the content in seconds. The node has no
// children yet; convertMorningDawAudio appends the Audio element once the file is known.
XmlNode audioClipNode (const MorningDawAudioClip& clip, double lpb)
{
    XmlAttributes attributes;
    addAttribute (attributes, "time", formatAttributeNumber (clip.start / lpb));
    addAttribute (attributes, "duration", formatAttributeNumber (clip.length / lpb));
    addAttribute (attributes, "contentTimeUnit", "seconds");
    addAttribute (attributes, "playStart", formatAttributeNumber (clip.offset));
    if (clip.muted)
        addAttribute (attributes, "enable", "false");
    if (! clip.name.empty())
        addAttribute (attributes, "name", clip.name);
    return makeXmlNode ("Clip", std::move (attributes), {});
}

// The song must be the element inside project.songs and not a copy, since the loop tells it from
// the others by address. Playback, solo and routed are counts the caller gathered from the
// converted song alone.
std::vector<ImportFinding> findingsOf (const MorningDawProject& project, const MorningDawSong& song, std::int64_t playback,
                                       std::int64_t solo, std::int64_t routed)
{
    std::int64_t invalidNotes = 0, unreadable = 0, otherSongs = 0, overBudget = 0;
    for (const auto& other : project.songs)
    {
        // Losses are summed over all songs of the project, not just the converted one, whereas
        // otherSongs skips the converted song and songs without tracks.
        invalidNotes += other.invalidNotes;
        unreadable += other.unreadableParts;
        overBudget += other.playsOverBudget;
        if (&other != &song && ! other.tracks.empty())
            ++otherSongs;
    }
    FindingCounts counts;
    addFindingCount (counts, "md_audio_abspielwerte_offen", playback);
    addFindingCount (counts, "md_ausgang_nicht_uebernommen", routed);
    addFindingCount (counts, "md_noten_ungueltig", invalidNotes);
    addFindingCount (counts, "md_solo_nicht_uebernommen", solo);
    // Reported for every converted song, as the song record has no time signature field.
    addFindingCount (counts, "md_taktart_unbekannt", 1);
    addFindingCount (counts, "md_teile_unlesbar", unreadable);
    addFindingCount (counts, "md_tempo_unbekannt", song.bpm ? 0 : 1);
    addFindingCount (counts, "md_version_unbekannt", project.version != 4 ? 1 : 0);
    addFindingCount (counts, "md_weitere_lieder", otherSongs);
    std::vector<ImportFinding> findings;
    appendFindingCounts (findings, counts);
    // Added apart from the other counts because it carries a sentence of its own as detail text.
    if (overBudget > 0)
        findings.push_back (makeImportFinding (
            "md_notenbudget_erschoepft",
            std::to_string (overBudget) + " Musterdurchlaeufe ausgelassen: das Lied spielt mehr Noten, als ein Import schreibt",
            overBudget));
    return findings;
}
} // namespace

// The result points into project.songs, so it is valid only while that vector lives unchanged.
// Null means that no song has tracks. The sign of activeSong is tested before the cast to
// unsigned, and an index past the end falls through to the search.
const MorningDawSong* chooseMorningDawSong (const MorningDawProject& project)
{
    if (project.activeSong >= 0 && (std::uint64_t) project.activeSong < project.songs.size()
        && ! project.songs[(std::size_t) project.activeSong].tracks.empty())
        return &project.songs[(std::size_t) project.activeSong];
    for (const auto& song : project.songs)
        if (! song.tracks.empty())
            return &song;
    return nullptr;
}

// Without a song to convert the result stays empty: no document, and no findings either. Callers
// have to test document before using it.
MorningDawConversion convertMorningDawProject (const MorningDawProject& project)
{
    MorningDawConversion result;
    const auto* chosen = chooseMorningDawSong (project);
    if (chosen == nullptr)
        return result;
    const auto& song = *chosen;
    const auto lpb = song.linesPerBeat;

    std::int64_t playback = 0, solo = 0, routed = 0;
    std::map<std::int64_t, std::string> trackIds;
    // Maps (path, factory) to an index in result.audioRefs, so assets that share both values
    // become one reference with several uses.
    std::map<std::pair<std::string, std::string>, std::size_t> referenceOf;
    std::vector<XmlNode> tracks;
    std::vector<XmlNode> lanes;
    for (const auto& track : song.tracks)
    {
        // Ids count the tracks written, not their slots: slots 0, 3 and 5 become md_track_0,
        // md_track_1 and md_track_2. trackIds keeps the way back from slot to id, which the
        // devices need below.
        const auto id = "md_track_" + std::to_string (tracks.size());
        trackIds[track.slot] = id;
        XmlAttributes attributes;
        addAttribute (attributes, "id", id);
        addAttribute (attributes, "contentType",
                      track.clips.empty() ? "audio" : hasAudioClipOnTrack (song, track.slot) ? "notes audio" : "notes");
        if (! track.name.empty())
            addAttribute (attributes, "name", track.name);
        if (track.mix.color)
            addAttribute (attributes, "color", *track.mix.color);
        if (track.mix.solo && *track.mix.solo)
            ++solo;
        if (track.mix.routedToTrack)
            ++routed;
        std::vector<XmlNode> children;
        if (auto mixer = mixerNodes (track.mix); ! mixer.empty())
            children.push_back (makeXmlNode ("Channel", {}, std::move (mixer)));
        tracks.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));

        std::vector<XmlNode> clips;
        for (const auto& clip : track.clips)
            clips.push_back (noteClipNode (clip, lpb));
        for (const auto& clip : song.audioClips)
        {
            if (clip.track != track.slot)
                continue;
            // A clip counts once, however many of these settings differ from plain playback. None
            // of them is written to the document; the finding is their only trace.
            if (clip.speed != 1.0 || clip.warped || clip.reversed || clip.inverted || clip.gain != 1.0)
                ++playback;
            const auto& asset = song.audioAssets[(std::size_t) clip.asset];
            // The candidate index is the current size of audioRefs, which is right only if the
            // entry is new and gets pushed next. For a known pair emplace keeps the old index and
            // added is false.
            const auto [known, added] = referenceOf.emplace (std::make_pair (asset.path, asset.factory), result.audioRefs.size());
            if (added)
                result.audioRefs.push_back ({ asset.path, asset.factory, {} });
            // Both sizes are taken before the push, so they equal the indexes the lane and the
            // clip are about to get. On the second track, after two note clips, the first audio
            // clip is recorded as (1, 2). Recording after either push would be off by one.
            result.audioRefs[known->second].uses.emplace_back (lanes.size(), clips.size());
            clips.push_back (audioClipNode (clip, lpb));
        }
        // Pushed for each track, even one with no clips, which keeps lane indexes in step with
        // track indexes.
        lanes.push_back (makeXmlNode ("Clips", { attributePair ("track", id) }, std::move (clips)));
    }

    result.title = song.title;
    result.author = song.author;
    result.description = song.description;
    for (const auto& device : song.devices)
    {
        ProjectDevice record;
        if (device.track < 0)
            record.channel = "Master";
        else
        {
            const auto found = trackIds.find (device.track);
            // A device on a slot that has no converted track is dropped, as there is no id to
            // point it to.
            if (found == trackIds.end())
                continue;
            record.track = found->second;
        }
        record.slot = device.slot;
        record.format = device.format;
        record.role = device.role;
        record.enabled = device.enabled;
        record.name = device.name;
        record.pluginId = device.pluginId;
        record.vendor = device.vendor;
        result.devices.push_back (std::move (record));
        // deviceStates runs parallel to devices: the state of devices[i] is deviceStates[i], so
        // the two pushes belong together.
        result.deviceStates.push_back (device.state);
    }
    result.findings = findingsOf (project, song, playback, solo, routed);

    std::vector<XmlNode> transport;
    if (song.bpm)
        transport.push_back (makeXmlNode (
            "Tempo", { attributePair ("unit", "bpm"), attributePair ("value", formatAttributeNumber (*song.bpm)) }, {}));
    std::vector<XmlNode> arrangement;
    // Moving the vector keeps the order of the lanes, so the positions stored in audioRefs remain
    // valid.
    arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    if (! song.markers.empty())
    {
        std::vector<XmlNode> markers;
        for (const auto& marker : song.markers)
        {
            XmlAttributes attributes;
            addAttribute (attributes, "time", formatAttributeNumber (marker.start / lpb));
            if (! marker.name.empty())
                addAttribute (attributes, "name", marker.name);
            markers.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
        }
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    }
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { attributePair ("name", "MorningDAW"), attributePair ("version", "") }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    result.document = makeXmlNode ("Project", { attributePair ("version", "1.0") }, std::move (children));
    return result;
}

// The two lists are matched by index: files[i] is what was found for references[i]. A difference
// in size returns the error before the document or the findings are touched.
std::string convertMorningDawAudio (const std::vector<MorningDawAudioRef>& references,
                                    const std::vector<MorningDawAudioFile>& files, XmlNode& document,
                                    std::vector<ImportFinding>& findings)
{
    if (references.size() != files.size())
        return "MorningDAW audio references and resolutions differ";
    // The caller may pass the Lanes element itself or an element above it; in the latter case the
    // children are searched in order until one yields a Lanes.
    XmlNode* lanes = document.name == "Lanes" ? &document : nullptr;
    for (std::size_t i = 0; lanes == nullptr && i < document.children.size(); ++i)
        lanes = const_cast<XmlNode*> (findElement (document.children[i], "Lanes"));
    std::int64_t missing = 0;
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        const auto& file = files[i];
        // Frames and sample rate must be above 0 because the duration below divides one by the
        // other.
        const bool usable = ! file.path.empty() && file.header && file.header->frames > 0 && file.header->channels > 0
                            && file.header->sampleRate > 0;
        for (const auto& [lane, clip] : references[i].uses)
        {
            if (! usable)
            {
                // Counts clips, not files: one missing file played by three clips adds 3.
                ++missing;
                continue;
            }
            if (lanes == nullptr || lane >= lanes->children.size() || clip >= lanes->children[lane].children.size())
                continue;
            std::vector<XmlNode> fileNode;
            fileNode.push_back (makeXmlNode ("File", { attributePair ("path", file.path), attributePair ("external", "true") }, {}));
            // Frames divided by sample rate give seconds: 88200 frames at 44100 are 2. The casts
            // to double keep fractions of a second.
            lanes->children[lane].children[clip].children.push_back (makeXmlNode (
                "Audio",
                { attributePair ("duration", formatAttributeNumber ((double) file.header->frames / (double) file.header->sampleRate)),
                  attributePair ("sampleRate", std::to_string (file.header->sampleRate)),
                  attributePair ("channels", std::to_string (file.header->channels)) },
                std::move (fileNode)));
        }
    }
    if (missing > 0)
        findings.push_back (makeImportFinding ("md_audio_ohne_datei", std::to_string (missing), missing));
    return {};
}

} // namespace sarnik
