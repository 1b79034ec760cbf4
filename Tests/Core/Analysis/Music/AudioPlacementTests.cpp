/*
 * Feeds small audio clips to audioClipPlacement and compares the sections it returns, each pairing
 * a stretch of clip time with a stretch of the audio file, both in seconds. The helpers build a
 * valid clip in seconds or in beats, a test changes a few fields, and expectSections checks a
 * placement that is known. Times enter as text, and beats are turned into seconds with the project
 * tempo. Clips that cannot be placed come back with known false and a reason, which the tests
 * compare word for word.
 */
#include "Core/Analysis/Music/AudioPlacement.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sarnik;

namespace
{
/** An audio clip in seconds, 4 long, over a 10-second file. */
Clip secondsClip()
{
    // The valid base that the tests change. It leaves contentTimeUnit, the play range, the loop
    // and the warp markers unset.
    Clip clip;
    clip.timeUnit = std::string ("seconds");
    clip.duration = std::string ("4");
    ClipContent audio;
    audio.kind = ContentKind::audio;
    audio.filePath = "loop.wav";
    audio.audioDuration = std::string ("10");
    clip.contents.push_back (audio);
    return clip;
}

/** An audio clip in beats, 8 long, content in beats, over a 4-second file with warp markers. */
Clip warpedBeatClip (std::vector<WarpPoint> warps)
{
    // Marker times are in beats and their content times in seconds, so { "4", "2" } puts second 2
    // of the file on beat 4. At 120 BPM the 8 beats last 4 s.
    auto clip = secondsClip();
    clip.timeUnit = std::string ("beats");
    clip.contentTimeUnit = std::string ("beats");
    clip.duration = std::string ("8");
    auto& audio = clip.contents.front();
    audio.audioDuration = std::string ("4");
    audio.warpTimeUnit = std::string ("beats");
    audio.warpContentTimeUnit = std::string ("seconds");
    audio.warps = std::move (warps);
    return clip;
}

// At 120 BPM a beat lasts half a second, so the beat values below halve when they become seconds.
const std::optional<std::string> tempo120 = std::string ("120");

struct Expected
{
    // All four are seconds, the first two counted from the clip's start and the last two from the
    // file's start.
    double clipStart, clipEnd, fileStart, fileEnd;
    // A row of four numbers thus demands exact timing; estimated sections have to say so.
    std::int32_t kind = AudioSection::exact;
};

// A failed ASSERT only leaves this helper, and the calling test goes on. The size is asserted
// because the loop below indexes both lists.
void expectSections (const AudioPlacement& placement, double length, const std::vector<Expected>& expected)
{
    ASSERT_TRUE (placement.known) << placement.reason;
    EXPECT_EQ (placement.reason, "");
    // A known placement has origin 1, a refused one 0.
    EXPECT_EQ (placement.origin, 1);
    EXPECT_NEAR (placement.length, length, 1e-12);
    ASSERT_EQ (placement.sections.size(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& section = placement.sections[i];
        EXPECT_NEAR (section.clipStart, expected[i].clipStart, 1e-12);
        EXPECT_NEAR (section.clipEnd, expected[i].clipEnd, 1e-12);
        EXPECT_NEAR (section.fileStart, expected[i].fileStart, 1e-12);
        EXPECT_NEAR (section.fileEnd, expected[i].fileEnd, 1e-12);
        EXPECT_EQ (section.kind, expected[i].kind);
        EXPECT_EQ (section.note, "");
    }
}
} // namespace

TEST (AudioPlacementTest, ClipInSecondsPlaysTheFileAtItsOwnSpeed)
{
    // Each row changes a fresh clip. Clip time without a file behind it gets no section but still
    // counts in the length: from playStart 8 the 10-second file lasts 2 of the 4 s, and from
    // playStart -1 the first second is silent.
    struct Case
    {
        const char* name;
        std::function<void (Clip&)> change;
        double length;
        std::vector<Expected> sections;
    };

    // In the loop rows the first pass runs from the play start to the loop end and the later ones
    // from loop start to loop end. Entered at 0.5 with a loop from 2 to 3, the first pass takes
    // 2.5 s and two full passes 1 s each, which leaves 0.5 s of the 5 s for a last pass cut at
    // file second 2.5.
    const std::vector<Case> cases = {
        { "plain", [] (Clip&) {}, 4, { { 0, 4, 0, 4 } } },
        { "past the file's end", [] (Clip& c) { c.playStart = "8"; }, 4, { { 0, 2, 8, 10 } } },
        { "before the file's start", [] (Clip& c) { c.playStart = "-1"; }, 4, { { 1, 4, 0, 3 } } },
        { "playStop cuts", [] (Clip& c) { c.playStart = "1"; c.playStop = "3"; }, 4, { { 0, 2, 1, 3 } } },
        { "length from the play range", [] (Clip& c) { c.duration.reset(); c.playStart = "2"; c.playStop = "5"; }, 3,
          { { 0, 3, 2, 5 } } },
        { "wholly past the file", [] (Clip& c) { c.playStart = "12"; }, 4, {} },
        { "zero length", [] (Clip& c) { c.duration = "0"; }, 0, {} },
        { "loop", [] (Clip& c) { c.duration = "7"; c.loopStart = "1"; c.loopEnd = "3"; }, 7,
          { { 0, 3, 0, 3 }, { 3, 5, 1, 3 }, { 5, 7, 1, 3 } } },
        { "loop entered before its start",
          [] (Clip& c) { c.duration = "5"; c.playStart = "0.5"; c.loopStart = "2"; c.loopEnd = "3"; }, 5,
          { { 0, 2.5, 0.5, 3 }, { 2.5, 3.5, 2, 3 }, { 3.5, 4.5, 2, 3 }, { 4.5, 5, 2, 2.5 } } },
        { "timeline in beats, content in seconds",
          [] (Clip& c) { c.timeUnit = "beats"; c.contentTimeUnit = "seconds"; c.duration = "8"; }, 4,
          { { 0, 4, 0, 4 } } },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        auto clip = secondsClip();
        entry.change (clip);
        // Where nothing is in beats, neither the tempo nor its automation matters.
        const auto inBeats = clip.timeUnit == std::string ("beats");
        // Clips in seconds get a missing tempo that is also marked as automated, so that reading
        // either would show up as a refusal.
        expectSections (audioClipPlacement (clip, inBeats ? tempo120 : std::nullopt, ! inBeats), entry.length,
                        entry.sections);
    }
}

TEST (AudioPlacementTest, BeatsWithoutWarpMarkersStretchTheFileOverTheClip)
{
    auto clip = warpedBeatClip ({});
    auto& audio = clip.contents.front();
    audio.warpTimeUnit.reset();
    audio.warpContentTimeUnit.reset();
    audio.audioDuration = std::string ("2");

    // 8 beats at 120 BPM are 4 s, and the whole 2-second file is spread over them. Nothing in the
    // clip states that speed, so the section is estimated.
    expectSections (audioClipPlacement (clip, tempo120, false), 4, { { 0, 4, 0, 2, AudioSection::estimated } });

    // Content unit beats only by falling back to the time unit: unknowable.
    clip.contentTimeUnit.reset();
    // Only the unit's origin has changed: the content still counts as beats, but now by
    // inheritance from timeUnit, and that is not enough to assume a stretch.
    const auto refused = audioClipPlacement (clip, tempo120, false);
    EXPECT_FALSE (refused.known);
    EXPECT_EQ (refused.reason, "unbekannt: Inhaltseinheit nicht angegeben, Audio ohne Dehnungsmarken");

    // Timeline in seconds, content in beats: the duration turns into beats.
    clip.timeUnit = std::string ("seconds");
    clip.contentTimeUnit = std::string ("beats");
    clip.duration = std::string ("4");
    // 4 s at 120 BPM are 8 content beats, so the result equals that of the clip in beats.
    expectSections (audioClipPlacement (clip, tempo120, false), 4, { { 0, 4, 0, 2, AudioSection::estimated } });
}

// Between two markers the file position runs in a straight line, and each pair gives one section.
// Beyond the outer markers the nearest pair is extended: with 0 to 0 and 4 to 2 the file moves
// half a second per beat, so beat 8 falls on second 4.
TEST (AudioPlacementTest, WarpMarkersMapTheClipOntoTheFile)
{
    // The last pair reaches on to the clip's end, so the timing there is estimated.
    expectSections (audioClipPlacement (warpedBeatClip ({ { "0", "0" }, { "4", "2" } }), tempo120, false), 4,
                    { { 0, 4, 0, 4, AudioSection::estimated } });

    // Inside the markers the timing is exact.
    auto clip = warpedBeatClip ({ { "0", "0" }, { "2", "1" }, { "4", "3" }, { "8", "4" } });
    // Beats 2, 4 and 8 are clip seconds 1, 2 and 4. The second pair plays 2 s of the file in 1 s,
    // the third 1 s in 2 s. The clip ends right on the last marker, so nothing is extended.
    expectSections (audioClipPlacement (clip, tempo120, false), 4, { { 0, 1, 0, 1 }, { 1, 2, 1, 3 }, { 2, 4, 3, 4 } });

    // A play start inside the first pair, and a clip end beyond the last marker.
    clip = warpedBeatClip ({ { "0", "0" }, { "2", "1" }, { "4", "3" } });
    clip.duration = std::string ("4");
    clip.playStart = std::string ("1");
    // The clip covers beats 1 to 5. Beat 1 lies halfway into the first pair, at file second 0.5.
    // The second pair moves 1 s per beat, so beat 5 reaches second 4. One section covers the
    // stretch before and after marker 4, and all of it counts as estimated.
    expectSections (audioClipPlacement (clip, tempo120, false), 2,
                    { { 0, 0.5, 0.5, 1 }, { 0.5, 2, 1, 4, AudioSection::estimated } });

    // Markers that start after the play start are extended back.
    clip = warpedBeatClip ({ { "1", "0.5" }, { "3", "1.5" } });
    clip.duration = std::string ("4");
    // The pair moves half a second per beat, so it leads back to second 0 at beat 0 and on to
    // second 2 at beat 4. All of it stays one section.
    expectSections (audioClipPlacement (clip, tempo120, false), 2, { { 0, 2, 0, 2, AudioSection::estimated } });

    // Markers pointing before the file's start are cut there.
    clip = warpedBeatClip ({ { "0", "-1" }, { "4", "1" } });
    clip.duration = std::string ("4");
    // Second 0 of the file is reached at beat 2, which is clip second 1. The first second is
    // silent, and the length stays 2 s.
    expectSections (audioClipPlacement (clip, tempo120, false), 2, { { 1, 2, 0, 1 } });
}

TEST (AudioPlacementTest, LoopPassesOverWarpMarkers)
{
    // Markers on every beat up to the loop end, so each pass splits into one section per pair and
    // none is extended.
    auto clip = warpedBeatClip ({ { "0", "0" }, { "1", "0.5" }, { "2", "1" }, { "3", "1.5" }, { "4", "2" } });
    clip.loopStart = std::string ("2");
    clip.loopEnd = std::string ("4");

    // The first pass plays beats 0 to 4 and gives four sections. The remaining 4 beats hold two
    // passes over beats 2 to 4 with two sections each, and both start again at file second 1.
    expectSections (audioClipPlacement (clip, tempo120, false), 4,
                    { { 0, 0.5, 0, 0.5 }, { 0.5, 1, 0.5, 1 }, { 1, 1.5, 1, 1.5 }, { 1.5, 2, 1.5, 2 },
                      { 2, 2.5, 1, 1.5 }, { 2.5, 3, 1.5, 2 },
                      { 3, 3.5, 1, 1.5 }, { 3.5, 4, 1.5, 2 } });

    // A loop beyond the last marker runs on the extended last pair in every pass.
    clip.contents.front().warps = { { "0", "0" }, { "1", "0.5" } };
    // Beats 2 and 4 lie past the last marker and extend to file seconds 1 and 2, so each later
    // pass plays that same second.
    expectSections (audioClipPlacement (clip, tempo120, false), 4,
                    { { 0, 2, 0, 2, AudioSection::estimated }, { 2, 3, 1, 2, AudioSection::estimated },
                      { 3, 4, 1, 2, AudioSection::estimated } });
}

TEST (AudioPlacementTest, FewerThanTwoMarkersLeaveThePlayedRangeUnknown)
{
    for (const auto& warps : { std::vector<WarpPoint> { { "0", "0" } }, std::vector<WarpPoint> {} })
    {
        auto clip = warpedBeatClip (warps);
        // The play start matters: without markers, a clip played from its beginning would get the
        // estimated stretch over the whole file.
        clip.playStart = std::string ("2");
        const auto placement = audioClipPlacement (clip, tempo120, false);

        // The placement itself is still known, because the length needs only the duration and the
        // tempo. What cannot be told is which part of the file is heard.
        ASSERT_TRUE (placement.known) << placement.reason;
        ASSERT_EQ (placement.sections.size(), 1u);
        const auto& section = placement.sections.front();
        EXPECT_EQ (section.clipStart, 0.0);
        EXPECT_EQ (section.clipEnd, 4.0);
        // An unknown section leaves both file times at 0, so they have to be read together with
        // its kind.
        EXPECT_EQ (section.fileStart, 0.0);
        EXPECT_EQ (section.fileEnd, 0.0);
        EXPECT_EQ (section.kind, AudioSection::unknown);
        EXPECT_EQ (section.note, "unbekannt: weniger als zwei Dehnungsmarken");
    }
}

TEST (AudioPlacementTest, DisabledClipKeepsItsLengthButIsSilent)
{
    // Just these two spellings are expected to switch a clip off; the later loop shows that
    // "False" and an empty text leave it on.
    for (const std::string enable : { "0", "false" })
    {
        auto clip = warpedBeatClip ({ { "0", "0" } });
        clip.enable = enable;
        // What would be refused after the enable test does not matter.
        clip.innerClips.push_back (Clip {});
        clip.contents.clear();
        // 8 beats still give 4 s although the clip no longer has any content, and a disabled clip
        // counts as known, not as refused.
        expectSections (audioClipPlacement (clip, tempo120, false), 4, {});
    }

    for (const std::string enable : { "true", "1", "False", "" })
    {
        auto clip = secondsClip();
        clip.enable = enable;
        EXPECT_EQ (audioClipPlacement (clip, {}, false).sections.size(), 1u) << enable;
    }
}

// Each row breaks a valid clip in one respect, and the reason has to match as a whole. The words
// before the colon sort the refusals: "fehler" for values that are missing or wrong,
// "nicht_unterstuetzt" for clips that are not handled. When the order of the checks changes, a row
// can end up with a different reason.
TEST (AudioPlacementTest, RefusalsGiveTheirReason)
{
    struct Case
    {
        std::function<void (Clip&)> change;
        const char* reason;
    };

    const auto beats = [] (Clip& c) { c.timeUnit = "beats"; c.contentTimeUnit = "beats"; };
    const auto secondsWarps = [] (std::vector<WarpPoint> warps)
    {
        // Captures a copy, because the returned function runs long after the parameter is gone.
        // Both units are set to seconds so that only the marker values can cause the refusal.
        return [warps] (Clip& c)
        {
            auto& audio = c.contents.front();
            audio.warpTimeUnit = "seconds";
            audio.warpContentTimeUnit = "seconds";
            audio.warps = warps;
        };
    };
    // Numbers have to be finite, so "1e999", too large for a double, is refused like "abc".
    // Borders count too: a loop from 2 to 2 is empty, and a play start on the loop end is already
    // too late. Markers have to rise strictly in both time and content time. With playStart 2 and
    // playStop 1 the reason depends on the duration: without one the length would be -1, with one
    // the reversed range itself is reported.
    const std::vector<Case> cases = {
        { [] (Clip& c) { c.unsupported = "[\"Inhalt <Video>\"]"; }, "nicht_unterstuetzt: Clip: [\"Inhalt <Video>\"]" },
        { [] (Clip& c) { c.timeUnit.reset(); }, "nicht_unterstuetzt: Zeiteinheit \"\"" },
        { [] (Clip& c) { c.timeUnit = "ticks"; }, "nicht_unterstuetzt: Zeiteinheit \"ticks\"" },
        { [] (Clip& c) { c.contentTimeUnit = "Beats"; }, "nicht_unterstuetzt: Zeiteinheit \"Beats\"" },
        { [] (Clip& c) { c.playStart = "abc"; }, "fehler: playStart \"abc\" ist keine endliche Zahl" },
        { [] (Clip& c) { c.playStop = "1e999"; }, "fehler: playStop \"1e999\" ist keine endliche Zahl" },
        { [] (Clip& c) { c.duration = ""; }, "fehler: duration \"\" ist keine endliche Zahl" },
        { [] (Clip& c) { c.duration.reset(); }, "nicht_unterstuetzt: Clip ohne duration und ohne playStop" },
        { [] (Clip& c) { c.duration = "-1"; }, "fehler: negative Laenge" },
        { [] (Clip& c) { c.duration.reset(); c.playStart = "2"; c.playStop = "1"; }, "fehler: negative Laenge" },
        { [] (Clip& c) { c.innerClips.push_back (Clip {}); }, "nicht_unterstuetzt: innere Clips" },
        { [] (Clip& c) { c.contents.clear(); }, "nicht_unterstuetzt: nicht genau ein Audioinhalt" },
        { [] (Clip& c) { c.contents.push_back (c.contents.front()); }, "nicht_unterstuetzt: nicht genau ein Audioinhalt" },
        { [] (Clip& c) { c.contents.front().kind = ContentKind::notes; }, "nicht_unterstuetzt: nicht genau ein Audioinhalt" },
        { [] (Clip& c) { c.contents.front().audioDuration.reset(); }, "fehler: Audio duration fehlt" },
        { [] (Clip& c) { c.contents.front().audioDuration = "0"; }, "fehler: Audio duration nicht groesser null" },
        { [] (Clip& c) { c.loopStart = "1"; }, "nicht_unterstuetzt: Schleife mit nur einer Grenze" },
        { [] (Clip& c) { c.loopEnd = "1"; }, "nicht_unterstuetzt: Schleife mit nur einer Grenze" },
        { [] (Clip& c) { c.loopStart = "1"; c.loopEnd = "2"; c.playStop = "3"; }, "nicht_unterstuetzt: Schleife zusammen mit playStop" },
        { [] (Clip& c) { c.loopStart = "2"; c.loopEnd = "2"; }, "nicht_unterstuetzt: Schleifenende nicht nach Schleifenbeginn" },
        { [] (Clip& c) { c.loopStart = "x"; c.loopEnd = "2"; }, "fehler: loopStart \"x\" ist keine endliche Zahl" },
        { [] (Clip& c) { c.loopStart = "1"; c.loopEnd = "2"; c.playStart = "2"; }, "nicht_unterstuetzt: playStart hinter dem Schleifenende" },
        { [] (Clip& c) { c.playStart = "2"; c.playStop = "1"; }, "nicht_unterstuetzt: playStop vor playStart" },
        { [] (Clip& c) { c.contents.front().warpTimeUnit = "beats"; }, "nicht_unterstuetzt: Dehnungsmarken in beats, Inhalt in seconds" },
        { [] (Clip& c) { c.contents.front().warpTimeUnit = "frames"; }, "nicht_unterstuetzt: Zeiteinheit \"frames\"" },
        { [] (Clip& c) { c.contents.front().warps = { { "0", "0" } }; }, "nicht_unterstuetzt: Zeiteinheit \"\"" },
        { [] (Clip& c) { c.contents.front().warpTimeUnit = "seconds"; }, "nicht_unterstuetzt: Dehnungsmarken zeigen nicht auf Sekunden im Sample" },
        { [] (Clip& c) { c.contents.front().warpTimeUnit = "seconds"; c.contents.front().warpContentTimeUnit = "beats"; },
          "nicht_unterstuetzt: Dehnungsmarken zeigen nicht auf Sekunden im Sample" },
        { secondsWarps ({ { "0", "0" }, { "1", "0" } }), "nicht_unterstuetzt: Dehnungsmarken nicht aufsteigend" },
        { secondsWarps ({ { "1", "1" }, { "1", "2" } }), "nicht_unterstuetzt: Dehnungsmarken nicht aufsteigend" },
        { secondsWarps ({ { "0", "0" }, { "x", "1" } }), "fehler: Warp time \"x\" ist keine endliche Zahl" },
        { secondsWarps ({ { "0", "" } }), "fehler: Warp contentTime \"\" ist keine endliche Zahl" },
        { [beats] (Clip& c) { beats (c); c.duration = "1"; }, "fehler: Projekttempo fehlt oder ist keine Zahl" },
        { [] (Clip& c) { c.timeUnit = "beats"; }, "fehler: Projekttempo fehlt oder ist keine Zahl" },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.reason);
        auto clip = secondsClip();
        entry.change (clip);
        // No tempo is given. Rows in seconds do not need one, and the last two rows are in beats
        // and are refused for exactly that.
        const auto placement = audioClipPlacement (clip, {}, false);

        EXPECT_FALSE (placement.known);
        EXPECT_EQ (placement.reason, entry.reason);
        // A refusal carries nothing but its reason, so a caller cannot take a half-computed length
        // or section for a result.
        EXPECT_EQ (placement.origin, 0);
        EXPECT_EQ (placement.length, 0.0);
        EXPECT_TRUE (placement.sections.empty());
    }
}

