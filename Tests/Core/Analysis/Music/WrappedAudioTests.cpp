/*
 * Checks the helpers that turn an audio clip wrapped in an outer clip into one plain clip, along
 * with the number conversions and tempo estimates beside them. Flattening starts from two sample
 * clips, one with the inner clip at zero and one with it offset; each test changes a few fields
 * and looks either at the flattened clip or at the refusal. Tempos are estimated from warp markers
 * first and then combined with one from the file name, and an unknown result carries its reason.
 */
#include "Core/Analysis/Music/WrappedAudio.h"

#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace sarnik;

namespace
{
/** An outer clip in beats at beat 16, 8 long, around an audio clip in seconds at zero. */
Clip wrappedClip()
{
    Clip inner;
    inner.name = std::string ("Inner");
    inner.timeUnit = std::string ("seconds");
    inner.contentTimeUnit = std::string ("seconds");
    ClipContent audio;
    audio.kind = ContentKind::audio;
    audio.filePath = "vox.wav";
    // In seconds; the cases with an inner play stop measure against this length.
    audio.audioDuration = std::string ("2");
    inner.contents.push_back (audio);

    Clip outer;
    outer.name = std::string ("Outer");
    outer.time = std::string ("16");
    outer.duration = std::string ("8");
    // The outer content unit stays unset, and play start and loop are then read in this unit: a
    // play start of 2 counts as 2 beats.
    outer.timeUnit = std::string ("beats");
    outer.innerClips.push_back (inner);
    return outer;
}

/** The inner clip moved to beat 2 of the outer clip, 4 beats long. */
Clip offsetWrappedClip()
{
    auto clip = wrappedClip();
    auto& inner = clip.innerClips.front();
    inner.time = std::string ("2");
    inner.duration = std::string ("4");
    // Has to be the outer clip's unit, since the two positions are added. The inner clip then
    // covers beats 2 to 6 of the outer 8.
    inner.timeUnit = std::string ("beats");
    return clip;
}

WarpMarkerList markers (std::vector<WarpPoint> points)
{
    // The first unit belongs to the first number of each point and the second to the other, so a
    // point reads as beats, then seconds.
    return { "beats", "seconds", std::move (points) };
}

/** Markers (0 beats, 0 s) and (bpm beats, 60 s): exactly bpm. */
WarpMarkerList markersAt (const std::string& bpm)
{
    return markers ({ { "0", "0" }, { bpm, "60" } });
}

KnownNumber knownTempo (double bpm, ValueOrigin origin)
{
    return KnownNumber::of (bpm, origin);
}
} // namespace

TEST (WrappedAudioTest, ControllerValuesAndTheirTexts)
{
    EXPECT_EQ (midiValueText (0), "0");
    EXPECT_EQ (midiValueText (127), "1");
    // The range 0 to 127 is spread over 0 to 1. Values outside it get no text instead of being
    // moved to the nearest end.
    EXPECT_EQ (midiValueText (64), formatNumberText (64.0 / 127.0, false));
    EXPECT_EQ (midiValueText (-1), std::nullopt);
    EXPECT_EQ (midiValueText (128), std::nullopt);

    // The centre is a case of its own: 8192 / 16383 is slightly above 0.5, yet the text is exactly
    // "0.5". Its neighbour 8191 follows the plain division again.
    EXPECT_EQ (pitchBendText (8192), "0.5");
    EXPECT_EQ (pitchBendText (16383), "1");
    EXPECT_EQ (pitchBendText (0), "0");
    EXPECT_EQ (pitchBendText (8191), formatNumberText (8191.0 / 16383.0, false));
    EXPECT_EQ (pitchBendText (16384), std::nullopt);
    EXPECT_EQ (pitchBendText (-1), std::nullopt);

    struct Case
    {
        const char* text;
        std::optional<std::int32_t> sevenBit, fourteenBit;
    };

    // Values are rounded to the nearest step: 0.5 * 127 = 63.5 gives 64, 0.25 * 127 = 31.75 gives
    // 32, and 0.25 * 16383 = 4095.75 gives 4096. Numbers outside 0 to 1 and texts not readable to
    // the end give nothing.
    for (const auto& [text, sevenBit, fourteenBit] : std::vector<Case> {
             { "0", 0, 0 },
             { "1", 127, 16383 },
             { "0.5", 64, 8192 },
             { "+0.25", 32, 4096 },
             { "-0", 0, 0 },
             { "1.01", std::nullopt, std::nullopt },
             { "-0.1", std::nullopt, std::nullopt },
             { "abc", std::nullopt, std::nullopt },
             { "", std::nullopt, std::nullopt },
             { "0.5 ", std::nullopt, std::nullopt },
         })
    {
        EXPECT_EQ (unitTo7Bit (text), sevenBit) << text;
        EXPECT_EQ (unitTo14Bit (text), fourteenBit) << text;
    }

    // Every value survives the text and back.
    for (std::int32_t v = 0; v <= 127; ++v)
        ASSERT_EQ (unitTo7Bit (*midiValueText (v)), v);

    // This covers the special text of the centre too: "0.5" leads to 8191.5, which rounds back up
    // to 8192.
    for (std::int32_t v = 0; v <= 16383; ++v)
        ASSERT_EQ (unitTo14Bit (*pitchBendText (v)), v);
}

