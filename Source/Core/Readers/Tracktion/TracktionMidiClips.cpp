// The MIDI clips of a Tracktion edit: a clip whose arrangement position can be
// worked out safely goes onto its track; one whose notes are readable but
// whose position is in doubt becomes a scene of its own; everything left out
// or in doubt is counted.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Tracktion/TracktionConversion.h"
#include "Core/Readers/Tracktion/TracktionStructure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
// Only notes that pass here reach the code below, which reads the four texts again without
// checking that they parse. The key must be a whole number from 0 to 127, so 60.5 is refused, and
// the length must be above zero. The beat has no lower limit.
bool usableNote (const TracktionNote& note)
{
    const auto key = parseNumberText (note.p);
    const auto beat = parseNumberText (note.b);
    const auto length = parseNumberText (note.l);
    const auto velocity = parseNumberText (note.v);
    return key && *key >= 0.0 && *key <= 127.0 && std::floor (*key) == *key && beat && length && *length > 0.0 &&
           velocity && *velocity >= 0.0 && *velocity <= 127.0;
}

// When a name occurs twice the first one counts. The pointer refers into the clip and is null when
// the name is absent.
const std::string* firstAttribute (const TracktionClip& clip, const char* name)
{
    for (const auto& [key, value] : clip.attributes)
        if (key == name)
            return &value;
    return nullptr;
}

// Empty both for an absent attribute and for one that is not a number.
std::optional<double> firstNumber (const TracktionClip& clip, const char* name)
{
    const auto* value = firstAttribute (clip, name);
    return value == nullptr ? std::nullopt : parseNumberText (*value);
}
/** The beat at a time, before the edit's start at its first tempo and signature: a clip
    trimmed from its left and then moved to the start has its content begin there. */
std::optional<double> beatFromSeconds (const BeatMap& map, double seconds)
{
    if (!(seconds < 0.0) || !map.built || map.rows.empty())
        return map.beatAtSeconds (seconds);
    const auto& first = map.rows.front();
    // The tempo counts quarters per minute and the result counts beats of the signature's
    // denominator: -2 s at 120 bpm under a denominator of 8 is -4 quarters, so -8 beats.
    const double beat = seconds * first.bpm * first.denominator / 240.0;
    return std::isfinite (beat) ? std::optional<double> (beat) : std::nullopt;
}

// Counterpart of beatFromSeconds: before the edit's start the first denominator applies, so beat
// -8 in eighths is quarter -4. From beat 0 on the map answers.
std::optional<double> quartersFromBeat (const BeatMap& map, double beat)
{
    if (!(beat < 0.0) || !map.built || map.rows.empty())
        return map.quartersAtBeat (beat);
    return beat * 4.0 / map.rows.front().denominator;
}
} // namespace

