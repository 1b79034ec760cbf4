// MPC 3 projects, gzip JSON written here: the reader's container and header
// checks and its lenient reading of the data, the conversion into scenes,
// clips and notes with its findings, and the whole import through the scan.

#include "Core/Readers/Mpc/Mpc3Conversion.h"

#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Support/MpcFiles.h"
#include "Support/TestSupport.h"
#include "Support/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace sarnik
{
namespace
{
using namespace test;

// Packs the text with gzip exactly as given, so a test can break the header lines or the JSON
// while the container stays whole. parseJsonData adds a valid header first and goes through here
// as well.
Mpc3ProjectRead parseText (const std::string& text)
{
    // The buffer has a name because data() and size() must speak of one object that lives until
    // the reader returns.
    const auto bytes = gzipText (text);
    return parseMpc3Project (bytes.data(), bytes.size());
}

// The step from JSON to the reader's data that the conversion tests start with. An error is
// recorded by EXPECT, since ASSERT cannot be used in a function that returns a value, and empty
// data is returned so that the caller goes on without touching an empty optional.
Mpc3ProjectData parseJsonData (const std::string& json)
{
    auto read = parseText (mpc3ProjectText (json));
    EXPECT_EQ (read.error, "");
    return read.data.value_or (Mpc3ProjectData{});
}

/** The peak resident memory of this process so far, in bytes. */
std::int64_t peakResidentBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so 2048 becomes 2,097,152 bytes. The cast comes before
    // the product, which keeps it in 64 bits where long is narrower.
    return (std::int64_t) usage.ru_maxrss * 1024;
}

/** Builds the project (only its gzip bytes are kept), reads it and says, as an exit
    code, whether it read with that many notes while the peak memory of the whole
    run grew by less than the bound. */
int readWithinPeak (const std::function<std::string()>& json, std::size_t notes, std::int64_t bound,
                    std::int64_t listsTooLong = 0)
{
    // Taken before the JSON is built, so building and compressing the text count towards the bound
    // together with the reading.
    const auto before = peakResidentBytes();
    // The string from json() is a temporary and is freed at the end of this statement. Held in a
    // variable, it would stay in memory while the reader works and raise the peak.
    const auto file = mpc3ProjectFile (json());
    const auto read = parseMpc3Project (file.data(), file.size());
    // A peak does not fall again, so the difference covers the highest moment of all three steps,
    // even if that memory was freed since.
    const auto grown = peakResidentBytes() - before;
    if (! read.data)
        return 1;
    // Notes are counted through sequences, clip lists and clips, to show that a small peak was not
    // reached by dropping notes.
    std::size_t found = 0;
    for (const auto& sequence : read.data->sequences)
        for (const auto& list : sequence.trackClipMaps)
            for (const auto& clip : list)
                found += clip.noteEvents.size();
    if (found != notes)
        return 2;
    // Exit code 4 tells a wrong count of skipped lists from a wrong note count (2), a failed read
    // (1) and a peak at or over the bound (3).
    if (read.data->listsTooLong != listsTooLong)
        return 4;
    // The shift by 20 divides by 1,048,576. The line goes to stderr and has no part in the
    // verdict, which is the exit code alone.
    std::fprintf (stderr, "peak grew by %lld MB\n", (long long) (grown >> 20));
    return grown < bound ? 0 : 3;
}

/** n zeros, comma-separated. */
std::string listOfZeros (std::size_t n)
{
    std::string list;
    // n digits and n - 1 commas need 2n - 1 characters, so one reservation is enough: n = 3 gives
    // "0,0,0", five characters. With n = 0 the list stays empty.
    list.reserve (2 * n);
    for (std::size_t i = 0; i < n; ++i)
        list += i == 0 ? "0" : ",0";
    return list;
}

// The events are comma-separated objects without brackets. The extra text lands beside "sequences"
// inside "data" and so has to bring its own leading comma, as in ,"unused":[0].
std::string oneSequence (const std::string& events, const std::string& extra = {})
{
    // The brackets after the clip close the inner and outer clip list, the value, the entry and
    // the sequences array; the last two braces close "data" and the root, after the extra members.
    return R"({"data":{"version":28,"sequences":[{"key":1,"value":{"name":"S","trackClipMaps":[[)" +
           mpc3Clip ("Keys", events) + "]]}}]" + extra + "}}";
}

std::string attribute (const XmlNode& node, const char* name)
{
    const auto* value = findAttribute (node, name);
    return value != nullptr ? *value : "<none>";
}

// For elements that must be there. A missing one fails the test by name, and the empty static node
// lets nested calls such as child (child (a, "X"), "Y") run on without a null pointer. A found
// node belongs to the tree, which must outlive the reference.
const XmlNode& child (const XmlNode& node, const char* name)
{
    const auto* found = findChild (node, name);
    static const XmlNode none;
    EXPECT_NE (found, nullptr) << name << " in " << node.name;
    return found != nullptr ? *found : none;
}

// One line per finding in the order given, so a comparison also pins the order. A finding without
// a count shows "-", which keeps it apart from a count of 0.
std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string out;
    for (const auto& f : findings)
        out += f.code + "|" + f.detail + "|" + (f.count ? std::to_string (*f.count) : "-") + "\n";
    return out;
}

