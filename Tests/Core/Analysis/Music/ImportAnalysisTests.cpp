/*
 * Checks what the import analysis stores for clips, samples and the whole song, against values
 * that can be worked out by hand. Most tests put a small project together as XML from the nested
 * text helpers, let the reader import it and look at the finished project, so the reader's order
 * of steps is tested as well. The others fill a Project by hand and call the analysis or one of
 * its helper functions directly, to reach states such as a missing locator or parent tracks that
 * form a cycle. Clips and their records are matched by index throughout, so the order of the lanes
 * in the XML decides which number a clip has.
 */
#include "Core/Analysis/Music/ImportAnalysis.h"

#include "Core/Model/CalcVersions.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/NoteFacts.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sarnik;
using sarnik::test::projectXml;
using sarnik::test::rawTree;
using sarnik::test::readProjectText;
using sarnik::test::testFacts;

namespace
{

// The last argument replaces the default attributes instead of adding to them: a drum note given
// only channel 9 has no velocity. It must begin with a space, and no helper here escapes its
// texts, so they must be valid inside XML quotes.
std::string note (const std::string& time, const std::string& duration, const std::string& key,
                  const std::string& more = " channel=\"0\" vel=\"0.8\"")
{
    return "<Note time=\"" + time + "\" duration=\"" + duration + "\" key=\"" + key + "\"" + more + "/>";
}

/** Three notes of one beat each, one after the other. */
std::string triad (const std::string& a, const std::string& b, const std::string& c)
{
    // The notes start at beats 0, 1 and 2, so the lowest clip length that holds all three is three
    // beats.
    return "<Notes>" + note ("0", "1", a) + note ("1", "1", b) + note ("2", "1", c) + "</Notes>";
}

// The attributes have to give a duration or a playStop if the clip is to be analysed; a clip with
// neither is refused as a whole.
std::string clip (const std::string& attributes, const std::string& content)
{
    return "<Clip " + attributes + ">" + content + "</Clip>";
}

// The track id ties the content to its track. Curves placed directly in here belong to the track,
// those inside a clip to the clip.
std::string lanesOf (const std::string& track, const std::string& inner)
{
    return "<Lanes track=\"" + track + "\">" + inner + "</Lanes>";
}

// Used directly in a track's lanes for outer clips, and as the content of a clip for inner ones.
std::string clips (const std::string& inner)
{
    return "<Clips>" + inner + "</Clips>";
}

std::string audio (const std::string& path)
{
    return "<Audio duration=\"4\" channels=\"2\" sampleRate=\"44100\"><File path=\"" + path + "\"/></Audio>";
}

// Expression and channel together make up the target. A track curve gives way to a clip curve only
// where the two have the same target, so tests vary these two to get separate curves.
std::string pitchBendLane (const std::string& channel, const std::string& value,
                           const std::string& expression = "pitchBend")
{
    return "<Points><Target expression=\"" + expression + "\" channel=\"" + channel +
           "\"/><RealPoint time=\"0\" value=\"" + value + "\"/></Points>";
}

std::string tracks (const std::vector<std::pair<std::string, std::string>>& idsAndNames)
{
    std::string text = "<Structure>";

    for (const auto& [id, name] : idsAndNames)
        text += "<Track id=\"" + id + "\" name=\"" + name + "\"/>";

    return text + "</Structure>";
}

// With four quarter beats to the bar at 120 bpm; the tests that leave it out work with beats
// alone.
std::string transport()
{
    return "<Transport><Tempo unit=\"bpm\" value=\"120\"/><TimeSignature numerator=\"4\" "
           "denominator=\"4\"/></Transport>";
}

// Label and source must match in the same entry, so "drums" from a track name does not pass for
// "drums" from the notes.
bool hasLabel (const ListOutcome<RoleLabel>& labels, const std::string& label, const std::string& source)
{
    return std::any_of (labels.items.begin(), labels.items.end(),
                        [&] (const RoleLabel& entry) { return entry.label == label && entry.source == source; });
}

/** Every value but the labels carries the reason. */
void expectFailedWith (const ClipAnalysis& analysis, const std::string& reason)
{
    // The reasons alone are compared. A value that had been computed would not carry this text.
    EXPECT_EQ (analysis.noteCount.reason, reason);
    EXPECT_EQ (analysis.pitchLow.reason, reason);
    EXPECT_EQ (analysis.pitchHigh.reason, reason);
    EXPECT_EQ (analysis.key.reason, reason);
    EXPECT_EQ (analysis.keyFits.reason, reason);
    EXPECT_EQ (analysis.fingerprint.reason, reason);
    EXPECT_EQ (analysis.usedTicks.reason, reason);
    EXPECT_EQ (analysis.usedNotes.reason, reason);
    EXPECT_EQ (analysis.usedExpressions.reason, reason);
    EXPECT_EQ (analysis.similarity.reason, reason);
}

// Reduces the sample list to its paths in order, so that one comparison shows order, count and
// repeats.
std::vector<std::string> samplePaths (const Project& project)
{
    std::vector<std::string> paths;

    for (const auto& sample : project.sampleAnalyses)
        paths.push_back (sample.path);

    return paths;
}

/** The project that every analysis Part meets once: clips 0..3 in the
    arrangement, clip 4 in a clip slot. */
Project mixedProject()
{
    // The index of a clip follows the lanes from top to bottom: 0 and 1 on the keys track, 2 on
    // the drums, 3 on the lead, 4 to 6 the audio clips. The slot clip comes after the whole
    // arrangement, at 7. The inner clip gets no index of its own.
    const auto body =
        transport() + tracks ({{"keys", "Keys"}, {"drums", "Beat Box"}, {"lead", "Lead"}, {"fx", "FX"}}) +
        "<Arrangement><Lanes>" +
        lanesOf ("keys", clips (clip ("time=\"0\" duration=\"4\" name=\"Chords\"", triad ("60", "64", "67")) +
                                clip ("time=\"8\" duration=\"8\" name=\"Outer\"",
                                      clips (clip ("time=\"4\" duration=\"4\"", triad ("57", "60", "64")))))) +
        lanesOf ("drums", clips (clip ("time=\"0\" duration=\"4\"",
                                       "<Notes>" + note ("0", "0.5", "36", " channel=\"9\"") +
                                           note ("1", "0.5", "38", " channel=\"9\"") +
                                           note ("2", "0.5", "36", " channel=\"9\"") + "</Notes>"))) +
        lanesOf ("lead", pitchBendLane ("0", "0.25") +
                             clips (clip ("time=\"0\" duration=\"4\" name=\"Bend\"",
                                          "<Lanes>" + pitchBendLane ("0", "0.75") + "<Notes>" +
                                              note ("0", "2", "62", " channel=\"0\" vel=\"0.5\" rel=\"0.25\"") +
                                              "</Notes></Lanes>"))) +
        lanesOf ("fx", clips (clip ("time=\"0\" duration=\"4\"", audio ("samples/Pad A minor 120bpm.wav")) +
                              clip ("time=\"4\" duration=\"4\"", audio ("samples/Pad A minor 120bpm.wav")) +
                              clip ("time=\"8\" duration=\"4\"", audio ("/abs/samples/Pad A minor 120bpm.wav")))) +
        "</Lanes></Arrangement>"
        "<Scenes><Scene id=\"sc1\"><ClipSlot id=\"slot1\" track=\"keys\">" +
        clip ("time=\"0\" duration=\"4\"", triad ("62", "65", "69")) + "</ClipSlot></Scene></Scenes>";

    return readProjectText (projectXml (body));
}

} // namespace

