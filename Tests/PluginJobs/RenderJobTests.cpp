// The notes file, the MIDI of a render block and the length of a render.

#include "PluginJobs/JobTestFiles.h"

#include "PluginJobs/ClapInstance.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

TEST (NotesFile, writtenNumbersReadBackExactly)
{
    TempFolder temp;
    // 0.1 and a third have no exact binary form, so they come back equal only if enough digits are
    // written. The keys and velocities include both ends of their ranges, 0 to 127 and 1 to 127,
    // and a start before 0 is allowed.
    const std::vector<RenderNote> notes {{0.1, 0.5, 0, 1}, {-1.25, 0.0, 127, 127}, {1.0 / 3.0, 1e-9, 60, 64}};
    const auto file = writeNotes (temp, notes);
    // Seventeen significant digits are enough to restore any double. The text also pins the field
    // order of start, length, key and velocity, and the CRLF line ends.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("0.10000000000000001 0.5 0 1\r\n-1.25 0 127 127\r\n"));
    std::vector<RenderNote> read;
    ASSERT_TRUE (readNotesFile (file, read));
    ASSERT_EQ (read.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (read[i].start, notes[i].start);
        EXPECT_EQ (read[i].length, notes[i].length);
        EXPECT_EQ (read[i].key, notes[i].key);
        EXPECT_EQ (read[i].velocity, notes[i].velocity);
    }
}

TEST (NotesFile, theWriterRefusesWhatTheReaderWouldRefuse)
{
    TempFolder temp;
    const auto file = temp.file ("notes.txt");
    // One fault for each list: a negative length, a start that is no number, an endless length, a
    // key above 127, a velocity of 0, and one note more than the limit.
    const std::vector<std::vector<RenderNote>> refused {
        {{0, -0.5, 60, 100}},
        {{std::nan (""), 0.5, 60, 100}},
        {{0, INFINITY, 60, 100}},
        {{0, 0.5, 128, 100}},
        {{0, 0.5, 60, 0}},
        std::vector<RenderNote> (maxRenderNotes + 1, RenderNote {0, 0.5, 60, 100}),
    };
    for (const auto& notes : refused)
    {
        EXPECT_FALSE (writeNotesFile (file, notes)) << notes.size();
        // The notes have to be checked before the file is opened, or a refusal would leave an
        // empty or partial file.
        EXPECT_FALSE (file.exists());
    }
    // The same limit from the other side: exactly maxRenderNotes is still accepted.
    EXPECT_TRUE (writeNotesFile (file, std::vector<RenderNote> (maxRenderNotes, RenderNote {0, 0.5, 60, 100})));
}

TEST (NotesFile, theReaderTakesWholeLinesOnly)
{
    TempFolder temp;
    const auto file = temp.file ("notes.txt");
    struct Case
    {
        std::string text;
        bool accepted;
        std::size_t count;
    };
    std::string many;
    // Running up to and including the limit gives one line too many. Each line is valid alone, so
    // only the count can refuse the text.
    for (std::size_t i = 0; i <= maxRenderNotes; ++i)
        many += "0 1 60 100\n";
    const std::vector<Case> cases {
        {"0 0.5 60 100\r\n1 0.5 62 90\r\n", true, 2},
        {"0 0.5 60 100\n1 0.5 62 90", true, 2},  // LF alone, and a last line without an end
        {"  +1e-1 5E-1 60 100  \r\n", true, 1},   // leading spaces, signs and exponents
        {"0 0.5 60 100\n", true, 1},
        {"", false, 0},
        {"0 0.5 60 100\n\n1 0.5 62 90\n", false, 0}, // a blank line in the middle
        {"\n", false, 0},
        {"0 0.5 60 100 1\n", false, 0},             // a fifth number
        {"0 0.5 60.5 100\n", false, 0},
        {"0 0.5 60 0\n", false, 0},
        {"0 0.5 60 128\n", false, 0},
        {"0 -0.5 60 100\n", false, 0},
        {"inf 0.5 60 100\n", false, 0},
        {"0x10 0.5 60 100\n", false, 0},
        {"0 0.5 60\n", false, 0},
        {many, false, 0},
    };
    for (const auto& c : cases)
    {
        // The null line ending keeps the text as given; the default would turn each LF into CRLF,
        // and the cases with LF alone would test nothing.
        ASSERT_TRUE (file.replaceWithText (juce::String (c.text), false, false, nullptr));
        // Starts with a marker note. A refused file must leave it in place, giving a size of 1,
        // and an accepted one must replace it: two lines give 2, not 3.
        std::vector<RenderNote> notes {{9, 9, 9, 9}};
        EXPECT_EQ (readNotesFile (file, notes), c.accepted) << c.text.substr (0, 40);
        EXPECT_EQ (notes.size(), c.accepted ? c.count : 1u) << c.text.substr (0, 40);
    }
    EXPECT_FALSE (readNotesFile (temp.file ("missing.txt"), *std::make_unique<std::vector<RenderNote>>()));
}