/** Scene ids, names and per slot the track, clip duration and note times. */
std::string scenesText (const XmlNode& project)
{
    std::string out;
    // Looked up with findChild and not with child, because a project without scenes is a valid
    // result here and gives an empty text.
    const auto* scenes = findChild (project, "Scenes");
    if (scenes == nullptr)
        return out;
    for (const auto& scene : scenes->children)
    {
        out += attribute (scene, "id") + " " + attribute (scene, "name") + ":";
        for (const auto& slot : child (scene, "Lanes").children)
        {
            const auto& clip = child (slot, "Clip");
            out += " " + attribute (slot, "id") + "@" + attribute (slot, "track") + "/" + attribute (clip, "duration") + "[";
            // Each note is written as time, duration, key and velocity with a closing semicolon,
            // so [0,0.25,36,1;] is one note on key 36.
            for (const auto& note : child (clip, "Notes").children)
                out += attribute (note, "time") + "," + attribute (note, "duration") + "," + attribute (note, "key") + "," +
                       attribute (note, "vel") + ";";
            out += "]";
        }
        out += "\n";
    }
    return out;
}

// Goes through the layers from outside to inside: gzip, the five header lines, the JSON syntax,
// then the "data" object. A fault in an outer layer must be told before an inner one is looked at.
TEST (Mpc3ProjectData, containerAndHeaderFaultsGiveTheirTexts)
{
    // Valid and as small as possible, so that in the header cases the header alone can be the
    // reason for the error.
    const std::string json = R"({"data":{}})";
    struct Case
    {
        const char* what;
        std::string text;
        const char* error;
    };
    // Every header line is compared whole and ends in a plain LF, so "ACVS\r" is not "ACVS". With
    // four lines the JSON stands where the fifth is expected. Two "data" members are refused like
    // none, since neither can be preferred.
    const Case cases[] = {
        {"CR before LF", "ACVS\r\n3.4\nSerialisableProjectData\njson\n1\n" + json, "unrecognized header"},
        {"four lines", "ACVS\n3.4\nSerialisableProjectData\njson\n" + json, "unrecognized header"},
        {"wrong kind line", "ACVS\n3.4\nProjectData\njson\n1\n" + json, "unrecognized header"},
        {"wrong format line", "ACVS\n3.4\nSerialisableProjectData\nxml\n1\n" + json, "unrecognized header"},
        {"empty", "", "unrecognized header"},
        {"root array", mpc3ProjectText ("[]"), "data object is missing"},
        {"data string", mpc3ProjectText (R"({"data":"x"})"), "data object is missing"},
        {"root twice data", mpc3ProjectText (R"({"data":{},"data":{}})"), "data object is missing"},
    };
    for (const auto& c : cases)
    {
        const auto read = parseText (c.text);
        EXPECT_EQ (read.error, c.error) << c.what;
        // An error and data exclude each other: a refused file leaves no half-filled result
        // behind.
        EXPECT_FALSE (read.data.has_value()) << c.what;
    }
    // The header is right here and the JSON ends after the colon. The parser's own words follow
    // the prefix and are not pinned; rfind from position 0 can only match at the start, which
    // makes it a test of the prefix.
    const auto broken = parseText (mpc3ProjectText ("{\"data\":"));
    EXPECT_EQ (broken.error.rfind ("JSON: ", 0), 0u) << broken.error;
    // Handed over as it is, without gzipText, so the container itself is what fails.
    const std::string notGzip = "plain";
    EXPECT_EQ (parseMpc3Project (notGzip.data(), notGzip.size()).error.rfind ("gzip: ", 0), 0u);

    // The same JSON as in the header cases, now accepted. The second argument becomes the version
    // line of the header, which is where applicationVersion comes from.
    const auto ok = parseText (mpc3ProjectText (json, "3.4.0"));
    ASSERT_TRUE (ok.data.has_value()) << ok.error;
    EXPECT_EQ (ok.data->applicationVersion, "3.4.0");
    // No "sequences" array is one unreadable part; no matrix is none.
    EXPECT_EQ (ok.data->unreadableParts, 1);
}

