/*
 * Converts the audio clips of a session into Clip nodes and later hangs the file data under them.
 * The first pass writes times, play ranges and warps, and notes under each source the track id and
 * child index of the clips that play it. The second pass walks sources and resolutions side by
 * side, finds the clips again through those notes and adds an Audio element, or removes what the
 * file does not match. Between the passes the children of each Clips element must keep their
 * order, because the index is the only link to a clip. Problems with a single clip become counted
 * findings and the loop goes on.
 */
#include "Core/Readers/Luna/LunaAudio.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Luna/LunaTimeline.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
std::string decimal (std::int64_t value)
{
    return std::to_string (value);
}

/** The first Lanes element in depth-first order from the node itself. */
XmlNode* findLanes (XmlNode& node)
{
    if (node.name == "Lanes")
        return &node;
    // The search goes to the bottom of one child before it tries the next, so a Lanes deep inside
    // an early child wins over one that sits higher up in a later child.
    for (auto& child : node.children)
        if (auto* found = findLanes (child))
            return found;
    return nullptr;
}

void appendCount (std::vector<ImportFinding>& findings, const char* code, std::int64_t count)
{
    // A count of zero leaves no finding; otherwise the number goes in twice, as text and as value.
    if (count > 0)
        findings.push_back ({ code, decimal (count), count });
}
} // namespace

