// The export timeline of small built projects: which project headers are
// refused and why, the tracks and instrument samples, where each arrangement
// clip lands and what leaves it out, the markers, the location labels of the
// omissions and the clean-up of names.

#include "Core/Export/ExportTimelineBuild.h"

#include "Core/Export/ExportTimelineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Each header goes through both build functions, which must agree. A refusal stops the whole
// build: one omission for the project and no tracks, instead of a timeline with guessed tempo or
// metre.
TEST (ExportTimeline, ProjectHeaderIsTakenOrRefusedWithOneOmission)
{
    const char* const invalid = "Tempo or time signature is missing, invalid or changes";
    const char* const unknownChanges = "Tempo changes are not known for this project";
    struct Case
    {
        const char* name;
        OptionalText tempo, num, den;
        // The first two flags say what the project automates, changesKnown whether its tempo map
        // is complete, and withRows whether any changes are stored. The last two are arguments of
        // the build: whether the target takes tempo changes, and whether a missing tempo may pass.
        bool tempoAutomated, metreAutomated, changesKnown, withRows, accept, allowMissing;
        const char* reason; // empty when the build is ok
        // 0 is also the expected tempo when a missing one is allowed, so code that uses the
        // timeline must treat 0 as "no tempo" and not divide by it.
        double tempoValue;
    };
    // The reasons are not interchangeable: a fractional metre has its own text, and an automated
    // tempo is called unknown both when the map is incomplete and when it has no rows. An
    // automated metre that is not known falls under the general reason. 3000000000 is a whole
    // number but exceeds 2147483647, the largest 32-bit value.
    const std::vector<Case> cases {
        {"plain", "120", "4", "4", false, false, false, false, false, false, "", 120},
        {"fractional metre", "120", "6.5", "8", false, false, false, false, true, true,
         "Time signature is not a positive whole number", 0},
        {"missing tempo allowed", std::nullopt, "4", "4", false, false, false, false, true, true, "", 0},
        {"missing tempo refused", std::nullopt, "4", "4", false, false, false, false, true, false, invalid, 0},
        {"zero tempo refused", "0", "4", "4", false, false, false, false, true, false, invalid, 0},
        {"missing denominator", "120", "4", std::nullopt, false, false, false, false, true, true, invalid, 0},
        {"zero numerator", "120", "0", "4", false, false, false, false, true, true, invalid, 0},
        {"numerator beyond 32 bits", "120", "3000000000", "4", false, false, false, false, true, true, invalid, 0},
        {"tempo automated, target takes none", "120", "4", "4", true, false, true, true, false, true, invalid, 0},
        {"tempo automated, changes unknown", "120", "4", "4", true, false, false, true, true, true, unknownChanges, 0},
        {"tempo automated, no rows", "120", "4", "4", true, false, true, false, true, true, unknownChanges, 0},
        {"metre automated, changes unknown", "120", "4", "4", false, true, false, true, true, true, invalid, 0},
        {"tempo automated and known", "120", "3", "4", true, false, true, true, true, true, "", 120},
    };
    for (const auto& c : cases)
    {
        auto project = timelineProject (c.tempo, c.num, c.den);
        project.tracks = {namedTrack ("t1", "Keys")};
        project.tempoAutomated = c.tempoAutomated;
        project.timeSigAutomated = c.metreAutomated;
        project.tempoMapComplete = c.changesKnown;
        if (c.withRows)
            project.tempoChanges = {{"0", "tempo", "120", "jump", 0, 0, "dawproject"},
                                    {"8", "tempo", "140", "jump", 0, 0, "dawproject"}};
        const auto timeline = buildExportTimeline (project, c.accept, true, c.allowMissing, false);
        SCOPED_TRACE (c.name);
        // The taking form decides alike, and each row is either handed over or left, never copied or lost.
        Project giving;
        // The taking form changes the project it is given, so it gets its own copy; the original
        // is still needed below for the row count.
        giving.assign (project);
        const auto taken = buildExportTimelineTakingTempo (giving, c.accept, true, c.allowMissing);
        EXPECT_EQ (taken.ok, timeline.ok);
        EXPECT_EQ (taken.omissions.size(), timeline.omissions.size());
        EXPECT_EQ (taken.tempoChanges.size(), timeline.tempoChanges.size());
        // With two stored rows, an accepted build takes both and leaves 0, and a refused one takes
        // 0 and leaves both. Either way the sum is 2, so a refusal must not empty the caller's
        // project.
        EXPECT_EQ (giving.tempoChanges.size() + taken.tempoChanges.size(), project.tempoChanges.size());
        if (std::string (c.reason).empty())
        {
            EXPECT_TRUE (timeline.ok);
            EXPECT_TRUE (timeline.omissions.empty());
            EXPECT_EQ (timeline.tempo, c.tempoValue);
            // Dereferencing is fine in this branch: of the accepted cases only the tempo is ever
            // absent, and both parts of the metre are set.
            EXPECT_EQ (timeline.numerator, std::stoi (*c.num));
            EXPECT_EQ (timeline.denominator, std::stoi (*c.den));
            EXPECT_EQ (timeline.tempoChanges.size(), c.tempoAutomated ? 2u : 0u);
            EXPECT_EQ (timeline.tracks.size(), 1u);
        }
        else
        {
            EXPECT_FALSE (timeline.ok);
            ASSERT_EQ (timeline.omissions.size(), 1u);
            EXPECT_EQ (timeline.omissions[0].item, "Project");
            EXPECT_EQ (timeline.omissions[0].reason, c.reason);
            EXPECT_EQ (timeline.omissions[0].location, "");
            EXPECT_TRUE (timeline.tracks.empty());
        }
    }
}