// A peak under the address sanitizer holds its redzones and quarantine.
#if ! SARNIK_ADDRESS_SANITIZER
TEST (Mpc3ProjectDataDeathTest, hugeArraysAndRealNoteCountsReadWithinABoundedPeak)
{
    // This style runs the binary anew for each death test and does not merely fork, so the memory
    // held by tests that ran before is not copied into the process being measured.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // An unused array of 20 million zeros beside one note, some 41 KB of gzip: it once
    // took 3.6 GB, and then 425 MB for its tree. It is checked and left out, counted as one
    // list too long, so that its cost is no more than its text's.
    const auto zeros = [] {
        std::string array = R"(,"unused":[)";
        // 11 characters of prefix, 20,000,000 digits and 19,999,999 commas make 40,000,010, which
        // fits. If the string had to grow, the old and the new buffer would stand side by side and
        // be counted in the peak.
        array.reserve (40000020);
        for (int i = 0; i < 20000000; ++i)
            array += i == 0 ? "0" : ",0";
        // One ordinary note goes with the long array, so the check also shows that the rest of the
        // project is still read when a list is left out.
        return oneSequence (mpc3Note (0, 60, 10, "1"), array + "]");
    };
    // _Exit ends the child with the verdict as its code and skips the cleanup of static objects.
    // The bound is 200 MB, and the last argument expects exactly one list to be skipped. The empty
    // pattern accepts whatever was printed to stderr.
    EXPECT_EXIT (std::_Exit (readWithinPeak (zeros, 1, std::int64_t (200) << 20, 1)), ::testing::ExitedWithCode (0),
                 "");

    // 990,000 notes in one clip, each event with the members the MPC 3 writes: 1.9 GB once.
    const auto notes = [] {
        std::string events;
        // 130 bytes are set aside per note, 128,700,000 in all, because a growing string of this
        // size would itself shape the peak that is measured.
        events.reserve (990000 * 130);
        for (int i = 0; i < 990000; ++i)
            events += (i == 0 ? "" : ",") + mpc3Note (i * 24, 36 + i % 48, 20, "0.787", R"(,"probability":100,"ratchet":1)");
        return oneSequence (events);
    };
    // 900 MB is the bound. The default of 0 skipped lists also demands that 990,000 events still
    // count as a list short enough to read.
    EXPECT_EXIT (std::_Exit (readWithinPeak (notes, 990000, std::int64_t (900) << 20)), ::testing::ExitedWithCode (0), "");
}
#endif

// One project full of members of the wrong kind. Each is treated as if it were not there, and only
// certain containers add to unreadableParts; the expectations below go through the JSON from its
// start to its end.
TEST (Mpc3ProjectData, insideTheDataWrongKindsCountAsAbsent)
{
    const auto data = parseJsonData (
        R"({"data":{"version":28.0,"masterTempo":"fast","sequences":[)"
        R"({"key":1,"value":{"name":"A","lengthPulses":null,"trackClipMaps":[[)" +
        mpc3Clip ("Drums", mpc3Note (0, 36, 10, "1") + R"(,{"time":5,"note":{},"audio":{}},7)") +
        R"(,{"key":"x"}]]}},{"key":2}],)"
        R"("sharedClipMatrixData":[[],{"name":"B","optionalTempo":95,"clips":[]},5],)"
        R"("tracks":[{"name":"Drums","sharedClipMap":{"a":1}},{"program":{"type":5,"padNoteMap":{"noteForPad":{"value1":38}},)"
        R"("drum":{"instruments":[{"lowNote":0,"layersv":[],"layers":{"value0":{"sampleFile":"kick.wav"}}},)"
        R"({"layers":{"value0":{"sampleFile":"a.wav"},"value1":{"sampleFile":""},"value2":{"sampleFile":"b.wav"}}}]}}},)"
        R"({"name":"Bass","arrangementClipMap":[]}],)"
        R"("songs":[{"items":[]},{"items":[1]},3],"samples":[{"path":""},{"path":7},{"path":"s.wav"}]}})");
    // 28.0 is a real number and the version has to be an integer, so it is absent. The tempo given
    // as a string and the switch that was not written end the same way.
    EXPECT_FALSE (data.version.has_value());
    EXPECT_FALSE (data.masterTempo.has_value());
    EXPECT_FALSE (data.masterTempoEnabled.has_value());
    // The second sequence has a key but no "value". It stays in the list, so that later sequences
    // keep their places, and is counted as unreadable.
    ASSERT_EQ (data.sequences.size(), 2u);
    const auto& first = data.sequences[0];
    EXPECT_EQ (first.name, "A");
    // Presence and value are kept apart: "lengthPulses" was written, but null is no number. With
    // the flag alone a length that cannot be read differs from one that was never given.
    EXPECT_TRUE (first.hasLengthPulses);
    EXPECT_FALSE (first.lengthPulses.has_value());
    ASSERT_EQ (first.trackClipMaps.size(), 1u);
    // The list held two entries, and the one with nothing but a key is not kept as an empty clip.
    ASSERT_EQ (first.trackClipMaps[0].size(), 1u);
    const auto& clip = first.trackClipMaps[0][0];
    // Both "note" and "audio", and a bare number, are events of no kind.
    EXPECT_EQ (clip.noteEvents.size(), 1u);
    EXPECT_EQ (clip.unclassifiedEvents, 2);
    // The event with both "note" and "audio" went to the unclassified ones and must not be counted
    // here a second time.
    EXPECT_EQ (clip.audioEvents, 0);
    EXPECT_EQ (data.sequences[1].key, std::optional<std::int64_t> (2));
    // The clip without a usable value, sequence 2 without "value" and the row 5.
    EXPECT_EQ (data.unreadableParts, 3);
    // An array and an object are both accepted as rows; the bare 5 between them and the end is
    // dropped.
    ASSERT_EQ (data.matrixRows.size(), 2u);
    EXPECT_EQ (data.matrixRows[1].name, "B");
    // Whole numbers are welcome where a real number is expected, unlike the other way round with
    // the version.
    EXPECT_EQ (data.matrixRows[1].optionalTempo, std::optional<double> (95));
    // The track without a name leaves no gap, so "Bass", third in the file, is second here. A
    // position in this list is therefore no position in "tracks".
    EXPECT_EQ (data.trackNames, (std::vector<std::string>{"Drums", "Bass"}));
    // Two tracks carry a clip map, one filled and one empty, and one track is counted.
    EXPECT_EQ (data.tracksWithArrangement, 1);
    // The empty item list and the bare 3 do not count. What the item is does not matter, since a
    // plain 1 is enough.
    EXPECT_EQ (data.songsWithItems, 1);
    // A path of the wrong kind is left out, while an empty string is a string and stays.
    EXPECT_EQ (data.samplePaths, (std::optional<std::vector<std::string>> ({"", "s.wav"})));
    ASSERT_EQ (data.drumPrograms.size(), 1u);
    const auto& program = data.drumPrograms[0];
    // The program sits in the track without a name. It is kept all the same, with an empty track
    // name.
    EXPECT_EQ (program.trackName, "");
    EXPECT_EQ (program.programType, std::optional<std::int64_t> (5));
    // The number in "value1" is the place in the list. Place 0 was not written and is filled with
    // an empty value, so that the index remains the pad.
    EXPECT_EQ (program.padNotes, (std::vector<std::optional<std::int64_t>>{std::nullopt, 38}));
    ASSERT_EQ (program.instruments.size(), 2u);
    // An empty "layersv" still wins over "layers".
    EXPECT_TRUE (program.instruments[0].sampleFiles.empty());
    // The layer with an empty file name is skipped, and the other two keep their order.
    EXPECT_EQ (program.instruments[1].sampleFiles, (std::vector<std::string>{"a.wav", "b.wav"}));

    // No "samples" member and an empty array are different answers: the first leaves the optional
    // empty, the second holds a list of no paths.
    EXPECT_FALSE (parseJsonData (R"({"data":{}})").samplePaths.has_value());
    EXPECT_TRUE (parseJsonData (R"({"data":{"samples":[]}})").samplePaths.has_value());
}

