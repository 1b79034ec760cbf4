/*
 * Builds a project document from an Audition session and later hangs the resolved audio files on
 * its clips. convertAuditionSession works in a fixed order: the structure creates one lane per
 * audio track, the clips are put into those lanes by track index, and the arrangement then takes
 * the lanes over and drops the empty ones. Each clip placed leaves a placement in the reference of
 * its file. convertAuditionAudio runs afterwards on the same document and uses these placements to
 * find the clips again. What cannot be carried over is counted under a finding code.
 */
#include "Core/Readers/Audition/AuditionConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/ProjectDocument.h"
#include "Core/Readers/Audition/AuditionXmp.h"

#include <cmath>

namespace sarnik
{
namespace
{
void addFindingCount (std::map<std::string, std::int64_t>& findings, const std::string& code, std::int64_t count)
{
    // The test keeps operator[] from creating an entry for a code that did not occur.
    if (count > 0)
        findings[code] += count;
}

std::string numberOrEmpty (double value)
{
    // A value the formatter refuses gives an empty attribute text instead of stopping the
    // conversion.
    return formatNumberText (value, true).value_or (std::string());
}

/** The mixer values of a channel, led by its mute when the button is on. */
std::vector<XmlNode> channelNodes (std::optional<double> volume, std::optional<double> pan, bool muted)
{
    auto nodes = mixerNodes (volume, pan);
    if (muted)
        nodes.insert (nodes.begin(), makeXmlNode ("Mute", {{"value", "true"}}, {}));
    return nodes;
}

std::string trackId (std::size_t index)
{
    // Track, Clips lane and ClipSlot are tied together by this id, and findPlacedClip builds it
    // again to find a lane. It has to be formed the same way for all of them.
    return "audition_track_" + std::to_string (index);
}
} // namespace

std::optional<double> timeFormatNumber (const AuditionSession& session, std::string_view name)
{
    for (const auto& [key, value] : session.timeFormat)
        if (key == name)
            return parseNumberText (value);
    return std::nullopt;
}

bool isNoteLengthValid (double value)
{
    // Exact comparison is meant: 4 passes, while 3, 64 and 4.5 do not, and auditionTiming then
    // writes no TimeSignature.
    return value == 1.0 || value == 2.0 || value == 4.0 || value == 8.0 || value == 16.0 || value == 32.0;
}

std::vector<XmlNode> mixerNodes (std::optional<double> volume, std::optional<double> pan)
{
    std::vector<XmlNode> nodes;
    // NaN fails this comparison as a negative volume does, and no Volume is written.
    if (volume && *volume >= 0.0)
        nodes.push_back (makeXmlNode ("Volume", {{"unit", "linear"}, {"value", numberOrEmpty (*volume)}}, {}));
    // Maps -100 to 100 onto 0 to 1: -100 gives 0, 0 gives 0.5 and 50 gives 0.75. A pan outside the
    // range is left out, not clamped.
    if (pan && *pan >= -100.0 && *pan <= 100.0)
        nodes.push_back (
            makeXmlNode ("Pan", {{"unit", "normalized"}, {"value", numberOrEmpty ((*pan + 100.0) / 200.0)}}, {}));
    return nodes;
}

bool resolvesToChannel (const AuditionSession& session, const std::string& sourceId, const std::string& outputId)
{
    // Tells whether an output may be written as a destination. It must name exactly one track or
    // bus, and the chain of buses behind it must neither lead back to the source nor run in a
    // circle.
    if (outputId.empty() || outputId == sourceId)
        return false;
    // Tracks and buses are counted together, so an id that two of them share is refused as
    // ambiguous.
    std::size_t named = 0;
    for (const auto& track : session.audioTracks)
        named += track.id == outputId ? 1 : 0;
    for (const auto& bus : session.buses)
        named += bus.id == outputId ? 1 : 0;
    if (named != 1)
        return false;
    auto current = outputId;
    // A chain without a circle passes each bus at most once and then ends, so one round more than
    // there are buses is enough. With source A and the buses B and C feeding each other, A is not
    // met again; the loop runs out after three rounds and the answer is false.
    for (std::size_t steps = 0; steps <= session.buses.size(); ++steps)
    {
        const AuditionBus* bus = nullptr;
        for (const auto& candidate : session.buses)
            if (candidate.id == current)
            {
                bus = &candidate;
                break;
            }
        // The chain ends at a bus without output or at an id that is no bus. Only the direct
        // output has to exist; a later id that names nothing counts as an end as well.
        if (bus == nullptr || bus->outputId.empty())
            return true;
        if (bus->outputId == sourceId)
            return false;
        current = bus->outputId;
    }
    return false;
}

namespace
{
using FindingCounts = std::map<std::string, std::int64_t>;

/** The session's tempo and metre as the document's transport; without a tempo
    the clips are placed in seconds. */
struct AuditionTiming
{
    bool tempoKnown = false;
    // Stays 1 without a tempo, so that multiplying seconds by it leaves them seconds.
    double beatsPerSecond = 1.0;
    std::vector<XmlNode> transport;
};

AuditionTiming auditionTiming (const AuditionSession& s, FindingCounts& findings)
{
    AuditionTiming timing;
    const auto bpm = timeFormatNumber (s, "beatsPerMinute");
    timing.tempoKnown = bpm && *bpm > 0.0;
    const auto numerator = timeFormatNumber (s, "beatsPerBar");
    const auto denominator = timeFormatNumber (s, "noteLength");
    // The numerator must be a whole number from 1 up and the denominator one of the accepted note
    // lengths. If either is missing or unfit, the time signature is left out and the tempo still
    // stands.
    bool metreKnown = numerator && denominator && *numerator >= 1.0 && std::floor (*numerator) == *numerator &&
                      isNoteLengthValid (*denominator);
    // A metre beyond what the document's whole numbers hold is left out, not written to fail the import.
    if (metreKnown && *numerator > 2147483647.0)
    {
        metreKnown = false;
        addFindingCount (findings, "audition_taktart_unbekannt", 1);
    }
    // 120 beats per minute give 2 beats per second.
    timing.beatsPerSecond = timing.tempoKnown ? *bpm / 60.0 : 1.0;

    if (timing.tempoKnown)
        timing.transport.push_back (
            makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", formatAttributeNumber (*bpm)}}, {}));
    if (metreKnown)
        timing.transport.push_back (makeXmlNode (
            "TimeSignature",
            {{"numerator", formatAttributeNumber (*numerator)}, {"denominator", formatAttributeNumber (*denominator)}},
            {}));
    return timing;
}

/** The audio tracks, each with an empty lane of clips, then the buses. */
std::vector<XmlNode> auditionStructure (const AuditionSession& s, std::vector<XmlNode>& lanes)
{
    std::vector<XmlNode> structure;
    for (std::size_t i = 0; i < s.audioTracks.size(); ++i)
    {
        const auto& track = s.audioTracks[i];
        XmlAttributes attributes{{"id", trackId (i)}, {"contentType", "audio"}};
        if (track.name)
            attributes.emplace_back ("name", *track.name);
        XmlAttributes channelAttributes;
        // An output that does not resolve is left out, and the track then has no destination.
        if (resolvesToChannel (s, track.id, track.outputId))
            channelAttributes.emplace_back ("destination", "audition_channel_" + track.outputId);
        auto mixer = channelNodes (track.volume, track.pan, track.muted);
        std::vector<XmlNode> children;
        // A track with neither destination nor mixer values gets no Channel at all.
        if (!channelAttributes.empty() || !mixer.empty())
            children.push_back (makeXmlNode ("Channel", std::move (channelAttributes), std::move (mixer)));
        structure.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));
        // Pushed for tracks without clips too, because placeAuditionClips relies on lanes[i]
        // belonging to audioTracks[i].
        lanes.push_back (makeXmlNode ("Clips", {{"track", trackId (i)}}, {}));
    }
    for (const auto& bus : s.buses)
    {
        if (bus.id.empty())
            continue;
        // The prefix has to match the one put before output ids in the destinations.
        XmlAttributes attributes{{"id", "audition_channel_" + bus.id}, {"name", bus.name}, {"role", bus.kind}};
        if (resolvesToChannel (s, bus.id, bus.outputId))
            attributes.emplace_back ("destination", "audition_channel_" + bus.outputId);
        structure.push_back (
            makeXmlNode ("Channel", std::move (attributes), channelNodes (bus.volume, bus.pan, bus.muted)));
    }
    return structure;
}

/** The reference of the file, added on its first use. */
AuditionAudioRef& audioRefOf (const AuditionFile& file, const AuditionSession& s, std::vector<AuditionAudioRef>& refs)
{
    // The reference returned points into the vector and is valid until the next one is added, so
    // callers must not keep it from clip to clip.
    for (auto& candidate : refs)
        if (candidate.id == file.id)
            return candidate;
    AuditionAudioRef added;
    added.id = file.id;
    added.relativePath = file.relativePath;
    added.absolutePath = file.absolutePath;
    const auto& named = file.relativePath.empty() ? file.absolutePath : file.relativePath;
    // Both separators are looked for, as a path may come with either: "audio\take.wav" and
    // "audio/take.wav" give "take.wav". Without a separator the whole text is the name.
    const auto cut = named.find_last_of ("/\\");
    added.fileName = cut == std::string::npos ? named : named.substr (cut + 1);
    // This is the session's rate, not one read from the file. convertAuditionAudio compares the
    // two.
    added.sampleRate = s.sampleRate;
    refs.push_back (std::move (added));
    return refs.back();
}

/** Every clip of the tracks: a valid one into its track's lane, an invalid
    one into a scene of its own; each with the reference of its file. */
void placeAuditionClips (const AuditionSession& s, const AuditionTiming& timing, std::vector<XmlNode>& lanes,
                         std::vector<XmlNode>& scenes, std::vector<AuditionAudioRef>& refs, FindingCounts& findings)
{
    for (std::size_t i = 0; i < s.audioTracks.size(); ++i)
        for (const auto& clip : s.audioTracks[i].clips)
        {
            const AuditionFile* file = nullptr;
            for (const auto& candidate : s.files)
                if (candidate.id == clip.fileId)
                {
                    file = &candidate;
                    break;
                }
            if (file == nullptr)
            {
                // Such a clip leaves neither a node nor a placement, just the count.
                addFindingCount (findings, "audition_clip_ohne_datei", 1);
                continue;
            }
            auto& ref = audioRefOf (*file, s, refs);
            // Counts valid and invalid clips alike; the rate finding later adds up this number.
            ++ref.useCount;

            // Both ends must be known, the start not negative and the length at least one sample.
            const bool valid = clip.start && clip.end && *clip.start >= 0 && *clip.end > *clip.start;
            // Exact means that the source range is as long as the clip, so it plays one to one. A
            // clip from 1000 to 5000 with source 200 to 4200 passes, as both span 4000 samples.
            const bool exact = valid && !clip.stretched && !clip.looped && clip.sourceIn && clip.sourceOut &&
                               *clip.sourceIn >= 0 && *clip.sourceOut >= *clip.sourceIn &&
                               *clip.sourceOut - *clip.sourceIn == *clip.end - *clip.start;
            // Keeps the furthest source position asked of the file. Stretched and looped clips do
            // not take part.
            if (!clip.stretched && !clip.looped && clip.sourceOut)
                ref.maxSourceEnd = std::max (ref.maxSourceEnd, *clip.sourceOut);

            if (valid)
            {
                const double rate = (double)s.sampleRate;
                // Samples become seconds and then beats: 96000 at a rate of 48000 is 2 seconds,
                // which is 4 beats at 120 bpm. Without a tempo the factor is 1 and the result
                // stays in seconds.
                XmlAttributes attributes{
                    {"time", formatAttributeNumber ((double)*clip.start / rate * timing.beatsPerSecond)},
                    {"duration",
                     formatAttributeNumber ((double)(*clip.end - *clip.start) / rate * timing.beatsPerSecond)}};
                if (!clip.name.empty())
                    attributes.emplace_back ("name", clip.name);
                if (clip.muted)
                    attributes.emplace_back ("enable", "false");
                if (exact)
                {
                    attributes.emplace_back ("contentTimeUnit", "seconds");
                    attributes.emplace_back ("playStart", formatAttributeNumber ((double)*clip.sourceIn / rate));
                }
                else
                {
                    // The clip keeps its place and length but gets no playStart, and the finding
                    // records that its source range was not taken over.
                    addFindingCount (findings, "audition_audio_dehnung_ungeprueft", 1);
                    // Without a tempo the surrounding lanes are in seconds, so the clip has to
                    // name beats for its content itself.
                    if (!timing.tempoKnown)
                        attributes.emplace_back ("contentTimeUnit", "beats");
                }
                auto& list = lanes[i];
                // The clip's index is the lane's size before the push, so this line has to come
                // first. findPlacedClip goes by these numbers; clips must not be reordered or
                // removed in between.
                ref.placements.push_back ({(std::int64_t)i, (std::int64_t)list.children.size(), 0, false});
                list.children.push_back (makeXmlNode ("Clip", std::move (attributes), {}));
            }
            else
            {
                addFindingCount (findings, "audition_clip_ungueltig", 1);
                // The same number goes into the scene's id and into the placement, and it is the
                // scene's position in the list.
                const auto n = scenes.size();
                const auto id = "audition_audio_scene_" + std::to_string (n);
                std::vector<XmlNode> slot;
                // With no usable start or end, the clip is given time 0 and no duration.
                slot.push_back (makeXmlNode ("Clip", {{"time", "0"}}, {}));
                std::vector<XmlNode> slotList;
                slotList.push_back (
                    makeXmlNode ("ClipSlot", {{"id", id + "_slot"}, {"track", trackId (i)}, {"timeUnit", "seconds"}},
                                 std::move (slot)));
                std::vector<XmlNode> sceneChildren;
                sceneChildren.push_back (makeXmlNode ("Lanes", {}, std::move (slotList)));
                scenes.push_back (makeXmlNode ("Scene", {{"id", id}}, std::move (sceneChildren)));
                ref.placements.push_back ({(std::int64_t)i, 0, (std::int64_t)n, true});
            }
        }
}

/** The lanes that hold clips, then the markers of the XMP packet and of the session. */
std::vector<XmlNode> auditionArrangement (const AuditionSession& s, const AuditionTiming& timing,
                                          std::vector<XmlNode> lanes, FindingCounts& findings)
{
    std::vector<XmlNode> arrangement;
    std::vector<XmlNode> filled;
    // Lanes without clips are dropped here, so a lane's position no longer equals its track index.
    // That is why findPlacedClip looks for the track id.
    for (auto& list : lanes)
        if (!list.children.empty())
            filled.push_back (std::move (list));
    if (!filled.empty())
    {
        XmlAttributes attributes;
        // convertAuditionAudio reads this attribute back to tell lanes in seconds from lanes in
        // beats.
        if (!timing.tempoKnown)
            attributes.emplace_back ("timeUnit", "seconds");
        arrangement.push_back (makeXmlNode ("Lanes", std::move (attributes), std::move (filled)));
    }

    const auto xmp = readAuditionXmpMarkers (s.xmpPacket);
    // An absent XMP packet is no error; one that is there but unreadable counts 1, and unreadable
    // session markers add another.
    addFindingCount (findings, "audition_marker_nicht_lesbar",
                     (!xmp.readable && !s.xmpPacket.empty() ? 1 : 0) + (s.markers.readable ? 0 : 1));
    addFindingCount (findings, "audition_marker_einheit_unbekannt", xmp.unknownUnitCount + s.markers.unknownUnitCount);
    addFindingCount (findings, "audition_bereich_nicht_uebernommen", s.markers.rangeCount + xmp.rangeCount);
    for (const auto* set : {&xmp, &s.markers})
        for (const auto& marker : set->markers)
        {
            // At 90 bpm a marker at 4 seconds lands on beat 6.
            XmlAttributes attributes{
                {"time", numberOrEmpty (marker.seconds * (timing.tempoKnown ? timing.beatsPerSecond : 1.0))}};
            if (!marker.name.empty())
                attributes.emplace_back ("name", marker.name);
            // The Markers node is made with the first marker, so a session without markers gets
            // none. Later markers, from either set, find it at the back and join it.
            if (arrangement.empty() || arrangement.back().name != "Markers")
                arrangement.push_back (makeXmlNode ("Markers", {}, {}));
            arrangement.back().children.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
        }
    return arrangement;
}
} // namespace