//==============================================================================
TEST (ImportAnalysis, aReadProjectCarriesTheFullAnalysisOfEveryOuterClip)
{
    const auto project = mixedProject();

    // Keys: Chords, Outer; Beat Box: one; Lead: Bend; FX: three audio clips; the slot clip.
    ASSERT_EQ (project.clips.size(), 8u);
    // One record per outer clip; the checks below read fixed indices, so the test must stop if the
    // count is off.
    ASSERT_EQ (project.clipAnalyses.size(), 8u);

    // A melodic clip: C E G on one channel.
    const auto& chords = project.clipAnalyses[0];
    // Keys 60, 64 and 67 are C, E and G.
    EXPECT_EQ (chords.key.value, "C major");
    EXPECT_EQ (chords.key.origin, 1);
    EXPECT_EQ (chords.noteCount.value, 3);
    EXPECT_EQ (chords.pitchLow.value, 60);
    EXPECT_EQ (chords.pitchHigh.value, 67);
    EXPECT_EQ (chords.pitchLow.origin, 1);
    // A beat has 960 ticks, so four beats are 3840. This is the length of the clip, not the end of
    // its last note, which lies at 2880.
    EXPECT_EQ (chords.usedTicks.value, 3840);
    EXPECT_EQ (chords.usedTicks.origin, 1);
    ASSERT_TRUE (chords.usedNotes.ok);
    EXPECT_EQ (chords.usedNotes.extra, 1);
    ASSERT_EQ (chords.usedNotes.items.size(), 3u);
    // The second note starts at beat 1, thus at tick 960.
    EXPECT_EQ (chords.usedNotes.items[1].time, 960);
    EXPECT_EQ (chords.usedNotes.items[1].vel, "0.8");
    EXPECT_TRUE (chords.keyFits.known);
    // The fingerprint can be computed again from the clip's length and its stored notes, so the
    // stored list must hold exactly the notes the record was computed from.
    EXPECT_EQ (chords.fingerprint.value, noteFingerprint (3840, chords.usedNotes.items).value);
    // A search that may only start at position 0 finds the text there or nowhere, so this tests
    // the beginning of the string.
    EXPECT_EQ (chords.fingerprint.value.rfind ("fa1-", 0), 0u);
    // The notes have neither a release velocity nor a curve, and a plain velocity does not count
    // as an expression.
    EXPECT_EQ (chords.usedExpressions.reason, "keine");
    ASSERT_TRUE (chords.similarity.known);
    // The melody holds the steps between notes, not the notes: 64 - 60 = 4 and 67 - 64 = 3.
    EXPECT_EQ (chords.similarity.value.melody, (std::vector<std::int8_t>{4, 3}));
    EXPECT_TRUE (chords.labels.ok);
    EXPECT_EQ (chords.labels.extra, 1);

    // An outer clip whose notes lie in its inner clip, four beats in.
    const auto& outer = project.clipAnalyses[1];
    // Keys 57, 60 and 64 are A, C and E.
    EXPECT_EQ (outer.key.value, "A minor");
    // Eight beats times 960. The length is that of the outer clip, although the inner one lasts
    // only four beats.
    EXPECT_EQ (outer.usedTicks.value, 7680);
    ASSERT_EQ (outer.usedNotes.items.size(), 3u);
    // The inner clip starts at beat 4 of the outer one, so its first note moves from 0 to 4 * 960
    // = 3840. Times are counted from the start of the outer clip, not from that of the
    // arrangement.
    EXPECT_EQ (outer.usedNotes.items[0].time, 3840);
    EXPECT_EQ (outer.pitchLow.value, 57);

    // Drums: the track name and the channel both say so; no key, no key fits,
    // and the similarity keeps the rhythm only.
    const auto& drums = project.clipAnalyses[2];
    // The refused key does not refuse the clip: its notes are still counted and its rhythm is
    // still kept.
    EXPECT_FALSE (drums.key.known);
    EXPECT_EQ (drums.key.reason, "ungeeignet");
    EXPECT_EQ (drums.keyFits.reason, "ungeeignet");
    EXPECT_EQ (drums.noteCount.value, 3);
    ASSERT_TRUE (drums.similarity.known);
    EXPECT_TRUE (drums.similarity.value.melody.empty());
    EXPECT_TRUE (drums.similarity.value.chord.empty());
    EXPECT_FALSE (drums.similarity.value.rhythm.empty());
    // Either source is enough, because the test does not settle which of the two signs of a drum
    // clip gives the label.
    EXPECT_TRUE (hasLabel (drums.labels, "drums", "notes") || hasLabel (drums.labels, "drums", "track_name"));

    // A clip with its own curve and a release velocity: the track's curve of the
    // same target is left out (one finding), the used expressions are kept.
    const auto& bend = project.clipAnalyses[3];
    // A single D is enough for a key; one note is not treated as ambiguous.
    EXPECT_EQ (bend.key.value, "D major");
    ASSERT_TRUE (bend.usedExpressions.known);
    EXPECT_EQ (bend.usedExpressions.origin, 1);
    // The expression notes run parallel to the stored notes, one for one, so an index in one list
    // means the same note in the other.
    ASSERT_EQ (bend.usedExpressions.value.notes.size(), bend.usedNotes.items.size());
    EXPECT_EQ (bend.usedExpressions.value.notes[0].rel, "0.25");
    ASSERT_EQ (bend.usedExpressions.value.curves.size(), 1u);
    // The value 0.75 is the clip's own; the track's curve would have brought 0.25.
    EXPECT_EQ (bend.usedExpressions.value.curves[0].points.at (0).value, "0.75");
    // Searches for the finding anywhere in the text instead of comparing the whole, so other
    // findings of the import do not matter here.
    EXPECT_NE (project.importFindings.find (R"({"code":"spur_kurve_nicht_uebernommen","detail":"1"})"),
               std::string::npos)
        << project.importFindings;

    // Audio only: nothing sounds, and there are no labels to compute.
    const auto& pad = project.clipAnalyses[4];
    // No notes is a result and not a refusal: the count is zero, while key and pitches, which need
    // at least one note, give the reason instead.
    EXPECT_EQ (pad.noteCount.value, 0);
    EXPECT_EQ (pad.key.reason, "keine_noten");
    EXPECT_EQ (pad.pitchLow.reason, "keine_noten");
    EXPECT_EQ (pad.labels.reason, "nicht gerechnet");

    // The clip of the slot.
    EXPECT_EQ (project.clipAnalyses[7].key.value, "D minor");
    EXPECT_EQ (project.clipAnalyses[7].noteCount.value, 3);
}