TEST (WrappedAudioTest, WarpMarkerTempo)
{
    struct Case
    {
        const char* name;
        std::vector<WarpMarkerList> lists;
        std::optional<double> tempo;
        const char* reason;
    };

    // Each pair of neighbouring markers gives beats * 60 / seconds: 8 beats in 4 s are 120. In the
    // changing list the pairs give 2 beats in 1 s and 3 beats in 1 s, so 120 against 180. A
    // difference of 0.005 is accepted and 0.02 is not. Empty lists are passed over before their
    // units are looked at, while a list with even one marker must have the right units. A tempo
    // too large for a double counts as a bad pair.
    const std::vector<Case> cases = {
        { "one pair", { markers ({ { "0", "0" }, { "8", "4" } }) }, 120.0, "" },
        { "close enough, the first wins", { markersAt ("120"), markersAt ("120.005") }, 120.0, "" },
        { "apart", { markersAt ("120"), markersAt ("120.02") }, {}, "the warp markers give different tempos" },
        { "within one list", { markers ({ { "0", "0" }, { "2", "1" }, { "6", "3" } }) }, 120.0, "" },
        { "changing within one list", { markers ({ { "0", "0" }, { "2", "1" }, { "5", "2" } }) }, {},
          "the warp markers give different tempos" },
        { "lists without markers are passed over", { markers ({}), markersAt ("90"), markers ({}) }, 90.0, "" },
        { "no lists", {}, {}, "not warped in the project" },
        { "only empty lists", { markers ({}) }, {}, "not warped in the project" },
        { "one marker gives no tempo", { markers ({ { "0", "0" } }) }, {}, "not warped in the project" },
        { "time unit seconds", { { "seconds", "seconds", { { "0", "0" }, { "8", "4" } } } }, {}, "warp markers in other units" },
        { "content unit beats", { { "beats", "beats", { { "0", "0" } } } }, {}, "warp markers in other units" },
        { "absent units", { { "", "", { { "0", "0" } } } }, {}, "warp markers in other units" },
        { "empty list in other units is passed over", { { "", "", {} }, markersAt ("100") }, 100.0, "" },
        { "unreadable", { markers ({ { "0", "0" }, { "x", "4" } }) }, {}, "warp markers are not ascending" },
        { "beats backwards", { markers ({ { "4", "0" }, { "0", "4" } }) }, {}, "warp markers are not ascending" },
        { "seconds equal", { markers ({ { "0", "1" }, { "4", "1" } }) }, {}, "warp markers are not ascending" },
        { "tempo overflows", { markers ({ { "0", "0" }, { "1e308", "1e-300" } }) }, {}, "warp markers are not ascending" },
        { "a bad later list still fails", { markersAt ("120"), markers ({ { "1", "1" }, { "1", "2" } }) }, {},
          "warp markers are not ascending" },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        const auto result = warpMarkerTempo (entry.lists);
        EXPECT_EQ (result.known, entry.tempo.has_value());
        EXPECT_EQ (result.reason, entry.reason);

        if (entry.tempo.has_value())
        {
            EXPECT_NEAR (result.value, *entry.tempo, 1e-9);
            EXPECT_EQ (result.origin, originCode (ValueOrigin::computed));
        }
        else
        {
            // An unknown number still has fixed contents, value 0 and origin 0, so the known flag
            // and not the value tells the two apart.
            EXPECT_EQ (result.value, 0.0);
            EXPECT_EQ (result.origin, 0);
        }
    }
}