// The trackId must be the text in the "track" attribute of clips, since findLunaClip compares the
// two later on. Sources are shared across tracks through conversion, so two clips that play the
// same file end up as two references under one source.
void convertLunaAudioClips (const LunaSession& session, const LunaTrack& track, const std::string& trackId,
                            bool tempoMapUsable, XmlNode& clips, LunaConversion& conversion,
                            LunaFindingCounter& counter)
{
    // An empty uid would match clips that name no playlist either, so such a track takes none.
    if (track.playlistUid.empty())
        return;
    for (const auto& clip : session.clips)
    {
        if (clip.playlistUid != track.playlistUid || clip.clipType != 0)
            continue;
        // A clip needs a start of zero or later and a positive length: start 960 with stop 960 is
        // counted and dropped.
        if (clip.start < 0 || clip.start >= clip.stop)
        {
            countLunaFinding (counter, "luna_clip_invalid_length");
            continue;
        }
        if (clip.sourceUid.empty())
        {
            countLunaFinding (counter, "luna_audio_source_missing");
            continue;
        }

        auto source = std::find_if (conversion.audioSources.begin(), conversion.audioSources.end(),
                                    [&] (const LunaAudioSource& s) { return s.uid == clip.sourceUid; });
        if (source == conversion.audioSources.end())
        {
            // The uid becomes part of a file path, so it is checked before a new source is
            // entered.
            if (! isLunaSourceUid (clip.sourceUid))
            {
                countLunaFinding (counter, "luna_source_uid_invalid");
                continue;
            }
            // A rate of 0 stands for unknown here, and convertLunaAudio then accepts whatever rate
            // the file has.
            conversion.audioSources.push_back (
                { clip.sourceUid, "audio/" + clip.sourceUid + ".wav", clip.sourceUid + ".wav", 0, {} });
            // Adding an element can move the vector's storage, so the iterator is taken anew from
            // the end.
            source = conversion.audioSources.end() - 1;
        }
        const auto descriptor = std::find_if (session.audioDescriptors.begin(), session.audioDescriptors.end(),
                                              [&] (const LunaAudioDescriptor& d) { return d.stem == clip.sourceUid; });

        // The source is already entered at this point, so its file is still looked up although
        // this clip is not placed and leaves no reference.
        if (! tempoMapUsable)
        {
            countLunaFinding (counter, "luna_audio_place_unknown");
            continue;
        }

        XmlAttributes attributes { { "time", lunaNumberText ((double) clip.start / lunaTicksPerBeat) },
                                   { "duration", lunaNumberText ((double) (clip.stop - clip.start) / lunaTicksPerBeat) } };
        if (! clip.name.empty())
            attributes.emplace_back ("name", clip.name);
        if (clip.mute != 0)
            attributes.emplace_back ("enable", "false");

        std::vector<XmlNode> children;
        // The range must start at zero or later, must not be empty and must end within the
        // described length, if that is known. With a length of 500, a sourceStop of 500 passes and
        // 501 does not.
        const bool rangeInvalid = clip.sourceStart < 0 || clip.sourceStart >= clip.sourceStop
                                  || (descriptor != session.audioDescriptors.end() && descriptor->length > 0
                                      && descriptor->length < clip.sourceStop);
        // The clip keeps its place on the timeline and only goes without the three content range
        // attributes and the warps.
        if (rangeInvalid)
        {
            countLunaFinding (counter, "luna_audio_source_range_unknown");
        }
        else
        {
            const auto playStart = (double) clip.sourceStart / lunaNanosPerSecond;
            const auto playStop = (double) clip.sourceStop / lunaNanosPerSecond;
            attributes.emplace_back ("contentTimeUnit", "seconds");
            attributes.emplace_back ("playStart", lunaNumberText (playStart));
            attributes.emplace_back ("playStop", lunaNumberText (playStop));

            const auto from = lunaTicksToSeconds (session, clip.start);
            const auto to = lunaTicksToSeconds (session, clip.stop);
            const auto sourceSeconds = (double) (clip.sourceStop - clip.sourceStart) / lunaNanosPerSecond;
            // Both ends must convert to seconds before the lengths can be compared. A clip lasting
            // 4 s on the timeline with 2 s of source differs by 2 and gets warps; a difference of
            // 0.0005 s is within the tolerance.
            if (from && to && std::abs (*to - *from - sourceSeconds) > 0.001)
            {
                countLunaFinding (counter, "luna_clip_length_mismatch");
                std::vector<XmlNode> warps;
                // Two points are enough: beat 0 of the clip meets playStart and its last beat
                // meets playStop, which spreads the source evenly over the clip.
                warps.push_back (makeXmlNode ("Warp", { { "time", "0" }, { "contentTime", lunaNumberText (playStart) } }, {}));
                warps.push_back (makeXmlNode (
                    "Warp",
                    { { "time", lunaNumberText ((double) (clip.stop - clip.start) / lunaTicksPerBeat) },
                      { "contentTime", lunaNumberText (playStop) } },
                    {}));
                children.push_back (makeXmlNode ("Warps", { { "timeUnit", "beats" }, { "contentTimeUnit", "seconds" } },
                                                 std::move (warps)));
            }
        }

        // The child count before the append is the index the new clip will have, so this line has
        // to come before the next one.
        source->references.push_back ({ trackId, (std::int64_t) clips.children.size() });
        clips.children.push_back (makeXmlNode ("Clip", std::move (attributes), std::move (children)));
    }
}

// The result points into the document and holds only until the list of children around it is
// changed.
XmlNode* findLunaClip (XmlNode& document, const LunaClipReference& reference)
{
    XmlNode* lanes = document.name == "Lanes" ? &document : nullptr;
    for (auto child = document.children.begin(); lanes == nullptr && child != document.children.end(); ++child)
        lanes = findLanes (*child);
    if (lanes == nullptr)
        return nullptr;

    for (auto& clips : lanes->children)
    {
        const auto* track = findAttribute (clips, "track");
        if (clips.name != "Clips" || track == nullptr || *track != reference.trackId)
            continue;
        if (reference.clipIndex >= 0 && (std::uint64_t) reference.clipIndex < clips.children.size())
            return &clips.children[(std::size_t) reference.clipIndex];
        // The first Clips element of the track decides; an index beyond its end gives null and no
        // later element is tried.
        return nullptr;
    }
    return nullptr;
}

void dropClipContentRange (XmlAttributes& attributes)
{
    attributes.erase (std::remove_if (attributes.begin(), attributes.end(),
                                      [] (const XmlAttribute& a) {
                                          return a.first == "contentTimeUnit" || a.first == "playStart"
                                                 || a.first == "playStop";
                                      }),
                      attributes.end());
}