TEST (ImportAnalysis, aReadProjectCarriesItsSampleFactsSongKeyAndCalculations)
{
    const auto project = mixedProject();

    // The same path twice is one fact; the same file under another path text is another.
    EXPECT_EQ (samplePaths (project),
               (std::vector<std::string>{"samples/Pad A minor 120bpm.wav", "/abs/samples/Pad A minor 120bpm.wav"}));
    const auto& pad = project.sampleAnalyses[0];
    // The facts read from the name carry origin 2, while the values computed from notes carry
    // origin 1.
    EXPECT_EQ (pad.nameTempo.value, 120.0);
    EXPECT_EQ (pad.nameTempo.origin, 2);
    EXPECT_EQ (pad.nameKey.value, "A minor");
    EXPECT_EQ (pad.nameKey.origin, 2);
    // The import leaves the header values not computed; the name is the sole source of the facts
    // here.
    EXPECT_EQ (pad.headerDuration.reason, "nicht gerechnet");
    EXPECT_EQ (pad.headerSampleRate.reason, "nicht gerechnet");
    EXPECT_TRUE (std::any_of (pad.labels.begin(), pad.labels.end(),
                              [] (const RoleLabel& label)
                              { return label.label == "pad" && label.source == "file_name"; }));

    EXPECT_TRUE (project.songKey.known);
    EXPECT_EQ (project.songKey.origin, 1);

    // Every table entry for the format, in table order, without the tempo course.
    auto expected = calcsForFormat ("dawproject");
    // The entry to be removed must be the last one, or pop_back would take away another
    // calculation and the comparison would fail for the wrong reason.
    ASSERT_EQ (expected.back().name, "tempo-verlauf");
    expected.pop_back();
    EXPECT_EQ (project.calcs, expected);
}

