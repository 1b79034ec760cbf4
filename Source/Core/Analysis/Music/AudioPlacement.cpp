/*
 * Works out which stretches of an audio file sound at which seconds of a clip. place reads the
 * clip's units and length, loopSegments cuts the played content into passes, and each pass becomes
 * sections through the file's own speed or along markers. Content positions stay in the content
 * unit until a section is added; PlacementContext converts them there and collects the sections.
 * Its contentUnit and audioDuration must be set before a section is added. A problem at any depth
 * throws Stop, which audioClipPlacement turns into the reason of an unknown placement.
 */
#include "Core/Analysis/Music/AudioPlacement.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Model/ValueOrigin.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace sarnik
{

namespace
{

/** A refusal found somewhere inside one placement; it never leaves
    audioClipPlacement, which turns it into the placement's reason. */
struct Stop : std::exception
{
    explicit Stop (std::string text) : reason (std::move (text)) {}

    std::string reason;
};

/** A stretch of content, in content units, that sounds from offset on in the clip. */
struct Segment
{
    double start = 0.0;
    double end = 0.0;
    double offset = 0.0;
};

/** A warp marker: content units against seconds in the file. */
struct Marker
{
    double time = 0.0;
    double contentTime = 0.0;
};

const std::string beatsUnit = "beats";
const std::string secondsUnit = "seconds";

std::string quoted (const std::string& text)
{
    return "\"" + text + "\"";
}

// Returns one of the two constants above and not the argument, so callers may keep the reference
// even when they pass a temporary.
const std::string& parseTimeUnit (const std::string& text)
{
    if (text == beatsUnit)
        return beatsUnit;

    if (text == secondsUnit)
        return secondsUnit;

    throw Stop ("nicht_unterstuetzt: Zeiteinheit " + quoted (text));
}

double requiredNumber (const OptionalText& value, const std::string& name)
{
    if (! value.has_value())
        throw Stop ("fehler: " + name + " fehlt");

    const auto number = parseNumberText (*value);

    if (! number.has_value())
        throw Stop ("fehler: " + name + " " + quoted (*value) + " ist keine endliche Zahl");

    return *number;
}

std::vector<Marker> readWarpMarkers (const ClipContent& content)
{
    std::vector<Marker> markers;
    markers.reserve (content.warps.size());

    for (const auto& warp : content.warps)
    {
        const Marker marker { requiredNumber (warp.time, "Warp time"),
                              requiredNumber (warp.contentTime, "Warp contentTime") };

        // Both axes must rise strictly: addWarpedSections divides by the time difference of
        // neighbouring markers and, for the way back, by the difference of their file positions.
        if (! markers.empty()
            && ! (marker.time > markers.back().time && marker.contentTime > markers.back().contentTime))
            throw Stop ("nicht_unterstuetzt: Dehnungsmarken nicht aufsteigend");

        markers.push_back (marker);
    }

    return markers;
}

/** The passes through the content: one without a loop, otherwise the first from
    playStart to the loop end and every further one over the loop, the last cut
    to the clip's length. */
std::vector<Segment> loopSegments (const Clip& clip, double playStart, const std::optional<double>& playStop,
                                   double length)
{
    if (clip.loopStart.has_value() != clip.loopEnd.has_value())
        throw Stop ("nicht_unterstuetzt: Schleife mit nur einer Grenze");

    if (! clip.loopStart.has_value())
    {
        // Without a loop there is one pass, ended by the clip's length or by playStop, whichever
        // comes first.
        auto end = playStart + length;

        if (playStop.has_value())
        {
            if (*playStop < playStart)
                throw Stop ("nicht_unterstuetzt: playStop vor playStart");

            end = std::min (end, *playStop);
        }

        return { { playStart, end, 0.0 } };
    }

    if (playStop.has_value())
        throw Stop ("nicht_unterstuetzt: Schleife zusammen mit playStop");

    const auto loopStart = requiredNumber (clip.loopStart, "loopStart");
    const auto loopEnd = requiredNumber (clip.loopEnd, "loopEnd");

    if (! (loopEnd > loopStart))
        throw Stop ("nicht_unterstuetzt: Schleifenende nicht nach Schleifenbeginn");

    if (! (playStart < loopEnd))
        throw Stop ("nicht_unterstuetzt: playStart hinter dem Schleifenende");

    std::vector<Segment> segments;
    auto x = playStart;
    auto offset = 0.0;

    // With playStart 1, loop 2 to 4 and length 6, the passes are 1 to 4 at offset 0, 2 to 4 at
    // offset 3 and 2 to 3 at offset 5. The relative tolerance keeps a rounding remainder of the
    // summed offsets from becoming one more tiny pass; a length of 0 gives no pass.
    while (length - offset > length * 1e-10)
    {
        if (segments.size() == maxAudioLoopPasses)
            throw Stop ("fehler: mehr als " + std::to_string (maxAudioLoopPasses) + " Schleifendurchlaeufe");

        const auto end = std::min (loopEnd, x + (length - offset));
        segments.push_back ({ x, end, offset });
        offset += end - x;
        x = loopStart;
    }

    return segments;
}

// State of one placement. It keeps a reference to the tempo text, so that text must outlive it.
struct PlacementContext
{
    PlacementContext (const std::optional<std::string>& tempoText, bool automated)
        : tempo (tempoText), tempoAutomated (automated)
    {
    }

    double secondsPerBeat()
    {
        // Worked out on first need and then kept. A clip that stays in seconds never gets here, so
        // neither a broken nor an automated tempo refuses it.
        if (! beatSeconds.has_value())
        {
            if (tempoAutomated)
                throw Stop ("nicht_unterstuetzt: Tempo automatisiert");

            const auto bpm = tempo.has_value() ? positiveNumber (*tempo) : KnownNumber::unknown ("fehler");

            if (! bpm.known)
                throw Stop ("fehler: Projekttempo fehlt oder ist keine Zahl");

            beatSeconds = 60.0 / bpm.value;
        }

        return *beatSeconds;
    }

    double toSeconds (double value)
    {
        return contentUnit == secondsUnit ? value : value * secondsPerBeat();
    }

    void addSection (AudioSection section)
    {
        if (sections.size() == maxAudioSections)
            throw Stop ("fehler: mehr als " + std::to_string (maxAudioSections) + " Abschnitte");

        sections.push_back (std::move (section));
    }

    /** The file at its own speed; what lies before its start or past its end is cut. */
    void addPlainSection (const Segment& segment)
    {
        // A segment from -1 to 5 at offset 0 over a 3 second file plays file 0 to 3 at clip 1 to
        // 4. No conversion is needed, because place takes this path only for content in seconds.
        const auto low = std::max (segment.start, 0.0);
        const auto high = std::min (segment.end, audioDuration);

        if (low < high)
            addSection ({ segment.offset + (low - segment.start), segment.offset + (high - segment.start), low, high,
                          AudioSection::exact, {} });
    }

    /** The file along its markers; the first and last pair go on beyond the
        markers at their own rate, which only estimates the timing there. */
    void addWarpedSections (const Segment& segment, const std::vector<Marker>& markers, std::int32_t baseKind)
    {
        const auto s0 = segment.start;
        const auto s1 = segment.end;

        // One marker gives a position but no rate, so the stretch is reported as playing with its
        // file range left at 0.
        if (markers.size() < 2)
        {
            if (s1 - s0 > 0.0)
                addSection ({ toSeconds (segment.offset), toSeconds (segment.offset + s1 - s0), 0.0, 0.0,
                              AudioSection::unknown, "unbekannt: weniger als zwei Dehnungsmarken" });
            return;
        }

        const auto lastPair = markers.size() - 2;

        // Pairs that end at or before s0 give nothing (unless it is the last
        // pair, which reaches on to s1), so a loop pass starts its search there.
        const auto firstEnd = std::upper_bound (markers.begin() + 1, markers.end(), s0,
                                                [] (double value, const Marker& m) { return value < m.time; });
        // With markers at 0, 4 and 8, a start of 5 finds the marker at 8 and so the pair 4 to 8. A
        // start of 9 finds none and is held to the last pair, a start of -1 gets the first.
        const auto first = std::min ((std::size_t) (firstEnd - markers.begin()) - 1, lastPair);

        for (auto i = first; i <= lastPair; ++i)
        {
            auto t0 = markers[i].time;
            auto c0 = markers[i].contentTime;
            auto t1 = markers[i + 1].time;
            // Seconds of file per content unit.
            const auto rate = (markers[i + 1].contentTime - c0) / (t1 - t0);
            auto kind = baseKind;

            // Moves the pair's beginning back to s0 along its own line: with rate 0.5 and a first
            // marker at 0 for file second 0, a start of -2 gives file position -1, which the cut
            // to the file removes below.
            if (i == 0 && s0 < t0)
            {
                c0 += (s0 - t0) * rate;
                t0 = s0;
                kind = AudioSection::estimated;
            }

            // The whole section of this pair becomes estimated, including the part between its
            // markers, since it is not split at the last marker.
            if (i == lastPair && t1 < s1)
            {
                t1 = s1;
                kind = AudioSection::estimated;
            }

            // Marker times rise, so no later pair can begin before s1 either.
            if (t0 >= s1)
                break;

            const auto a = std::max (t0, s0);
            const auto b = std::min (t1, s1);

            if (! (a < b))
                continue;

            const auto fa = (a - t0) * rate + c0;
            const auto fb = (b - t0) * rate + c0;
            // The part of the pair that lies inside the file; the clip times are then worked back
            // from it, so that both ends still match.
            const auto low = std::max (0.0, fa);
            const auto high = std::min (audioDuration, fb);

            if (! (low < high))
                continue;

            // Content units per second of file. If 0 to 4 beats map to file 0 to 2 and the file
            // lasts 1.5 seconds, scale is 2 and the section ends at beat 3, which is 1.5 seconds
            // at 120 beats per minute.
            const auto scale = (b - a) / (fb - fa);
            const auto base = (a - s0) + segment.offset;
            addSection ({ toSeconds ((low - fa) * scale + base), toSeconds ((high - fa) * scale + base), low, high,
                          kind, {} });
        }
    }

    const std::optional<std::string>& tempo;
    const bool tempoAutomated;
    std::optional<double> beatSeconds;
    std::string contentUnit;
    double audioDuration = 0.0;
    std::vector<AudioSection> sections;
};

// Only the exact texts "false" and "0" disable a clip; a missing or different value leaves it
// enabled.
bool isDisabled (const Clip& clip)
{
    return clip.enable.has_value() && (*clip.enable == "false" || *clip.enable == "0");
}

AudioPlacement place (const Clip& clip, PlacementContext& context)
{
    if (clip.unsupported.has_value())
        throw Stop ("nicht_unterstuetzt: Clip: " + *clip.unsupported);

    const auto& unit = parseTimeUnit (clip.timeUnit.value_or (""));
    // Play range, loop and segments are all in this unit; only the clip's duration is in `unit`.
    context.contentUnit = clip.contentTimeUnit.has_value() ? parseTimeUnit (*clip.contentTimeUnit) : unit;

    const auto playStart = clip.playStart.has_value() ? requiredNumber (clip.playStart, "playStart") : 0.0;
    std::optional<double> playStop;

    if (clip.playStop.has_value())
        playStop = requiredNumber (clip.playStop, "playStop");

    double length = 0.0;

    if (clip.duration.has_value())
    {
        length = requiredNumber (clip.duration, "duration");

        // Brings the duration into the content unit: 8 beats at 120 beats per minute become 4
        // seconds for content in seconds.
        if (unit != context.contentUnit)
            length = unit == beatsUnit ? length * context.secondsPerBeat() : length / context.secondsPerBeat();
    }
    else if (playStop.has_value())
    {
        // Already in content units, so no conversion. A playStop before playStart gives a negative
        // length and is refused below.
        length = *playStop - playStart;
    }
    else
    {
        throw Stop ("nicht_unterstuetzt: Clip ohne duration und ohne playStop");
    }

    if (length < 0.0)
        throw Stop ("fehler: negative Laenge");

    AudioPlacement placement;
    placement.length = context.toSeconds (length);

    // Comes after the length, so a disabled clip still reports how long it is, and before the
    // content checks, so its contents cannot refuse it.
    if (isDisabled (clip))
    {
        placement.known = true;
        placement.origin = originCode (ValueOrigin::computed);
        return placement;
    }

    if (! clip.innerClips.empty())
        throw Stop ("nicht_unterstuetzt: innere Clips");

    if (clip.contents.size() != 1 || clip.contents.front().kind != ContentKind::audio)
        throw Stop ("nicht_unterstuetzt: nicht genau ein Audioinhalt");

    const auto& content = clip.contents.front();
    context.audioDuration = requiredNumber (content.audioDuration, "Audio duration");

    if (! (context.audioDuration > 0.0))
        throw Stop ("fehler: Audio duration nicht groesser null");

    std::vector<Marker> markers;
    auto baseKind = AudioSection::exact;
    const auto warped = content.warpTimeUnit.has_value() || ! content.warps.empty();

    if (warped)
    {
        const auto& warpUnit = parseTimeUnit (content.warpTimeUnit.value_or (""));

        if (warpUnit != context.contentUnit)
            throw Stop ("nicht_unterstuetzt: Dehnungsmarken in " + *content.warpTimeUnit + ", Inhalt in "
                        + context.contentUnit);

        if (content.warpContentTimeUnit != secondsUnit)
            throw Stop ("nicht_unterstuetzt: Dehnungsmarken zeigen nicht auf Sekunden im Sample");

        markers = readWarpMarkers (content);
    }
    else if (context.contentUnit == beatsUnit)
    {
        if (! clip.contentTimeUnit.has_value())
            throw Stop ("unbekannt: Inhaltseinheit nicht angegeben, Audio ohne Dehnungsmarken");

        // The file is stretched over the whole clip.
        markers = { { 0.0, 0.0 }, { length, context.audioDuration } };
        // The rate comes from the two lengths alone, not from markers in the project, so no
        // section may count as exact.
        baseKind = AudioSection::estimated;
    }

    for (const auto& segment : loopSegments (clip, playStart, playStop, length))
    {
        // `warped` is tested as well because a warp unit without any markers must reach the branch
        // that reports an unknown stretch.
        if (warped || ! markers.empty())
            context.addWarpedSections (segment, markers, baseKind);
        else
            context.addPlainSection (segment);
    }

    placement.known = true;
    placement.origin = originCode (ValueOrigin::computed);
    placement.sections = std::move (context.sections);
    return placement;
}

} // namespace

AudioPlacement audioClipPlacement (const Clip& clip, const std::optional<std::string>& projectTempo,
                                   bool tempoAutomated)
{
    PlacementContext context (projectTempo, tempoAutomated);

    try
    {
        return place (clip, context);
    }
    catch (const Stop& stop)
    {
        // Starts from a fresh placement, so a length or sections worked out before the refusal are
        // not passed on.
        AudioPlacement refused;
        refused.reason = stop.reason;
        return refused;
    }
}

} // namespace sarnik