AuditionConversion convertAuditionSession (const AuditionSession& s)
{
    AuditionConversion result;
    // A copy, so that the session's own findings and the ones made here add up without changing
    // the input.
    auto findings = s.findings;
    addFindingCount (findings, "audition_clip_effekte_nicht_uebernommen", s.clipEffectCount);

    auto timing = auditionTiming (s, findings);
    std::vector<XmlNode> lanes;
    auto structure = auditionStructure (s, lanes);
    std::vector<XmlNode> scenes;
    placeAuditionClips (s, timing, lanes, scenes, result.audioRefs, findings);
    auto arrangement = auditionArrangement (s, timing, std::move (lanes), findings);

    // The document needs a version; Cool Edit's own sessions often name none.
    result.document = makeProjectDocument (s.application, s.appVersion.empty() ? std::string ("unknown") : s.appVersion,
                                           std::move (timing.transport), std::move (structure),
                                           std::move (arrangement), std::move (scenes));

    result.devices = auditionSessionDevices (s);
    // The map is sorted by code, which gives the findings a fixed order. Zero counts brought along
    // by the session are dropped.
    for (const auto& [code, count] : findings)
        if (count > 0)
            result.findings.push_back ({code, std::to_string (count), count});
    return result;
}

void removeAttribute (XmlNode& element, std::string_view name)
{
    // Removes each attribute of that name; if there is none, the element stays as it is.
    std::erase_if (element.attributes, [&] (const XmlAttribute& attribute) { return attribute.first == name; });
}