// Two ways to the same letter. The JSON escape is plain Unicode and comes out as UTF-8, bytes C3
// A9. The header has the lone byte E9, which is not valid UTF-8 but is that letter in
// Windows-1252, and must come out as the same two bytes.
TEST (Mpc3ProjectData, namesOutsideUtf8AreReadAsWindows1252)
{
    const auto data = parseJsonData (R"({"data":{"tracks":[{"name":"Caf\u00e9"}]}})");
    ASSERT_EQ (data.trackNames.size(), 1u);
    EXPECT_EQ (data.trackNames[0], "Caf\xC3\xA9");
    const auto header = parseText (mpc3ProjectText (R"({"data":{}})", "3.4 \xE9"));
    ASSERT_TRUE (header.data.has_value());
    EXPECT_EQ (header.data->applicationVersion, "3.4 \xC3\xA9");
}

// Takes one full project through reader and conversion and compares the whole outcome as text, so
// that a slot, a note or a finding too many shows as well as one too few.
TEST (Mpc3Conversion, theBandProjectGivesScenesNotesAndFindings)
{
    const auto output = convertMpc3Project (parseJsonData (mpc3BandJson()));
    ASSERT_TRUE (output.document.has_value());
    const auto& project = *output.document;
    EXPECT_EQ (attribute (project, "version"), "1.0");
    EXPECT_EQ (attribute (child (project, "Application"), "version"), "3.4.0");
    const auto& transport = child (project, "Transport");
    // The sequences have 120 and 90 BPM without a common tempo. The first scene gives the
    // transport its tempo, and the difference is told in the first finding.
    EXPECT_EQ (attribute (child (transport, "Tempo"), "value"), "120");
    EXPECT_EQ (attribute (child (transport, "TimeSignature"), "denominator"), "4");
    const auto& structure = child (project, "Structure");
    ASSERT_EQ (structure.children.size(), 2u);
    EXPECT_EQ (attribute (structure.children[0], "name"), "Drums");
    EXPECT_EQ (attribute (structure.children[1], "id"), "mpc3_track_1");
    EXPECT_EQ (attribute (structure.children[1], "contentType"), "notes");

    // Times are in quarter notes. The end of a slot's id is the track's index and not its place in
    // the scene, so Chorus, which has just the second track, starts with mpc3_scene_2_1. The
    // matrix row follows the sequences and its clip has no duration.
    EXPECT_EQ (scenesText (project),
               "mpc3_scene_1 Verse: mpc3_scene_1_0@mpc3_track_0/8[0,0.25,36,1;0.5,0.25,38,0.5;]"
               " mpc3_scene_1_1@mpc3_track_1/8[0,1,40,0.75;]\n"
               "mpc3_scene_2 Chorus: mpc3_scene_2_1@mpc3_track_1/4[0,1,40,0.75;]\n"
               "mpc3_row_0 Matrix Fill: mpc3_row_0_0@mpc3_track_0/<none>[0,0.125,42,1;]\n");
    // Tempos stand in the order of their text, which puts "120 BPM" before "90 BPM". The count of
    // each line repeats the number in its detail.
    EXPECT_EQ (findingsText (output.findings), "mpc_tempo_je_sequenz|120 BPM, 90 BPM|2\n"
                                               "mpc3_noten_stumm|2 Noten|2\n"
                                               "mpc3_notenspiel_nicht_gelesen|2 Noten|2\n"
                                               "mpc3_clip_ausschnitt_nicht_gelesen|1 Noten ausserhalb des Fensters|1\n"
                                               "mpc3_automation_nicht_gelesen|1 Automationspunkte|1\n"
                                               "mpc3_audio_nicht_gelesen|1 Audio-Ereignisse|1\n"
                                               "mpc3_songs_nicht_gelesen|1 Songs|1\n"
                                               "mpc3_arrangement_nicht_gelesen|1 Spuren|1\n");
}

