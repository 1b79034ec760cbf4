// The import analysis spread over the analysis threads against the same
// analysis clip after clip: a project of many clips of every kind (refused,
// disabled, drums, audio, clips that leave track curves out) must give the
// same records in the same places, the same findings text byte for byte, the
// same sample list and the same song key.

#include "Core/Analysis/Music/ImportAnalysis.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

using namespace sarnik;
using sarnik::test::checkedTree;
using sarnik::test::projectXml;
using sarnik::test::readProjectText;

namespace
{

// Turns a value into text with its origin, or into "?" and the reason when it is unknown, so that
// two values compare as strings. Fractions go through std::to_string, which keeps six decimals, so
// numbers closer together than that can read alike.
template <typename T>
std::string known (const Known<T>& value)
{
    if (!value.known)
        return "?" + value.reason;

    // std::to_string has no overload for a string, so the choice has to fall at compile time; a
    // plain if would not build for text values.
    if constexpr (std::is_same_v<T, std::string>)
        return value.value + "/" + std::to_string (value.origin);
    else
        return std::to_string (value.value) + "/" + std::to_string (value.origin);
}

// An absent text becomes a bare dash and a present one stands in quotes, so an absent text, an
// empty one ('') and a text that is itself a dash ('-') give three different results.
std::string optionalText (const std::optional<std::string>& text)
{
    return text.has_value() ? "'" + *text + "'" : "-";
}

// Points are written in stored order, so the same points in another order count as a difference.
std::string pointsText (const std::vector<SoundingPoint>& points)
{
    std::string text;
    for (const auto& point : points)
        text += std::to_string (point.time) + "=" + point.value + optionalText (point.interpolation) + ",";
    return text;
}

std::string notesText (const std::vector<SoundingNote>& notes)
{
    std::string text;
    for (const auto& note : notes)
    {
        // A missing channel is written as a dash, which keeps it apart from channel 0.
        text += std::to_string (note.time) + ":" + std::to_string (note.key) + ":" + std::to_string (note.duration) +
                ":" + (note.channel ? std::to_string (*note.channel) : "-") + ":" + optionalText (note.vel) + ":" +
                optionalText (note.rel);

        for (const auto& expression : note.expressions)
            text += "[" + expression.expression + optionalText (expression.unit) + pointsText (expression.points) +
                    "]";

        text += " ";
    }
    return text;
}

/** Every field of the record as text, so that two records compare whole. */
std::string recordText (const ClipAnalysis& analysis)
{
    std::string text = known (analysis.noteCount) + " " + known (analysis.pitchLow) + " " +
                       known (analysis.pitchHigh) + " " + known (analysis.key) + " " + known (analysis.keyFits) +
                       " " + known (analysis.fingerprint) + " " + known (analysis.usedTicks) + "\n";

    // The flag, the number, the reason and the items are all written whether or not the list is
    // there, so an item left behind in a refused list shows up as a difference too.
    text += "notes " + std::to_string (analysis.usedNotes.ok) + "/" + std::to_string (analysis.usedNotes.extra) + "/" +
            analysis.usedNotes.reason + ": " + notesText (analysis.usedNotes.items) + "\n";

    const auto& used = analysis.usedExpressions;
    // This value holds two lists, which known() cannot print, so its parts are written one by one.
    // Unlike known(), this also writes the content of an unknown value.
    text += "expressions " + std::to_string (used.known) + "/" + std::to_string (used.origin) + "/" + used.reason +
            ": " + notesText (used.value.notes) + "|";
    for (const auto& curve : used.value.curves)
        text += curve.expression + optionalText (curve.channel) + optionalText (curve.controller) +
                optionalText (curve.key) + optionalText (curve.unit) + pointsText (curve.points) + ";";
    text += "\n";

    const auto& similarity = analysis.similarity;
    text += "similarity " + std::to_string (similarity.known) + "/" + std::to_string (similarity.origin) + "/" +
            similarity.reason + ":";
    // A one-byte step is promoted to int by std::to_string, so a step of four semitones reads "m4"
    // and not as a control character.
    for (const auto step : similarity.value.melody)
        text += " m" + std::to_string (step);
    for (const auto gap : similarity.value.rhythm)
        text += " r" + std::to_string (gap);
    for (const auto move : similarity.value.chord)
        text += " c" + std::to_string (move);
    text += "\n";

    text += "labels " + std::to_string (analysis.labels.ok) + "/" + std::to_string (analysis.labels.extra) + "/" +
            analysis.labels.reason + ":";
    for (const auto& label : analysis.labels.items)
        text += " " + label.label + "@" + label.source;

    return text;
}

// One line per sample in list order, so a changed order or a doubled path shows as well as a
// changed fact. The header values of a sample are not part of the text.
std::string samplesText (const Project& project)
{
    std::string text;
    for (const auto& sample : project.sampleAnalyses)
    {
        text += sample.path + " " + known (sample.nameTempo) + " " + known (sample.nameKey);
        for (const auto& label : sample.labels)
            text += " " + label.label + "@" + label.source;
        text += "\n";
    }
    return text;
}

/** A small deterministic generator, so that every run builds the same project. */
struct Lcg
{
    // The fixed start value is what makes each new generator repeat the same series.
    std::uint32_t state = 0x2545f491;

