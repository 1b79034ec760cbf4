/*
 * Builds the model in memory from loop counters alone, so repeated calls give the same content.
 * Tracks, clips and analyses go into flat lists: a clip names its track by id, and an analysis
 * belongs to the clip at the same index. Notes are written twice, as the clip's content and as its
 * analysis, and both must agree.
 */
#pragma once

// One large stored project for the benchmarks of the project view: 200 tracks
// of ten clips with a hundred notes each, every clip with its analysis.

#include "Core/Update/Store/ProjectStore.h"

#include <string>

namespace sarnik
{

inline constexpr int trackCount = 200;
inline constexpr int clipsPerTrack = 10;
// From 48 to 106 notes keep the fixed pitch range below true and the last note inside the clip's
// 16 beats.
inline constexpr int notesPerClip = 100;

inline Project largeProject()
{
    Project project;
    project.path = "/bench/large.dawproject";
    project.sourceFormat = "dawproject";
    project.sourceChecksum = "bench";
    project.title = "Large";
    project.tempo = "120";
    project.timeSigNum = "4";
    project.timeSigDen = "4";
    // Reads sourceFormat, so that has to be set before.
    project.calcs = calcsForFormat (project.sourceFormat);
    project.songKey = KnownText::of ("C major", ValueOrigin::computed);

    for (int t = 0; t < trackCount; ++t)
    {
        ProjectTrack track;
        track.id = "t" + std::to_string (t);
        track.name = "Track " + std::to_string (t);
        track.muted = "false";
        // Copied, not moved, because the clips below still read track.id.
        project.tracks.push_back (track);

        for (int c = 0; c < clipsPerTrack; ++c)
        {
            Clip clip;
            clip.track = track.id;
            clip.name = "Clip " + std::to_string (c);
            clip.time = std::to_string (c * 16);
            clip.duration = "16";
            clip.timeUnit = "beats";
            ClipContent content;
            content.id = "n" + std::to_string (t) + "-" + std::to_string (c);

            ClipAnalysis analysis;
            std::vector<SoundingNote> sounding;
            for (int n = 0; n < notesPerClip; ++n)
            {
                ContentNote note;
                note.time = std::to_string (n * 0.15);
                note.duration = "0.125";
                // 7 and 48 share no factor, so 48 notes in a row touch each key from 36 to 83
                // once; on track 0 they start 36, 43, 50.
                note.key = std::to_string (36 + (n * 7 + t) % 48);
                note.vel = "0.8";
                content.notes.push_back (note);

                SoundingNote heard;
                // The same note at 960 ticks a beat: 0.15 beats are 144 ticks, and the duration of
                // 0.125 is 120.
                heard.time = (std::int64_t) (n * 144);
                heard.duration = 120;
                heard.key = 36 + (n * 7 + t) % 48;
                heard.vel = "0.8";
                sounding.push_back (heard);
            }
            clip.contents.push_back (std::move (content));
            project.clips.push_back (std::move (clip));

            analysis.usedTicks = KnownInteger::of (16 * 960, ValueOrigin::computed);
            analysis.noteCount = KnownInteger::of (notesPerClip, ValueOrigin::computed);
            analysis.pitchLow = KnownInt32::of (36, ValueOrigin::computed);
            analysis.pitchHigh = KnownInt32::of (83, ValueOrigin::computed);
            analysis.key = KnownText::of ("C major", ValueOrigin::computed);
            analysis.keyFits = KnownInteger::of (1, ValueOrigin::computed);
            // A running clip number, distinct for each clip: track 3, clip 4 gives f34.
            analysis.fingerprint = KnownText::of ("f" + std::to_string (t * clipsPerTrack + c), ValueOrigin::computed);
            analysis.usedExpressions = KnownUsedExpressions::unknown ("keine");
            analysis.usedNotes = ListOutcome<SoundingNote>::of (std::move (sounding), ValueOrigin::computed);
            // Pushed once per clip in the clips' order, which keeps the two lists' indices
            // matched.
            project.clipAnalyses.push_back (std::move (analysis));
        }
    }
    return project;
}

} // namespace sarnik