TEST (WrappedAudioTest, CombineSampleTempo)
{
    const auto notInName = KnownNumber::unknown ("nicht_im_namen");
    const auto several = KnownNumber::unknown ("mehrere_werte");
    const auto notWarped = KnownNumber::unknown ("not warped in the project");

    struct Case
    {
        const char* name;
        KnownNumber fromName, fromWarps;
        std::optional<double> tempo;
        std::int32_t origin;
        const char* reason;
    };

    // Where both are known and close, the name's value and origin are kept: 120 and 120.04 give
    // 120, while a gap of 0.06 is refused. Where neither is known, the reason from the name wins
    // only if it says more than that the name holds no tempo; otherwise the reason from the
    // markers is given.
    const std::vector<Case> cases = {
        { "agreeing", knownTempo (120, ValueOrigin::filename), knownTempo (120.04, ValueOrigin::computed), 120, 2, "" },
        { "apart", knownTempo (120, ValueOrigin::filename), knownTempo (120.06, ValueOrigin::computed), {}, 0,
          "the file name and warp markers give different tempos" },
        { "name only", knownTempo (98, ValueOrigin::filename), notWarped, 98, 2, "" },
        { "markers only", notInName, knownTempo (87.5, ValueOrigin::computed), 87.5, 1, "" },
        { "markers only, name ambiguous", several, knownTempo (87.5, ValueOrigin::computed), 87.5, 1, "" },
        { "neither, nothing in the name", notInName, notWarped, {}, 0, "not warped in the project" },
        { "neither, name ambiguous", several, notWarped, {}, 0, "mehrere_werte" },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        const auto result = combineSampleTempo (entry.fromName, entry.fromWarps);
        EXPECT_EQ (result.known, entry.tempo.has_value());
        // Compared exactly, because the chosen tempo is passed on as it is and not averaged.
        EXPECT_EQ (result.value, entry.tempo.value_or (0.0));
        EXPECT_EQ (result.origin, entry.origin);
        EXPECT_EQ (result.reason, entry.reason);
    }
}

TEST (WrappedAudioTest, FlattensAnInnerClipAtZero)
{
    auto clip = wrappedClip();
    // 2 beats at 120 bpm are 1 s. The flat clip counts its content in the inner clip's seconds, so
    // the play start has to be converted, while time and duration stay in beats.
    clip.playStart = std::string ("2");
    clip.enable = std::string ("false");

    const auto flat = flattenWrappedAudioClip (clip, 120.0);
    ASSERT_TRUE (flat.has_value());
    EXPECT_EQ (flat->time, "16");
    EXPECT_EQ (flat->duration, "8");
    EXPECT_EQ (flat->timeUnit, "beats");
    EXPECT_EQ (flat->contentTimeUnit, "seconds");
    EXPECT_EQ (flat->playStart, "1");
    // Taken from the outer clip, so a switched-off wrapper does not come back to life when
    // flattened.
    EXPECT_EQ (flat->enable, "false");
    // Everything else is the inner clip's.
    EXPECT_EQ (flat->name, "Inner");
    ASSERT_EQ (flat->contents.size(), 1u);
    EXPECT_EQ (flat->contents.front().filePath, "vox.wav");
    EXPECT_TRUE (flat->innerClips.empty());
}