TEST (ImportAnalysis, aProjectWithoutClipsGetsTheSongKeyOfNoNotesAndTheFullCalculationList)
{
    const auto project = readProjectText (projectXml (""));

    EXPECT_TRUE (project.clipAnalyses.empty());
    EXPECT_TRUE (project.sampleAnalyses.empty());
    EXPECT_EQ (project.songKey.reason, "keine_noten");
    // These are the 54 calculations of all formats, as the second case below shows, and two more
    // for this format.
    EXPECT_EQ (project.calcs.size(), 56u);
    // With nothing to report the array is opened and closed around no entry, so the text is still
    // valid JSON.
    EXPECT_EQ (project.importFindings, "[]");

    // A format code that no rule names gets the 54 calculations of all formats.
    const auto other = readProjectText (projectXml (""), nullptr, testFacts ("Ableton"));
    EXPECT_EQ (other.calcs.size(), 54u);
}

TEST (ImportAnalysis, theSongKeyCountsOnlyPlayingClipsWhoseKeyWasNotRefused)
{
    // Two clips in C major, and two louder clips that would pull the song to
    // F#: one on a drum track, one switched off.
    const std::string fSharp =
        "<Notes>" + note ("0", "4", "66") + note ("0", "4", "70") + note ("0", "4", "73") + "</Notes>";
    // Only the enable text changes between the cases. The keys track holds clips 0 to 2, the
    // switched one last, and the drum track holds clip 3.
    const auto body = [&] (const std::string& enable)
    {
        return tracks ({{"keys", "Keys"}, {"perc", "Drums"}}) + "<Arrangement><Lanes>" +
               lanesOf ("keys", clips (clip ("time=\"0\" duration=\"4\"", triad ("60", "64", "67")) +
                                       clip ("time=\"4\" duration=\"4\"", triad ("48", "52", "55")) +
                                       clip ("time=\"8\" duration=\"4\" enable=\"" + enable + "\"", fSharp))) +
               lanesOf ("perc", clips (clip ("time=\"0\" duration=\"4\"", fSharp))) + "</Lanes></Arrangement>";
    };

    // Each F# clip holds three notes for four beats, 12 beats of sound against 6 in the two C
    // major clips together. One of them wrongly counted would be hard to miss.
    for (const char* off : {"false", "0"})
    {
        const auto project = readProjectText (projectXml (body (off)));
        ASSERT_EQ (project.clipAnalyses.size(), 4u) << off;
        // A clip switched off is analysed like any other ...
        EXPECT_EQ (project.clipAnalyses[2].key.value, "F# major") << off;
        // The same notes that give F# major on the keys track are refused here, because the track
        // is named "Drums".
        EXPECT_EQ (project.clipAnalyses[3].key.reason, "ungeeignet") << off;
        // ... but does not count for the song.
        EXPECT_EQ (project.songKey.value, "C major") << off;
    }

    // Only the exact texts switch a clip off; other readers may write others.
    for (const char* on : {"False", "no", "off", "true"})
    {
        const auto project = readDawProject (rawTree (projectXml (body (on))), nullptr, testFacts());
        ASSERT_EQ (project.clipAnalyses.size(), 4u) << on;
        // The expected key is computed from the stored notes of clips 0 to 2. The drum clip stays
        // out even while the third clip plays.
        const auto expected =
            songKey ({project.clipAnalyses[0].usedNotes.items, project.clipAnalyses[1].usedNotes.items,
                      project.clipAnalyses[2].usedNotes.items});
        EXPECT_EQ (project.songKey.value, expected.key.value) << on;
        // Shows that the third clip really moves the result; without this, a clip wrongly left out
        // on both sides could go unnoticed.
        EXPECT_NE (project.songKey.value, "C major") << on;
    }
}