struct MidiEvent
{
    int offset;
    int key;
    bool on;
    // Lets whole vectors be compared in one check. The velocity isn't kept, so these cases say
    // nothing about it.
    bool operator== (const MidiEvent&) const = default;
};

std::vector<MidiEvent> blockMidi (const std::vector<RenderNote>& notes, std::int64_t position, int count)
{
    juce::MidiBuffer midi;
    buildBlockMidi (notes, position, count, midi);
    std::vector<MidiEvent> events;
    // The buffer runs in sample order and keeps events at the same sample in the order they were
    // added, so the result shows which of an on and an off was put in first. Offsets count from
    // the block's start.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        events.push_back ({metadata.samplePosition, message.getNoteNumber(), message.isNoteOn()});
        EXPECT_EQ (message.getChannel(), 1);
    }
    return events;
}

TEST (RenderBlockMidi, notesBecomeOnsAndOffsInTheirBlocks)
{
    // Times in 64ths of a second land between samples, so no rounding decides a case.
    const double t = 1.0 / 64.0; // 689.0625 samples
    struct Case
    {
        const char* what;
        std::vector<RenderNote> notes;
        std::int64_t position;
        int count;
        std::vector<MidiEvent> events;
    };
    // With t at 689.0625 samples the first note starts at 689 and ends at 3t, 2067.1875, so at
    // 2067. An end at 0.5 s is sample 22050, which is offset 0 in the block that starts there. A
    // block of 4096 covers offsets 0 to 4095, so a note at sample 4096 gives nothing in it.
    const std::vector<Case> cases {
        {"an on and an off in one block", {{t, 2 * t, 60, 100}}, 0, 4096, {{689, 60, true}, {2067, 60, false}}},
        {"a note that starts before 0 sounds from 0", {{-1.0, 1.5, 60, 100}}, 0, 512, {{0, 60, true}}},
        {"and its off falls half a second in", {{-1.0, 1.5, 60, 100}}, 22050, 512, {{0, 60, false}}},
        {"a note wholly before 0 gets both at 0, on first", {{-2.0, 1.0, 60, 100}}, 0, 512, {{0, 60, true}, {0, 60, false}}},
        {"a note of length 0 keeps its on before its off", {{t, 0.0, 64, 100}}, 0, 4096, {{689, 64, true}, {689, 64, false}}},
        // Given in note order, the earlier note's off must not silence the next note's on.
        {"an off and a same-key on at one sample: off first", {{0.0, t, 60, 100}, {t, t, 60, 100}}, 0, 4096,
         {{0, 60, true}, {689, 60, false}, {689, 60, true}, {1378, 60, false}}},
        {"notes given out of order sound in time order", {{4 * t, t, 62, 100}, {t, t, 61, 100}}, 0, 4096,
         {{689, 61, true}, {1378, 61, false}, {2756, 62, true}, {3445, 62, false}}},
        {"the block's end belongs to the next block", {{4096.0 / 44100.0, t, 60, 100}}, 0, 4096, {}},
        {"a note outside the block gives nothing", {{1.0, 0.5, 60, 100}}, 0, 512, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (blockMidi (c.notes, c.position, c.count), c.events) << c.what;
}

/** A rendered length through the sine test plugin, in process. */
juce::int64 renderedFrames (const std::vector<RenderNote>& notes, double seconds, const juce::File& output)
{
    juce::MessageManager::getInstance();
    ClapPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, testClapPlugin ("SineSynth").getFullPathName());
    // Each failure gives -1, which no expected length equals, so the case fails by its name and
    // types[0] is not read from an empty list.
    if (types.isEmpty())
        return -1;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    if (instance == nullptr || renderPluginToWav (*instance, notes, output, seconds, {}) != 0)
        return -1;
    return readWav (output).frames;
}

TEST (RenderToWav, theLengthIsTheLastNoteEndPlusASecondWithinTheLimit)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    struct Case
    {
        const char* what;
        std::vector<RenderNote> notes;
        double seconds;
        juce::int64 frames;
    };
    // The latest end counts, not the last note in the list. An end at 0.5 s plus one second is 1.5
    // s, or 66150 frames at 44100. An end at 10 s would give 11 s, which the limit cuts to 2 s, or
    // 88200. An end before 0 counts as 0 and leaves the one second.
    const std::vector<Case> cases {
        {"one half-second note", {{0.0, 0.5, 69, 100}}, 60.0, 66150},
        {"the limit cuts a long note", {{9.5, 0.5, 69, 100}, {0.0, 0.1, 60, 100}}, 2.0, 88200},
        {"no notes: one second", {}, 60.0, 44100},
        {"a note wholly before 0 counts from 0", {{-3.0, 1.0, 60, 100}}, 60.0, 44100},
    };
    for (const auto& c : cases)
        EXPECT_EQ (renderedFrames (c.notes, c.seconds, output), c.frames) << c.what;
    // The side file next to the output must be gone after a successful render.
    EXPECT_FALSE (temp.file ("out.wav.neu").exists());

    // A refused render leaves the existing output as it was.
    const auto before = output.loadFileAsString();
    juce::MessageManager::getInstance();
    ClapPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, testClapPlugin ("SineSynth").getFullPathName());
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    ASSERT_NE (instance, nullptr);
    // A length of 0 s is refused with 1, as is an output in a folder that doesn't exist.
    EXPECT_EQ (renderPluginToWav (*instance, {}, output, 0.0, {}), 1);
    EXPECT_EQ (renderPluginToWav (*instance, {}, temp.file ("no/such/folder/out.wav"), 1.0, {}), 1);
    EXPECT_EQ (output.loadFileAsString(), before);
}

