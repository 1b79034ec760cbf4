// The VST3 options on a sine instrument built with the framework's plugin client.

#include "PluginJobs/JobTestFiles.h"

#include "Core/Plugins/PresetFiles.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

const juce::File bundle (SARNIK_TEST_VST3_BUNDLE);
// Key 69 is the A at 440 Hz in MIDI numbering, which the frequency checks below rely on. The note
// ends after half a second.
const std::vector<RenderNote> oneNote {{0.0, 0.5, 69, 100}};

/** The framework's id for a VST3 that may replace a VST2: "VST" in hex, the plugin
    code and the first nine bytes of the lower-cased name. */
std::string replacingVst2Id()
{
    // A group size of 0 keeps spaces out of the hex. Three, four and nine bytes make 16, so the id
    // has 32 digits: 565354, then 5473696E for "Tsin", then 7361726E696B207465 for "sarnik te".
    return (juce::String ("565354") + juce::String::toHexString ("Tsin", 4, 0)
            + juce::String::toHexString ("sarnik te", 9, 0))
        .toUpperCase()
        .toStdString();
}

// Runs one job that must succeed and returns what it wrote. The answer file has to be the one
// named in the arguments. A failed job is reported but does not stop the test; the text comparison
// in the caller still runs.
std::string answerOf (const std::vector<std::string>& arguments, const juce::File& answer)
{
    const auto end = runJob (arguments);
    EXPECT_EQ (end.exitCode, 0) << arguments[0];
    return answer.loadFileAsString().toStdString();
}

TEST (Vst3Jobs, theTextOptionsAnswerForTheSelfBuiltInstrument)
{
    TempFolder temp;
    const auto answer = temp.file ("answer.txt");
    const auto id = replacingVst2Id();
    // A wrong length here would point at the expected id itself, before any job's answer is
    // compared with it.
    ASSERT_EQ (id.size(), 32u);
    EXPECT_EQ (answerOf ({"--vst3-class-id", pathOf (bundle), pathOf (answer)}, answer), id + "\r\n");
    EXPECT_EQ (answerOf ({"--vst3-vendor", pathOf (bundle), pathOf (answer)}, answer),
               "VENDOR:Sarnik Tests\r\nCLASSID:" + id + "\r\nCATEGORIES:Instrument|Synth\r\nKIND:instrument\r\n");
    EXPECT_EQ (answerOf ({"--vst3-kind", pathOf (bundle), pathOf (answer)}, answer), "KIND:instrument\r\n");

    // A bundle without its module answers nothing.
    ASSERT_TRUE (temp.file ("Empty.vst3/Contents/x86_64-linux").createDirectory());
    // All three options share this path, and since none of them may create the file, one name is
    // enough.
    const auto none = temp.file ("none.txt");
    for (const char* option : {"--vst3-class-id", "--vst3-vendor", "--vst3-kind"})
    {
        EXPECT_EQ (runJob ({option, pathOf (temp.file ("Empty.vst3")), pathOf (none)}).exitCode, 1) << option;
        EXPECT_FALSE (none.exists()) << option;
    }
}

TEST (Vst3Jobs, aRenderIsA440HzNoteAndADefaultStateRendersTheSame)
{
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto plain = temp.file ("plain.wav");
    ASSERT_EQ (runJob ({"--vst3-render", pathOf (bundle), "-", notes, pathOf (plain)}).exitCode, 0);
    const auto facts = readWav (plain);
    // 66150 frames at 44100 Hz are 1.5 seconds, one second more than the half-second note.
    EXPECT_EQ (facts.frames, 66150);
    EXPECT_EQ (facts.channels, 2);
    EXPECT_EQ (facts.bits, 16);
    EXPECT_EQ (facts.rate, 44100.0);
    EXPECT_NEAR (facts.frequency, 440.0, 1.0);
    EXPECT_NEAR (facts.peak, 0.5f, 0.01f);

    const auto preset = temp.file ("sine.vstpreset");
    ASSERT_EQ (runJob ({"--vst3-default-state", pathOf (bundle), pathOf (preset)}).exitCode, 0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset.loadFileAsData (bytes));
    // The same object is filled again from the second preset further down, so its contents belong
    // to whichever file was read last.
    Vst3State state;
    ASSERT_TRUE (readVstPresetFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), state));
    EXPECT_EQ (state.classId, replacingVst2Id());
    const auto withPreset = temp.file ("preset.wav");
    ASSERT_EQ (runJob ({"--vst3-render", pathOf (bundle), pathOf (preset), notes, pathOf (withPreset)}).exitCode, 0);
    EXPECT_EQ (plain.loadFileAsString(), withPreset.loadFileAsString());

    // The gain travels in the state; a class id in other letter case is the same plugin.
    const auto half = temp.file ("half.vstpreset");
    // The gain is set for this job only. The render below runs without the variable, so a halved
    // peak can only have come through the preset file.
    ASSERT_EQ (runJob ({"--vst3-default-state", pathOf (bundle), pathOf (half)}, {"SARNIK_TEST_VST3_GAIN=0.5"}).exitCode, 0);
    juce::MemoryBlock halfBytes;
    ASSERT_TRUE (half.loadFileAsData (halfBytes));
    ASSERT_TRUE (readVstPresetFile (static_cast<const std::uint8_t*> (halfBytes.getData()), halfBytes.getSize(), state));
    // Only the letter case of the id changes before the preset is written back over the file; the
    // state bytes stay as they were read.
    state.classId = juce::String (state.classId).toLowerCase().toStdString();
    std::vector<std::uint8_t> lower;
    ASSERT_TRUE (state.writeVstPreset (lower));
    ASSERT_TRUE (half.replaceWithData (lower.data(), lower.size()));
    const auto halfWav = temp.file ("half.wav");
    ASSERT_EQ (runJob ({"--vst3-render", pathOf (bundle), pathOf (half), notes, pathOf (halfWav)}).exitCode, 0);
    // With a plain peak near 0.5 this expects about 0.25. Comparing with the measured peak keeps
    // the plain render's own small deviation out of the tolerance.
    EXPECT_NEAR (readWav (halfWav).peak, facts.peak / 2, 0.002f);
}

