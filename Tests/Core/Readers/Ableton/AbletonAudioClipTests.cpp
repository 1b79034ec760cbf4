// One Live audio clip into a Clip element: the unit of its content time, the
// timing probe of unwarped clips, the rate of a transposed clip, and what the
// audio tally counts.

#include "Core/Readers/Ableton/AbletonAudioTestSets.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Ableton/AbletonAudioClip.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;
using test::AudioClipText;
using test::parseSet;

// Gathers what one conversion returns and everything it fills in through its reference parameters.
struct Converted
{
    ClipConversion result;
    PendingAudioClip record;
    AudioClipTally tally;
    std::vector<ImportFinding> findings;
};

// Each call starts with an empty tally and no findings, so a count of 1 belongs to this clip
// alone. At the default tempo of 120 a beat lasts half a second.
Converted convert (const std::string& clipText, bool tempoVaries = false, const std::string& tempo = "120")
{
    Converted out;
    const auto clip = parseSet (clipText);
    const AudioClipContext context{1, 0, "arrangement/1/0", "/Music/Set Project/Set.als", tempo, tempoVaries};
    out.result = convertAbletonAudioClip (clip, context, out.tally, out.findings, out.record);
    return out;
}

// Gives 0 for a text that is not listed, so a missing entry fails the comparison instead of ending
// the test.
int missingCount (const AudioClipTally& tally, const std::string& text)
{
    for (const auto& entry : tally.clips.missingNoteAttributes)
        if (entry.text == text)
            return entry.count;
    return 0;
}

TEST (AbletonAudioClip, ContentTimeUnitAndTimingProbe)
{
    struct Case
    {
        const char* name;
        AudioClipText clip;
        bool tempoVaries;
        std::string unit;
        std::string rate;
        bool pitched;
        int rejected;
        std::string missing;
        std::string playStart;
        std::string playStop;
    };
    const auto base = AudioClipText();
    auto warped = base;
    warped.isWarped = "1";
    auto invalidWarp = base;
    invalidWarp.isWarped = "yes";
    // The base clip plays from 1 to 3, which is 2 seconds and matches its length. Ending at 3.5
    // makes it 2.5 seconds, and 2.5 / 2 gives the speed of 1.25 that is rejected.
    auto fast = base;
    fast.loopEnd = "3.5";
    // 12 semitones up double the rate. The range 1 to 5 is divided by 2 and becomes 0.5 to 2.5,
    // again 2 seconds long, so the speed test passes.
    auto octave = base;
    octave.pitchCoarse = "12";
    octave.loopEnd = "5";
    auto looping = base;
    looping.loopOn = "true";
    auto noFine = base;
    noFine.pitchFine.clear();
    // 12 semitones are 1200 cents, so -1200 cents bring the rate back to 1. The clip still has to
    // be marked as pitched, which therefore cannot be derived from the rate.
    auto cents = base;
    cents.pitchCoarse = "12";
    cents.pitchFine = "-1200";
    // The clip "fast" appears twice: under a fixed tempo it is rejected, under a varying one it
    // gets "seconds", because a single tempo no longer tells how long the clip lasts.
    const std::vector<Case> cases{
        {"warped", warped, false, "beats", "1", false, 0, "", "1", "3"},
        {"warp state not readable", invalidWarp, false, "<none>", "1", false, 0, "IsWarped fehlt oder ist ungueltig",
         "1", "3"},
        {"speed 1 ratio 1", base, false, "seconds", "1", false, 0, "", "1", "3"},
        {"speed 1.25 rejected", fast, false, "<none>", "1", false, 1, "", "1", "3.5"},
        {"octave up halves the play range", octave, false, "seconds", "2", true, 0, "", "0.5", "2.5"},
        {"varying tempo skips the speed test", fast, true, "seconds", "1", false, 0, "", "1", "3.5"},
        {"looping clip is not probed", looping, false, "<none>", "1", false, 0, "", "1", "<none>"},
        {"PitchFine missing", noFine, false, "<none>", "1", false, 0, "PitchFine fehlt", "1", "3"},
        {"cents cancel semitones: rate 1 but transposed", cents, false, "seconds", "1", true, 0, "", "1", "3"},
    };
    for (const auto& c : cases)
    {
        const auto out = convert (c.clip.text(), c.tempoVaries);
        ASSERT_TRUE (out.result.clip.has_value()) << c.name << ": " << out.result.error;
        const auto& clip = *out.result.clip;
        EXPECT_EQ (attr (clip, "contentTimeUnit"), c.unit) << c.name;
        EXPECT_EQ (out.record.rate, c.rate) << c.name;
        EXPECT_EQ (out.record.pitched, c.pitched) << c.name;
        EXPECT_EQ (out.record.warped, c.clip.isWarped == "1") << c.name;
        EXPECT_EQ (out.tally.unwarpedRejected, c.rejected) << c.name;
        EXPECT_EQ (attr (clip, "playStart"), c.playStart) << c.name;
        // Only a clip that does not loop is compared here, as playStop is expected for those
        // alone.
        if (c.clip.loopOn == "false")
        {
            EXPECT_EQ (attr (clip, "playStop"), c.playStop) << c.name;
        }
        if (!c.missing.empty())
        {
            EXPECT_EQ (missingCount (out.tally, c.missing), 1) << c.name;
        }
        // Whatever the unit, the sample reference is read.
        EXPECT_EQ (out.record.variante, "neu") << c.name;
        EXPECT_EQ (out.record.ort, "arrangement/1/0") << c.name;
        EXPECT_EQ (out.tally.sampleRefClips, 1) << c.name;
    }
}