    // Gives a number from 0 to limit - 1; limit must be above zero, since it is the divisor.
    int below (int limit)
    {
        // The unsigned product wraps at 32 bits by definition. The low eight bits are dropped
        // because in a generator of this kind they repeat after very few steps.
        state = state * 1664525u + 1013904223u;
        return (int)((state >> 8) % (std::uint32_t)limit);
    }
};

// The target is the same wherever this lane is used, pitch bend on channel 0. That is what makes a
// clip's own lane displace the one of its track; only the value tells them apart.
std::string bendLane (const std::string& value)
{
    return "<Points><Target expression=\"pitchBend\" channel=\"0\"/><RealPoint time=\"0\" value=\"" + value +
           "\"/></Points>";
}

// The locator at index i must belong to the clip the reader puts at index i; the tests check that
// the two counts agree before relying on it.
struct ManyClips
{
    std::string text;
    std::vector<ClipLocator> locators;
};

/** Tracks of names that make the name cache matter, each with clips of every
    kind; the locators count the clips per track in document order. */
ManyClips manyClipsProject()
{
    const std::vector<std::string> trackNames = {"Bass",     "Drums",       "Lead Synth", "Pad",    "Kick",
                                                 "Reverb FX", "Keys",       "Strings",    "Hats",   "Vox Chop",
                                                 "Sub",      "Arp Pluck",   "Percussion", "Chords", ""};
    // One generator serves all tracks, so an added or removed draw changes the notes of every note
    // clip after it.
    Lcg random;
    ManyClips result;
    std::string structure = "<Structure>";
    std::string lanes;

    // The 15 names are used twice, which gives 30 tracks with 7 clips each, 210 clips in all.
    // Tracks t and t + 15 share a name but not an id.
    for (std::size_t t = 0; t < trackNames.size() * 2; ++t)
    {
        const auto id = "t" + std::to_string (t);
        const auto& name = trackNames[t % trackNames.size()];
        // Decides the channel and the key range of the notes below. "Percussion" is not among
        // these names, so its notes are written like those of a melodic track.
        const bool drums = name == "Drums" || name == "Kick" || name == "Hats";
        structure += "<Track id=\"" + id + "\" name=\"" + name + "\"/>";

        // Every third track has a curve of its own, which its clips with a curve of the same target leave out.
        lanes += "<Lanes track=\"" + id + "\">" + (t % 3 == 0 ? bendLane ("0.1") : "") + "<Clips>";

        for (int c = 0; c < 7; ++c)
        {
            const auto time = std::to_string (c * 8);
            // t * 7 + c is the running number of the clip, so the nine kinds take turns across
            // track borders: clip 1 of track 1 is number 8 and thus audio. Over 210 clips each
            // kind comes up 23 or 24 times. Kinds 0, 5 and 7 get no special attribute or lane.
            const auto kind = (int)(t * 7 + (std::size_t)c) % 9;
            std::string clip;

            // Two name patterns times four track remainders make eight different paths for 23
            // audio clips. Track 1, clip 1 plays samples/Keys/chord_Am_1_120bpm.wav.
            if (kind == 8)
            {
                // Audio: the paths repeat across tracks, the sample list keeps the first of each.
                clip = "<Clip time=\"" + time + "\" duration=\"4\" name=\"Loop " + std::to_string (c) +
                       "\"><Audio duration=\"4\" channels=\"2\" sampleRate=\"44100\"><File path=\"samples/" +
                       (c % 2 == 0 ? "Drums/kick_" : "Keys/chord_Am_") + std::to_string (t % 4) +
                       "_120bpm.wav\"/></Audio></Clip>";
            }
            else
            {
                std::string notes;
                // One to 24 notes, or one or two for kind 5, so that very sparse clips are in the
                // mix. No note clip is empty.
                const int count = 1 + random.below (kind == 5 ? 2 : 24);
                for (int n = 0; n < count; ++n)
                {
                    const int key = drums ? 35 + random.below (12) : 36 + random.below (48);
                    // Starts run from 0 to 3.75 beats and lengths from 0 to 2, so there are notes
                    // without length and notes that reach past the clip's four beats. The first
                    // note and each fifth after it carry a release velocity, so every note clip
                    // has at least one.
                    notes += "<Note time=\"" + std::to_string (random.below (16) * 0.25) + "\" duration=\"" +
                             std::to_string (random.below (9) * 0.25) + "\" channel=\"" + (drums ? "9" : "0") +
                             "\" key=\"" + std::to_string (key) + "\" vel=\"" +
                             std::to_string (random.below (100) / 100.0) + "\"" +
                             (n % 5 == 0 ? " rel=\"0.5\"" : "") + "/>";
                }

                std::string attributes =
                    "time=\"" + time + "\" duration=\"4\" name=\"Clip " + std::to_string (c) + "\"";
                std::string content = "<Notes>" + notes + "</Notes>";

                if (kind == 1)
                    attributes += " enable=\"false\"";
                // The loop covers one beat of a four-beat clip, so the analysis has to repeat that
                // beat and leave out the notes behind it.
                if (kind == 2)
                    attributes += " loopStart=\"0\" loopEnd=\"1\"";
                if (kind == 3)
                    // A transposition that changes within the clip refuses it.
                    content = "<Lanes><Points><Target expression=\"transpose\"/><RealPoint time=\"0\" value=\"1\"/>"
                              "<RealPoint time=\"1\" value=\"2\"/></Points>" +
                              content + "</Lanes>";
                // On a track with a curve of its own these clips also lead to a finding, which
                // puts the order of the findings text to the test.
                if (kind == 4 || kind == 6)
                    content = "<Lanes>" + bendLane ("0.7") + content + "</Lanes>";

                clip = "<Clip " + attributes + ">" + content + "</Clip>";
            }

            lanes += clip;
            // c restarts at 0 on each track because a locator counts within its track, not across
            // the project.
            result.locators.push_back ({ClipLocator::arrangementKind, id, c, {}});
        }

        lanes += "</Clips></Lanes>";
    }

    result.text = projectXml ("<Transport><Tempo unit=\"bpm\" value=\"120\"/><TimeSignature numerator=\"4\" "
                              "denominator=\"4\"/></Transport>" +
                              structure + "</Structure><Arrangement><Lanes>" + lanes + "</Lanes></Arrangement>");
    return result;
}

/** The project as read, with its analysis fields emptied again. */
Project withoutAnalysis (const Project& read)
{
    // The reader has already run the analysis once. Without the clearing, its results could pass
    // for those of the run under test.
    Project project;
    project.assign (read);
    project.clipAnalyses.clear();
    project.sampleAnalyses.clear();
    project.calcs.clear();
    project.songKey = KnownText::unknown (notComputedReason);
    return project;
}

} // namespace

