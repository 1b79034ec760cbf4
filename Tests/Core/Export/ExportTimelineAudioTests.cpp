// The audio sections a clip gives the export timeline: the placement of its
// sample converted to beats, what leaves a content or a section out, and the
// splitting of container clips whose audio lies in several inner clips.

#include "Core/Export/ExportTimelineBuild.h"

#include "Core/Export/ExportTimelineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The track list is replaced, not extended, so the audio track is tracks[0] in the project and in
// the timeline built from it. Clips find it by the id "a1", while omissions name it by its title,
// as in "track Loops, beat 8".
Project loopsProject()
{
    auto project = timelineProject();
    project.tracks = {namedTrack ("a1", "Loops", "audio")};
    return project;
}

/** Warp markers in seconds of the clip, pointing at seconds of the file. */
ClipContent warpedContent (std::vector<std::pair<const char*, const char*>> markers)
{
    // Each pair is the time in the clip first, then the time in the file. {"0", "1"}, {"2", "4"}
    // therefore means that the clip starts one second into the file and has reached second 4 after
    // two seconds of its own.
    auto content = sampleContent();
    content.warpTimeUnit = std::string ("seconds");
    content.warpContentTimeUnit = std::string ("seconds");
    for (const auto& [time, contentTime] : markers)
        content.warps.push_back ({time, contentTime});
    return content;
}

/** A clip counted in seconds with its one content. */
Clip secondsClip (const std::string& time, const std::string& duration, ClipContent content)
{
    // Position and length are both read in the given unit. At 120 BPM a time of "4" and a duration
    // of "2" become beats 8 to 12.
    auto clip = placedClip ("a1", time, duration, std::string ("seconds"));
    clip.contents.push_back (std::move (content));
    return clip;
}

TEST (ExportTimelineAudio, SectionsArePlacedInBeatsWithTheirFileRange)
{
    auto project = loopsProject();
    // The two time scales differ here: the position and length are beats, but the last argument
    // moves the start in the file by seconds. Four beats at 120 BPM last two seconds, so the
    // section covers beats 8 to 12 and plays the file from 1.0 to 3.0.
    auto clip = sampleClip ("a1", "8", "4", std::string ("1"));
    clip.name = "Loop";
    addClip (project, clip, {});
    const auto timeline = buildDefault (project);
    // A section that can be placed must not leave a reason behind as well. The checks here cover
    // both sides: the section is complete and the list of omissions stays empty.
    EXPECT_TRUE (timeline.omissions.empty());
    const auto& sections = timeline.tracks[0].audioSections;
    ASSERT_EQ (sections.size(), 1u);
    EXPECT_DOUBLE_EQ (sections[0].start, 8.0);
    EXPECT_DOUBLE_EQ (sections[0].end, 12.0);
    EXPECT_DOUBLE_EQ (sections[0].sampleStart, 1.0);
    EXPECT_DOUBLE_EQ (sections[0].sampleEnd, 3.0);
    EXPECT_EQ (sections[0].samplePath, "/samples/loop.wav");
    EXPECT_EQ (sections[0].extraPath, "");
    EXPECT_FALSE (sections[0].disabled);
    EXPECT_TRUE (timeline.tracks[0].midiSections.empty());
}

TEST (ExportTimelineAudio, StretchedSectionsAreKeptOnlyWhenAllowed)
{
    auto project = loopsProject();
    // Two seconds of the clip play three seconds of the file.
    addClip (project, secondsClip ("4", "2", warpedContent ({{"0", "1"}, {"2", "4"}})), {});
    // The project is built twice, and only the arguments differ. With these flags the stretched
    // section becomes an omission and no section is written; with the defaults used below the same
    // clip is kept.
    const auto strict = buildExportTimeline (project, true, false, true, false);
    EXPECT_EQ (reasonsOf (strict), (std::vector<std::string> {"Stretched audio section is omitted in this version"}));
    // The clip's position of 4 seconds is reported as beat 8, so locations are given in beats even
    // when the clip counts in seconds.
    EXPECT_EQ (strict.omissions[0].location, "track Loops, beat 8");
    EXPECT_TRUE (strict.tracks[0].audioSections.empty());

    const auto loose = buildDefault (project);
    ASSERT_EQ (loose.tracks[0].audioSections.size(), 1u);
    EXPECT_DOUBLE_EQ (loose.tracks[0].audioSections[0].start, 8.0);
    EXPECT_DOUBLE_EQ (loose.tracks[0].audioSections[0].end, 12.0);
    // The end in the file comes from the warp markers, not from the clip's length. Without
    // stretching, two seconds from second 1 would end at 3.0; the second marker puts the end at
    // 4.0.
    EXPECT_DOUBLE_EQ (loose.tracks[0].audioSections[0].sampleEnd, 4.0);
}