// The key and the extra are pieces of JSON that must end in a comma, such as "key":3, and either
// may be empty. An empty key gives a sequence without a number.
std::string sequenceJson (const char* key, const char* extra, const std::string& notes)
{
    return std::string (R"({)") + key + R"("value":{"name":"S",)" + extra + R"("trackClipMaps":[[)" +
           mpc3Clip ("T", notes) + "]]}}";
}

// Each case builds a project of small sequences or rows and compares three short texts: the
// scenes, the transport and all findings.
TEST (Mpc3Conversion, sequencesScenesAndTransport)
{
    // 960 pulses are one quarter note, the unit behind all lengths expected below.
    const auto note = mpc3Note (0, 60, 960, "1");
    // Two bars of four beats at 960 pulses are 7680 pulses, or 8 quarter notes. The case with
    // lengthPulses 7000 contradicts this sum, so neither length is believed and the scene has
    // none.
    const std::string four = R"("lengthBars":2,"timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":4,"beatLength":960,"barStart":0}]},)";
    struct Case
    {
        const char* what;
        std::string data;
        // Scene ids separated by blanks; a matrix row adds ":" and its name, and a known clip
        // duration adds "/" and its value. A sequence without a usable key, or with one already
        // taken, gets "x" and its place in the sorted order: keys 3, none and 1 end in
        // mpc3_scene_x3.
        const char* scenes;
        // Tempo and metre written one after the other, either of which may be absent. A valid
        // master tempo wins over the sequences. If its switch is missing, not even a sequence's
        // own enabled 90 BPM is taken, and a first scene without tempo leaves the transport
        // without one.
        const char* transport;
        // The complete findings, so an empty text asserts that nothing was reported.
        const char* findings;
    };
    // The head is again a piece of JSON with a closing comma. The sequences are joined here, and
    // the rows come as a whole array, empty unless a case gives them.
    const auto project = [] (const std::string& head, const std::vector<std::string>& sequences,
                             const std::string& rows = "[]")
    {
        std::string list;
        for (const auto& s : sequences)
            list += (list.empty() ? "" : ",") + s;
        return R"({"data":{"version":28,"samples":[],)" + head + R"("tracks":[{"name":"T"}],"sequences":[)" + list +
               R"(],"sharedClipMatrixData":)" + rows + "}}";
    };
    // A beat length of 1000 still gives a length, 3 x 1000 / 960 = 3.125, but fits no denominator,
    // so the metre is left out. A metre change is reported although the bar that counts is
    // measured by the first metre. Row ids count from 0 and row names from 1: the unnamed third
    // row is mpc3_row_2 and "Matrix 3", because the empty second row keeps its number.
    const Case cases[] = {
        {"keys 3, none, 1",
         project (R"("masterTempoEnabled":false,)",
                  {sequenceJson (R"("key":3,)", "", note), sequenceJson ("", "", note),
                   sequenceJson (R"("key":1,)", "", note)}),
         "mpc3_scene_1 mpc3_scene_3 mpc3_scene_x3", "", "mpc_sequenzlaenge_unbekannt|3 Sequenzen|3\n"},
        {"a key twice",
         project (R"("masterTempoEnabled":false,)",
                  {sequenceJson (R"("key":5,)", "", note), sequenceJson (R"("key":5,)", "", note)}),
         "mpc3_scene_5 mpc3_scene_x2", "", "mpc_sequenzlaenge_unbekannt|2 Sequenzen|2\n"},
        {"length from bars",
         project (R"("masterTempoEnabled":false,)", {sequenceJson (R"("key":1,)", four.c_str(), note)}),
         "mpc3_scene_1/8", "4/4", ""},
        {"length pulses disagree",
         project (R"("masterTempoEnabled":false,)",
                  {sequenceJson (R"("key":1,)", (four + R"("lengthPulses":7000,)").c_str(), note)}),
         "mpc3_scene_1", "4/4", "mpc_sequenzlaenge_unbekannt|1 Sequenzen|1\n"},
        {"beat length without denominator",
         project (
             R"("masterTempoEnabled":false,)",
             {sequenceJson (
                 R"("key":1,)",
                 R"("lengthBars":1,"timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":3,"beatLength":1000,"barStart":0}]},)",
                 note)}),
         "mpc3_scene_1/3.125", "", ""},
        {"a metre change",
         project (
             R"("masterTempoEnabled":false,)",
             {sequenceJson (
                 R"("key":1,)",
                 R"("lengthBars":1,"timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":4,"beatLength":960,"barStart":0},{"beatsPerBar":3,"beatLength":960,"barStart":1}]},)",
                 note)}),
         "mpc3_scene_1/4", "4/4", "mpc_taktartwechsel_nicht_gelesen|1 Sequenzen|1\n"},
        {"master tempo 0", project (R"("masterTempoEnabled":true,"masterTempo":0,)", {}), "", "",
         "mpc_mastertempo_unbekannt|Wert 0|1\n"},
        {"master tempo switch missing",
         project (R"("masterTempo":140,)", {sequenceJson (R"("key":1,)", R"("bpm":90,"tempoEnable":true,)", note)}),
         "mpc3_scene_1", "", "mpc_mastertempo_unbekannt|Schalter fehlt|1\nmpc_sequenzlaenge_unbekannt|1 Sequenzen|1\n"},
        {"master tempo on",
         project (R"("masterTempoEnabled":true,"masterTempo":140,)",
                  {sequenceJson (R"("key":1,)", R"("bpm":90,"tempoEnable":true,)", note)}),
         "mpc3_scene_1", "140", "mpc_sequenzlaenge_unbekannt|1 Sequenzen|1\n"},
        {"first scene has no tempo",
         project (R"("masterTempoEnabled":false,)",
                  {sequenceJson (R"("key":1,)", R"("bpm":90,"tempoEnable":false,)", note),
                   sequenceJson (R"("key":2,)", R"("bpm":100,"tempoEnable":true,)", note)}),
         "mpc3_scene_1 mpc3_scene_2", "",
         "mpc_tempo_je_sequenz|100 BPM, ? BPM|2\nmpc_sequenzlaenge_unbekannt|2 Sequenzen|2\n"},
        {"matrix rows and a row tempo",
         project (R"("masterTempoEnabled":false,)", {},
                  "[{\"name\":\"Verse\",\"clips\":[" +
                      mpc3Clip ("T", note, R"("loop":false,"startPulses":0,"endPulses":960,)") +
                      R"(]},{"optionalTempo":80,"clips":[]},[)" +
                      mpc3Clip ("T", note, R"("loop":true,"loopStartPulses":0,"loopEndPulses":960,)") + "]]"),
         "mpc3_row_0:Matrix Verse mpc3_row_2:Matrix 3", "", "mpc_tempo_je_sequenz|80 BPM|0\n"},
        {"a sequence without notes and two clip lists",
         project (R"("masterTempoEnabled":false,)", {R"({"key":1,"value":{"trackClipMaps":[[],[]]}})"}), "", "",
         "mpc3_matrix_unbekannt|1 Teile|1\nmpc_sequenzen_ohne_inhalt|1 Sequenzen|1\n"},
        // A list one longer than is read, beside one just as long as is read, and the sequence after them.
        {"a list too long",
         project (R"("masterTempoEnabled":false,"unused":[)" + listOfZeros (mpc3ListItemsLimit + 1) + R"(],"kept":[)" +
                      listOfZeros (mpc3ListItemsLimit) + "],",
                  {sequenceJson (R"("key":1,)", four.c_str(), note)}),
         "mpc3_scene_1/8", "4/4", "mpc3_liste_zu_lang|1 Listen|1\n"},
    };
    for (const auto& c : cases)
    {
        const auto output = convertMpc3Project (parseJsonData (c.data));
        ASSERT_TRUE (output.document.has_value()) << c.what;
        std::string scenes;
        // Cases without any scene have no "Scenes" element at all, and the text stays empty.
        if (const auto* list = findChild (*output.document, "Scenes"))
            for (const auto& scene : list->children)
            {
                scenes += (scenes.empty() ? "" : " ") + attribute (scene, "id");
                // Rows alone show their names, since theirs may be made up from the position,
                // while every sequence built here is called S.
                if (attribute (scene, "id").rfind ("mpc3_row_", 0) == 0)
                    scenes += ":" + attribute (scene, "name");
                // Looks at the first slot, which is enough with the single track of these
                // projects.
                const auto& clip = child (child (child (scene, "Lanes"), "ClipSlot"), "Clip");
                if (findAttribute (clip, "duration") != nullptr)
                    scenes += "/" + attribute (clip, "duration");
            }
        std::string transport;
        const auto& t = child (*output.document, "Transport");
        if (const auto* tempo = findChild (t, "Tempo"))
            transport += attribute (*tempo, "value");
        // Asked for separately from the tempo, because the conversion may know either one without
        // the other.
        if (const auto* metre = findChild (t, "TimeSignature"))
            transport += attribute (*metre, "numerator") + "/" + attribute (*metre, "denominator");
        EXPECT_EQ (scenes, c.scenes) << c.what;
        EXPECT_EQ (transport, c.transport) << c.what;
        EXPECT_EQ (findingsText (output.findings), c.findings) << c.what;
    }
}