TEST (ImportAnalysis, anAmbiguousClipStillCountsForTheSongKey)
{
    std::string chromatic = "<Notes>";
    // All twelve keys from 60 to 71 sound together for the same time, so no key fits better than
    // the others.
    for (int key = 60; key < 72; ++key)
        chromatic += note ("0", "1", std::to_string (key));
    chromatic += "</Notes>";

    const auto project = readProjectText (
        projectXml (tracks ({{"keys", "Keys"}}) + "<Arrangement>" +
                    lanesOf ("keys", clips (clip ("time=\"0\" duration=\"4\"", chromatic))) + "</Arrangement>"));

    ASSERT_EQ (project.clipAnalyses.size(), 1u);
    // An ambiguous key is a verdict about the notes, so the notes themselves are still stored and
    // available to the song.
    EXPECT_EQ (project.clipAnalyses[0].key.reason, "mehrdeutig");
    // Left out, the song would have no notes at all.
    EXPECT_EQ (project.songKey.reason, "mehrdeutig");
}

TEST (ImportAnalysis, aClipThatCannotBeFlattenedKeepsTheVerdictButStillGetsLabelsFromItsNames)
{
    // No duration and no playStop: the clip's length cannot be known.
    const auto project = readProjectText (
        projectXml (tracks ({{"low", "Low End"}}) + "<Arrangement>" +
                    lanesOf ("low", clips (clip ("time=\"0\" name=\"Bass\"", triad ("36", "40", "43")) +
                                           clip ("time=\"4\" duration=\"4\"", triad ("36", "40", "43")))) +
                    "</Arrangement>"));

    ASSERT_EQ (project.clipAnalyses.size(), 2u);
    const auto& failed = project.clipAnalyses[0];
    // The full text is compared, since the part behind the colon tells the user which attribute is
    // lacking.
    expectFailedWith (failed, "nicht_unterstuetzt: Clip ohne duration und ohne playStop");
    ASSERT_TRUE (failed.labels.ok);
    // The label needs the clip's name and not its notes, so it survives the refusal.
    EXPECT_TRUE (hasLabel (failed.labels, "bass", "clip_name"));

    // The next clip is analysed as usual, and the song key comes from it alone.
    EXPECT_EQ (project.clipAnalyses[1].key.value, "C major");
    EXPECT_EQ (project.songKey.value, "C major");
}