TEST (ImportAnalysisSpread, threadsGiveExactlyTheClipByClipResults)
{
    const auto many = manyClipsProject();
    const auto read = readProjectText (many.text);
    // The analysis looks up each clip's notes in the document tree, so the tree must come from the
    // same text as the project.
    const auto tree = checkedTree (many.text);
    // Clips and locators are paired by index, so unequal counts would make every later comparison
    // meaningless.
    ASSERT_EQ (read.clips.size(), many.locators.size());

    auto sequential = withoutAnalysis (read);
    // The findings are a JSON array still open at its end, and the flag says whether the next
    // entry is the first and needs no comma. Both are passed on and updated together.
    std::string sequentialFindings = "[";
    bool sequentialFirst = true;
    analyseImportedProject (sequential, tree, many.locators, sequentialFindings, sequentialFirst,
                            ClipSpread::sequential);

    // The project is broad enough to show an order or sharing fault: every kind of clip is there.
    int refused = 0, stored = 0, withExpressions = 0, drums = 0;
    // Counts how many clips fall into each group, since a run in which nearly all clips were
    // refused would agree between the two ways without proving much.
    for (const auto& analysis : sequential.clipAnalyses)
    {
        refused += analysis.noteCount.reason.starts_with ("nicht_unterstuetzt") ? 1 : 0;
        stored += analysis.usedNotes.ok ? 1 : 0;
        withExpressions += analysis.usedExpressions.known ? 1 : 0;
        drums += analysis.key.reason == "ungeeignet" ? 1 : 0;
    }
    // These are lower bounds well under what the project is built for: 23 clips carry the changing
    // transposition, for example, and more than 5 are asked for.
    EXPECT_GT (refused, 5);
    EXPECT_GT (stored, 100);
    EXPECT_GT (withExpressions, 20);
    EXPECT_GT (drums, 10);
    EXPECT_GT (sequential.sampleAnalyses.size(), 4u);
    EXPECT_TRUE (sequential.songKey.known);
    // Each finding is one object with one opening brace, so counting braces counts findings.
    EXPECT_GT (std::count (sequentialFindings.begin(), sequentialFindings.end(), '{'), 5);
    EXPECT_FALSE (sequentialFirst);

    // Several runs, so that the clips meet the threads in different orders.
    for (int run = 0; run < 3; ++run)
    {
        // The analysis writes into the project it is given, so each run starts from a fresh copy.
        auto spread = withoutAnalysis (read);
        std::string findings = "[";
        bool first = true;
        analyseImportedProject (spread, tree, many.locators, findings, first, ClipSpread::parallel);

        // Stops the test here on unequal sizes, because the loop below reads both lists by the
        // same index.
        ASSERT_EQ (spread.clipAnalyses.size(), sequential.clipAnalyses.size());
        for (std::size_t i = 0; i < spread.clipAnalyses.size(); ++i)
            ASSERT_EQ (recordText (spread.clipAnalyses[i]), recordText (sequential.clipAnalyses[i])) << "clip " << i;

        // One string comparison covers the content, the number and the order of the findings,
        // whichever thread ended first.
        EXPECT_EQ (findings, sequentialFindings);
        EXPECT_EQ (first, sequentialFirst);
        EXPECT_EQ (samplesText (spread), samplesText (sequential));
        EXPECT_EQ (known (spread.songKey), known (sequential.songKey));
        EXPECT_EQ (spread.calcs, sequential.calcs);
    }

    // The reader's own run (spread) agrees too, and the song key is the key of
    // the counted clips' stored notes read in clip order.
    ASSERT_EQ (read.clipAnalyses.size(), sequential.clipAnalyses.size());
    for (std::size_t i = 0; i < read.clipAnalyses.size(); ++i)
        ASSERT_EQ (recordText (read.clipAnalyses[i]), recordText (sequential.clipAnalyses[i])) << "clip " << i;

    // Pointers spare a copy of every note list. They point into the sequential project, which must
    // stay unchanged until the key has been computed.
    std::vector<const std::vector<SoundingNote>*> counted;
    for (std::size_t i = 0; i < sequential.clips.size(); ++i)
    {
        const auto& analysis = sequential.clipAnalyses[i];
        const auto& enable = sequential.clips[i].enable;
        const bool disabled = enable.has_value() && (*enable == "false" || *enable == "0");
        // A key that is unknown for another reason, such as an ambiguous one, still lets the notes
        // count. Only the verdicts for drums and for an error shut a clip out.
        if (analysis.usedNotes.ok && !disabled &&
            (analysis.key.known || (analysis.key.reason != "ungeeignet" && analysis.key.reason != "fehler")))
            counted.push_back (&analysis.usedNotes.items);
    }
    EXPECT_EQ (known (songKeyOfLists (counted).key), known (sequential.songKey));
}