// Calls the clip conversion directly, one clip at a time, and compares the notes kept with one
// counter. Together they show that a note is either kept or accounted for.
TEST (Mpc3Conversion, notesThatAreLeftOutAreCounted)
{
    struct Case
    {
        const char* what;
        std::string tracks;
        std::string clip;
        // Chooses how the clip's bounds are taken. A matrix clip plays its window, while a
        // sequence clip keeps a note at 5000 although endPulses is 960.
        bool matrix;
        const char* kept;
        // A pointer to the member that has to change, so one loop can check a different counter in
        // each case.
        std::int64_t Mpc3ConversionCounters::*counter;
        std::int64_t count;
    };
    const auto note = [] (int time, int key, int length, const char* velocity, const char* extra = "")
    { return mpc3Note (time, key, length, velocity, extra); };
    // A looped window from 0 up to but not including 3840: the note at 3839 is kept and the one at
    // 3840 is outside.
    const std::string loop = R"("loop":true,"loopStartPulses":0,"loopEndPulses":3840,)";
    // A clip finds its track by exact name, so "t" does not match "T" and two tracks called T
    // leave it undecided; either way its notes count as unreadable. Keys end at 127, and velocity
    // and length must be above 0. Muting is checked before the window, so a muted note at 9000
    // counts as muted. Probability 50 or ratchet 2 keeps the note and merely reports the play.
    const Case cases[] = {
        {"two tracks of that name", R"([{"name":"T"},{"name":"T"}])", mpc3Clip ("T", note (0, 60, 10, "1")), false, "",
         &Mpc3ConversionCounters::unreadableNotes, 1},
        {"no track of that name", R"([{"name":"t"}])", mpc3Clip ("T", note (0, 60, 10, "1")), false, "",
         &Mpc3ConversionCounters::unreadableNotes, 1},
        {"window end exclusive", R"([{"name":"T"}])", mpc3Clip ("T", note (3839, 60, 10, "1") + "," + note (3840, 61, 10, "1"), loop),
         true, "3839:60", &Mpc3ConversionCounters::notesOutsideWindow, 1},
        {"matrix clip without loop", R"([{"name":"T"}])",
         mpc3Clip ("T", note (0, 60, 10, "1"), R"("startPulses":0,"endPulses":960,)"), true, "",
         &Mpc3ConversionCounters::unreadableNotes, 1},
        {"empty window", R"([{"name":"T"}])", mpc3Clip ("T", note (0, 60, 10, "1"), R"("loop":false,"startPulses":5,"endPulses":5,)"),
         true, "", &Mpc3ConversionCounters::notesOutsideWindow, 1},
        {"sequence clip ignores its bounds", R"([{"name":"T"}])",
         mpc3Clip ("T", note (5000, 60, 10, "1"), R"("startPulses":0,"endPulses":960,)"), false, "5000:60",
         &Mpc3ConversionCounters::notesOutsideWindow, 0},
        {"velocity 0, key 128, length 0", R"([{"name":"T"}])",
         mpc3Clip ("T", note (0, 60, 10, "0") + "," + note (0, 128, 10, "1") + "," + note (0, 60, 0, "1") + "," +
                            note (0, 62, 10, "1.0")),
         false, "0:62", &Mpc3ConversionCounters::unreadableNotes, 3},
        {"probability 50 and ratchet 2", R"([{"name":"T"}])",
         mpc3Clip ("T", note (0, 60, 10, "1", R"(,"probability":50)") + "," + note (1, 61, 10, "1", R"(,"ratchet":2)") +
                            "," + note (2, 62, 10, "1", R"(,"probability":100,"ratchet":1)")),
         false, "0:60 1:61 2:62", &Mpc3ConversionCounters::notePlayNotRead, 2},
        {"muted outside the window counts as muted", R"([{"name":"T"}])",
         mpc3Clip ("T", R"({"time":9000,"muted":true,"note":{"note":60,"length":10,"velocity":1}})", loop), true, "",
         &Mpc3ConversionCounters::mutedNotes, 1},
    };
    for (const auto& c : cases)
    {
        // The clip is always read from a matrix row, also for the sequence cases, because the kind
        // is passed to the conversion separately.
        auto data = parseJsonData (R"({"data":{"sharedClipMatrixData":[[)" + c.clip + "]]}}");
        ASSERT_EQ (data.matrixRows.size(), 1u) << c.what;
        // The table points to these names, so they need a variable that outlives it.
        const auto names = parseJsonData (R"({"data":{"tracks":)" + c.tracks + "}}").trackNames;
        Mpc3TrackTable tracks;
        tracks.trackNames = &names;
        Mpc3ConversionCounters counters;
        std::vector<Mpc3Lane> lanes;
        convertMpc3Clip (data.matrixRows[0].clips[0], c.matrix ? Mpc3ClipKind::matrix : Mpc3ClipKind::sequence, tracks,
                         lanes, counters);
        std::string kept;
        for (const auto& lane : lanes)
            for (const auto& n : lane.notes)
                kept += (kept.empty() ? "" : " ") + std::to_string (n.time) + ":" + std::to_string (n.key);
        EXPECT_EQ (kept, c.kept) << c.what;
        // The member pointer comes out of the case first and is then applied to the counters.
        EXPECT_EQ (counters.*c.counter, c.count) << c.what;
        // A track enters the table with its first kept note, so a clip that loses all its notes
        // must leave no track behind.
        EXPECT_EQ (tracks.trackKeys.size(), lanes.empty() ? 0u : 1u) << c.what;
    }
}