XmlNode* findPlacedClip (XmlNode& document, const AuditionClipPlacement& placement)
{
    // Looks at the document node itself and then at its children in order, giving the first match
    // or null. The const_cast is allowed because the document handed in is not const.
    const auto firstNamed = [&] (const char* name) -> XmlNode*
    {
        if (document.name == name)
            return &document;
        for (auto& child : document.children)
            if (const auto* found = findElement (child, name))
                return const_cast<XmlNode*> (found);
        return nullptr;
    };
    if (placement.inScene)
    {
        auto* scenes = firstNamed ("Scenes");
        // The index is signed, so a negative one has to be refused before the cast turns it into a
        // huge number.
        if (scenes == nullptr || placement.sceneIndex < 0 ||
            (std::uint64_t)placement.sceneIndex >= scenes->children.size())
            return nullptr;
        auto& scene = scenes->children[(std::size_t)placement.sceneIndex];
        // The scene may be the clip itself; otherwise the first Clip found in its children is
        // taken. placeAuditionClips puts one into each scene.
        if (scene.name == "Clip")
            return &scene;
        for (auto& child : scene.children)
            if (const auto* clip = findElement (child, "Clip"))
                return const_cast<XmlNode*> (clip);
        return nullptr;
    }
    auto* lanes = firstNamed ("Lanes");
    if (lanes == nullptr)
        return nullptr;
    const auto track = trackId ((std::size_t)placement.trackIndex);
    for (auto& clips : lanes->children)
    {
        if (clips.name != "Clips")
            continue;
        const auto* id = findAttribute (clips, "track");
        if (id == nullptr || *id != track)
            continue;
        // An index outside the lane gives null here instead of going on to another lane.
        if (placement.clipIndex < 0 || (std::uint64_t)placement.clipIndex >= clips.children.size())
            return nullptr;
        return &clips.children[(std::size_t)placement.clipIndex];
    }
    return nullptr;
}