TEST (ImportAnalysis, notesThePacketCannotHoldLeaveTheStoredListsUnknownButTheOtherValuesComputed)
{
    // A loop of one beat with four notes, repeated over 50001 beats: 200004 notes.
    const std::string loop = "<Notes>" + note ("0", "0.25", "60") + note ("0.25", "0.25", "64") +
                             note ("0.5", "0.25", "67") + note ("0.75", "0.25", "72") + "</Notes>";
    // One note whose velocity text is present but empty.
    const std::string emptyVelocity = "<Notes>" + note ("0", "1", "60", " channel=\"0\" vel=\"\"") +
                                      note ("1", "1", "64", " channel=\"0\" vel=\"0.5\" rel=\"0.5\"") + "</Notes>";

    const auto project = readDawProject (
        rawTree (projectXml (
            tracks ({{"keys", "Keys"}}) + "<Arrangement>" +
            lanesOf ("keys", clips (clip ("time=\"0\" duration=\"50001\" loopStart=\"0\" loopEnd=\"1\"", loop) +
                                    clip ("time=\"0\" duration=\"4\"", emptyVelocity))) +
            "</Arrangement>")),
        nullptr, testFacts());

    ASSERT_EQ (project.clipAnalyses.size(), 2u);

    const auto& many = project.clipAnalyses[0];
    const std::string tooMany = "mehr als 200000 klingende Noten";
    // 4 * 50001 = 200004, just above the limit of 200000. The count covers them all and does not
    // stop at the limit.
    EXPECT_EQ (many.noteCount.value, 200004);
    EXPECT_EQ (many.key.value, "C major");
    EXPECT_TRUE (many.fingerprint.known);
    EXPECT_TRUE (many.keyFits.known);
    EXPECT_EQ (many.pitchHigh.value, 72);
    // 48000960 ticks, which still fits an int of 32 bits.
    EXPECT_EQ (many.usedTicks.value, 50001 * 960);
    EXPECT_EQ (many.usedNotes.reason, tooMany);
    // A list that is too long is left out whole, not cut off at the limit, so nobody can take a
    // part for the complete clip.
    EXPECT_TRUE (many.usedNotes.items.empty());
    EXPECT_EQ (many.usedExpressions.reason, tooMany);
    EXPECT_EQ (many.similarity.reason, tooMany);

    const auto& empty = project.clipAnalyses[1];
    const std::string noVelocity = "leerer Anschlag, im Paket nicht darstellbar";
    EXPECT_EQ (empty.noteCount.value, 2);
    EXPECT_TRUE (empty.key.known);
    // One note that cannot be stored makes the whole list unknown, although the second note is
    // complete. What is derived from the stored list, expressions and similarity, takes over the
    // same reason.
    EXPECT_EQ (empty.usedNotes.reason, noVelocity);
    EXPECT_EQ (empty.usedExpressions.reason, noVelocity);
    EXPECT_EQ (empty.similarity.reason, noVelocity);

    // Neither clip's notes are stored, so the song has none to count.
    EXPECT_EQ (project.songKey.reason, "keine_noten");
}

TEST (ImportAnalysis, itsFindingsStandBetweenThoseOfTheClipsAndThoseOfTheMarkers)
{
    // The import runs the analysis as a step of its own between the reader's
    // clips and its markers; the findings text keeps that order.
    const auto project = readProjectText (projectXml (
        tracks ({{"lead", "Lead"}}) + "<Arrangement><Lanes>" +
        lanesOf ("lead", pitchBendLane ("0", "0.1") +
                             clips (clip ("time=\"0\" duration=\"4\"",
                                          "<Lanes>" + pitchBendLane ("0", "0.6") + triad ("60", "64", "67") + "</Lanes>"))) +
        "<Lanes><Clips><Clip time=\"0\" duration=\"1\"/></Clips>"
        "<markers timeUnit=\"seconds\"><Marker time=\"1\"/></markers></Lanes></Lanes></Arrangement>"));

    // Each entry comes from another step: the clip in lanes without a track, then the left-out
    // curve, then the marker given in seconds. The whole text is compared, so a finding in another
    // place fails the test.
    EXPECT_EQ (project.importFindings, R"([{"code":"clip_ohne_spur","detail":""},)"
                                       R"({"code":"spur_kurve_nicht_uebernommen","detail":"1"},)"
                                       R"({"code":"marker_zeit_nicht_in_schlaegen","detail":"1"}])");
}