TEST (AudioPlacementTest, ProjectTempoIsReadOnlyForBeats)
{
    auto beatClip = warpedBeatClip ({ { "0", "0" }, { "4", "2" } });

    // Automation is refused even though a valid tempo is given, since one number would not
    // describe the clip.
    EXPECT_EQ (audioClipPlacement (beatClip, tempo120, true).reason, "nicht_unterstuetzt: Tempo automatisiert");

    // Zero and negative tempos share the reason of unreadable ones, because no beat length can be
    // derived from them.
    for (const std::string tempo : { "0", "-120", "fast", "" })
        EXPECT_EQ (audioClipPlacement (beatClip, tempo, false).reason, "fehler: Projekttempo fehlt oder ist keine Zahl")
            << tempo;

    // The same bad tempo and automation flag do no harm when the clip has no beats.
    EXPECT_TRUE (audioClipPlacement (secondsClip(), std::string ("fast"), true).known);
    // At 60 BPM a beat lasts 1 s, so the clip doubles to 8 s while the markers still lead to file
    // second 4 at beat 8.
    expectSections (audioClipPlacement (beatClip, std::string ("60"), false), 8, { { 0, 8, 0, 4, AudioSection::estimated } });
}

TEST (AudioPlacementTest, LoopPassesAndSectionsAreCapped)
{
    auto clip = secondsClip();
    clip.loopStart = std::string ("0");
    clip.loopEnd = std::string ("1");

    clip.duration = std::string ("100000");
    // A 1-second loop over 100000 s makes 100000 passes of one section each, which is exactly the
    // limit and still allowed.
    const auto most = audioClipPlacement (clip, {}, false);
    ASSERT_TRUE (most.known) << most.reason;
    EXPECT_EQ (most.sections.size(), maxAudioLoopPasses);

    // One more second needs pass 100001, and the whole clip is refused, not shortened to the
    // limit.
    clip.duration = std::string ("100001");
    EXPECT_EQ (audioClipPlacement (clip, {}, false).reason, "fehler: mehr als 100000 Schleifendurchlaeufe");

    // 20 marker pairs in each of 50,001 passes.
    auto warped = warpedBeatClip ({});
    auto& audio = warped.contents.front();
    // With all units in seconds no tempo is needed. The file is longer than the loop, so no
    // section is cut away and the count stays exact.
    audio.warpTimeUnit = std::string ("seconds");
    audio.audioDuration = std::string ("100");
    warped.timeUnit = std::string ("seconds");
    warped.contentTimeUnit = std::string ("seconds");

    // 21 markers, 0 to 20, make the 20 pairs of one pass.
    for (int i = 0; i <= 20; ++i)
        audio.warps.push_back ({ std::to_string (i), std::to_string (i) });

    warped.loopStart = std::string ("0");
    warped.loopEnd = std::string ("20");
    warped.duration = std::string ("1000000");
    // 1000000 s in loops of 20 s are 50000 passes, and times 20 pairs that is exactly 1000000
    // sections.
    EXPECT_EQ (audioClipPlacement (warped, {}, false).sections.size(), maxAudioSections);

    // 20 s more add pass 50001 and would make 1000020 sections. The passes are still well below
    // their own limit, so it is the section limit that refuses the clip.
    warped.duration = std::string ("1000020");
    EXPECT_EQ (audioClipPlacement (warped, {}, false).reason, "fehler: mehr als 1000000 Abschnitte");
}
