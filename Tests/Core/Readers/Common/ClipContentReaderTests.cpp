/*
 * Checks how the content of a clip element becomes contents, points, curves and inner clips. Small
 * XML texts go in by two ways: readOneClip wraps the clip in a whole project and sends it through
 * the document check, while readRawClip hands the bare element straight to readClipContent. The
 * second way shows what the reader itself does with shapes the check would hold back, such as a
 * note without a key. Most expected values are texts, since numbers are kept as written: 0.80
 * stays 0.80.
 */
#include "Core/Readers/Common/ClipContentReader.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
/** The first outer clip of a checked project whose one track t holds the clip. */
Clip readOneClip (const std::string& clipXml)
{
    auto project =
        readProjectText (projectXml ("<Structure><Track id=\"t\"/></Structure><Arrangement><Lanes track=\"t\">"
                                     "<Clips>" +
                                     clipXml + "</Clips></Lanes></Arrangement>"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a Clip. The line after it covers the empty list, so a failed read ends
    // in failing comparisons and not in front() of an empty vector.
    EXPECT_EQ (project.clips.size(), 1u);
    return project.clips.empty() ? Clip() : std::move (project.clips.front());
}

/** The clip element read unchecked, for shapes the check does not let through. */
Clip readRawClip (const std::string& clipXml)
{
    const auto element = rawTree (clipXml);
    Clip clip;
    // The last argument is the time unit in force around the clip, which Warps without a timeUnit
    // of their own take over.
    readClipContent (clip, element, "beats");
    return clip;
}
} // namespace

TEST (ClipContentReader, notesAreFoundInLanesAtAnyDepth)
{
    const auto clip = readOneClip ("<Clip time=\"0\" duration=\"4\"><Lanes><Notes id=\"n1\">"
                                   "<Note time=\"0\" duration=\"1\" key=\"60\" vel=\"0.80\" channel=\"2\" rel=\"0.5\"/>"
                                   "<Note time=\"1.0\" duration=\"0.5\" key=\"64\"/></Notes>"
                                   "<Lanes><Notes/></Lanes></Lanes></Clip>");

    // Both Notes elements count, in document order: the one in the outer Lanes first, then the
    // empty one a level deeper. The size is asserted because the lines below index into the
    // vector.
    ASSERT_EQ (clip.contents.size(), 2u);

    const auto& first = clip.contents[0];
    EXPECT_EQ (first.kind, ContentKind::notes);
    EXPECT_EQ (first.id, "n1");
    EXPECT_EQ (first.filePath, "");
    ASSERT_EQ (first.notes.size(), 2u);
    EXPECT_EQ (first.notes[0].time, "0");
    EXPECT_EQ (first.notes[0].duration, "1");
    EXPECT_EQ (first.notes[0].key, "60");
    EXPECT_EQ (first.notes[0].vel, "0.80");
    EXPECT_EQ (first.notes[0].channel, "2");
    EXPECT_EQ (first.notes[0].rel, "0.5");
    EXPECT_EQ (first.notes[1].time, "1.0");
    // An attribute that is not written stays without a value; the reader puts no default velocity
    // or channel in its place.
    EXPECT_FALSE (first.notes[1].vel.has_value());
    EXPECT_FALSE (first.notes[1].channel.has_value());
    EXPECT_TRUE (first.notes[1].expressions.empty());

    EXPECT_FALSE (clip.contents[1].id.has_value());
    EXPECT_TRUE (clip.contents[1].notes.empty());

    // A note without key is passed over; its content is still recorded.
    const auto raw =
        readRawClip ("<Clip><Notes><Note time=\"0\" duration=\"1\"/><Note time=\"0\" key=\"1\"/>"
                     "<Note duration=\"1\" key=\"1\"/><Other time=\"0\" duration=\"1\" key=\"1\"/></Notes></Clip>");
    // A note needs time, duration and key: the three Note elements each lack one of them, and
    // Other has all three but the wrong name, so none of the four is taken.
    ASSERT_EQ (raw.contents.size(), 1u);
    EXPECT_TRUE (raw.contents[0].notes.empty());
}

TEST (ClipContentReader, noteExpressionsComeFromTheirTargetedCurves)
{
    const auto clip =
        readOneClip ("<Clip time=\"0\" duration=\"4\"><Notes><Note time=\"0\" duration=\"2\" key=\"60\"><Lanes>"
                     "<Points unit=\"semitones\"><Target expression=\"transpose\"/>"
                     "<RealPoint time=\"0\" value=\"2\"/><RealPoint time=\"0.5\" value=\"0\" interpolation=\"linear\"/>"
                     "</Points>"
                     "<Points><Target expression=\"pressure\"/><RealPoint time=\"1\" value=\"0.3\"/></Points>"
                     "<Points><Target expression=\"pitchBend\"/><RealPoint time=\"0\" value=\"0.5\"/></Points>"
                     "</Lanes></Note></Notes></Clip>");

    ASSERT_EQ (clip.contents.size(), 1u);
    ASSERT_EQ (clip.contents[0].notes.size(), 1u);
    const auto& expressions = clip.contents[0].notes[0].expressions;
    // Three curves are written but two arrive, since the check takes the pitch bend out before the
    // reader sees it.
    ASSERT_EQ (expressions.size(), 2u);

    EXPECT_EQ (expressions[0].expression, "transpose");
    EXPECT_EQ (expressions[0].unit, "semitones");
    ASSERT_EQ (expressions[0].points.size(), 2u);
    EXPECT_EQ (expressions[0].points[0].time, "0");
    EXPECT_EQ (expressions[0].points[0].value, "2");
    EXPECT_FALSE (expressions[0].points[0].interpolation.has_value());
    EXPECT_EQ (expressions[0].points[1].interpolation, "linear");

    EXPECT_EQ (expressions[1].expression, "pressure");
    EXPECT_FALSE (expressions[1].unit.has_value());
    ASSERT_EQ (expressions[1].points.size(), 1u);

    // Pitch bend inside a note is left out by the check and reported with the clip.
    EXPECT_EQ (clip.unsupported, "[\"Automation pitchBend\"]");

    // Read without the check, pitch bend does become an expression, so leaving it out is the
    // check's work and not the reader's. Of its three points only the first has both time and
    // value. The curve without a Target and the one aimed at a parameter give no expression.
    ContentNote note;
    readNoteExpressions (note,
                         rawTree ("<Note><Lanes><Points><Target expression=\"pitchBend\"/>"
                                  "<RealPoint time=\"0\" value=\"0.5\"/><RealPoint time=\"1\"/><RealPoint value=\"1\"/>"
                                  "</Points><Points><RealPoint time=\"0\" value=\"1\"/></Points>"
                                  "<Points><Target parameter=\"p\"/><RealPoint time=\"0\" value=\"1\"/></Points>"
                                  "</Lanes></Note>"));
    ASSERT_EQ (note.expressions.size(), 1u);
    EXPECT_EQ (note.expressions[0].expression, "pitchBend");
    ASSERT_EQ (note.expressions[0].points.size(), 1u);
    EXPECT_EQ (note.expressions[0].points[0].value, "0.5");
}

TEST (ClipContentReader, pointsAreCurvesOnlyWhenTheyTargetAnExpressionOtherThanTranspose)
{
    const auto clip = readOneClip (
        "<Clip time=\"0\" duration=\"4\"><Lanes>"
        "<Points unit=\"semitones\"><Target expression=\"transpose\"/><RealPoint time=\"0\" value=\"3\" "
        "interpolation=\"hold\"/>"
        "</Points>"
        "<Points unit=\"normalized\"><Target expression=\"channelController\" channel=\"1\" controller=\"74\"/>"
        "<RealPoint time=\"0\" value=\"0.5\" interpolation=\"linear\"/><RealPoint time=\"1\" value=\"1\"/></Points>"
        "<Points><Target expression=\"polyPressure\" key=\"60\"/><RealPoint time=\"2\" value=\"0.1\"/></Points>"
        "</Lanes></Clip>");

    // The transpose points are laid flat into clip.points, each with the unit of its Points
    // element, so the unit stands on the point here and on the curve for the other targets.
    ASSERT_EQ (clip.points.size(), 1u);
    EXPECT_EQ (clip.points[0].time, "0");
    EXPECT_EQ (clip.points[0].value, "3");
    EXPECT_EQ (clip.points[0].interpolation, "hold");
    EXPECT_EQ (clip.points[0].unit, "semitones");

    // Each of the other targets keeps its own point list and the target attributes that were
    // written: the first curve has a channel and a controller but no key, the second has a key.
    ASSERT_EQ (clip.curves.size(), 2u);
    EXPECT_EQ (clip.curves[0].expression, "channelController");
    EXPECT_EQ (clip.curves[0].channel, "1");
    EXPECT_EQ (clip.curves[0].controller, "74");
    EXPECT_FALSE (clip.curves[0].key.has_value());
    EXPECT_EQ (clip.curves[0].unit, "normalized");
    ASSERT_EQ (clip.curves[0].points.size(), 2u);
    EXPECT_EQ (clip.curves[0].points[0].interpolation, "linear");
    EXPECT_EQ (clip.curves[0].points[1].value, "1");
    EXPECT_EQ (clip.curves[1].expression, "polyPressure");
    EXPECT_EQ (clip.curves[1].key, "60");
    EXPECT_FALSE (clip.curves[1].unit.has_value());
    EXPECT_TRUE (clip.contents.empty());

    const auto raw =
        readRawClip ("<Clip><Lanes><Points unit=\"linear\"><RealPoint time=\"0\" value=\"1\"/>"
                     "<RealPoint time=\"1\"/></Points>"
                     "<Points><Target parameter=\"vol\"/><RealPoint time=\"2\" value=\"0\"/></Points></Lanes></Clip>");
    // Points without a Target, or with one that names a parameter, go to clip.points as well. Both
    // elements feed the same list: times 0 and 2 remain, as the point at time 1 has no value. The
    // unit comes from each element alone, so the second point has none although the first has
    // linear.
    ASSERT_EQ (raw.points.size(), 2u);
    EXPECT_EQ (raw.points[0].unit, "linear");
    EXPECT_EQ (raw.points[1].time, "2");
    EXPECT_FALSE (raw.points[1].unit.has_value());
    EXPECT_TRUE (raw.curves.empty());
}

TEST (ClipContentReader, audioTakesItsWarpsOnlyFromAnEnclosingWarpsElement)
{
    const auto direct =
        readOneClip ("<Clip time=\"0\" duration=\"4\"><Audio id=\"a1\" duration=\"2.50\" channels=\"2\" "
                     "sampleRate=\"44100\" algorithm=\"stretch\" timeUnit=\"seconds\">"
                     "<File path=\"samples/kick.wav\" external=\"true\"/></Audio></Clip>");

    ASSERT_EQ (direct.contents.size(), 1u);
    const auto& audio = direct.contents[0];
    EXPECT_EQ (audio.kind, ContentKind::audio);
    EXPECT_EQ (audio.id, "a1");
    EXPECT_EQ (audio.audioDuration, "2.50");
    EXPECT_EQ (audio.audioChannels, "2");
    EXPECT_EQ (audio.audioSampleRate, "44100");
    EXPECT_EQ (audio.audioAlgorithm, "stretch");
    EXPECT_EQ (audio.filePath, "samples/kick.wav");
    EXPECT_EQ (audio.external, "true");
    EXPECT_TRUE (audio.notes.empty());
    EXPECT_TRUE (audio.warps.empty());
    // The Audio element's own timeUnit of seconds is not taken for a warp unit.
    EXPECT_FALSE (audio.warpTimeUnit.has_value());
    EXPECT_FALSE (audio.warpContentTimeUnit.has_value());

    for (const auto* warpsUnit : {"", "seconds"})
    {
        SCOPED_TRACE (warpsUnit);
        const std::string unitAttribute = *warpsUnit == 0 ? "" : std::string (" timeUnit=\"") + warpsUnit + "\"";
        const auto warped =
            readOneClip ("<Clip time=\"0\" duration=\"8\"><Warps contentTimeUnit=\"seconds\"" + unitAttribute +
                         "><Warp time=\"0\" contentTime=\"0\"/><Warp time=\"4\" contentTime=\"2.0\"/>"
                         "<Audio duration=\"4\" channels=\"1\" sampleRate=\"48000\">"
                         "<File path=\"loop.wav\"/></Audio></Warps></Clip>");

        ASSERT_EQ (warped.contents.size(), 1u);
        const auto& content = warped.contents[0];
        EXPECT_EQ (content.filePath, "loop.wav");
        EXPECT_FALSE (content.external.has_value());
        // Without timeUnit on Warps the surrounding unit applies, here beats; the content unit is
        // taken from Warps as written.
        EXPECT_EQ (content.warpTimeUnit, *warpsUnit == 0 ? "beats" : warpsUnit);
        EXPECT_EQ (content.warpContentTimeUnit, "seconds");
        ASSERT_EQ (content.warps.size(), 2u);
        EXPECT_EQ (content.warps[1].time, "4");
        EXPECT_EQ (content.warps[1].contentTime, "2.0");
    }

    // Audio that plays unstretched is written with Warps that hold no Warp: the clip and its file stay.
    const auto unwarped = readOneClip ("<Clip time=\"0\" duration=\"8\" contentTimeUnit=\"beats\">"
                                       "<Warps contentTimeUnit=\"seconds\" timeUnit=\"beats\">"
                                       "<Audio duration=\"4\" channels=\"2\" sampleRate=\"44100\">"
                                       "<File path=\"audio/take 1.wav\"/></Audio></Warps></Clip>");
    ASSERT_EQ (unwarped.contents.size(), 1u);
    EXPECT_EQ (unwarped.contents[0].filePath, "audio/take 1.wav");
    EXPECT_TRUE (unwarped.contents[0].warps.empty());
    EXPECT_EQ (unwarped.contents[0].warpTimeUnit, "beats");
    EXPECT_EQ (unwarped.contents[0].warpContentTimeUnit, "seconds");

    const auto raw = readRawClip ("<Clip><Warps><Warp time=\"0\" contentTime=\"0\"/><Warp time=\"1\"/>"
                                  "<Audio><File path=\"a.wav\" external=\"false\"/><File path=\"b.wav\"/></Audio>"
                                  "<Audio/></Warps></Clip>");
    // Each Audio in the Warps becomes a content of its own and gets the warps too. One warp is
    // left, since the second has no contentTime. The first File of an Audio wins, so b.wav is
    // ignored, and an Audio without a File is still recorded, with an empty path.
    ASSERT_EQ (raw.contents.size(), 2u);
    EXPECT_EQ (raw.contents[0].filePath, "a.wav");
    EXPECT_EQ (raw.contents[0].external, "false");
    EXPECT_EQ (raw.contents[0].warps.size(), 1u);
    // The two warp units behave differently when they are not written: the content unit stays
    // without a value, while the time unit falls back to the beats handed in by readRawClip.
    EXPECT_FALSE (raw.contents[0].warpContentTimeUnit.has_value());
    EXPECT_EQ (raw.contents[1].filePath, "");
    EXPECT_FALSE (raw.contents[1].external.has_value());
    EXPECT_EQ (raw.contents[1].warps.size(), 1u);
    EXPECT_EQ (raw.contents[1].warpTimeUnit, "beats");
}

TEST (ClipContentReader, innerClipsComeOnlyFromClipsElements)
{
    const auto clip =
        readOneClip ("<Clip time=\"0\" duration=\"8\" name=\"outer\"><Clips timeUnit=\"seconds\">"
                     "<Clip time=\"1\" name=\"inner\"><Notes><Note time=\"0\" duration=\"1\" key=\"48\"/></Notes>"
                     "</Clip><Clip time=\"2\"><Clips><Clip time=\"0\" name=\"deep\"/></Clips></Clip></Clips></Clip>");

    // The notes belong to the clip that directly encloses them, so the outer clip has inner clips
    // but no contents.
    EXPECT_TRUE (clip.contents.empty());
    ASSERT_EQ (clip.innerClips.size(), 2u);

    const auto& inner = clip.innerClips[0];
    // An inner clip is given neither track nor scene nor slot, even though the clip around it lies
    // on track t.
    EXPECT_EQ (inner.placement, ClipPlacement::inner);
    EXPECT_EQ (inner.track, "");
    EXPECT_FALSE (inner.scene.has_value());
    EXPECT_FALSE (inner.slot.has_value());
    EXPECT_EQ (inner.timeUnit, "seconds");
    EXPECT_EQ (inner.name, "inner");
    ASSERT_EQ (inner.contents.size(), 1u);
    ASSERT_EQ (inner.contents[0].notes.size(), 1u);
    EXPECT_EQ (inner.contents[0].notes[0].key, "48");

    ASSERT_EQ (clip.innerClips[1].innerClips.size(), 1u);
    EXPECT_EQ (clip.innerClips[1].innerClips[0].name, "deep");
    // The unit is handed down from level to level: the Clips element around deep names none, so
    // seconds from the outer one still holds.
    EXPECT_EQ (clip.innerClips[1].innerClips[0].timeUnit, "seconds");

    // A Clip directly inside a clip is no inner clip, and its content is not the outer clip's.
    const auto raw = readRawClip ("<Clip><Clip time=\"0\"><Notes/></Clip><Lanes><Clip time=\"1\"/></Lanes></Clip>");
    EXPECT_TRUE (raw.innerClips.empty());
    EXPECT_TRUE (raw.contents.empty());
}