// The clips run A, B, A, B, and the first has nothing but a muted note. That makes the order of
// the tracks differ from the order of their names.
TEST (Mpc3Conversion, clipsOfOneKeyShareALaneAndTracksAppearWithTheirFirstNotes)
{
    const std::vector<std::string> names{"A", "B"};
    Mpc3TrackTable tracks;
    tracks.trackNames = &names;
    Mpc3ConversionCounters counters;
    std::vector<Mpc3Lane> lanes;
    const auto data = parseJsonData (
        R"({"data":{"sharedClipMatrixData":[[)" +
        mpc3Clip ("A", R"({"time":0,"muted":true,"note":{"note":1,"length":1,"velocity":1}})") + "," +
        mpc3Clip ("B", mpc3Note (0, 2, 1, "1")) + "," + mpc3Clip ("A", mpc3Note (0, 3, 1, "1")) + "," +
        mpc3Clip ("B", mpc3Note (5, 4, 1, "1")) + "]]}}");
    // Tracks, lanes and counters are shared by all four calls, which is how notes of separate
    // clips come together.
    for (const auto& clip : data.matrixRows.at (0).clips)
        convertMpc3Clip (clip, Mpc3ClipKind::sequence, tracks, lanes, counters);
    // A's muted note gave it no place, so B comes first and A follows with its second clip.
    EXPECT_EQ (tracks.trackKeys, (std::vector<std::string>{"B", "A"}));
    ASSERT_EQ (lanes.size(), 2u);
    // Index 0 is B: lanes count in the table of tracks used, not in the list of names, where B is
    // second.
    EXPECT_EQ (lanes[0].trackIndex, 0);
    ASSERT_EQ (lanes[0].notes.size(), 2u);
    // Key 4 comes from the fourth clip. It joined the lane the second clip had opened and did not
    // start a third.
    EXPECT_EQ (lanes[0].notes[1].key, 4);
    EXPECT_EQ (lanes[1].trackIndex, 1);
    EXPECT_EQ (counters.mutedNotes, 1);
}