std::string convertAuditionAudio (const std::vector<AuditionAudioRef>& refs,
                                  const std::vector<AuditionResolvedFile>& resolved, XmlNode& document,
                                  std::vector<ImportFinding>& findings)
{
    // The two lists belong together by position, so different sizes are refused before the
    // document is touched. The text returned is the error.
    if (refs.size() != resolved.size())
        return "Audition-Audioreferenzen und Aufloesungen unterscheiden sich";
    std::int64_t withoutSource = 0, ambiguous = 0, rateUnchecked = 0;
    for (std::size_t k = 0; k < refs.size(); ++k)
    {
        const auto& ref = refs[k];
        const auto& file = resolved[k];
        // Tested first, so an ambiguous file is not counted as missing its source too. Both counts
        // go by file, not by clip.
        if (file.ambiguous)
        {
            ++ambiguous;
            continue;
        }
        // A rate beyond 32 bits cannot be written into the document either.
        if (file.path.empty() || !file.headerRead || file.sampleRate < 1 || file.frames < 1 || file.channels < 1 ||
            file.sampleRate > INT32_MAX)
        {
            // Past this point the sample rate is at least 1, which the division for the duration
            // needs.
            ++withoutSource;
            continue;
        }
        // The clips were converted with the session's rate. If the file has another one, the start
        // no longer fits: source sample 48000 is 1 second at 48000, but about 1.088 seconds at
        // 44100.
        const bool otherRate = file.sampleRate != ref.sampleRate;
        const auto* lanes = findElement (document, "Lanes");
        const bool secondsLanes = lanes != nullptr && findAttribute (*lanes, "timeUnit") != nullptr &&
                                  *findAttribute (*lanes, "timeUnit") == "seconds";
        for (const auto& placement : ref.placements)
        {
            auto* clip = findPlacedClip (document, placement);
            if (clip == nullptr)
                continue;
            if (otherRate)
            {
                removeAttribute (*clip, "contentTimeUnit");
                removeAttribute (*clip, "playStart");
                // The unit just removed is replaced by beats where the surroundings are in
                // seconds. That holds for scene clips as well, because their slot is written with
                // that unit.
                if (placement.inScene || secondsLanes)
                    clip->attributes.emplace_back ("contentTimeUnit", "beats");
            }
            // The duration is that of the whole file in seconds, not of the clip: 441000 frames at
            // 44100 give 10.
            auto audio = makeXmlNode ("Audio",
                                      {{"duration", numberOrEmpty ((double)file.frames / (double)file.sampleRate)},
                                       {"sampleRate", std::to_string (file.sampleRate)},
                                       {"channels", std::to_string (file.channels)}},
                                      {});
            audio.children.push_back (makeXmlNode ("File", {{"path", file.path}, {"external", "true"}}, {}));
            clip->children.push_back (std::move (audio));
        }
        // Here the clips are counted, not the files: a file used by three clips adds 3.
        if (otherRate)
            rateUnchecked += ref.useCount;
    }
    for (const auto& [code, count] :
         {std::pair<const char*, std::int64_t>{"audition_audio_ohne_tonquelle", withoutSource},
          {"audition_audio_mehrdeutig", ambiguous},
          {"audition_audio_rate_ungeprueft", rateUnchecked}})
        if (count > 0)
            findings.push_back ({code, std::to_string (count), count});
    // An empty text means success; files left out are reported through the findings.
    return {};
}

} // namespace sarnik