TEST (ExportTimelineAudio, ContentsThatCannotBePlacedSafelyAreLeftOutWithTheirReason)
{
    struct Case
    {
        const char* name;
        // A case gets the clip and its future content as separate objects, because the content is
        // only put into the clip after the change has run. Changes to the content belong on the
        // second parameter; anything written to clip.contents here is overwritten.
        std::function<void (Clip&, ClipContent&)> change;
        const char* reason;
    };
    const std::vector<Case> cases {
        {"repitch", [] (Clip&, ClipContent& c) { c.audioAlgorithm = "repitch"; },
         "Stretched audio section is omitted in this version"},
        {"inside the project file", [] (Clip&, ClipContent& c) { c.external = "false"; },
         "Sample path is missing or inside the project archive"},
        {"no external mark", [] (Clip&, ClipContent& c) { c.external.reset(); },
         "Sample path is missing or inside the project archive"},
        {"no path", [] (Clip&, ClipContent& c) { c.filePath.clear(); },
         "Sample path is missing or inside the project archive"},
        {"warp markers in beats", [] (Clip&, ClipContent& c)
         {
             // The numbers fit an unstretched sample, as four beats at 120 BPM are two seconds.
             // What is refused is the mix of units: clip time in beats against file time in
             // seconds.
             c.warpTimeUnit = "beats";
             c.warpContentTimeUnit = "seconds";
             c.warps = {{"0", "0"}, {"4", "2"}};
         },
         "Audio warp markers are invalid"},
        {"loop with one bound", [] (Clip& clip, ClipContent&) { clip.loopStart = "0"; },
         "Audio loop settings cannot be resolved safely"},
        {"unsupported parts", [] (Clip& clip, ClipContent&) { clip.unsupported = "[\"fade\"]"; },
         "Audio clip contains unsupported content"},
        {"one warp marker", [] (Clip&, ClipContent& c)
         {
             // A single marker ties one moment of the clip to one moment of the file but gives no
             // rate between two points. The units are valid here, so this reason differs from the
             // one for invalid markers.
             c.warpTimeUnit = "seconds";
             c.warpContentTimeUnit = "seconds";
             c.warps = {{"0", "0"}};
         },
         "Sample position is uncertain"},
        // The placement's own German text is no reason a report shows.
        {"no file length", [] (Clip&, ClipContent& c) { c.audioDuration.reset(); }, "Audio position cannot be resolved safely"},
        {"played before the file", [] (Clip& clip, ClipContent&) { clip.playStart = "20"; },
         "No safe audio section is available"},
        // Resolving through the inner clip would play its file in place of the clip's own.
        {"own audio beside an inner clip", [] (Clip& clip, ClipContent&)
         {
             auto inner = sampleClip ("", "0", "4", std::nullopt, sampleContent ("/s/inner.wav"));
             inner.placement = ClipPlacement::inner;
             clip.innerClips = {inner};
         },
         "Audio in an inner clip cannot be resolved safely"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = loopsProject();
        auto clip = sampleClip ("a1", "8", "4");
        auto content = sampleContent();
        c.change (clip, content);
        // This has to come after the change, since the content is copied into the clip. An earlier
        // assignment would store the unchanged content and the content cases would test nothing.
        clip.contents = {content};
        addClip (project, clip, {});
        const auto timeline = buildDefault (project);
        // Comparing the whole list also proves that a clip gets exactly one reason, even when
        // several checks might object to it.
        EXPECT_EQ (reasonsOf (timeline), (std::vector<std::string> {c.reason}));
        // EXPECT_EQ does not stop the test, so the list can still be empty here. The guard keeps a
        // failed case from reading omissions[0] of an empty vector, and the remaining cases still
        // run.
        if (! timeline.omissions.empty())
        {
            EXPECT_EQ (timeline.omissions[0].item, "Clip");
            EXPECT_EQ (timeline.omissions[0].location, "track Loops, beat 8");
        }
        EXPECT_TRUE (timeline.tracks[0].audioSections.empty());
    }
}

TEST (ExportTimelineAudio, TempoChangesAndAMissingTempoLeaveAudioOutButKeepNotes)
{
    auto project = loopsProject();
    // The note track is added second and is therefore tracks[1] in the timelines below. It shows
    // that only the audio depends on the tempo: its one note survives both builds.
    project.tracks.push_back (namedTrack ("k", "Keys"));
    addClip (project, sampleClip ("a1", "0", "4"), {});
    addClip (project, sampleClip ("a1", "4", "4"), {});
    addClip (project, placedClip ("k", "0"), {soundingNote (0, 960, 60)});
    // One change at position 0 is enough to leave the audio out, even though the tempo map is
    // marked complete. Both audio clips get their own omission, so the reason appears twice and is
    // not merged.
    project.tempoAutomated = true;
    project.tempoMapComplete = true;
    project.tempoChanges = {{"0", "tempo", "120", "jump", 0, 0, "dawproject"}};
    const auto changing = buildDefault (project);
    ASSERT_TRUE (changing.ok);
    EXPECT_EQ (reasonsOf (changing), (std::vector<std::string> (2, "Audio during tempo changes is omitted in this version")));
    EXPECT_EQ (changing.tracks[1].notes.size(), 1u);

    // The entry in tempoChanges stays in the project; only the flag is taken back. The reason then
    // switches to the missing tempo, without which beats cannot be turned into seconds of the
    // file.
    project.tempoAutomated = false;
    project.tempo.reset();
    const auto untimed = buildDefault (project);
    ASSERT_TRUE (untimed.ok);
    EXPECT_EQ (reasonsOf (untimed),
               (std::vector<std::string> (2, "Audio position cannot be converted without a readable tempo")));
    EXPECT_EQ (untimed.tracks[1].notes.size(), 1u);
}

TEST (ExportTimelineAudio, ClipsPlayedBeyondTheWarpMarkersAreCountedOnce)
{
    auto project = loopsProject();
    // Markers from 1 to 3 seconds in a clip of 4: the part before and after them is assumed.
    const auto beyond = warpedContent ({{"1", "1"}, {"2", "2"}, {"3", "3"}});
    // The first two clips run from second 0 to 4 and so pass the markers on both sides. The third
    // has markers at 0 and 2 in a clip of two seconds, is covered completely and must not raise
    // the count.
    addClip (project, secondsClip ("0", "4", beyond), {});
    addClip (project, secondsClip ("8", "4", beyond), {});
    addClip (project, secondsClip ("16", "2", warpedContent ({{"0", "0"}, {"2", "2"}})), {});
    const auto timeline = buildDefault (project);
    EXPECT_TRUE (timeline.omissions.empty());
    // Three clips give five sections, yet the notice speaks of 2. It counts clips, not sections,
    // so a clip that is split at its markers is not counted again for each piece.
    EXPECT_EQ (timeline.tracks[0].audioSections.size(), 5u);
    // An assumed position is a notice and not an omission: the audio stays in the timeline, and
    // the user is only told about the assumption.
    EXPECT_EQ (timeline.notices,
               (std::vector<std::string> {"2 audio clips use a sample position assumed beyond the warp markers"}));
}

TEST (ExportTimelineAudio, DisabledClipsKeepTheirSectionsMarkedDisabled)
{
    auto project = loopsProject();
    auto clip = sampleClip ("a1", "0", "4");
    // Being switched off is not a reason to leave a clip out. The section is still written and
    // carries the state in its disabled flag.
    clip.enable = "false";
    addClip (project, clip, {});
    const auto timeline = buildDefault (project);
    ASSERT_EQ (timeline.tracks[0].audioSections.size(), 1u);
    EXPECT_TRUE (timeline.tracks[0].audioSections[0].disabled);
}

TEST (ExportTimelineAudio, PlacementReasonsBecomeExportReasons)
{
    // The left side is the reason text of the placement analysis, the right side the English text
    // for the report. Some inputs have a variable part, such as the unit or the list after
    // "Clip:". Fixed texts must match to their end: "Tempo automatisiert" has its own reason, but
    // with "und mehr" behind it the general one is used. Unknown texts fall back to "Audio
    // position cannot be resolved safely".
    const std::vector<std::pair<std::string, std::string>> cases {
        {"nicht_unterstuetzt: Tempo automatisiert", "Audio playback settings cannot be resolved safely"},
        {"nicht_unterstuetzt: Zeiteinheit \"bars\"", "Audio playback settings cannot be resolved safely"},
        {"nicht_unterstuetzt: playStop vor playStart", "Audio loop settings cannot be resolved safely"},
        {"nicht_unterstuetzt: playStart hinter dem Schleifenende", "Audio loop settings cannot be resolved safely"},
        {"nicht_unterstuetzt: Dehnungsmarken nicht aufsteigend", "Audio warp markers are invalid"},
        {"nicht_unterstuetzt: Dehnungsmarken in beats, Inhalt in seconds", "Audio warp markers are invalid"},
        {"nicht_unterstuetzt: innere Clips", "Audio clip structure cannot be resolved safely"},
        {"nicht_unterstuetzt: nicht genau ein Audioinhalt", "Audio clip structure cannot be resolved safely"},
        {"nicht_unterstuetzt: Clip ohne duration und ohne playStop", "Audio clip length cannot be determined"},
        {"nicht_unterstuetzt: Clip: [\"fade\"]", "Audio clip contains unsupported content"},
        {"nicht_unterstuetzt: etwas Neues", "Audio position cannot be resolved safely"},
        {"nicht_unterstuetzt: Tempo automatisiert und mehr", "Audio position cannot be resolved safely"},
        // The analysis' own German texts never reach a report as they are.
        {"fehler: Projekttempo fehlt oder ist keine Zahl", "Audio playback settings cannot be resolved safely"},
        {"fehler: mehr als 4096 Schleifendurchlaeufe", "Audio loop settings cannot be resolved safely"},
        {"fehler: mehr als 100000 Abschnitte", "Audio clip structure cannot be resolved safely"},
        {"fehler: negative Laenge", "Audio position cannot be resolved safely"},
        {"unbekannt: Inhaltseinheit nicht angegeben, Audio ohne Dehnungsmarken", "Audio position cannot be resolved safely"},
    };
    for (const auto& [reason, expected] : cases)
        EXPECT_EQ (checkClipExportSupport (reason), expected) << reason;
}

/** An inner clip in beats with its own audio, content in seconds. */
Clip innerAudio (OptionalText time, OptionalText duration, const std::string& path)
{
    // The track id stays empty because an inner clip lies on the track of the clip around it. Its
    // position counts in beats of the container's content, while its own content counts in seconds
    // of the file.
    auto clip = placedClip ("", std::move (time), std::move (duration));
    clip.placement = ClipPlacement::inner;
    clip.contentTimeUnit = std::string ("seconds");
    clip.contents.push_back (sampleContent (path));
    return clip;
}

// The container has no audio content of its own. Its playStart and the times of its inner clips
// share one scale in beats, so the visible window runs from playStart to playStart plus duration,
// and an inner clip lands at time + (inner time - playStart).
Clip container (const std::string& time, const std::string& duration, OptionalText playStart, std::vector<Clip> inner)
{
    auto clip = placedClip ("a1", time, duration);
    clip.name = "Bounce";
    clip.playStart = std::move (playStart);
    clip.contentTimeUnit = std::string ("beats");
    clip.innerClips = std::move (inner);
    return clip;
}

TEST (ExportTimelineAudio, ContainersSplitIntoTheInnerClipsInsideTheirWindow)
{
    auto project = loopsProject();
    // The window runs from beat 2 to 10 of the content. The clip at 0 to 1 ends before it and the
    // one at 10 to 12 starts exactly at its end, so both fall away without an omission. Only the
    // clip at 3 to 5 lies inside.
    addClip (project, container ("16", "8", std::string ("2"),
                                 {innerAudio ("0", "1", "/s/a.wav"), innerAudio ("3", "2", "/s/b.wav"),
                                  innerAudio ("10", "2", "/s/c.wav")}),
             {});
    // Without flattening the container's audio cannot be placed.
    EXPECT_EQ (reasonsOf (buildDefault (project)),
               (std::vector<std::string> {"Audio in an inner clip cannot be resolved safely"}));

    Project flat;
    // Splitting changes the project it is given, so it runs on a copy. The original is still
    // needed unsplit for the build further down.
    flat.assign (project);
    flattenContainerClips (flat);
    ASSERT_EQ (flat.clips.size(), 1u);
    // Clips and analyses belong together by index, so both lists must have the same length after
    // the split.
    ASSERT_EQ (flat.clipAnalyses.size(), 1u);
    const auto& split = flat.clips[0];
    // The new clip starts at 16 + (3 - 2) = 17 and takes over the inner length of 2.
    EXPECT_EQ (split.time, "17");
    EXPECT_EQ (split.duration, "2");
    // The play start is already worked into the new time, and the inner clip moves to 0. A
    // remaining value of 2 would be applied a second time and skip the whole inner clip, which is
    // 2 beats long.
    EXPECT_FALSE (split.playStart.has_value());
    ASSERT_EQ (split.innerClips.size(), 1u);
    EXPECT_EQ (split.innerClips[0].time, "0");
    EXPECT_EQ (split.innerClips[0].contents[0].filePath, "/s/b.wav");

    // The second argument makes the build do the splitting itself, so the result must match the
    // clip split by hand above.
    const auto timeline = buildDefault (project, true);
    // The text after the check is only evaluated when the check fails. omissions[0] is therefore
    // read only when the list has an entry.
    EXPECT_TRUE (timeline.omissions.empty()) << timeline.omissions[0].reason;
    const auto& sections = timeline.tracks[0].audioSections;
    ASSERT_EQ (sections.size(), 1u);
    EXPECT_DOUBLE_EQ (sections[0].start, 17.0);
    EXPECT_DOUBLE_EQ (sections[0].end, 19.0);
    EXPECT_EQ (sections[0].samplePath, "/s/b.wav");
    // The project passed in is not changed.
    EXPECT_EQ (project.clips[0].innerClips.size(), 3u);
}

TEST (ExportTimelineAudio, AContainerLoopingItsInnerClipPlaysItOncePerTurn)
{
    struct Case
    {
        const char* name;
        const char* innerTime;
        const char* innerLength;
        OptionalText playStart;
        // Start and end in beats for each expected turn. An empty list means that the clip cannot
        // be resolved and must give an omission instead.
        std::vector<std::pair<double, double>> beats;
        // End in seconds of the file for the turn with the same index in beats; the start in the
        // file is 0 for each turn.
        std::vector<double> fileEnds;
    };
    // Four beats at 120 BPM are two seconds of the file; the last turn is cut at the container's end.
    const std::vector<Case> cases {
        {"the whole loop", "0", "4", std::nullopt, {{8, 12}, {12, 16}, {16, 18}}, {2, 2, 1}},
        {"late in the loop", "1", "2", std::string ("0"), {{9, 11}, {13, 15}, {17, 18}}, {1, 1, 0.5}},
        {"across the loop end", "2", "4", std::nullopt, {}, {}},
        {"played from inside the loop", "0", "4", std::string ("1"), {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = loopsProject();
        // The container covers beats 8 to 18 and its loop is four beats long, so turns begin at 8,
        // 12 and 16. An inner clip at 1 to 3 plays at 9, 13 and 17; the last turn would end at 19
        // but is cut at 18, which leaves half a second of the file. An inner clip at 2 to 6
        // crosses the loop end at 4 and is refused, as is a start at 1 inside the loop.
        auto looped = container ("8", "10", c.playStart, {innerAudio (c.innerTime, c.innerLength, "/s/loop.wav")});
        looped.loopStart = "0";
        looped.loopEnd = "4";
        addClip (project, looped, {});
        // No splitting is requested here. A container with a single inner clip is resolved
        // directly, and its loop gives several sections.
        const auto timeline = buildDefault (project);
        const auto& sections = timeline.tracks[0].audioSections;
        if (c.beats.empty())
        {
            EXPECT_EQ (reasonsOf (timeline), (std::vector<std::string> {"Audio in an inner clip cannot be resolved safely"}));
            EXPECT_TRUE (sections.empty());
            continue;
        }
        EXPECT_TRUE (timeline.omissions.empty()) << timeline.omissions[0].reason;
        ASSERT_EQ (sections.size(), c.beats.size());
        for (std::size_t i = 0; i < sections.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (sections[i].start, c.beats[i].first);
            EXPECT_DOUBLE_EQ (sections[i].end, c.beats[i].second);
            EXPECT_DOUBLE_EQ (sections[i].sampleStart, 0.0);
            EXPECT_DOUBLE_EQ (sections[i].sampleEnd, c.fileEnds[i]);
            EXPECT_EQ (sections[i].samplePath, "/s/loop.wav");
        }
    }
}

TEST (ExportTimelineAudio, AClipInSecondsPlaysItsInnerClipWhereTheInnerClipLies)
{
    auto project = loopsProject();
    // Four seconds at 120 is beat 8; the inner clip starts one beat later.
    auto clip = placedClip ("a1", "4", "2", std::string ("seconds"));
    // The inner clip counts in beats although the clip around it counts in seconds. It lies at 8 +
    // 1 = 9 and ends at 11, inside the outer clip's end at beat 12. Read as seconds, its time of 1
    // would put it at beat 10.
    clip.innerClips = {innerAudio ("1", "2", "/s/one.wav")};
    addClip (project, clip, {});
    const auto timeline = buildDefault (project);
    EXPECT_TRUE (timeline.omissions.empty()) << timeline.omissions[0].reason;
    ASSERT_EQ (timeline.tracks[0].audioSections.size(), 1u);
    EXPECT_DOUBLE_EQ (timeline.tracks[0].audioSections[0].start, 9.0);
    EXPECT_DOUBLE_EQ (timeline.tracks[0].audioSections[0].end, 11.0);
    EXPECT_EQ (timeline.tracks[0].audioSections[0].samplePath, "/s/one.wav");
}

TEST (ExportTimelineAudio, InnerClipsAcrossTheWindowEdgeAreLeftOutWithAnOmission)
{
    auto project = loopsProject();
    auto overlapping = innerAudio ("1", "4", "/s/over.wav");
    overlapping.enable = "0";
    // The window is beats 2 to 10 of the content. The first inner clip lies at 1 to 5 and crosses
    // its left edge, the second at 4 to 6 lies fully inside and moves to 4 - 2 = 2.
    addClip (project, container ("0", "8", std::string ("2"), {overlapping, innerAudio ("4", "2", "/s/in.wav")}), {});
    Project flat;
    flat.assign (project);
    flattenContainerClips (flat);
    ASSERT_EQ (flat.clips.size(), 2u);
    // The crossing clip is not dropped by the split. It becomes a clip of its own that keeps the
    // container's time and play start and gains a loop start the container was not given. The
    // build below reports it as the single omission, so the lost audio does not vanish silently.
    EXPECT_EQ (flat.clips[0].loopStart, "0");
    EXPECT_EQ (flat.clips[0].time, "0");
    EXPECT_EQ (flat.clips[0].playStart, "2");
    // A disabled inner clip must stay disabled after the split, so its state moves to the new
    // outer clip as well. The "0" is written as "false" in both places, and the neighbour that was
    // not disabled gets no value.
    EXPECT_EQ (flat.clips[0].enable, "false");
    EXPECT_EQ (flat.clips[0].innerClips[0].enable, "false");
    EXPECT_FALSE (flat.clips[1].enable.has_value());

    const auto timeline = buildDefault (project, true);
    EXPECT_EQ (reasonsOf (timeline), (std::vector<std::string> {"Audio in an inner clip cannot be resolved safely"}));
    // Split clips keep the container's name, so the report points to the clip the user knows.
    EXPECT_EQ (timeline.omissions[0].item, "Bounce");
    ASSERT_EQ (timeline.tracks[0].audioSections.size(), 1u);
    EXPECT_DOUBLE_EQ (timeline.tracks[0].audioSections[0].start, 2.0);
}

TEST (ExportTimelineAudio, AContainerOfManyInnerClipsSplitsWithoutCopyingThemAll)
{
    // Copying every inner clip into every new clip would take hours here.
    auto project = loopsProject();
    std::vector<Clip> inner;
    // The inner clips lie at 0, 2, 4 up to 39998 and last one beat each, so all of them fit into
    // the window of 40000 beats. The last one lands at 4 + 39998 = 40002.
    for (int i = 0; i < 20000; ++i)
        inner.push_back (innerAudio (std::to_string (2 * i), "1", "/s/hit.wav"));
    addClip (project, container ("4", "40000", std::nullopt, std::move (inner)), {});
    flattenContainerClips (project);
    ASSERT_EQ (project.clips.size(), 20000u);
    EXPECT_EQ (project.clipAnalyses.size(), 20000u);
    EXPECT_EQ (project.clips.back().time, "40002");
    // Each new clip may hold only its own inner clip. Keeping the full list would make the work
    // grow with the square of the count.
    EXPECT_EQ (project.clips.back().innerClips.size(), 1u);
}

TEST (ExportTimelineAudio, OnlyPlainArrangementContainersWithoutNotesAreSplit)
{
    struct Case
    {
        const char* name;
        std::function<void (Project&)> change;
    };
    // Each case spoils one condition of a container that would otherwise be split: both inner
    // clips, at 2 to 4 and 4 to 6, lie inside its window of 2 to 10. A new condition for splitting
    // needs a case here.
    const std::vector<Case> cases {
        {"scene clip", [] (Project& p) { p.clips[0].placement = ClipPlacement::scene; }},
        {"has notes", [] (Project& p) { p.clipAnalyses[0] = notesAnalysis ({soundingNote (0, 960, 60)}); }},
        {"time in seconds", [] (Project& p) { p.clips[0].timeUnit = "seconds"; }},
        {"has a loop end", [] (Project& p) { p.clips[0].loopEnd = "4"; }},
        {"has a play stop", [] (Project& p) { p.clips[0].playStop = "4"; }},
        {"no duration", [] (Project& p) { p.clips[0].duration.reset(); }},
        {"content in seconds with a play start", [] (Project& p) { p.clips[0].contentTimeUnit = "seconds"; }},
        {"own contents", [] (Project& p) { p.clips[0].contents.push_back (sampleContent()); }},
        {"one inner clip", [] (Project& p) { p.clips[0].innerClips.pop_back(); }},
        {"an analysis missing", [] (Project& p) { p.clips.push_back (p.clips[0]); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = loopsProject();
        addClip (project, container ("0", "8", std::string ("2"), {innerAudio ("2", "2", "/s/a.wav"), innerAudio ("4", "2", "/s/b.wav")}),
                 {});
        c.change (project);
        // The count is taken after the change because the case with the missing analysis adds a
        // clip itself. That case leaves two clips with one analysis, where matching by index no
        // longer works.
        const auto before = project.clips.size();
        flattenContainerClips (project);
        EXPECT_EQ (project.clips.size(), before);
        // The case that removes an inner clip starts with one instead of two. The std::string
        // makes this a comparison of text; two plain const char* would compare addresses.
        EXPECT_EQ (project.clips[0].innerClips.size(), c.name == std::string ("one inner clip") ? 1u : 2u);
    }
}

} // namespace