TEST (AbletonAudioClip, UnitNeedsAPositiveTempo)
{
    // Without a positive number as tempo, beats cannot be turned into seconds. The clip is still
    // converted and counted as unwarped, but it gets no unit and is not counted as rejected.
    for (const char* tempo : {"", "0", "-120", "fast"})
    {
        const auto out = convert (AudioClipText().text(), false, tempo);
        ASSERT_TRUE (out.result.clip.has_value()) << tempo;
        EXPECT_EQ (attr (*out.result.clip, "contentTimeUnit"), "<none>") << tempo;
        EXPECT_EQ (out.tally.unwarpedRejected, 0) << tempo;
        EXPECT_EQ (out.tally.unwarpedClips, 1) << tempo;
    }
}

TEST (AbletonAudioClip, ClipWithoutLengthIsRefused)
{
    // One end gives a length of zero and the other a negative one. The refusal must come before
    // any counting, so the tally and the findings stay empty.
    for (const char* end : {"0", "-2"})
    {
        auto clip = AudioClipText();
        clip.currentEnd = end;
        const auto out = convert (clip.text());
        EXPECT_FALSE (out.result.clip.has_value()) << end;
        EXPECT_EQ (out.result.error, "Audio clip length is not finite and greater than zero") << end;
        EXPECT_EQ (out.tally.audioNodes, 0) << end;
        EXPECT_TRUE (out.findings.empty()) << end;
        EXPECT_EQ (out.tally.sampleRefClips, 0) << end;
    }
}

TEST (AbletonAudioClip, CountedValuesCompareAsTexts)
{
    struct Case
    {
        const char* name;
        AudioClipText clip;
        int coarse;
        int fine;
        int volume;
        std::string missing;
    };
    auto fineText = AudioClipText();
    // As a number "0.0" equals 0, but the texts differ, so the clip is counted as having a fine
    // pitch other than zero.
    fineText.pitchFine = "0.0";
    auto quiet = AudioClipText();
    quiet.sampleVolume = "0.5";
    quiet.pitchCoarse = "-3";
    auto noVolume = AudioClipText();
    noVolume.sampleVolume.clear();
    auto noMode = AudioClipText();
    noMode.warpMode.clear();
    const std::vector<Case> cases{
        {"defaults", AudioClipText(), 0, 0, 0, ""},
        {"PitchFine 0.0 differs from 0", fineText, 0, 1, 0, ""},
        {"volume and coarse", quiet, 1, 0, 1, ""},
        {"no SampleVolume", noVolume, 0, 0, 0, "SampleVolume fehlt"},
        {"no WarpMode", noMode, 0, 0, 0, "WarpMode fehlt"},
    };
    for (const auto& c : cases)
    {
        const auto out = convert (c.clip.text());
        EXPECT_EQ (out.tally.pitchCoarseNonZero, c.coarse) << c.name;
        EXPECT_EQ (out.tally.pitchFineNonZero, c.fine) << c.name;
        EXPECT_EQ (out.tally.sampleVolumeNotOne, c.volume) << c.name;
        // A clip with all its values must leave the list empty; looking for a single text would
        // let other entries slip through.
        if (!c.missing.empty())
            EXPECT_EQ (missingCount (out.tally, c.missing), 1) << c.name;
        else
            EXPECT_TRUE (out.tally.clips.missingNoteAttributes.empty()) << c.name;
    }
}