TEST (ImportAnalysisSpread, clipsBeyondTheLocatorsStayNotComputedEitherWay)
{
    const auto many = manyClipsProject();
    const auto read = readProjectText (many.text);
    const auto tree = checkedTree (many.text);
    auto locators = many.locators;
    // Leaves 105 of the 210 locators, which are exactly the clips of the first 15 tracks. The
    // other half keeps its clips but has no place in the tree.
    locators.resize (locators.size() / 2);

    for (const auto spread : {ClipSpread::sequential, ClipSpread::parallel})
    {
        auto project = withoutAnalysis (read);
        std::string findings = "[";
        bool first = true;
        analyseImportedProject (project, tree, locators, findings, first, spread);

        ASSERT_EQ (project.clipAnalyses.size(), read.clips.size());
        // The record list must still have one entry per clip, so that an index means the same clip
        // in both lists.
        for (std::size_t i = locators.size(); i < project.clipAnalyses.size(); ++i)
            EXPECT_EQ (project.clipAnalyses[i].noteCount.reason, "nicht gerechnet");
        // The records in the first half equal those of the full run, so a clip's result does not
        // depend on the clips after it.
        for (std::size_t i = 0; i < locators.size(); ++i)
            ASSERT_EQ (recordText (project.clipAnalyses[i]), recordText (read.clipAnalyses[i])) << "clip " << i;
    }
}