TEST (ExportTimeline, StartTempoIsTheTempoCoursesValueAtBeatZero)
{
    // A stored tempo knob may differ from what its automation plays from the first beat.
    struct Case
    {
        const char* name;
        std::vector<TempoChangeRow> rows;
        double tempo;
    };
    // Only a tempo row at beat 0 replaces the stored 156.19. With two jumps at 0 the later row
    // wins, so 100 and not 90. A change at 6.667 says nothing about the start, and a signature row
    // carries no tempo, so both leave the stored value in place.
    const std::vector<Case> cases {
        {"course starts at 0", {{"0", "tempo", "106.49", "ramp", 0, 0, "flstudio"}, {"8", "tempo", "140", "jump", 0, 0, "flstudio"}},
         106.49},
        {"jumps at 0: the last holds", {{"0", "tempo", "90", "jump", 0, 0, "ableton"}, {"0", "tempo", "100", "jump", 0, 0, "ableton"}},
         100},
        {"first change later keeps the stored tempo", {{"6.667", "tempo", "140", "jump", 0, 0, "renoise"}}, 156.19},
        {"a signature row alone", {{"0", "signature", std::nullopt, std::nullopt, 3, 4, "ableton"}}, 156.19},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = timelineProject ("156.19", "4", "4");
        // Both flags are needed: an automated tempo with an incomplete map would be refused before
        // any start tempo is worked out.
        project.tempoAutomated = true;
        project.tempoMapComplete = true;
        project.tempoChanges = c.rows;
        const auto timeline = buildExportTimeline (project, true, true, false, false);
        ASSERT_TRUE (timeline.ok);
        EXPECT_DOUBLE_EQ (timeline.tempo, c.tempo);
        // The row at beat 0 is still handed over after its value has become the start tempo, so
        // the number of rows stays the same.
        EXPECT_EQ (timeline.tempoChanges.size(), c.rows.size());
    }
}

