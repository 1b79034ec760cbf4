// The SONAR block tree, its clips and its plugins on files the writer builds:
// the frame and the corrupt-tree errors, both layouts, the maps and the time
// base, clips with their shift and their events, the volume and pan texts,
// the plugins, and a damage table that must never crash or hang.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Sonar/SonarClips.h"
#include "Core/Readers/Sonar/SonarConversion.h"
#include "Core/Readers/Sonar/SonarFile.h"
#include "Core/Readers/Sonar/SonarPlugins.h"

#include "Support/SonarProjectBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
using test::SonarClipPlan;
using test::SonarProjectPlan;
using test::SonarTrackPlan;
using test::writeSonarProject;

// Hands the vector to the parser as pointer and size. Several tests pass the writer's temporary
// bytes and go on using the project after them, so a parse result must not point back into its
// input.
SonarParseResult parse (const std::vector<std::uint8_t>& bytes)
{
    return parseSonarProject (bytes.data(), bytes.size());
}

// Base plan that tests copy and then alter in one place. Piano has a clip, a fader and a pan,
// while Bass has none of them, so a test can tell a value that was read from one that was absent.
// Changing the numbers here changes the expectations of several tests.
SonarProjectPlan twoTracks()
{
    SonarProjectPlan plan;
    SonarClipPlan clip;
    // 1920 ticks are beat 2, as 960 ticks make one beat.
    clip.start = 1920;
    clip.name = "Verse";
    // A note is start tick, key, velocity, length in ticks and channel; the start counts from the
    // clip's start, not from the song's.
    clip.notes = {{0, 60, 127, 960, 0}, {960, 64, 0, 480, 3}};
    plan.tracks = {{"Piano", {clip}, 0.7952755905511811, 0.5, {}}, {"Bass", {}, {}, {}, {}}};
    plan.markers = {{3840, "Chorus"}};
    return plan;
}

// Runs the same plan through both layouts, so that a difference in the result can only come from
// the layout. Names, maps, markers and event lists must match; mixer values and the sample rate
// are expected from the indexed layout alone.
TEST (SonarFile, bothLayoutsGiveTheirTracksEventListsAndMaps)
{
    for (const bool single : {false, true})
    {
        auto plan = twoTracks();
        plan.singleBlock = single;
        const auto parsed = parse (writeSonarProject (plan).bytes);
        // Stops the test here, because the lines below dereference the project.
        ASSERT_TRUE (parsed.project) << parsed.error << " single " << single;
        const auto& project = *parsed.project;
        EXPECT_EQ (project.version, "26.11.0.25");
        EXPECT_EQ (project.timeBase, 960u);
        EXPECT_TRUE (project.tempoFound);
        // Tempos are stored in hundredths of a beat per minute: 12000 is 120.
        EXPECT_EQ (project.firstTempo, 12000u);
        EXPECT_TRUE (project.meterFound);
        EXPECT_EQ (project.firstNumerator, 4u);
        // The denominator is kept as a power of two, so exponent 2 means 2^2 = 4 and the metre is
        // 4/4.
        EXPECT_EQ (project.firstDenominatorExponent, 2u);
        ASSERT_EQ (project.tracks.size(), 2u);
        EXPECT_EQ (project.tracks[0].name, "Piano");
        EXPECT_EQ (project.tracks[1].name, "Bass");
        // Bass has no clips, so Piano's clip is the only event list and must point back to track
        // 0.
        ASSERT_EQ (project.eventLists.size(), 1u);
        EXPECT_EQ (project.eventLists[0].trackIndex, 0u);
        EXPECT_EQ (project.eventLists[0].singleBlock, single);
        ASSERT_EQ (project.markers.size(), 1u);
        EXPECT_EQ (project.markers[0].text, "Chorus");
        EXPECT_EQ (project.markers[0].ticks, 3840u);
        // The mixer values come from the index, which only the indexed layout has.
        EXPECT_EQ (project.tracks[0].fader.has_value(), !single);
        EXPECT_EQ (project.tracks[0].pan, single ? std::nullopt : std::optional<double> (0.5));
        EXPECT_EQ (project.sampleRate, single ? 0u : 44100u);
    }
}