TEST (ImportAnalysisSpread, samplesAlreadyListedStayAheadAndAreNotListedAgain)
{
    const auto many = manyClipsProject();
    const auto read = readProjectText (many.text);
    const auto tree = checkedTree (many.text);
    // The test takes the entry at index 1 out of the middle, so it needs one before it and at
    // least one after it.
    ASSERT_GT (read.sampleAnalyses.size(), 2u);

    // One known path that the clips also play, marked so that a second analysis of it shows.
    SampleAnalysis played;
    // The path is the second one the clips play, so a list that merely appended new samples would
    // show it twice.
    played.path = read.sampleAnalyses[1].path;
    played.nameTempo = KnownNumber::unknown ("schon bekannt");
    SampleAnalysis other;
    other.path = "elsewhere/other.wav";

    // The two given entries come first, then the read ones in their order without index 1. With
    // eight paths read that makes 2 + 7 = 9 entries.
    Project expected;
    expected.sampleAnalyses = {played, other};
    for (std::size_t i = 0; i < read.sampleAnalyses.size(); ++i)
        if (i != 1)
            expected.sampleAnalyses.push_back (read.sampleAnalyses[i]);

    for (const auto spread : {ClipSpread::sequential, ClipSpread::parallel})
    {
        auto project = withoutAnalysis (read);
        project.sampleAnalyses = {played, other};
        std::string findings = "[";
        bool first = true;
        analyseImportedProject (project, tree, many.locators, findings, first, spread);

        // The text includes the reason of an unknown tempo, so an overwritten "schon bekannt"
        // would be noticed.
        EXPECT_EQ (samplesText (project), samplesText (expected))
            << (spread == ClipSpread::parallel ? "parallel" : "sequential");
    }
}