// Positions passed in are quarters already, while note times are beats that f turns into quarters.
// Each note must have passed usableNote, because its numbers are dereferenced unchecked. A scene
// clip gets neither a play start nor a loop.
XmlNode buildTracktionClipNode (const TracktionClip& clip, const std::vector<const TracktionNote*>& notes, double time,
                                double duration, double f, double playStart, double loopStart, double loopEnd,
                                bool asScene)
{
    XmlAttributes attributes{{"time", formatAttributeNumber (time)}, {"duration", formatAttributeNumber (duration)}};
    if (clip.name)
        attributes.emplace_back ("name", *clip.name);
    if (const auto* colour = firstAttribute (clip, "colour"))
        if (const auto text = tracktionColour (*colour))
            attributes.emplace_back ("color", *text);
    if (!asScene)
    {
        attributes.emplace_back ("playStart", formatAttributeNumber (playStart));
        // Equal bounds, such as 0 and 0, mean that there is no loop.
        if (loopStart < loopEnd)
        {
            attributes.emplace_back ("loopStart", formatAttributeNumber (loopStart));
            attributes.emplace_back ("loopEnd", formatAttributeNumber (loopEnd));
        }
    }
    if (clip.muted)
        attributes.emplace_back ("enable", "false");

    std::vector<XmlNode> noteNodes;
    noteNodes.reserve (notes.size());
    for (const auto* note : notes)
    {
        // With f at 0.5, a note at beat 3 lasting 1 beat is written at 1.5 with duration 0.5.
        // Velocity 127 becomes 1.
        const double b = *parseNumberText (note->b);
        const double l = *parseNumberText (note->l);
        XmlAttributes noteAttributes{{"time", formatAttributeNumber (f * b)},
                                     {"duration", formatAttributeNumber (f * l)},
                                     {"key", std::to_string ((int)*parseNumberText (note->p))},
                                     {"vel", formatAttributeNumber (*parseNumberText (note->v) / 127.0)}};
        if (clip.midiChannel)
            noteAttributes.emplace_back ("channel", std::to_string (*clip.midiChannel));
        noteNodes.push_back (makeXmlNode ("Note", std::move (noteAttributes), {}));
    }
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Notes", {}, std::move (noteNodes)));
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

// Each MIDI clip ends on its track, in a scene of its own, or left out with a finding. The track
// lists are replaced, while scenes and findings are added to what is already there. Without
// mayPlace no clip reaches a track.
void convertTracktionMidiClips (const TracktionEdit& edit, const BeatMap& map, bool mayPlace,
                                std::vector<XmlNode>& trackClipLists, std::vector<XmlNode>& scenes, FindingTally& tally)
{
    // Every track gets a list, even an empty one, so that a clip's trackIndex can address it
    // directly.
    trackClipLists.assign (edit.tracks.size(), makeXmlNode ("Clips", {}, {}));

    std::set<std::int32_t> denominators;
    for (const auto& signature : edit.timeSigs)
        denominators.insert (signature.denominator);
    // If this is false no clip gets a denominator, so beats cannot be turned into quarters.
    const bool denominatorsCount = map.timeSignaturesValid && !(tracktionEditIsOld (edit.appVersion) &&
                                                                hasDenominatorOtherThanFour (denominators));

    for (const auto& clip : edit.clips)
    {
        if (clip.type != "midi")
            continue;
        if (!clip.takeKnown)
        {
            countFinding (tally, "tracktion_clip_mehrere_takes");
            continue;
        }
        if (clip.notes.empty())
        {
            countFinding (tally, "tracktion_clip_ohne_noten");
            continue;
        }

        std::vector<const TracktionNote*> notes;
        for (const auto& note : clip.notes)
        {
            // The muted test comes first, so a muted note with unreadable numbers is counted once,
            // as muted.
            if (note.muted)
                countFinding (tally, "tracktion_noten_stumm");
            else if (!usableNote (note))
                countFinding (tally, "tracktion_noten_ungeprueft");
            else
                notes.push_back (&note);
        }
        if (notes.empty())
        {
            countFinding (tally, "tracktion_clip_weg");
            continue;
        }

        const auto start = parseNumberText (clip.start);
        const auto length = parseNumberText (clip.length);
        // Written as a negated comparison so that a length that is not a number is refused too.
        if (!start || !length || !(*length > 0.0))
        {
            countFinding (tally, "tracktion_clip_weg");
            continue;
        }
        const auto offset = clip.offset ? parseNumberText (*clip.offset) : std::nullopt;
        // A missing or unreadable offset is as doubtful as a negative one. The clip is not dropped
        // for it, but it can no longer go onto its track.
        const bool offsetBad = !offset || *offset < 0.0;
        // Read only where the offset is known to be good.
        const double offsetSeconds = offset.value_or (0.0);
        if (offsetBad)
            countFinding (tally, "tracktion_versatz_ungeprueft");

        // These stay empty when placing is not allowed or the map has no answer. Start and end are
        // converted separately, so the duration in quarters comes from the map and not from a
        // single tempo.
        std::optional<double> startBeat, endBeat, startQuarter, endQuarter;
        if (mayPlace)
        {
            startBeat = map.beatAtSeconds (*start);
            endBeat = map.beatAtSeconds (*start + *length);
            startQuarter = startBeat ? map.quartersAtBeat (*startBeat) : std::nullopt;
            endQuarter = endBeat ? map.quartersAtBeat (*endBeat) : std::nullopt;
        }

        // The end of the last note in beats, counted from the content's beginning: notes at 0 for
        // 1 beat and at 3 for 0.5 beats give 3.5. It bounds the signature check and sets a scene's
        // length.
        double noteEnd = 0.0;
        for (const auto* note : notes)
        {
            const double end = *parseNumberText (note->b) + *parseNumberText (note->l);
            if (std::isfinite (end))
                noteEnd = std::max (noteEnd, end);
        }

        // The edit beat where the clip's content begins, NaN when it cannot be told.
        double contentStart = std::numeric_limits<double>::quiet_NaN();
        // The offset is taken off in seconds before converting to beats: a clip at 4 s with an
        // offset of 1 s has its content begin at the beat of second 3.
        if (offsetSeconds > 0.0)
            contentStart = beatFromSeconds (map, *start - offsetSeconds).value_or (contentStart);
        double originBeat = 0.0;
        // Yields contentStart when that is known and otherwise the clip's own start, which is
        // right for a clip without an offset.
        if (startBeat)
            originBeat = *startBeat - (std::isnan (contentStart) ? 0.0 : *startBeat - contentStart);
        // Content that begins before the edit's start lies under its first signature.
        const double signatureBeat = std::max (originBeat, 0.0);

        std::optional<int> d;
        if (denominatorsCount)
        {
            // With a single denominator in the whole edit no position is needed, so even a clip
            // that may not be placed can still be scaled. With several, the beat decides.
            if (denominators.size() == 1)
                d = *denominators.begin();
            else if (startBeat)
                d = map.denominatorAtBeat (signatureBeat);
        }
        // Quarters per beat: a denominator of 8 gives 0.5, one of 2 gives 2. Zero stands for an
        // unknown denominator and makes the scene length below zero.
        const double f = d ? 4.0 / *d : 0.0;

        // The tests run in order and the first that applies decides. A clip with a negative start
        // and no offset also lands in a scene, because its contentStart is not a number.
        bool toScene = false;
        if (!mayPlace || !d)
            toScene = true;
        else if (denominators.size() > 1 && endBeat &&
                 !map.sameDenominatorIn (signatureBeat, std::max (originBeat + noteEnd, *endBeat), *d))
        {
            // One f scales all notes of the clip, so everything from the content's beginning to
            // the later of clip end and last note end must lie under the same denominator.
            countFinding (tally, "tracktion_clip_ueber_taktwechsel");
            toScene = true;
        }
        else if (offsetBad || (*start - offsetSeconds < 0.0 && std::isnan (contentStart)))
            toScene = true;

        if (!toScene)
        {
            bool loopInDoubt = false;
            for (const auto& [name, value] : clip.attributes)
            {
                // The mere presence of one of these attributes is enough, whatever its value.
                if (name == "loopStart" || name == "loopLength" || name == "looping" || name == "loopPlayback")
                    loopInDoubt = true;
                // Only a speed of exactly 1 is accepted; an unreadable one counts as changed.
                if (name == "speed")
                    if (const auto speed = parseNumberText (value); !speed || *speed != 1.0)
                    {
                        countFinding (tally, "tracktion_tempo_des_clips_ungeprueft");
                        toScene = true;
                    }
            }
            const auto loopLength = firstNumber (clip, "loopLengthBeats");
            const auto loopStart = firstNumber (clip, "loopStartBeats");
            // A loop in beats is kept only if it starts at beat 0 and the clip has no offset. Four
            // beats from 0 pass; the same loop with an offset of 0.5 s, or without a readable
            // start, does not.
            if (loopLength && *loopLength > 0.0 && !(loopStart && *loopStart == 0.0 && offsetSeconds == 0.0))
                loopInDoubt = true;
            if (loopInDoubt)
            {
                countFinding (tally, "tracktion_schleife_ungeprueft");
                toScene = true;
            }
            // Both quarters are dereferenced when the clip is placed, so this test has to come
            // before that.
            if (!startQuarter || !endQuarter)
                toScene = true;
        }

        if (!toScene)
        {
            // The distance in quarters from the content's beginning to the clip's start. At 120
            // bpm in 4/4, a clip at 4 s with an offset of 1 s starts at quarter 8, its content at
            // quarter 6, so playStart is 2.
            double playStart = 0.0;
            if (offsetSeconds > 0.0 && !std::isnan (contentStart))
                if (const auto quarter = quartersFromBeat (map, contentStart))
                    playStart = *startQuarter - *quarter;
            if (offsetSeconds > 0.0)
                for (const auto* note : notes)
                {
                    const double noteStart = f * *parseNumberText (note->b);
                    const double noteStop = noteStart + f * *parseNumberText (note->l);
                    // A note sounding across the cut, say from 1.5 to 2.5 with playStart 2, is
                    // counted but still written in full.
                    if (noteStart < playStart && playStart < noteStop)
                        countFinding (tally, "tracktion_note_am_anschnitt");
                }
            double loopFrom = 0.0, loopTo = 0.0;
            const auto loopLength = firstNumber (clip, "loopLengthBeats");
            const auto loopStart = firstNumber (clip, "loopStartBeats");
            // After the tests above only a loop from beat 0 arrives here: 4 beats with f at 0.5
            // become 0 to 2.
            if (loopLength && *loopLength > 0.0 && loopStart)
            {
                loopFrom = f * *loopStart;
                loopTo = f * (*loopStart + *loopLength);
            }
            trackClipLists[(std::size_t)clip.trackIndex].children.push_back (buildTracktionClipNode (
                clip, notes, *startQuarter, *endQuarter - *startQuarter, f, playStart, loopFrom, loopTo, false));
            continue;
        }

        // A scene lasts until its last note ends, whatever the clip's length: 3.5 beats with f at
        // 0.5 give 1.75 quarters. Without a denominator f is 0, so the clip is dropped here.
        const double sceneLength = f * noteEnd;
        if (!std::isfinite (sceneLength) || !(sceneLength > 0.0))
        {
            countFinding (tally, "tracktion_clip_weg");
            continue;
        }
        // The number is the count of scenes so far, so ids stay distinct as long as scenes are
        // only appended.
        const auto id = "tracktion_scene_" + std::to_string (scenes.size());
        std::vector<XmlNode> slotChildren;
        slotChildren.push_back (buildTracktionClipNode (clip, notes, 0.0, sceneLength, f, 0.0, 0.0, 0.0, true));
        std::vector<XmlNode> lanesChildren;
        lanesChildren.push_back (makeXmlNode ("ClipSlot", {{"id", id + "_slot"}, {"track", trackId (clip.trackIndex)}},
                                              std::move (slotChildren)));
        std::vector<XmlNode> sceneChildren;
        sceneChildren.push_back (makeXmlNode ("Lanes", {}, std::move (lanesChildren)));
        XmlAttributes sceneAttributes{{"id", id}};
        if (clip.name)
            sceneAttributes.emplace_back ("name", *clip.name);
        scenes.push_back (makeXmlNode ("Scene", std::move (sceneAttributes), std::move (sceneChildren)));
        // Counted in addition to any finding that gave the reason for the scene.
        countFinding (tally, "tracktion_clip_als_szene");
    }
}

} // namespace sarnik