TEST (ImportAnalysis, trackCurvesLeftOutInOneClipGiveOneFindingWithTheirNumber)
{
    // Three different targets: pitch bend on channels 0 and 1, and channel pressure on channel 0.
    // The clip has a curve for each, so all three of the track give way.
    const auto trackCurves =
        pitchBendLane ("0", "0.1") + pitchBendLane ("1", "0.2") + pitchBendLane ("0", "0.3", "channelPressure");
    const auto clipCurves =
        pitchBendLane ("0", "0.6") + pitchBendLane ("1", "0.7") + pitchBendLane ("0", "0.8", "channelPressure");

    const auto project = readProjectText (projectXml (
        tracks ({{"lead", "Lead"}}) + "<Arrangement>" +
        lanesOf ("lead", trackCurves + clips (clip ("time=\"0\" duration=\"4\"",
                                                    "<Lanes>" + clipCurves + triad ("60", "64", "67") + "</Lanes>"))) +
        "</Arrangement>"));

    ASSERT_EQ (project.clipAnalyses.size(), 1u);
    // The number stands in the detail text of a single entry; the findings grow with the clips
    // concerned and not with their curves.
    EXPECT_EQ (project.importFindings, R"([{"code":"spur_kurve_nicht_uebernommen","detail":"3"}])");
    ASSERT_TRUE (project.clipAnalyses[0].usedExpressions.known);
    // The three curves left are the clip's own.
    EXPECT_EQ (project.clipAnalyses[0].usedExpressions.value.curves.size(), 3u);
}

TEST (ImportAnalysis, findingsFollowThoseAlreadyInTheText)
{
    // Only what the analysis needs is filled in: a track with an id and a clip that names it. The
    // tree below has to match, with the clip as number 0 on track t1.
    Project project;
    project.tracks.push_back ({});
    project.tracks.back().id = "t1";
    project.clips.push_back ({});
    project.clips.back().track = "t1";

    const auto document =
        rawTree ("<Project><Arrangement><Lanes track=\"t1\">" + pitchBendLane ("0", "0.1") +
                 clips (clip ("time=\"0\" duration=\"4\"",
                              "<Lanes>" + pitchBendLane ("0", "0.5") + triad ("60", "64", "67") + "</Lanes>")) +
                 "</Lanes></Arrangement></Project>");

    // The text already holds one entry, so the flag must be false; this pair is the state another
    // import step would hand over.
    std::string findings = R"([{"code":"a","detail":""})";
    bool first = false;
    analyseImportedProject (project, document, {{ClipLocator::arrangementKind, "t1", 0, {}}}, findings, first);

    // The new entry follows after a comma and the closing bracket is still missing, since whoever
    // opened the array also closes it.
    EXPECT_EQ (findings, R"([{"code":"a","detail":""},{"code":"spur_kurve_nicht_uebernommen","detail":"1"})");
    EXPECT_FALSE (first);
}

TEST (ImportAnalysis, clipsWithoutALocatorStayNotComputed)
{
    Project project;
    project.clips.resize (2);
    // The name and the content would be enough for a label, so the missing label below is due to
    // the missing locator and not to a lack of input.
    project.clips[0].name = "Bass";
    project.clips[0].contents.resize (1);

    std::string findings = "[";
    bool first = true;
    analyseImportedProject (project, DawNode(), {}, findings, first);

    // Each clip gets a record even when nothing can be computed, so the index of a clip stays
    // valid in both lists.
    ASSERT_EQ (project.clipAnalyses.size(), 2u);
    EXPECT_EQ (project.clipAnalyses[0].noteCount.reason, "nicht gerechnet");
    EXPECT_EQ (project.clipAnalyses[0].labels.reason, "nicht gerechnet");
    // A missing locator is not reported as a finding, and the flag stays true, so the next entry
    // still goes without a comma.
    EXPECT_EQ (findings, "[");
    EXPECT_TRUE (first);
}