// Separates the two error texts: a wrong length or signature means the file is not taken for a
// Sonar project at all, while a fault in a block inside an accepted frame is a corrupt tree. The
// texts are compared in full, so rewording one in the parser breaks this test.
TEST (SonarFile, frameAndTreeErrorsHaveTheirTexts)
{
    const auto good = writeSonarProject (twoTracks()).bytes;
    const std::string notSonar = "not a Cakewalk Sonar project";
    const std::string corrupt = "corrupt Sonar block tree";
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back ({"63 bytes", std::vector<std::uint8_t> (good.begin(), good.begin() + 63), notSonar});
    // A single byte past the end is enough for a refusal, so the parser does not tolerate trailing
    // data.
    auto longer = good;
    longer.push_back (0);
    cases.push_back ({"one byte more", longer, notSonar});
    auto spaced = good;
    spaced[24 + 8] = ' ';
    cases.push_back ({"signature with a space in the indexed layout", spaced, notSonar});
    auto header = good;
    header[39 + 11] = 0x20;
    cases.push_back ({"header block of another family", header, corrupt});
    // The version length is the first length field the writer lists.
    auto version = good;
    // The offset comes from a second write of the same plan and is applied to a copy of the first,
    // which works only while the writer gives the same bytes for the same plan.
    const auto versionAt = writeSonarProject (twoTracks()).lengthFields.front();
    version[versionAt] = 0;
    cases.push_back ({"version length 0", version, corrupt});
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.bytes);
        EXPECT_FALSE (parsed.project) << c.what;
        EXPECT_EQ (parsed.error, c.error) << c.what;
    }
}

// A time base that is not clear does not fail the parse: the project is still returned, with a
// time base of 0. Which stored ticks are accepted depends on the layout and on the mode, for
// example 240 is taken in the indexed layout and refused in the older one, and 480 with mode 3 is
// taken in the older one.
TEST (SonarFile, timeBasesAndMapsAreTakenOnlyWhenTheyAreClear)
{
    struct Case
    {
        const char* what;
        bool single;
        std::uint32_t mode;
        std::uint32_t ticks;
        // Expected result: 960 where the stored value is taken, 0 where it is not.
        std::uint32_t timeBase;
    };
    const Case cases[] = {
        {"indexed 240", false, 0, 240, 960},  {"indexed 480", false, 0, 480, 0}, {"indexed mode 3", false, 3, 120, 960},
        {"indexed mode 1", false, 1, 960, 0}, {"older 480", true, 3, 480, 960},  {"older 240", true, 0, 240, 0},
        {"older 96", true, 0, 96, 960},
    };
    for (const auto& c : cases)
    {
        auto plan = twoTracks();
        plan.singleBlock = c.single;
        plan.timeBaseMode = c.mode;
        plan.storedTicks = c.ticks;
        const auto parsed = parse (writeSonarProject (plan).bytes);
        ASSERT_TRUE (parsed.project) << c.what;
        EXPECT_EQ (parsed.project->timeBase, c.timeBase) << c.what;
        // The scale is the stored ticks over 960, so 240 gives 0.25 and 120 gives 0.125. It is
        // expected even where the time base itself is refused, as with 480 and its scale of 0.5.
        if (!c.single)
        {
            EXPECT_DOUBLE_EQ (parsed.project->eventLists[0].tickScale, c.ticks / 960.0) << c.what;
        }
    }

    // A header metre that differs from the map's keeps the map found, without a metre.
    auto plan = twoTracks();
    auto bytes = writeSonarProject (plan).bytes;
    // Changes the metre in the header only; the map still says 4/4, so the two now disagree.
    bytes[51 + 20] = 3;
    auto parsed = parse (bytes);
    ASSERT_TRUE (parsed.project);
    EXPECT_TRUE (parsed.project->meterFound);
    // A numerator of 0 stands for no usable metre, while the flag above still says that a map was
    // there.
    EXPECT_EQ (parsed.project->firstNumerator, 0u);

    // Tempo changes are seen; a map of one entry that disagrees with the header tempo is not written.
    plan.tempos = {12000, 9000};
    parsed = parse (writeSonarProject (plan).bytes);
    ASSERT_TRUE (parsed.project);
    EXPECT_TRUE (parsed.project->tempoChanges);
    EXPECT_EQ (parsed.project->tempoCount, 2u);
    plan.tempos = {12000};
    // 120.5 against the map's 120 beats per minute: a small difference already counts as a
    // disagreement.
    plan.headerTempo = 12050;
    parsed = parse (writeSonarProject (plan).bytes);
    // Here the conversion is tested too, since it is what leaves out the tempo element and adds a
    // finding in its place.
    const auto conversion = convertSonarProject (*parsed.project, 1000);
    EXPECT_EQ (findElement (*conversion.document, "Tempo"), nullptr);
    // Looks at the first finding only, so a finding added ahead of it in the conversion would fail
    // this line.
    EXPECT_EQ (conversion.findings[0].code, "sonar_tempo_unbekannt");
}