TEST (AbletonAudioClip, TranspositionEnvelopesOfBothForms)
{
    // Live 9 and later: Envelopes/ClipEnvelope; Live 8: ModulationList/Modulation.
    const auto clip = parseSet (
        R"(<AudioClip><Envelopes><Envelopes><ClipEnvelope><EnvelopeTarget><PointeeId Value="55"/></EnvelopeTarget>)"
        R"(</ClipEnvelope></Envelopes></Envelopes><ModulationList><Modulations><Modulation><ModulationTarget>)"
        R"(<PointeeId Value="57"/></ModulationTarget></Modulation><Modulation><ModulationTarget><PointeeId Value="9"/>)"
        R"(</ModulationTarget></Modulation></Modulations></ModulationList></AudioClip>)");
    // Both forms add up in one count: 55 sits in the envelope and 57 in a modulation, while target
    // 9 is not among the ids asked for.
    EXPECT_EQ (countTranspositionEnvelopes (clip, {"55", "57"}), 2);
    EXPECT_EQ (countTranspositionEnvelopes (clip, {"57"}), 1);
    EXPECT_EQ (countTranspositionEnvelopes (clip, {}), 0);
}

TEST (AbletonAudioClip, SampleReferencesWarpModesAndMarkers)
{
    // Unlike in convert, all three clips share this tally, so the numbers below are sums. The
    // target ids have to be set before the first conversion, as envelopes are compared with them
    // during it.
    AudioClipTally tally;
    tally.transpositionTargetIds = {"55"};
    std::vector<ImportFinding> findings;
    auto first = AudioClipText();
    first.isWarped = "true";
    // The second marker lacks BeatTime on purpose. Of the envelopes only the one pointing to 55 is
    // counted: 56 is not a known target, and the last one has no target at all.
    first.extra =
        R"(<WarpMarkers><WarpMarker Id="0" SecTime="0" BeatTime="0"/><WarpMarker SecTime="2.5"/></WarpMarkers>)"
        R"(<Envelopes><Envelopes><ClipEnvelope><EnvelopeTarget><PointeeId Value="55"/></EnvelopeTarget>)"
        R"(</ClipEnvelope><ClipEnvelope><EnvelopeTarget><PointeeId Value="56"/></EnvelopeTarget>)"
        R"(</ClipEnvelope><ClipEnvelope/></Envelopes></Envelopes>)";
    auto second = AudioClipText();
    second.warpMode = "4";
    // Sized in advance, because each conversion fills the record at its own index.
    std::vector<PendingAudioClip> records (3);
    const std::vector<std::string> texts{first.text(), second.text(), AudioClipText().text()};
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const AudioClipContext context{0, i, "session/0/" + std::to_string (i), "/x/Set.als", "120", false};
        ASSERT_TRUE (convertAbletonAudioClip (parseSet (texts[i]), context, tally, findings, records[i]).clip);
    }

    EXPECT_EQ (tally.sampleRefClips, 3);
    EXPECT_EQ (tally.sampleRefNew, 3);
    EXPECT_EQ (tally.sampleKeys.size(), 1u) << "the same file three times";
    EXPECT_EQ (tally.transpositionEnvelopes, 1);
    EXPECT_EQ (tally.warpedClips, 1);
    EXPECT_EQ (tally.unwarpedClips, 2);
    EXPECT_EQ (tally.audioNodes, 3);
    // Modes are counted for unwarped clips too: the first and third clip have "0", and the
    // unwarped second one has "4".
    ASSERT_EQ (tally.warpModes.size(), 2u);
    EXPECT_EQ (tally.warpModes[0].text, "0");
    EXPECT_EQ (tally.warpModes[0].count, 2);
    EXPECT_EQ (tally.warpModes[1].text, "4");

    ASSERT_EQ (records[0].warpMarkers.size(), 2u);
    // A marker with a missing time is kept, and the gap stays visible as an empty optional instead
    // of turning into "0".
    EXPECT_EQ (records[0].warpMarkers[0].beatTime, std::optional<std::string> ("0"));
    EXPECT_EQ (records[0].warpMarkers[1].beatTime, std::nullopt);
    EXPECT_EQ (records[0].warpMarkers[1].secTime, std::optional<std::string> ("2.5"));
    EXPECT_TRUE (records[1].warpMarkers.empty());

    ASSERT_EQ (findings.size(), 3u) << "one sampleverweis per clip";
    for (std::size_t i = 0; i < findings.size(); ++i)
    {
        EXPECT_EQ (findings[i].code, "sampleverweis");
        EXPECT_FALSE (findings[i].count.has_value());
        // rfind with position 0 can match only at the very start, so this checks the beginning of
        // the detail and leaves the rest of the text open.
        EXPECT_EQ (
            findings[i].detail.rfind ("{\"ort\":\"session/0/" + std::to_string (i) + "\",\"variante\":\"neu\"", 0), 0u)
            << findings[i].detail;
    }
}

} // namespace
} // namespace sarnik