TEST (WrappedAudioTest, FlattensAnOffsetInnerClip)
{
    const auto flat = flattenWrappedAudioClip (offsetWrappedClip(), 120.0);
    ASSERT_TRUE (flat.has_value());
    // The outer start of 16 plus the offset of 2. The length is the inner clip's own 4 beats, not
    // the outer 8.
    EXPECT_EQ (flat->time, "18");
    EXPECT_EQ (flat->duration, "4");
    EXPECT_EQ (flat->timeUnit, "beats");
    EXPECT_FALSE (flat->playStart.has_value());

    // Touching the outer clip's end within 1e-9 still fits.
    auto clip = offsetWrappedClip();
    // The inner clip ends at beat 6, 5e-10 past this end, so rounding in a written project does
    // not make the clip fail.
    clip.duration = std::string ("5.9999999995");
    EXPECT_TRUE (flattenWrappedAudioClip (clip, 120.0).has_value());
}

TEST (WrappedAudioTest, TakesOverTheOuterLoop)
{
    auto clip = wrappedClip();
    clip.loopStart = std::string ("1");
    clip.loopEnd = std::string ("4");
    // The inner clip stops at the end of its file, which is where the loop ends.
    clip.innerClips.front().playStop = std::string ("2");

    const auto flat = flattenWrappedAudioClip (clip, 120.0);
    ASSERT_TRUE (flat.has_value());
    // At 120 bpm the loop from beat 1 to beat 4 becomes 0.5 s to 2 s.
    EXPECT_EQ (flat->loopStart, "0.5");
    EXPECT_EQ (flat->loopEnd, "2");
    // The loop end now marks the same place, so the play stop is not carried over.
    EXPECT_FALSE (flat->playStop.has_value());

    clip.loopEnd = std::string ("3");
    // 3 beats are 1.5 s, which no longer meets the inner play stop at 2 s. Without that stop the
    // same loop is accepted below.
    EXPECT_FALSE (flattenWrappedAudioClip (clip, 120.0).has_value());

    clip.innerClips.front().playStop.reset();
    const auto unstopped = flattenWrappedAudioClip (clip, 120.0);
    ASSERT_TRUE (unstopped.has_value());
    EXPECT_EQ (unstopped->loopEnd, "1.5");

    // Converted values keep every digit, with an exponent where needed.
    clip.loopStart = std::string ("0");
    clip.loopEnd = std::string ("1e-30");
    const auto tiny = flattenWrappedAudioClip (clip, 120.0);
    ASSERT_TRUE (tiny.has_value());
    EXPECT_EQ (tiny->loopStart, "0");
    // Half of 1e-30, as a beat lasts 0.5 s; a text with a fixed number of decimals would have
    // become 0.
    EXPECT_EQ (tiny->loopEnd, "5e-31");
}

