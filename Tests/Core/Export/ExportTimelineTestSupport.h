#pragma once

// Small project models for the export timeline tests: a header with tempo and
// metre, named tracks, arrangement clips with the notes their analysis holds,
// and audio clips with one sample file.

#include "Core/Export/ExportTimelineBuild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik::test
{

inline Project timelineProject (OptionalText tempo = std::string ("120"), OptionalText num = std::string ("4"),
                                OptionalText den = std::string ("4"))
{
    Project project;
    project.path = "/music/song.dawproject";
    project.sourceFormat = "dawproject";
    project.sourceChecksum = "sum";
    project.tempo = std::move (tempo);
    project.timeSigNum = std::move (num);
    project.timeSigDen = std::move (den);
    return project;
}

inline ProjectTrack namedTrack (const std::string& id, OptionalText name, OptionalText contentType = std::string ("notes"))
{
    ProjectTrack track;
    track.id = id;
    track.name = std::move (name);
    track.contentType = std::move (contentType);
    return track;
}

inline SoundingNote soundingNote (std::int64_t time, std::int64_t duration, std::int32_t key,
                                  std::optional<std::string> vel = std::string ("1"),
                                  std::optional<std::int32_t> channel = 0)
{
    SoundingNote note;
    note.time = time;
    note.duration = duration;
    note.key = key;
    note.vel = std::move (vel);
    note.channel = channel;
    return note;
}

inline Clip placedClip (const std::string& track, OptionalText time, OptionalText duration = std::string ("4"),
                        OptionalText unit = std::string ("beats"))
{
    Clip clip;
    clip.placement = ClipPlacement::arrangement;
    clip.track = track;
    clip.time = std::move (time);
    clip.duration = std::move (duration);
    clip.timeUnit = std::move (unit);
    return clip;
}

inline ClipAnalysis notesAnalysis (std::vector<SoundingNote> notes)
{
    ClipAnalysis analysis;
    analysis.usedNotes = ListOutcome<SoundingNote>::of (std::move (notes), ValueOrigin::computed);
    return analysis;
}

/** Appends the clip with an analysis that holds the notes. */
inline void addClip (Project& project, Clip clip, std::vector<SoundingNote> notes = {soundingNote (0, 960, 60)})
{
    project.clips.push_back (std::move (clip));
    project.clipAnalyses.push_back (notesAnalysis (std::move (notes)));
}

/** An audio content of a sample file outside the project, 10 seconds long. */
inline ClipContent sampleContent (const std::string& path = "/samples/loop.wav")
{
    ClipContent content;
    content.kind = ContentKind::audio;
    content.filePath = path;
    content.external = std::string ("true");
    content.audioDuration = std::string ("10");
    return content;
}

/** An audio clip in beats whose content counts in seconds, playing the file from playStart. */
inline Clip sampleClip (const std::string& track, const std::string& time, const std::string& duration,
                        OptionalText playStart = std::nullopt, ClipContent content = sampleContent())
{
    auto clip = placedClip (track, time, duration);
    clip.contentTimeUnit = std::string ("seconds");
    clip.playStart = std::move (playStart);
    clip.contents.push_back (std::move (content));
    return clip;
}

inline std::vector<std::string> reasonsOf (const ExportTimeline& timeline)
{
    std::vector<std::string> reasons;
    for (const auto& omission : timeline.omissions)
        reasons.push_back (omission.reason);
    return reasons;
}

inline ExportTimeline buildDefault (const Project& project, bool flatten = false)
{
    return buildExportTimeline (project, true, true, true, flatten);
}

} // namespace sarnik::test