std::string convertLunaAudio (const std::vector<LunaAudioSource>& sources,
                              const std::vector<LunaAudioResolution>& resolutions, XmlNode& document,
                              std::vector<ImportFinding>& findings)
{
    // Source and resolution belong together by position alone, so unequal lists are refused before
    // anything is changed.
    if (sources.size() != resolutions.size())
        return "LUNA audio references and resolutions differ";

    std::int64_t missing = 0;
    std::int64_t rateMismatches = 0;
    std::int64_t unknownRanges = 0;
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        const auto& source = sources[i];
        const auto& resolution = resolutions[i];
        // At least one frame and a rate of at least 1 are needed, which also keeps the division
        // for the length below defined.
        const bool usable = ! resolution.path.empty() && resolution.header && resolution.header->sampleRate >= 1
                            && resolution.header->channels >= 1 && resolution.header->frames >= 1;
        if (! usable)
        {
            // This counts sources, while the two other totals count clips: one missing file used
            // by three clips adds 1.
            ++missing;
            // Without a file there is no Audio to put inside the Warps, so they go; the play range
            // attributes stay on the clip.
            for (const auto& reference : source.references)
                if (auto* clip = findLunaClip (document, reference))
                    clip->children.erase (std::remove_if (clip->children.begin(), clip->children.end(),
                                                          [] (const XmlNode& c) { return c.name == "Warps"; }),
                                          clip->children.end());
            continue;
        }

        const auto& header = *resolution.header;
        const bool rateRight = source.expectedSampleRate < 1 || source.expectedSampleRate == header.sampleRate;
        const auto seconds = (double) header.frames / (double) header.sampleRate;
        for (const auto& reference : source.references)
        {
            auto* clip = findLunaClip (document, reference);
            if (clip == nullptr)
                continue;
            const auto* playStop = findAttribute (*clip, "playStop");
            // A clip without playStop, or with one that does not parse, has no end to compare and
            // passes as fitting.
            const auto stop = playStop != nullptr ? parseNumberText (*playStop) : std::nullopt;
            // The small margin absorbs rounding in the number text. With 96000 frames at 48000 the
            // file lasts 2 s, so a playStop of 2.0000005 fits and 2.1 does not.
            const bool fits = ! stop || *stop <= seconds + 0.000001;
            if (! rateRight || ! fits)
            {
                // A clip that fails both tests raises both counts.
                dropClipContentRange (clip->attributes);
                rateMismatches += rateRight ? 0 : 1;
                unknownRanges += fits ? 0 : 1;
            }

            auto audio = makeXmlNode ("Audio",
                                      { { "duration", lunaNumberText (seconds) },
                                        { "sampleRate", decimal (header.sampleRate) },
                                        { "channels", decimal (header.channels) } },
                                      {});
            audio.children.push_back (makeXmlNode ("File", { { "path", resolution.path }, { "external", "true" } }, {}));

            const auto warps = std::find_if (clip->children.begin(), clip->children.end(),
                                             [] (const XmlNode& c) { return c.name == "Warps"; });
            // Audio goes straight under the clip when there are no warps, and inside the Warps
            // when rate and range agree with the file.
            if (warps == clip->children.end())
                clip->children.push_back (std::move (audio));
            else if (rateRight && fits)
                warps->children.push_back (std::move (audio));
            else
            {
                // The warps refer to the range that was just dropped, so they go as well. The
                // erase comes first because an append could make the iterator invalid.
                clip->children.erase (warps);
                clip->children.push_back (std::move (audio));
            }
        }
    }

    appendCount (findings, "luna_audio_missing", missing);
    appendCount (findings, "luna_audio_rate_mismatch", rateMismatches);
    appendCount (findings, "luna_audio_source_range_unknown", unknownRanges);
    return {};
}

} // namespace sarnik