// Values that can't be read must not stop the copy: each field falls back by itself, and the order
// of the tracks is kept because other code addresses them by index.
TEST (ExportTimeline, TracksAndChannelsAreCopiedInOrderWithTheirValuesRead)
{
    auto project = timelineProject();
    auto keys = namedTrack ("k", "Keys\nLeft");
    keys.muted = "1";
    keys.volume = "0.5";
    // Not a number, so the pan is left unset and not turned into 0, which would read as a real
    // setting.
    keys.pan = "loud";
    keys.color = "#ff0000";
    keys.destination = "master";
    auto bass = namedTrack ("b", std::nullopt, std::nullopt);
    bass.parentId = "k";
    // "yes" is not one of the texts that count as true, so this track is not muted, while "1"
    // above is.
    bass.muted = "yes";
    project.tracks = {keys, bass};
    ProjectChannel channel;
    channel.id = "master";
    channel.name = "Main\tOut\r";
    project.channels = {channel};

    const auto timeline = buildDefault (project);
    ASSERT_TRUE (timeline.ok);
    ASSERT_EQ (timeline.tracks.size(), 2u);
    const auto& a = timeline.tracks[0];
    EXPECT_EQ (a.name, "Keys Left");
    EXPECT_TRUE (a.muted);
    EXPECT_EQ (a.volume, 0.5);
    EXPECT_FALSE (a.pan.has_value());
    EXPECT_EQ (a.color, "#ff0000");
    EXPECT_EQ (a.destination, "master");
    EXPECT_EQ (a.contentType, "notes");
    const auto& b = timeline.tracks[1];
    EXPECT_EQ (b.id, "b");
    EXPECT_EQ (b.name, "");
    EXPECT_FALSE (b.muted);
    EXPECT_EQ (b.parentId, "k");
    EXPECT_EQ (b.contentType, "");
    ASSERT_EQ (timeline.channels.size(), 1u);
    // The tab stays, and the carriage return becomes a space that is not trimmed. The line break
    // in the track name is replaced in the same way.
    EXPECT_EQ (*timeline.channels[0].name, "Main\tOut ");
}