// Builds one event list and reads it directly, without a project around it. The defaults, tick
// scale 1 and a newer version, are the conditions under which a shift is taken. The bytes die on
// return, so the result has to own its names and notes.
SonarClipResult readClip (const SonarClipPlan& clip, double scale = 1.0, bool newer = true)
{
    const auto bytes = test::sonarwriter::eventList (clip);
    return readSonarClip (bytes.data(), bytes.size(), scale, false, newer);
}

// Five notes cover the ways a note can end: written whole, cut, outside the clip, or invalid by
// key or by velocity. The clip is 1920 ticks long, so the second note, at 960 with a length of
// 5000, keeps 1920 - 960 = 960 ticks, which is one beat.
TEST (SonarClips, notesAreCutToTheClipAndCounted)
{
    SonarClipPlan clip;
    clip.start = 960;
    clip.duration = 1920;
    clip.name = "Caf\xC3\xA9";
    clip.notes = {
        {0, 60, 127, 960, 2},   // written
        {960, 62, 0, 5000, 0},  // cut to the clip end
        {1920, 64, 100, 10, 0}, // at the end: outside
        {10, 200, 100, 10, 0},  // key above 127: left out
        {20, 60, 128, 10, 0},   // velocity above 127: left out
    };
    // One event of each counted kind. The program change carries 0xFF in both data bytes, which
    // counts as no data; with real data the clip would be dropped, as the next test shows.
    clip.otherEvents = {test::sonarwriter::shortEvent (0xB0, 7, 100), test::sonarwriter::shortEvent (0xE0, 0, 64),
                        test::sonarwriter::shortEvent (0xD0, 10, 0), test::sonarwriter::shortEvent (0xC0, 0xFF, 0xFF)};
    const auto result = readClip (clip);
    // A clip that was dropped has an empty element name, so this check must come before its
    // attributes are dereferenced.
    ASSERT_EQ (result.clip.name, "Clip");
    EXPECT_EQ (*attributeText (result.clip, "time"), "1");
    EXPECT_EQ (*attributeText (result.clip, "duration"), "2");
    EXPECT_EQ (*attributeText (result.clip, "name"), "Caf\xC3\xA9");
    EXPECT_TRUE (result.eventsRead);
    ASSERT_EQ (result.clip.children.size(), 1u);
    const auto& notes = result.clip.children[0].children;
    ASSERT_EQ (notes.size(), 2u);
    // Compares the whole attribute list, so an attribute too many fails as well as a wrong value.
    // Velocity 127 is written as 1.
    EXPECT_EQ (notes[0].attributes,
               (XmlAttributes{{"time", "0"}, {"duration", "1"}, {"key", "60"}, {"vel", "1"}, {"channel", "2"}}));
    EXPECT_EQ (*attributeText (notes[1], "duration"), "1");
    // Velocity 0 is kept as a valid note and not taken for a note-off.
    EXPECT_EQ (*attributeText (notes[1], "vel"), "0");
    // A note starting exactly at the clip's end, tick 1920, is outside; the end does not belong to
    // the clip.
    EXPECT_EQ (result.notesOutside, 1u);
    EXPECT_EQ (result.invalidNotes, 2u);
    EXPECT_EQ (result.controllers, 1u);
    EXPECT_EQ (result.pitchBends, 1u);
    EXPECT_EQ (result.pressure, 1u);
    EXPECT_EQ (result.programChanges, 1u);
}