TEST (RenderToWav, theVst3StateFormHasAControllerOnlyWhenThereIsOne)
{
    Vst3State state;
    state.componentState = {1, 2, 3};
    for (const bool controller : {false, true})
    {
        state.hasControllerState = controller;
        state.controllerState = controller ? std::vector<std::uint8_t> {4, 5} : std::vector<std::uint8_t> {};
        const auto block = vst3PluginStateXml (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("VST3PluginState"));
        juce::MemoryBlock component;
        // The child's text is the framework's own base64 form of a memory block, so it is decoded
        // by the same class.
        ASSERT_TRUE (component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()));
        EXPECT_EQ (component, juce::MemoryBlock ("\x01\x02\x03", 3));
        // Without controller state the element has to be missing, not present and empty.
        EXPECT_EQ (xml->getChildByName ("IEditController") != nullptr, controller);
    }
}
} // namespace
} // namespace sarnik

namespace sarnik
{
namespace
{
TEST (RenderWatchdog, aFinishedRenderDoesNotWaitForTheWatchdogsNextLook)
{
    // The limit is twice the length plus a minute: 0 s gives 60 and 30 s gives 120.
    for (const double seconds : {0.0, 30.0})
        EXPECT_EQ (startRenderWatchdog (seconds)->limitSeconds(), 2.0 * seconds + 60.0);
    // A watch that looks once an hour: were its end to wait for the next look, this would hang
    // past the test's limit instead of ending here.
    for (int round = 0; round < 3; ++round)
    {
        auto watchdog = std::make_unique<JobWatchdog> (std::chrono::hours (2), watchdogExitCode, std::chrono::hours (1));
        // Waits until the watchdog is in its long wait; an end before that would not show that a
        // waiting one can be woken.
        ASSERT_TRUE (test::eventually ([&] { return watchdog->isWaiting(); }));
        watchdog.reset();
    }
}
} // namespace
} // namespace sarnik