// The same project as in the conversion test, now as a file on disk, to show that the scan picks
// the MPC 3 reader and that the result survives the way into the imported project.
TEST (Mpc3Import, aProjectGivesItsScenesNotesAndFindings)
{
    TempFolder temp;
    const auto file = temp.file ("Beat.xpj");
    const auto bytes = mpc3ProjectFile (mpc3BandJson());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto read = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (read.error, juce::String());
    const auto& p = read.project;
    EXPECT_EQ (p.sourceFormat, "mpc");
    EXPECT_EQ (p.tempo, std::optional<std::string> ("120"));
    ASSERT_EQ (p.tracks.size(), 2u);
    EXPECT_EQ (p.tracks[1].name, std::optional<std::string> ("Bass"));
    // Two sequences and one matrix row, with the row at the end.
    ASSERT_EQ (p.scenes.size(), 3u);
    EXPECT_EQ (p.scenes[2].name, std::optional<std::string> ("Matrix Fill"));
    std::size_t notes = 0;
    for (const auto& clip : p.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    // Two drum notes and one bass note in Verse, one in Chorus and one in the row make 5. Muted
    // notes and those outside the window are gone.
    EXPECT_EQ (notes, 5u);
    // Findings arrive as JSON text here. The start is enough to show their form and order, since
    // the full list is compared in the conversion test.
    EXPECT_EQ (p.importFindings.rfind (R"([{"code":"mpc_tempo_je_sequenz","detail":"120 BPM, 90 BPM","count":2},)", 0), 0u)
        << p.importFindings;
}

// Cuts a good file at many places and expects the same text and no tracks from each, whichever
// layer the cut hits.
TEST (Mpc3Import, damagedFilesNeverCrash)
{
    TempFolder temp;
    const auto file = temp.file ("Cut.xpj");
    const auto whole = mpc3ProjectFile (mpc3BandJson());
    const auto text = mpc3ProjectText (mpc3BandJson());
    const std::string damaged = "MPC file not readable: the MPC 3 project is damaged or saved in a form Sarnik does not know";
    // Every cut of the gzip stream, and the unpacked text cut at every header line and inside the JSON.
    std::vector<std::string> files;
    // Starts at two bytes, the shortest piece that still holds the gzip mark, and stops one byte
    // short of the whole file.
    for (std::size_t size = 2; size < whole.size(); ++size)
        files.push_back (whole.substr (0, size));
    // These are whole gzip streams around a shortened text, so the fault lies in the header or the
    // JSON. The first 64 bytes are cut one by one, from the empty text on, and the rest in steps
    // of 97 to keep the number of files down.
    for (std::size_t at = 0; at < text.size(); at += (at < 64 ? 1 : 97))
        files.push_back (gzipText (text.substr (0, at)));
    for (const auto& bytes : files)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        const auto read = scanProjectFile (file, nullptr, nullptr, {});
        // The size of the piece is printed with a failure, to find the cut that caused it.
        EXPECT_EQ (read.error.toStdString(), damaged) << bytes.size();
        EXPECT_TRUE (read.project.tracks.empty());
    }
    // A wrong JSON kind inside the data is no failure: the reading goes on.
    const auto lenient = mpc3ProjectFile (R"({"data":{"sequences":7,"tracks":{},"samples":"x"}})");
    ASSERT_TRUE (file.replaceWithData (lenient.data(), lenient.size()));
    const auto read = scanProjectFile (file, nullptr, nullptr, {});
    // Asks for no more than that the file is not called damaged. Whether a project with nothing
    // usable in it is accepted is left open here.
    EXPECT_NE (read.error.toStdString(), damaged);
}
} // namespace
} // namespace sarnik