TEST (Vst3Jobs, aRenderMakesThePluginOnceWithOrWithoutAPreset)
{
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto preset = temp.file ("sine.vstpreset");
    // This job also creates the plugin, but it runs without SARNIK_TEST_VST3_MADE, so its instance
    // is not counted below.
    ASSERT_EQ (runJob ({"--vst3-default-state", pathOf (bundle), pathOf (preset)}).exitCode, 0);
    for (const auto& presetArgument : {std::string ("-"), pathOf (preset)})
    {
        // Each instance the plugin makes adds a line: the framework's listing of the module's
        // classes makes one of its own, which a render does not need.
        const auto made = temp.file ("made.txt");
        // Each pass must count only its own instances. Without the delete, the lines of the "-"
        // pass would still be there for the preset pass.
        made.deleteFile();
        const auto wav = temp.file ("out.wav");
        ASSERT_EQ (runJob ({"--vst3-render", pathOf (bundle), presetArgument, notes, pathOf (wav)},
                           {"SARNIK_TEST_VST3_MADE=" + pathOf (made)})
                       .exitCode,
                   0)
            << presetArgument;
        // The whole text is compared, so a second instance would fail the test with
        // "made\nmade\n", and a plugin that was never created would fail it with an empty string.
        EXPECT_EQ (made.loadFileAsString(), "made\n") << presetArgument;
        EXPECT_NEAR (readWav (wav).frequency, 440.0, 1.0) << presetArgument;
    }
}

TEST (Vst3Jobs, anExtensionInCapitalsIsRenderedButGetsNoKindOrState)
{
    TempFolder temp;
    const auto capitals = temp.file ("SarnikTestSine.VST3");
    // The link leads to the same bundle as the other tests use, so the spelling of the extension
    // is the only difference the jobs can see.
    ASSERT_TRUE (bundle.createSymbolicLink (capitals, true));
    const auto notes = pathOf (writeNotes (temp, oneNote));
    EXPECT_EQ (runJob ({"--vst3-kind", pathOf (capitals), pathOf (temp.file ("kind.txt"))}).exitCode, 1);
    EXPECT_EQ (runJob ({"--vst3-default-state", pathOf (capitals), pathOf (temp.file ("s.vstpreset"))}).exitCode, 1);
    // The render accepts the name that the two jobs above turn down with exit code 1, and the
    // frame count below shows that it wrote a full-length file.
    EXPECT_EQ (runJob ({"--vst3-render", pathOf (capitals), "-", notes, pathOf (temp.file ("out.wav"))}).exitCode, 0);
    EXPECT_EQ (readWav (temp.file ("out.wav")).frames, 66150);
}

TEST (Vst3Jobs, aPluginThatFaultsWhileCreatedEndsTheJobWith71)
{
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, oneNote));
    // Both ways of dying, a crash and an abort, must end in the same exit code, for the render as
    // well as for the default state.
    for (const char* fault : {"SARNIK_TEST_VST3_FAULT=crash", "SARNIK_TEST_VST3_FAULT=abort"})
    {
        const auto render = runJob ({"--vst3-render", pathOf (bundle), "-", notes, pathOf (temp.file ("out.wav"))}, {fault});
        EXPECT_EQ (render.exitCode, 71) << fault;
        const auto state = runJob ({"--vst3-default-state", pathOf (bundle), pathOf (temp.file ("s.vstpreset"))}, {fault});
        EXPECT_EQ (state.exitCode, 71) << fault;
    }
    // Both passes write to the same two paths, so one check after the loop covers all four jobs: a
    // fault must not leave an output file behind.
    EXPECT_FALSE (temp.file ("out.wav").exists());
    EXPECT_FALSE (temp.file ("s.vstpreset").exists());
}
} // namespace
} // namespace sarnik
