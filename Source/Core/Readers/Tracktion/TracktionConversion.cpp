/*
 * Builds the project document from a parsed edit and tallies what could not be carried over
 * faithfully. The beat map decides where clips go: those with usable quarter positions join their
 * track's list in the arrangement, audio clips without them each become a scene. MIDI clips are
 * converted before audio clips into the same lists, and markers come last. For each audio clip
 * kept, an entry in audioSources records its place and file reference, by which
 * convertTracktionAudio later attaches the file. Those places are plain indexes, so the order of
 * lanes, clips and scenes must stay as built here.
 */
#include "Core/Readers/Tracktion/TracktionConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/ProjectDocument.h"
#include "Core/Readers/Tracktion/TracktionCatalog.h"
#include "Core/Readers/Tracktion/TracktionStructure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace sarnik
{

// A count of 0 creates no entry, so callers can pass totals unchecked and no empty finding is
// reported.
void countFinding (FindingTally& tally, const std::string& code, std::int64_t count)
{
    if (count > 0)
        tally[code] += count;
}

std::vector<ImportFinding> tallyFindings (const FindingTally& tally)
{
    std::vector<ImportFinding> findings;
    for (const auto& [code, count] : tally)
        findings.push_back ({code, std::to_string (count), count});
    return findings;
}

bool hasDenominatorOtherThanFour (const std::set<std::int32_t>& denominators)
{
    return std::any_of (denominators.begin(), denominators.end(), [] (std::int32_t d) { return d != 4; });
}

// Reads the number at the first digit of the text: "10.2.1" is read as 10.2 and is old, "11.5.18"
// as 11.5 and is not. A text without digits counts as not old.
bool tracktionEditIsOld (const std::string& appVersion)
{
    const auto digit = appVersion.find_first_of ("0123456789");
    if (digit == std::string::npos)
        return false;
    double version = 0.0;
    const auto* first = appVersion.data() + digit;
    const auto [end, error] = std::from_chars (first, appVersion.data() + appVersion.size(), version);
    return error == std::errc() && end != first && version < 11.0;
}

namespace
{
// Goes by way of beats because the map has no direct lookup from seconds to quarters. No answer in
// either step gives none here.
std::optional<double> quarterOfSeconds (const BeatMap& map, double seconds)
{
    const auto beat = map.beatAtSeconds (seconds);
    return beat ? map.quartersAtBeat (*beat) : std::nullopt;
}

// The first of several equal names wins. The pointer is valid only as long as the clip's
// attributes are unchanged.
const std::string* firstAttributeOf (const TracktionClip& clip, const char* name)
{
    for (const auto& [key, value] : clip.attributes)
        if (key == name)
            return &value;
    return nullptr;
}

// Errs towards stretched: a speed, pitch or loop value that does not read as a number counts as
// changed. Numbers are compared by value, so "1" and "1.0" are both neutral speeds.
bool isStretched (const TracktionClip& clip)
{
    if (clip.hasWarpTime)
        return true;
    for (const auto& [name, value] : clip.attributes)
    {
        const auto number = parseNumberText (value);
        if (name == "speed" && (!number || *number != 1.0))
            return true;
        if ((name == "autoTempo" || name == "timeStretch") && value == "1")
            return true;
        if ((name == "pitchChange" || name == "transpose") && (!number || *number != 0.0))
            return true;
        if ((name == "loopStart" || name == "loopLength" || name == "loopStartBeats" || name == "loopLengthBeats") &&
            (!number || *number != 0.0))
            return true;
    }
    return false;
}

// The order of the tests matters: an item reference such as "1f/2a" would also pass as a relative
// path, so it is tried first. What remains for unknown is an empty text or one with a colon that
// is not a drive.
void classifySource (const std::string& source, TracktionAudioSource& audio, FindingTally& tally)
{
    audio.sourceText = source;
    // Cuts at either kind of slash whatever the platform, so "C:\Audio\kick.wav" gives "kick.wav".
    // A text without a slash is taken whole.
    const auto cut = source.find_last_of ("/\\");
    audio.fileName = cut == std::string::npos ? source : source.substr (cut + 1);
    const auto isLetter = [] (char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (const auto reference = parseTracktionItemRef (source))
    {
        audio.projectId = reference->first;
        audio.itemId = reference->second;
    }
    else if ((source.size() > 2 && isLetter (source[0]) && source[1] == ':') ||
             (!source.empty() && (source[0] == '/' || source[0] == '\\')))
        audio.absolutePath = source;
    // Files referenced directly rather than as project items may be stored
    // relative to the edit; a colon would make it a drive, not a path.
    else if (!source.empty() && source.find (':') == std::string::npos)
        audio.relativePath = source;
    else
    {
        audio.sourceUnknown = true;
        countFinding (tally, "tracktion_audioquelle_unbekannt");
    }
}

/** The fade in and out of an audio clip, in seconds; fades the workstation works out from
    overlapping clips ("autoCrossfade") are not the stored ones and are left out. */
void addFades (const TracktionClip& clip, XmlAttributes& attributes)
{
    const auto* crossfade = firstAttributeOf (clip, "autoCrossfade");
    if (crossfade != nullptr && *crossfade == "1")
        return;
    // Each fade is measured against the clip's length by itself; one that is longer is dropped,
    // not shortened. Without a readable length none is kept.
    const auto length = parseNumberText (clip.length);
    std::vector<std::pair<const char*, double>> fades;
    for (const auto& [name, attribute] : {std::pair ("fadeIn", "fadeInTime"), std::pair ("fadeOut", "fadeOutTime")})
        if (const auto* text = firstAttributeOf (clip, name))
            if (const auto seconds = parseNumberText (*text);
                seconds && *seconds > 0.0 && std::isfinite (*seconds) && length && *seconds <= *length)
                fades.emplace_back (attribute, *seconds);
    if (fades.empty())
        return;
    // The unit is written once, and only when at least one fade is left for it to describe.
    attributes.emplace_back ("fadeTimeUnit", "seconds");
    for (const auto& [attribute, seconds] : fades)
        attributes.emplace_back (attribute, formatAttributeNumber (seconds));
}

// Indexes trackClipLists by track and never grows it, so the lists must already exist for all
// tracks.
void convertTracktionAudioClips (const TracktionEdit& edit, const BeatMap& map, bool beatPositionsUsable,
                                 std::vector<XmlNode>& trackClipLists, std::vector<XmlNode>& scenes,
                                 std::vector<TracktionAudioSource>& sources, FindingTally& tally)
{
    for (const auto& clip : edit.clips)
    {
        if (clip.type != "wave")
            continue;
        const auto start = parseNumberText (clip.start);
        const auto length = parseNumberText (clip.length);
        // NaN when the clip has no offset or one that does not read.
        double offset = std::numeric_limits<double>::quiet_NaN();
        if (clip.offset)
            offset = parseNumberText (*clip.offset).value_or (offset);
        // Such a clip is dropped and counted, and gets no entry in sources. The negated comparison
        // also catches a length that is NaN.
        if (!start || !length || !(*length > 0.0))
        {
            countFinding (tally, "tracktion_clip_weg");
            continue;
        }
        std::optional<double> quarterStart, quarterEnd;
        if (beatPositionsUsable)
        {
            quarterStart = quarterOfSeconds (map, *start);
            // The end is looked up by itself, so tempo changes inside the clip count. With x/4 at
            // 120 bpm up to beat 8 and 60 after it, a clip from 3 to 6 seconds runs from quarter 6
            // to 10 and gets a duration of 4.
            quarterEnd = quarterOfSeconds (map, *start + *length);
        }
        const bool stretched = isStretched (clip);
        // Comparisons with NaN are false, so this one test covers a missing, an unreadable and a
        // negative offset.
        const bool offsetUsable = offset >= 0.0;
        const bool arrangement = beatPositionsUsable && quarterStart && quarterEnd && offsetUsable;

        XmlAttributes attributes;
        if (arrangement)
        {
            attributes.emplace_back ("time", formatAttributeNumber (*quarterStart));
            attributes.emplace_back ("duration", formatAttributeNumber (*quarterEnd - *quarterStart));
        }
        else
        {
            // In a scene the clip starts at 0 and its duration stays in seconds, matching the
            // timeUnit of the slot around it.
            attributes.emplace_back ("time", "0");
            attributes.emplace_back ("duration", formatAttributeNumber (*length));
        }
        // The offset is written only for an unstretched clip, where seconds of the clip and
        // seconds of the file are the same.
        if (!stretched && offsetUsable)
        {
            attributes.emplace_back ("contentTimeUnit", "seconds");
            attributes.emplace_back ("playStart", formatAttributeNumber (offset));
        }
        addFades (clip, attributes);
        if (clip.name)
            attributes.emplace_back ("name", *clip.name);
        if (const auto* colour = firstAttributeOf (clip, "colour"))
            if (const auto text = tracktionColour (*colour))
                attributes.emplace_back ("color", *text);
        if (clip.muted)
            attributes.emplace_back ("enable", "false");
        auto node = makeXmlNode ("Clip", std::move (attributes), {});

        TracktionAudioSource source;
        if (arrangement)
        {
            auto& list = trackClipLists[(std::size_t)clip.trackIndex];
            source.ownerIndex = (std::int64_t)clip.trackIndex;
            // Taken before the push, so it is the index the clip is about to get. MIDI clips
            // already in the list are counted, as they must be for clipOf.
            source.clipIndex = (std::int64_t)list.children.size();
            list.children.push_back (std::move (node));
        }
        else
        {
            // The number of all scenes so far, MIDI ones included, keeps the ids apart: after
            // three scenes the next is "tracktion_audio_scene_3".
            const auto id = "tracktion_audio_scene_" + std::to_string (scenes.size());
            std::vector<XmlNode> slotChildren;
            slotChildren.push_back (std::move (node));
            std::vector<XmlNode> lanesChildren;
            lanesChildren.push_back (makeXmlNode (
                "ClipSlot", {{"id", id + "_slot"}, {"track", trackId (clip.trackIndex)}, {"timeUnit", "seconds"}},
                std::move (slotChildren)));
            std::vector<XmlNode> sceneChildren;
            // Scene, Lanes, ClipSlot, Clip is the nesting that clipOf walks down, so a change here
            // must be made there too.
            sceneChildren.push_back (makeXmlNode ("Lanes", {}, std::move (lanesChildren)));
            XmlAttributes sceneAttributes{{"id", id}};
            if (clip.name)
                sceneAttributes.emplace_back ("name", *clip.name);
            source.ownerIndex = (std::int64_t)scenes.size();
            source.clipIndex = 0;
            source.inScene = true;
            scenes.push_back (makeXmlNode ("Scene", std::move (sceneAttributes), std::move (sceneChildren)));
            countFinding (tally, "tracktion_clip_als_szene");
        }
        classifySource (clip.source, source, tally);
        sources.push_back (std::move (source));
        // Only a notice: the clip has been converted all the same.
        if (stretched)
            countFinding (tally, "tracktion_audio_dehnung_ungeprueft");
    }
}

// Places a marker only when it comes from a marker clip, its time reads and the map is usable; the
// others are counted, not guessed.
void convertMarkers (const TracktionEdit& edit, const BeatMap& map, bool beatPositionsUsable,
                     std::vector<XmlNode>& arrangement, FindingTally& tally)
{
    for (const auto& marker : edit.markers)
    {
        const auto time = marker.fromMarkerClip ? parseNumberText (marker.start) : std::nullopt;
        const auto quarter = beatPositionsUsable && time ? quarterOfSeconds (map, *time) : std::nullopt;
        if (!quarter)
        {
            countFinding (tally, "tracktion_marker_ungeprueft");
            continue;
        }
        XmlAttributes attributes{{"time", formatAttributeNumber (*quarter)}};
        if (marker.name)
            attributes.emplace_back ("name", *marker.name);
        // The Markers element is made for the first marker placed and kept at the front, where
        // later ones find it. Without any there is no empty element.
        if (arrangement.empty() || arrangement.front().name != "Markers")
            arrangement.insert (arrangement.begin(), makeXmlNode ("Markers", {}, {}));
        arrangement.front().children.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
    }
}
} // namespace

TracktionConversion convertTracktionEdit (const TracktionEdit& edit)
{
    TracktionConversion result;
    FindingTally tally;
    const auto map = buildBeatMap (edit);
    // The notes are adjusted on a copy of the clips; everything else is read as parsed.
    auto copy = edit;
    convertSecondNotes (copy, map);

    std::set<std::int32_t> denominators;
    for (const auto& signature : edit.timeSigs)
        denominators.insert (signature.denominator);
    // An edit from a version below 11 with a denominator other than 4, say 10.2 with 6/8, leaves
    // the meaning of its beats in doubt. Its quarter positions then go unused even though the map
    // was built.
    const bool doubt = tracktionEditIsOld (edit.appVersion) && hasDenominatorOtherThanFour (denominators);
    // With an invalid signature list the finding for unknown signatures is given instead, so the
    // two never appear together.
    if (doubt && map.timeSignaturesValid)
        countFinding (tally, "tracktion_nenner_ungeprueft");
    const bool beatPositionsUsable = map.built && !doubt;
    if (!map.tempoValid)
        countFinding (tally, "tracktion_tempo_unbekannt");
    if (!map.timeSignaturesValid)
        countFinding (tally, "tracktion_taktart_unbekannt");

    std::vector<XmlNode> transport, arrangement;
    // Depends on the tempo list alone, so a bad signature list does not cost the document its
    // tempo.
    if (map.tempoValid)
    {
        const auto tempos = sortedTempos (edit.tempos);
        transport.push_back (
            makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", formatAttributeNumber (tempos.front().bpm)}}, {}));
        // Points that repeat the same bpm are no change: 120, 120 adds nothing, 120, 90 does.
        for (std::size_t i = 1; i < tempos.size(); ++i)
            if (tempos[i].bpm != tempos[i - 1].bpm)
            {
                arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
                break;
            }
    }
    if (map.timeSignaturesValid)
    {
        const auto signatures = sortedTimeSigs (edit.timeSigs);
        transport.push_back (makeXmlNode ("TimeSignature",
                                          {{"numerator", std::to_string (signatures.front().numerator)},
                                           {"denominator", std::to_string (signatures.front().denominator)}},
                                          {}));
        // Here too only a real change counts, in either numerator or denominator.
        for (std::size_t i = 1; i < signatures.size(); ++i)
            if (signatures[i].numerator != signatures[i - 1].numerator ||
                signatures[i].denominator != signatures[i - 1].denominator)
            {
                arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));
                break;
            }
    }

    auto structure = buildTracktionStructure (edit);
    std::vector<XmlNode> trackClipLists, scenes;
    convertTracktionMidiClips (copy, map, beatPositionsUsable, trackClipLists, scenes, tally);
    convertTracktionAudioClips (copy, map, beatPositionsUsable, trackClipLists, scenes, result.audioSources, tally);

    // Once any track has a clip, all tracks get a Clips element, empty ones included. This keeps
    // the lane index equal to the track index, which ownerIndex relies on.
    if (std::any_of (trackClipLists.begin(), trackClipLists.end(),
                     [] (const XmlNode& list) { return !list.children.empty(); }))
    {
        std::vector<XmlNode> lanes;
        lanes.reserve (trackClipLists.size());
        for (std::size_t i = 0; i < trackClipLists.size(); ++i)
            lanes.push_back (makeXmlNode ("Clips", {{"track", trackId (i)}}, std::move (trackClipLists[i].children)));
        arrangement.insert (arrangement.begin(), makeXmlNode ("Lanes", {}, std::move (lanes)));
    }
    // Runs after the lanes were put in front, so Markers end up before them.
    convertMarkers (edit, map, beatPositionsUsable, arrangement, tally);
    countFinding (tally, "tracktion_controller_nicht_gelesen", (std::int64_t)edit.unreadControllerCount);
    countFinding (tally, "tracktion_clipart_nicht_gelesen", (std::int64_t)edit.unreadClipKindCount);
    // Has to follow the last countFinding, since later counts would be lost.
    result.findings = tallyFindings (tally);

    result.document = makeProjectDocument ("Tracktion", edit.appVersion, std::move (transport), std::move (structure),
                                           std::move (arrangement), std::move (scenes));
    return result;
}

} // namespace sarnik