TEST (WrappedAudioTest, RefusesOtherShapesAndFailedConversions)
{
    struct Case
    {
        const char* name;
        std::function<Clip()> make;
        double bpm = 120.0;
    };

    // Wraps a change into a function that makes a new sample clip and applies it, so no case sees
    // the changes of another. Both captures are copies because the returned function outlives this
    // call.
    const auto at = [] (std::function<void (Clip&)> change, bool offset = false)
    {
        return [change, offset]
        {
            auto clip = offset ? offsetWrappedClip() : wrappedClip();
            change (clip);
            return clip;
        };
    };

    // The samples flatten as they are, so a refusal is due to the change named. With an offset
    // inner clip even an outer play start of "0" is refused, and 2 + 4 beats do not fit into 5.99.
    // Two cases need their tempo to fail in another way: at 0 bpm a beat has no length, and 1e308
    // beats at 1e-10 bpm go beyond the range of a double.
    const std::vector<Case> cases = {
        { "outer content", at ([] (Clip& c) { c.contents.push_back (c.innerClips.front().contents.front()); }) },
        { "two inner clips", at ([] (Clip& c) { c.innerClips.push_back (c.innerClips.front()); }) },
        { "no inner clip", at ([] (Clip& c) { c.innerClips.clear(); }) },
        { "nested inner clip", at ([] (Clip& c) { c.innerClips.front().innerClips.push_back (Clip {}); }) },
        { "two inner contents", at ([] (Clip& c) { auto& i = c.innerClips.front(); i.contents.push_back (i.contents.front()); }) },
        { "notes content", at ([] (Clip& c) { c.innerClips.front().contents.front().kind = ContentKind::notes; }) },
        { "no outer time unit", at ([] (Clip& c) { c.timeUnit.reset(); }) },
        { "no outer duration", at ([] (Clip& c) { c.duration.reset(); }) },
        { "no inner content unit", at ([] (Clip& c) { c.innerClips.front().contentTimeUnit.reset(); }) },
        { "one outer loop bound", at ([] (Clip& c) { c.loopEnd = "4"; }) },
        { "inner loop", at ([] (Clip& c) { c.innerClips.front().loopStart = "0"; }) },
        { "inner loop end", at ([] (Clip& c) { c.innerClips.front().loopEnd = "1"; }) },
        { "inner play stop in beats", at ([] (Clip& c) { auto& i = c.innerClips.front(); i.contentTimeUnit = "beats"; i.playStop = "2"; }) },
        { "inner play stop before the file's end", at ([] (Clip& c) { c.innerClips.front().playStop = "1.9"; }) },
        { "inner play stop and no audio duration",
          at ([] (Clip& c) { auto& i = c.innerClips.front(); i.playStop = "2"; i.contents.front().audioDuration.reset(); }) },
        { "unreadable inner time", at ([] (Clip& c) { c.innerClips.front().time = "soon"; }) },
        { "offset with outer play start", at ([] (Clip& c) { c.playStart = "0"; }, true) },
        { "offset with outer play stop", at ([] (Clip& c) { c.playStop = "8"; }, true) },
        { "offset with outer loop", at ([] (Clip& c) { c.loopStart = "0"; c.loopEnd = "4"; }, true) },
        { "offset in another time unit", at ([] (Clip& c) { c.innerClips.front().timeUnit = "seconds"; }, true) },
        { "offset without inner time unit", at ([] (Clip& c) { c.innerClips.front().timeUnit.reset(); }, true) },
        { "offset before the start", at ([] (Clip& c) { c.innerClips.front().time = "-1"; }, true) },
        { "offset without duration", at ([] (Clip& c) { c.innerClips.front().duration.reset(); }, true) },
        { "offset of zero length", at ([] (Clip& c) { c.innerClips.front().duration = "0"; }, true) },
        { "offset without outer time", at ([] (Clip& c) { c.time.reset(); }, true) },
        { "offset past the outer end", at ([] (Clip& c) { c.duration = "5.99"; }, true) },
        { "play start at tempo 0", at ([] (Clip& c) { c.playStart = "2"; }), 0.0 },
        { "play start at an infinite tempo", at ([] (Clip& c) { c.playStart = "2"; }), INFINITY },
        { "play start at a NaN tempo", at ([] (Clip& c) { c.playStart = "2"; }), NAN },
        { "unreadable play start", at ([] (Clip& c) { c.playStart = "two"; }) },
        { "play start in ticks", at ([] (Clip& c) { c.contentTimeUnit = "ticks"; c.playStart = "2"; }) },
        { "play stop overflowing", at ([] (Clip& c) { c.playStop = "1e308"; }), 1e-10 },
        { "loop start not below loop end", at ([] (Clip& c) { c.loopStart = "4"; c.loopEnd = "4"; }) },
        { "unreadable loop end", at ([] (Clip& c) { c.loopStart = "0"; c.loopEnd = "x"; }) },
    };

    for (const auto& entry : cases)
        EXPECT_FALSE (flattenWrappedAudioClip (entry.make(), entry.bpm).has_value()) << entry.name;

    // A zero or same-unit value needs no tempo.
    auto clip = wrappedClip();
    // Zero beats are zero seconds at any tempo, so the tempo of 0 that made a play start of 2 fail
    // does no harm here.
    clip.playStart = std::string ("0");
    EXPECT_TRUE (flattenWrappedAudioClip (clip, 0.0).has_value());
    clip.contentTimeUnit = std::string ("seconds");
    clip.playStart = std::string ("2.50");
    // Seconds go to seconds, so the NaN tempo is never used. The number is still read and written
    // anew, which turns "2.50" into "2.5".
    const auto same = flattenWrappedAudioClip (clip, NAN);
    ASSERT_TRUE (same.has_value());
    EXPECT_EQ (same->playStart, "2.5");
}