TEST (ExportTimeline, ClipPlacementTakesOrLeavesOutEachClip)
{
    struct Case
    {
        const char* name;
        OptionalText tempo;
        OptionalText time, duration, unit;
        bool audioTrack;
        const char* reason; // empty when the clip is kept
        const char* location;
        double start, end;
        bool tempoChanges = false;
    };
    // At tempo 120 a second is 2 beats, so 2 s for 1 s covers beats 4 to 6. 0.0004 beats is 0.384
    // ticks and would round to 0 although it is not 0, so the clip is refused and not moved. 1e308
    // seconds doubles past the largest double, while 1e308 beats only overflows as ticks, hence
    // the different reasons. A length of 0 leaves a note clip open, with end -1, but an audio clip
    // is refused.
    const std::vector<Case> cases {
        {"at zero", "120", "0", "4", "beats", false, "", "", 0, 4},
        {"below one tick", "120", "0.0004", "4", "beats", false, "Clip position is shorter than one representable tick", "", 0, 0},
        {"in seconds", "120", "2", "1", "seconds", false, "", "", 4, 6},
        {"in seconds without tempo", std::nullopt, "2", "1", "seconds", false,
         "Clip position in seconds cannot be converted without a readable tempo", "", 0, 0},
        {"in beats without tempo", std::nullopt, "2", "1", "beats", false, "", "", 2, 3},
        {"in seconds with tempo changes", "120", "2", "1", "seconds", false,
         "Clip position in seconds cannot be converted safely with tempo changes", "", 0, 0, true},
        {"in beats with tempo changes", "120", "2", "1", "beats", false, "", "", 2, 3, true},
        {"unknown unit", "120", "2", "1", "bars", false, "Clip position unit is unknown", "", 0, 0},
        {"negative time", "120", "-1", "1", "beats", false, "Clip position is unknown or invalid", "", 0, 0},
        {"no time", "120", std::nullopt, "1", "beats", false, "Clip position is unknown or invalid", "", 0, 0},
        {"no unit", "120", "1", "1", std::nullopt, false, "Clip position is unknown or invalid", "", 0, 0},
        {"huge seconds", "120", "1e308", "1", "seconds", false, "Clip position overflows when converted", "", 0, 0},
        {"huge beats", "120", "1e308", "1", "beats", false, "Clip position is shorter than one representable tick", "", 0, 0},
        {"no duration", "120", "1", std::nullopt, "beats", false, "", "", 1, -1},
        {"zero duration", "120", "1", "0", "beats", false, "", "", 1, -1},
        {"negative duration", "120", "1", "-1", "beats", false, "Clip length is missing or invalid", "", 0, 0},
        {"unreadable duration", "120", "1", "long", "beats", false, "Clip length is missing or invalid", "", 0, 0},
        {"duration below a tick", "120", "1", "0.0001", "beats", false, "Clip length is shorter than one tick", "", 0, 0},
        {"zero duration on audio", "120", "1", "0", "beats", true, "Clip length is missing or invalid",
         "track Keys, beat 1", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = timelineProject (c.tempo);
        project.tracks = {namedTrack ("t1", "Keys", c.audioTrack ? "audio" : "notes")};
        // The rows are stored in every case and only this flag differs, so it is the flag that
        // makes them count: without it a clip in seconds converts with the stored tempo. With it
        // the clip is refused even though the row repeats the same 120.
        project.tempoAutomated = c.tempoChanges;
        project.tempoMapComplete = true;
        project.tempoChanges = {{"0", "tempo", "120", "jump", 0, 0, "dawproject"}};
        addClip (project, placedClip ("t1", c.time, c.duration, c.unit));
        const auto timeline = buildDefault (project);
        ASSERT_TRUE (timeline.ok);
        const auto& track = timeline.tracks[0];
        // Clips placed through the tempo changes land alike when the timeline takes the rows over.
        Project giving;
        giving.assign (project);
        // The flags match those of buildDefault, so a difference between the two timelines could
        // only come from taking the rows over.
        const auto taken = buildExportTimelineTakingTempo (giving, true, true, true);
        ASSERT_EQ (taken.tracks.size(), 1u);
        ASSERT_EQ (taken.tracks[0].midiSections.size(), track.midiSections.size());
        if (! track.midiSections.empty())
        {
            EXPECT_EQ (taken.tracks[0].midiSections[0].start, track.midiSections[0].start);
        }
        if (std::string (c.reason).empty())
        {
            // The streamed text is evaluated only when the check fails, so the first omission is
            // not read from an empty list.
            EXPECT_TRUE (timeline.omissions.empty()) << timeline.omissions[0].reason;
            ASSERT_EQ (track.midiSections.size(), 1u);
            EXPECT_DOUBLE_EQ (track.midiSections[0].start, c.start);
            EXPECT_DOUBLE_EQ (track.midiSections[0].end, c.end);
            // The default note of addClip begins at tick 0 of its clip, so its start must equal
            // the clip's.
            ASSERT_EQ (track.notes.size(), 1u);
            EXPECT_DOUBLE_EQ (track.notes[0].start, c.start);
        }
        else
        {
            ASSERT_EQ (timeline.omissions.size(), 1u);
            EXPECT_EQ (timeline.omissions[0].item, "Clip");
            EXPECT_EQ (timeline.omissions[0].reason, c.reason);
            EXPECT_EQ (timeline.omissions[0].location, c.location);
            // A refused clip leaves nothing behind: a section without notes, or notes without a
            // section, would break the link by index between them.
            EXPECT_TRUE (track.notes.empty());
            EXPECT_TRUE (track.midiSections.empty());
        }
    }
}

TEST (ExportTimeline, ClipLevelRefusalsNameTheClipAndTheBuildGoesOn)
{
    auto project = timelineProject();
    // Two tracks share the id "t1" on purpose. Clips find their track by id, and the first match
    // must win.
    project.tracks = {namedTrack ("t1", "Keys"), namedTrack ("a1", "Loops", "audio"), namedTrack ("t1", "Copy")};
    auto lost = placedClip ("gone", "0");
    lost.name = "Lost";
    addClip (project, lost);
    addClip (project, placedClip ("a1", "4"), {}); // audio track, nothing to play
    auto scene = placedClip ("t1", "0");
    scene.placement = ClipPlacement::scene;
    addClip (project, scene);
    addClip (project, placedClip ("t1", "8"));
    // This clip is pushed without addClip, so the analysis list ends one short. It has to stay
    // last: clips and analyses belong together by position, and a gap further up would give later
    // clips the wrong notes.
    project.clips.push_back (placedClip ("t1", "12")); // no analysis record

    const auto timeline = buildDefault (project);
    ASSERT_TRUE (timeline.ok);
    // Five clips give three omissions. The one at beat 8 is kept, and the scene clip is skipped
    // without a report because it has no place in the arrangement.
    ASSERT_EQ (timeline.omissions.size(), 3u);
    EXPECT_EQ (timeline.omissions[0].item, "Lost");
    EXPECT_EQ (timeline.omissions[0].reason, "Track is missing");
    EXPECT_EQ (timeline.omissions[1].reason, "Audio clip has no readable sample");
    EXPECT_EQ (timeline.omissions[1].location, "track Loops, beat 4");
    EXPECT_EQ (timeline.omissions[2].reason, "Note analysis is missing");
    EXPECT_EQ (timeline.omissions[2].location, "");
    // The scene clip is passed over; the clip at 8 goes to the first track of the id.
    ASSERT_EQ (timeline.tracks[0].notes.size(), 1u);
    EXPECT_EQ (timeline.tracks[0].notes[0].start, 8.0);
    EXPECT_TRUE (timeline.tracks[2].notes.empty());
}

TEST (ExportTimeline, DisabledClipKeepsItsNotesMarkedDisabled)
{
    auto project = timelineProject();
    project.tracks = {namedTrack ("t1", "Keys")};
    // All clips lie on the same beat, so the notes come out in clip order and the flags can be
    // compared as one list. Any text other than "true" or "1" switches a clip off, even "yes"; the
    // clip added after the loop has no text and counts as on.
    for (const char* enable : {"false", "true", "0", "yes"})
    {
        auto clip = placedClip ("t1", "0");
        clip.enable = std::string (enable);
        addClip (project, clip);
    }
    addClip (project, placedClip ("t1", "0"));
    const auto timeline = buildDefault (project);
    std::vector<bool> disabled;
    for (const auto& note : timeline.tracks[0].notes)
        disabled.push_back (note.disabled);
    EXPECT_EQ (disabled, (std::vector<bool> {true, false, true, true, false}));
    EXPECT_TRUE (timeline.tracks[0].midiSections[0].disabled);
}

TEST (ExportTimeline, InstrumentSamplesGoToTheirTrackOrAreListedAsUnplaced)
{
    auto project = timelineProject();
    project.tracks = {namedTrack ("s", "Sampler"), namedTrack ("s", "Second")};
    // The default of no container means a sample file of its own. A sample with a container is
    // expected neither on the track nor in the unplaced list, nor among the omissions.
    auto sample = [] (std::string path, OptionalText track, std::string part, OptionalText container = std::nullopt)
    {
        InstrumentSample s;
        s.path = std::move (path);
        s.track = std::move (track);
        s.part = std::move (part);
        s.device = "ableton_simpler";
        s.container = std::move (container);
        s.keyLow = 36;
        return s;
    };
    // Each entry takes another way through the build: placed, inside a container, without a track,
    // without path or known track, without path on a known track, and with a track id that doesn't
    // exist.
    project.instrumentSamples = {
        sample ("/s/kick.wav", "s", "Kick"),
        sample ("/s/in-set.wav", "s", "Inside", "/music/song.als"),
        sample ("/s/free.wav", std::nullopt, ""),
        sample ("", "nowhere", "Ghost"),
        sample ("", "s", ""),
        sample ("/s/snare.wav", "other", "Snare"),
    };
    const auto timeline = buildDefault (project);
    ASSERT_EQ (timeline.tracks[0].instrumentSamples.size(), 1u);
    const auto& kick = timeline.tracks[0].instrumentSamples[0];
    EXPECT_EQ (kick.path, "/s/kick.wav");
    EXPECT_EQ (kick.device, "ableton_simpler");
    EXPECT_EQ (kick.part, "Kick");
    EXPECT_EQ (kick.keyLow, 36);
    EXPECT_FALSE (kick.keyHigh.has_value());
    EXPECT_TRUE (timeline.tracks[1].instrumentSamples.empty());
    // A sample without a known track is listed by its part, or by its path when the part is empty.
    // That alone is no omission: Snare has a good path and appears only here, while Ghost also
    // lacks a path and appears in both lists.
    EXPECT_EQ (timeline.unplacedInstrumentSamples, (std::vector<std::string> {"/s/free.wav", "Ghost", "Snare"}));
    ASSERT_EQ (timeline.omissions.size(), 2u);
    EXPECT_EQ (timeline.omissions[0].item, "Ghost");
    // The sample has neither a part nor a path to be named by, so the omission carries the name of
    // its track.
    EXPECT_EQ (timeline.omissions[1].item, "Sampler");
    EXPECT_EQ (timeline.omissions[1].reason, "Instrument sample has an invalid path or key range");
}

TEST (ExportTimeline, MarkersWithoutAReadablePositionAreLeftOut)
{
    auto project = timelineProject();
    // Position and name are judged apart: a negative or unreadable position drops the marker, but
    // a missing name only becomes empty text, as for the one at 16.5.
    project.markers = {{"0", "Intro\n", std::nullopt, std::nullopt},
                       {"-1", "Before", std::nullopt, std::nullopt},
                       {"soon", "Never", std::nullopt, std::nullopt},
                       {"16.5", std::nullopt, std::nullopt, std::nullopt}};
    const auto timeline = buildDefault (project);
    ASSERT_EQ (timeline.markers.size(), 2u);
    EXPECT_EQ (timeline.markers[0].name, "Intro ");
    EXPECT_EQ (timeline.markers[1].position, 16.5);
    EXPECT_EQ (timeline.markers[1].name, "");
    ASSERT_EQ (timeline.omissions.size(), 2u);
    for (const auto& omission : timeline.omissions)
    {
        // The omission uses the general word and not the marker's own name, so "Before" and
        // "Never" can't be told apart in the report.
        EXPECT_EQ (omission.item, "Marker");
        EXPECT_EQ (omission.reason, "Position is unknown or invalid");
    }
}

TEST (ExportTimeline, LocationLabelsNameTheTrackAndTheBeat)
{
    struct Case
    {
        std::string name;
        std::size_t index;
        double beat;
        std::string label;
    };
    // Beats are rounded to one decimal and a trailing zero is dropped: 16.04 gives 16, 16.96 gives
    // 17 and 2.25 gives 2.3. A track without a name is counted from 1, so index 2 reads "track 3".
    // An "@" in a name becomes "-". A beat that is not finite or is as large as 1e18 gives no
    // label at all, not half of one.
    const std::vector<Case> cases {
        {"Drums", 0, 16.5, "track Drums, beat 16.5"},
        {"Drums", 0, 16.04, "track Drums, beat 16"},
        {"Drums", 0, 16.96, "track Drums, beat 17"},
        {"", 2, 0.0, "track 3, beat 0"},
        {"Lead @ Pad", 0, 1.0, "track Lead - Pad, beat 1"},
        {"Bass\nLow", 0, 2.25, "track Bass Low, beat 2.3"},
        {"Drums", 0, std::nan (""), ""},
        {"Drums", 0, std::numeric_limits<double>::infinity(), ""},
        {"Drums", 0, 1e18, ""},
    };
    for (const auto& c : cases)
    {
        ExportTrack track;
        track.name = c.name;
        EXPECT_EQ (exportLocationLabel (track, c.index, c.beat), c.label) << c.name << " " << c.beat;
    }
}

TEST (ExportTimeline, TickGridAndFlagTextsReadAsTheExportsNeed)
{
    // Whether a beat fits is decided after rounding to ticks: 0.0004 is 0.384 ticks and vanishes,
    // 0.0006 is 0.576 and becomes tick 1. Exactly 0 is valid, while negative, non-finite and
    // overflowing beats are not.
    const std::vector<std::pair<double, bool>> ticks {
        {0.0, true}, {0.0004, false}, {0.0006, true}, {1.5, true}, {-0.5, false},
        {std::nan (""), false}, {std::numeric_limits<double>::infinity(), false}, {1e308, false},
    };
    for (const auto& [beats, representable] : ticks)
        EXPECT_EQ (isTickRepresentable (beats), representable) << beats;

    // The fallback counts only when there is no text. Text that is present but unknown, even an
    // empty one, gives false although the fallback is true, and the comparison is case-sensitive,
    // so "TRUE" is false as well.
    const std::vector<std::tuple<OptionalText, bool, bool>> flags {
        {std::nullopt, true, true}, {std::nullopt, false, false}, {"true", false, true}, {"1", false, true},
        {"false", true, false}, {"TRUE", true, false}, {"", true, false},
    };
    for (const auto& [text, fallback, flag] : flags)
        EXPECT_EQ (parseFlagText (text, fallback), flag) << text.value_or ("(none)");

    EXPECT_EQ (parseOptionalNumber (std::string ("0.25")), 0.25);
    // A decimal comma makes the whole text unreadable; reading just the leading 1 would put a
    // wrong value into the export.
    EXPECT_FALSE (parseOptionalNumber (std::string ("1,5")).has_value());
    EXPECT_FALSE (parseOptionalNumber (std::nullopt).has_value());

    // The zero is appended as a character because a string literal would end at it. It and 0x1f
    // each become a space, so the length doesn't change and two spaces stand before the "e"; the
    // tab and 0x7f are left alone.
    std::string text = std::string ("a\tb\nc\rd\x1f") + '\0' + "e\x7f";
    replaceControlChars (text);
    EXPECT_EQ (text, "a\tb c d  e\x7f");
}

} // namespace
