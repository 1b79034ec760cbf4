/*
 * Prepares a play in makeArrangementProgramme, whose steps build on one another: audio rows become
 * clips on their tracks, a scene's clips are copied to fill a common loop, and only then is the
 * programme built and summed up by channel and instrument. Lengths are counted in ticks, 960 to a
 * beat. A row's index travels through the programme as the clip's audioKey and leads back to the
 * row's file at the end.
 */
#include "Audio/ArrangementPreparation.h"

#include "Core/Media/ProjectMedia.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"

#include <cmath>
#include <set>

namespace sarnik
{

double sceneTempo (const std::string& tempoText)
{
    // A tempo of zero or below would make the copies' times infinite and the loop endless.
    const auto tempo = sarnik::positiveNumber (tempoText);
    return tempo.known ? tempo.value : 120.0;
}

// A missing unit counts as beats; a unit other than beats or seconds is refused. At a tempo of
// 120, 4 seconds are 8 beats or 7680 ticks. A tiny duration can round to 0, which the callers
// treat as no length.
std::optional<std::int64_t> clipDurationTicks (const sarnik::Clip& clip, double tempo)
{
    if (! clip.duration)
        return std::nullopt;
    const auto d = sarnik::parseNumberText (*clip.duration);
    if (! d || ! (*d > 0))
        return std::nullopt;
    double beats = *d;
    if (clip.timeUnit)
    {
        if (*clip.timeUnit == "seconds")
        {
            if (! (tempo > 0))
                return std::nullopt;
            beats = *d * tempo / 60.0;
        }
        else if (*clip.timeUnit != "beats")
            return std::nullopt;
    }
    const auto ticks = sarnik::roundHalfAway (beats * 960.0);
    // The range is checked on the double, before a cast that has no defined result for values too
    // big.
    if (! ticks || std::abs (*ticks) > (double) sarnik::maxTickMagnitude)
        return std::nullopt;
    return (std::int64_t) *ticks;
}

void ArrangementRequest::repeatSceneClips (std::int64_t loop, double tempo)
{
    for (auto& track : tracks)
    {
        std::vector<ArrangementClip> repeated;
        for (auto& clip : track.clips)
        {
            std::int64_t len = clip.loopTicks > 0 ? clip.loopTicks : 0;
            if (len <= 0 && clip.isAudio)
                len = clipDurationTicks (clip.audioClip, tempo).value_or (0);
            if (len <= 0)
            {
                repeated.push_back (clip);
                continue;
            }
            if (len > loop)
                continue;
            // Only whole copies are made, placed from 0 whatever the clip's own start was. A loop
            // of 7680 takes a clip of 3000 at 0 and 3000; a third copy would end at 9000.
            for (std::int64_t k = 0; (k + 1) * len <= loop; ++k)
            {
                double value = (double) (k * len) / 960.0;
                if (clip.timeUnit && *clip.timeUnit == "seconds")
                    value = value * 60.0 / tempo;
                const auto text = sarnik::formatNumberText (value, false);
                if (! text)
                    break;
                auto copy = clip;
                copy.time = *text;
                // addAudioClipSections reads the audio clip's own time, so both must move
                // together.
                if (copy.isAudio)
                    copy.audioClip.time = *text;
                repeated.push_back (std::move (copy));
            }
        }
        track.clips = std::move (repeated);
    }
}

std::vector<TrackChannelSummary> trackChannelSummaries (const ArrangementProgramme& programme)
{
    std::vector<TrackChannelSummary> summaries;
    for (const auto& track : programme.tracks)
    {
        TrackChannelSummary s;
        std::set<std::int32_t> channels;
        bool program = false;
        for (const auto& e : track.programme.events)
        {
            if (e.status >= 0xF0)
                continue;
            channels.insert (e.status & 0x0F);
            // A note-on with velocity 0 is a note-off and must not count.
            if ((e.status & 0xF0) == 0x90 && e.data2 != 0)
                ++s.noteCount;
            if ((e.status & 0xF0) == 0xC0 && ! program)
            {
                s.firstProgram = e.data1;
                program = true;
            }
        }
        s.channels.assign (channels.begin(), channels.end());
        // Channels count from 0 here, so 9 is MIDI channel 10, the General MIDI drum channel.
        s.drumsOnly = s.channels.size() == 1 && s.channels.front() == 9;
        summaries.push_back (std::move (s));
    }
    return summaries;
}

PreparedArrangement makeArrangementProgramme (ArrangementRequest request, bool midiOutput,
                                              const std::atomic<bool>* cancel)
{
    PreparedArrangement record;
    auto cancelled = [&]
    {
        if (cancel != nullptr && cancel->load())
        {
            record = PreparedArrangement();
            record.cancelled = true;
            return true;
        }
        return false;
    };
    std::vector<sarnik::ArrangementAudioRow> rows;
    if (request.audioClips != nullptr)
    {
        record.queryError = request.audioClips (rows);
        if (record.queryError.isNotEmpty())
            return record;
    }
    if (cancelled())
        return record;
    // An audio row takes the place of a non-audio request clip with the same id; without this the
    // clip would be in the programme twice. Clips with an id of 0 are left alone.
    std::set<std::int64_t> replaced;
    for (const auto& r : rows)
        replaced.insert (r.clipId);
    for (auto& track : request.tracks)
        track.clips.erase (std::remove_if (track.clips.begin(), track.clips.end(),
                                           [&] (const ArrangementClip& c)
                                           { return ! c.isAudio && c.clipId != 0 && replaced.count (c.clipId) > 0; }),
                           track.clips.end());
    std::map<std::int64_t, std::size_t> trackOf;
    for (std::size_t i = 0; i < request.trackIds.size(); ++i)
        trackOf.emplace (request.trackIds[i], i);
    const double tempo = request.sceneId != 0 ? sceneTempo (request.tempoText) : 120.0;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto found = trackOf.find (row.trackId);
        if (found == trackOf.end() || found->second >= request.tracks.size())
            continue;
        ArrangementClip clip;
        clip.time = row.clip.time;
        clip.timeUnit = row.clip.timeUnit;
        clip.enable = row.clip.enable;
        clip.isAudio = true;
        clip.audioClip = row.clip;
        // An empty key makes addAudioClipSections count the clip as one without known timing, so a
        // row without a sample yields no section and no file to open.
        clip.audioKey = row.sampleId != 0 ? std::to_string (i) : std::string();
        if (request.sceneId != 0)
        {
            clip.loopTicks = clipDurationTicks (row.clip, tempo).value_or (0);
            if (clip.loopTicks > 0)
                record.clipLengths[row.clipId] = clip.loopTicks;
        }
        request.tracks[found->second].clips.push_back (std::move (clip));
    }
    if (request.sceneId != 0)
    {
        std::vector<std::int64_t> lengths;
        for (const auto& track : request.tracks)
            for (const auto& clip : track.clips)
            {
                std::int64_t length = clip.loopTicks > 0 ? clip.loopTicks : 0;
                if (length <= 0 && clip.isAudio)
                    length = clipDurationTicks (clip.audioClip, tempo).value_or (0);
                if (length <= 0)
                    continue;
                lengths.push_back (length);
                if (clip.clipId != 0)
                    record.clipLengths[clip.clipId] = length;
            }
        // Lengths of 3840 and 5760 share a loop of 11520 ticks, or 12 beats, which last 6 s at
        // 120. The copies must be in the request before the programme is built from it.
        if (const auto loop = sceneLoopTicks (lengths))
        {
            record.loopSeconds = (double) *loop / 960.0 * 60.0 / tempo;
            record.loopTicks = *loop;
            request.repeatSceneClips (*loop, tempo);
        }
    }
    if (cancelled())
        return record;
    auto programme = std::make_shared<ArrangementProgramme> (buildArrangementProgramme (request, cancel));
    // A cancelled build returns a programme cut short, so the flag is asked again before the
    // result is used.
    if (cancelled())
        return record;
    record.channelPlan = allocateArrangementChannels (trackChannelSummaries (*programme), midiOutput, 32);
    // The low 32 bits hold the kind, the high ones the program.
    for (auto summary : trackInstrumentSummaries (*programme))
        record.autoInstruments.push_back ({ (std::int32_t) (summary & 0xFFFFFFFF), (std::int32_t) (summary >> 32) });
    for (const auto& s : programme->audioSections)
    {
        const auto index = (std::size_t) std::stoull (s.audioKey);
        if (index >= rows.size())
            continue;
        const auto& row = rows[index];
        MixClip clip;
        clip.trackIndex = (std::int32_t) s.trackIndex;
        clip.start = s.start;
        clip.end = s.end;
        clip.sourceStart = s.sourceStart;
        clip.sourceEnd = s.sourceEnd;
        clip.repitch = s.repitch;
        clip.sequentialRead = ! row.external;
        // The paths are captured by value, as rows is gone by the time the returned clip is
        // opened.
        clip.open = [projectFile = row.projectFile, samplePath = row.samplePath, external = row.external]
        { return sarnik::openProjectMedia (juce::File (projectFile), samplePath, external); };
        record.mixClips.push_back (std::move (clip));
    }
    record.programme = std::move (programme);
    return record;
}

} // namespace sarnik