// Goes through the conditions that move, drop or flag a clip. An empty element name means that no
// clip came out, and the flags and counts say why, so the two are checked together.
TEST (SonarClips, shiftsTrailingBytesAndProgramChangesDecideTheClip)
{
    SonarClipPlan base;
    base.start = 100;
    base.notes = {{20, 60, 100, 10, 0}};

    // A shift of 10.5 ticks in a newer file at tick scale 1 moves the clip 11 later, its notes 11 earlier.
    auto shifted = base;
    shifted.shift = 10;
    // The fraction counts in 65536ths of a tick: 32768 is one half, which makes the shift 10.5.
    shifted.shiftFraction = 32768;
    auto result = readClip (shifted);
    ASSERT_EQ (result.clip.name, "Clip");
    EXPECT_EQ (*attributeText (result.clip, "time"), formatPlainAttributeNumber (111 / 960.0));
    // Clip and note move against each other, so the note keeps its place in the song: 111 + 9 is
    // the same tick as 100 + 20.
    EXPECT_EQ (*attributeText (result.clip.children[0].children[0], "time"), formatPlainAttributeNumber (9 / 960.0));
    // The same shift at another tick scale or in an older version is not taken.
    EXPECT_TRUE (readClip (shifted, 0.25).shiftNotTaken);
    EXPECT_TRUE (readClip (shifted, 1.0, false).shiftNotTaken);
    // Half a tick is no shift.
    auto half = base;
    half.shiftFraction = 32768;
    // 10.5 became 11, but 0.5 alone does not become 1: the start stays at 100.
    EXPECT_EQ (*attributeText (readClip (half).clip, "time"), formatPlainAttributeNumber (100 / 960.0));

    auto early = base;
    early.start = -5;
    EXPECT_TRUE (readClip (early).beforeZero);
    // Copied from the early clip, so its start is still -5 and both flags must be set together;
    // one reason does not hide the other.
    auto audio = early;
    audio.audio = true;
    audio.seconds = 1;
    result = readClip (audio);
    EXPECT_TRUE (result.notMidi);
    EXPECT_TRUE (result.beforeZero);

    // One byte after the last event clears everything, counts included.
    auto bytes = test::sonarwriter::eventList (base);
    bytes.push_back (0);
    // Calls the reader directly, because the helper builds its own bytes and could not pass on the
    // extra one.
    result = readSonarClip (bytes.data(), bytes.size(), 1.0, false, true);
    EXPECT_TRUE (result.clip.name.empty());
    EXPECT_FALSE (result.eventsRead);

    // A program change with data drops the clip and keeps the counts.
    auto program = base;
    // The controller stands before the program change, so its count shows that events already seen
    // stay counted when the clip is dropped.
    program.otherEvents = {test::sonarwriter::shortEvent (0xB0, 1, 1), test::sonarwriter::shortEvent (0xC0, 5, 0)};
    result = readClip (program);
    EXPECT_TRUE (result.clip.name.empty());
    EXPECT_EQ (result.controllers, 1u);
    EXPECT_EQ (result.programChanges, 1u);

    // A first event of status 4 is a groove clip.
    auto groove = base;
    // The notes have to go, as only a status 4 in first place makes a groove clip.
    groove.notes.clear();
    groove.otherEvents = {test::sonarwriter::shortEvent (0x04, 0, 0)};
    EXPECT_TRUE (readClip (groove).groove);

    // No events: a clip without children that read to its end.
    auto empty = base;
    empty.notes.clear();
    result = readClip (empty);
    EXPECT_EQ (result.clip.name, "Clip");
    EXPECT_TRUE (result.clip.children.empty());
    // Tells an empty clip from a failed read, which also has no children but leaves this flag
    // unset.
    EXPECT_TRUE (result.eventsRead);
}