TEST (ImportAnalysis, theNamesAroundAClipFollowTheParentTracksAndEndAtACycle)
{
    Project project;
    // A parent is named by its id and may be added later than its child, as track "a" does with
    // "b".
    const auto addTrack = [&] (const char* id, std::optional<std::string> parent, std::optional<std::string> name)
    {
        project.tracks.push_back ({});
        project.tracks.back().id = id;
        project.tracks.back().parentId = std::move (parent);
        project.tracks.back().name = std::move (name);
    };
    addTrack ("root", std::nullopt, "Band");
    addTrack ("group", std::string ("root"), std::nullopt);
    addTrack ("bass", std::string ("group"), "Bass Synth");
    // A second track with an id already taken; the lookup must stop at the first one, or the clip
    // would get this name.
    addTrack ("bass", std::nullopt, "Second Of The Same Id");
    addTrack ("a", std::string ("b"), "A");
    addTrack ("b", std::string ("a"), "B");

    Clip clip;
    clip.track = "bass";
    clip.name = "Verse";
    auto names = clipNameContext (project, clip);
    EXPECT_EQ (names.clipName, "Verse");
    EXPECT_EQ (names.trackName, "Bass Synth");
    // Folders are listed from the nearest outwards. A folder without a name keeps its place as an
    // empty text instead of being skipped.
    EXPECT_EQ (names.folderNames, (std::vector<std::string>{"", "Band"}));

    // Parents that name each other: the walk stops after as many steps as there are tracks.
    clip.track = "a";
    clip.name.reset();
    names = clipNameContext (project, clip);
    EXPECT_EQ (names.clipName, "");
    EXPECT_EQ (names.trackName, "A");
    // There are six tracks, so the walk from "a" to "b" and back gives six names and then ends,
    // although every step found a parent.
    EXPECT_EQ (names.folderNames.size(), project.tracks.size());

    // An id that no track has gives empty names and no folders, and the clip is not treated as an
    // error.
    clip.track = "missing";
    names = clipNameContext (project, clip);
    EXPECT_EQ (names.trackName, "");
    EXPECT_TRUE (names.folderNames.empty());

    // A clip without a track id matches no track, not even one whose id is empty.
    EXPECT_EQ (findTrackById (project, std::nullopt), nullptr);
}

TEST (ImportAnalysis, sampleFactsComeFromTheFileNameAndInnerClipsAreWalkedDepthFirst)
{
    // The path is kept in full as the key of the fact, while tempo and key are looked for in the
    // name.
    const auto facts = analyseName ("Loops/Drums/Break 94bpm.wav");
    EXPECT_EQ (facts.path, "Loops/Drums/Break 94bpm.wav");
    EXPECT_EQ (facts.nameTempo.value, 94.0);
    EXPECT_EQ (facts.nameTempo.origin, 2);
    EXPECT_FALSE (facts.nameKey.known);
    EXPECT_EQ (facts.headerChannels.reason, "nicht gerechnet");

    const auto plain = analyseName ("take.wav");
    // Nothing found in the name has a reason of its own, different from that of a value nobody
    // computed.
    EXPECT_EQ (plain.nameTempo.reason, "nicht_im_namen");
    EXPECT_EQ (plain.nameKey.reason, "nicht_im_namen");

    const auto audioContent = [] (const char* path)
    {
        ClipContent content;
        content.kind = ContentKind::audio;
        content.filePath = path;
        return content;
    };
    Clip outer;
    // A content made without arguments counts as notes, which the checks at the end rely on.
    outer.contents = {audioContent ("b.wav"), ClipContent()};
    outer.innerClips.resize (2);
    outer.innerClips[0].innerClips.resize (1);
    outer.innerClips[0].innerClips[0].contents = {audioContent ("c.wav")};
    outer.innerClips[1].contents = {audioContent ("a.wav"), audioContent ("b.wav")};

    // Paths in this set count as listed already, although the list itself is empty. The call adds
    // to both.
    std::unordered_set<std::string> seen{"a.wav"};
    std::vector<SampleAnalysis> list;
    collectSampleAnalyses (outer, seen, list);
    // The outer clip gives b.wav and the clip two levels down gives c.wav. In the second inner
    // clip a.wav is in the set from the start and b.wav has been met before, so neither is added.
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].path, "b.wav");
    EXPECT_EQ (list[1].path, "c.wav");

    EXPECT_TRUE (clipHasNotes (outer));
    // Takes the note content away again and leaves audio alone in the whole clip tree.
    outer.contents.pop_back();
    EXPECT_FALSE (clipHasNotes (outer));
    // The new note content lies two levels down, so the search has to go through all inner clips
    // and not just the first level.
    outer.innerClips[0].innerClips[0].contents.push_back (ClipContent());
    EXPECT_TRUE (clipHasNotes (outer));
}