// A zero byte ends the name even when more bytes follow. Valid UTF-8 passes unchanged, while a
// lone 0xE9 is not valid UTF-8 and is therefore read as Latin-1 and becomes the two bytes C3 A9.
TEST (SonarClips, namesAreCutAtZeroAndReadAsLatin1UnlessTheyAreUtf8)
{
    const struct
    {
        // The zero case gives its length of 5 explicitly, since a string made from the plain
        // literal would already end at the zero.
        std::string stored;
        std::string text;
    } cases[] = {
        {std::string ("Ab\0cd", 5), "Ab"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (sonarNameText ((const std::uint8_t*)c.stored.data(), c.stored.size()), c.text) << c.stored;
}

// Fader and pan take the same inputs but accept different ones. Pan passes any number from 0 to 1
// through as text. The fader has a curve, on which 0.7952755905511811 is a gain of 1 and the top
// is 2, and it gives no text for 0.45 although that lies within the range.
TEST (SonarClips, faderAndPanTexts)
{
    const struct
    {
        double value;
        // No value means that nothing can be written for this input, which differs from the text
        // "0", a real volume of silence.
        std::optional<std::string> volume;
        std::optional<std::string> pan;
    } cases[] = {
        {0, "0", "0"},
        {0.45, std::nullopt, "0.45"},
        {0.45425, "0.315174", "0.45425"},
        {0.7952755905511811, "1", "0.7952755905511811"},
        {1, "2", "1"},
        {1.5, std::nullopt, std::nullopt},
        {-0.1, std::nullopt, std::nullopt},
        {std::nan (""), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (sonarFaderToLinear (c.value), c.volume) << c.value;
        EXPECT_EQ (sonarPanText (c.value), c.pan) << c.value;
    }
}

// Three plugins sit on the Bass strip and two devices come out, as the proxy is left out. The slot
// counts only the plugins that are kept, so the EQ gets slot 1 although it is third in the plan.
TEST (SonarPlugins, stripEffectsGetTheirTrackSlotFormatAndId)
{
    auto plan = twoTracks();
    test::SonarPluginPlan vst2;
    vst2.name = "Delay";
    // The plugin number comes from bytes 4 to 7, read as two little-endian words: 34 12 is 0x1234
    // and 78 56 is 0x5678, together 0x12345678 or 305419896.
    const std::uint8_t id[16]{0x02, 0xC9, 0x1A, 0x14, 0x34, 0x12, 0x78, 0x56};
    std::copy (id, id + 16, vst2.classId);
    test::SonarPluginPlan proxy;
    proxy.name = "Reverb Proxy";
    test::SonarPluginPlan vst3;
    vst3.name = "EQ";
    vst3.classId[0] = 'A';
    vst3.classId[1] = 'T';
    vst3.classId[2] = 'S';
    vst3.classId[3] = 'V';
    vst3.bypass = 1;
    // A plugin block is at least 57 bytes long.
    vst3.state.assign (8, 0);
    plan.tracks[1].plugins = {vst2, proxy, vst3};
    plan.version = "32.0";
    const auto parsed = parse (writeSonarProject (plan).bytes);
    ASSERT_TRUE (parsed.project) << parsed.error;
    const auto& devices = parsed.project->devices;
    ASSERT_EQ (devices.size(), 2u);
    ASSERT_EQ (parsed.project->deviceStates.size(), 2u);
    EXPECT_EQ (devices[0].name, "Delay");
    EXPECT_EQ (devices[0].pluginId, "vst2:305419896");
    EXPECT_EQ (devices[0].format, "vst2");
    // Track ids count from 0, so Bass, the second track, is number 1.
    EXPECT_EQ (devices[0].track, std::optional<std::string> ("sonar_track_1"));
    EXPECT_EQ (devices[0].slot, std::optional<std::int32_t> (0));
    EXPECT_EQ (devices[0].enabled, std::optional<bool> (true));
    EXPECT_EQ (devices[1].format, "vst3");
    EXPECT_EQ (devices[1].slot, std::optional<std::int32_t> (1));
    // The stored flag says bypass and the model says enabled, so a bypass of 1 must come out as
    // false.
    EXPECT_EQ (devices[1].enabled, std::optional<bool> (false));
    EXPECT_EQ (devices[1].role, std::optional<std::string> ("audioFX"));

    // A strip whose name two tracks carry names its channel instead.
    plan.tracks[0].name = "Bass";
    const auto twice = parse (writeSonarProject (plan).bytes);
    ASSERT_TRUE (twice.project);
    ASSERT_EQ (twice.project->devices.size(), 2u);
    // Strips are matched to tracks by name. With two tracks called Bass no match is certain, so
    // the track stays unset and the name is kept as the channel.
    EXPECT_FALSE (twice.project->devices[0].track);
    EXPECT_EQ (twice.project->devices[0].channel, "Bass");
    // The mixer values depend on the same match, so the first track loses the fader it had as
    // Piano.
    EXPECT_FALSE (twice.project->tracks[0].fader);
}

// A state area laid out as a bank gives the position and number of its parameter values instead of
// an opaque state. The sizes, the counts and the values themselves have to fit together for that.
TEST (SonarPlugins, aVst2StateAreaThatIsAParameterBankGivesItsValues)
{
    // One program of two parameters: 56 + 1 * (2 + 16) * 4 bytes.
    std::vector<std::uint8_t> area (56 + 72, 0);
    const auto put = [&area] (std::size_t at, std::uint32_t value) { std::memcpy (area.data() + at, &value, 4); };
    // The two sizes count differently: the one at 0 leaves out its own four bytes, 128 - 4 = 124,
    // while the one at 28 includes them, 128 - 28 = 100.
    put (0, (std::uint32_t)area.size() - 4);
    put (28, (std::uint32_t)area.size() - 28);
    put (36, 1);
    put (40, 2);
    const float values[2]{0.25f, 1.0f};
    std::memcpy (area.data() + 108, values, 8);
    std::array<std::uint8_t, 16> id{0x02, 0xC9, 0x1A, 0x14};
    auto state = locateSonarPluginState (area.data(), 0, area.size(), id);
    EXPECT_EQ (state.valuesPosition, 108u);
    EXPECT_EQ (state.valueCount, 2u);
    EXPECT_EQ (state.stateSize, 0u);
    const float outside = 1.5f;
    // Overwrites the second value, at 108 + 4. One value above 1 rejects the whole bank: the count
    // becomes 0, not 1.
    std::memcpy (area.data() + 112, &outside, 4);
    state = locateSonarPluginState (area.data(), 0, area.size(), id);
    EXPECT_EQ (state.valueCount, 0u);
}

// An index that names one track block many times reads it once and counts
// the rest, instead of searching the same bytes once per entry.
TEST (SonarFile, repeatedIndexEntriesReadATrackOnce)
{
    const auto written = writeSonarProject (twoTracks());
    const auto parsed = parse (written.bytes);
    ASSERT_TRUE (parsed.project);
    // The index stands at the end of the file and takes 16 bytes plus 14 for each entry, so
    // subtracting it leaves the length of everything before it.
    const auto rootSize = parsed.project->bytes.size() - (16 + 14 * parsed.project->index.size());
    auto bytes = std::vector<std::uint8_t> (written.bytes.begin(), written.bytes.begin() + (std::ptrdiff_t)rootSize);
    std::vector<std::uint8_t> index;
    const std::uint32_t count = 5000;
    // The index size includes its own 16-byte head: 16 + 14 * 5000 = 70016.
    test::sonarwriter::u64 (index, 16 + 14 * (std::uint64_t)count);
    test::sonarwriter::u32 (index, 0x20000000);
    test::sonarwriter::u32 (index, count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // An entry is 4 + 2 + 8 = 14 bytes. The stored position stays valid because the bytes
        // before the index are unchanged.
        test::sonarwriter::u32 (index, 2);
        test::sonarwriter::u16 (index, 0);
        test::sonarwriter::u64 (index, parsed.project->tracks[0].position);
    }
    bytes.insert (bytes.end(), index.begin(), index.end());
    const auto repeated = parse (bytes);
    ASSERT_TRUE (repeated.project) << repeated.error;
    // The new index no longer names Bass, so Piano is the only track left.
    EXPECT_EQ (repeated.project->tracks.size(), 1u);
    EXPECT_EQ (repeated.project->eventLists.size(), 1u);
    EXPECT_EQ (repeated.project->unreadableTrackObjects, count - 1);
}

// Every block cut at its boundaries and one byte past them, every size and
// length raised by one: an error text of the parser or a record, never a
// crash, and the conversion of what parsed never fails.
TEST (SonarFile, damagedFilesFailCleanlyOrParse)
{
    for (const bool single : {false, true})
    {
        auto plan = twoTracks();
        plan.singleBlock = single;
        // Adds an audio clip, a file table and a piece list, so that the damage also reaches those
        // blocks.
        SonarClipPlan audio;
        audio.audio = true;
        audio.seconds = 2;
        plan.tracks[1].clips = {audio};
        plan.audioFiles = {"kick.wav"};
        plan.pieceLists = {{"AC01", {{1, 0, 0, 100}}}};
        const auto written = writeSonarProject (plan);
        std::vector<std::vector<std::uint8_t>> damaged;
        // The size check skips a cut that would not shorten the file, such as one at its very end.
        for (const auto boundary : written.boundaries)
            for (const auto cut : {boundary, boundary + 1})
                if (cut < written.bytes.size())
                    damaged.emplace_back (written.bytes.begin(), written.bytes.begin() + (std::ptrdiff_t)cut);
        for (const auto field : written.sizeFields)
        {
            auto bytes = written.bytes;
            // Raises a single byte, so 255 wraps to 0 without a carry; that is damage as well.
            ++bytes[field];
            damaged.push_back (bytes);
        }
        for (const auto field : written.lengthFields)
        {
            auto bytes = written.bytes;
            ++bytes[field];
            damaged.push_back (bytes);
        }
        // Guards against an empty damage list, with which the loop below would pass without
        // testing anything.
        ASSERT_GT (damaged.size(), 40u);
        // Only a lower bound is checked at the end, because a raised size or length may still
        // leave a file that parses.
        int failed = 0;
        for (const auto& bytes : damaged)
        {
            const auto parsed = parse (bytes);
            if (!parsed.project)
            {
                ++failed;
                EXPECT_TRUE (parsed.error == "not a Cakewalk Sonar project" ||
                             parsed.error == "corrupt Sonar block tree")
                    << parsed.error;
                continue;
            }
            const auto conversion = convertSonarProject (*parsed.project, 1000);
            EXPECT_TRUE (conversion.document);
        }
        // Every cut breaks the frame.
        EXPECT_GE (failed, (int)written.boundaries.size());
    }
}
} // namespace
} // namespace sarnik
