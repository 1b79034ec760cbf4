// The real Cubase projects of the shared fixtures (saved by SX3, 8.5 and 14)
// and a hand-built one through the library update: their tracks, MIDI parts
// and notes against a small walk of the archive's object records that does
// not use the reader, the cut file refused with its text, and a second read
// of the unchanged folder that reads nothing.

#include "Core/Readers/Common/ScanLibrary.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Cubase/CubaseFile.h"
#include "Core/Readers/Cubase/CubaseImport.h"
#include "Core/Readers/Cubase/CubaseTestArchives.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
using namespace cubasetest;

juce::File fixture (const char* name)
{
    return test::fixtureFile ("cubase", name);
}

using test::fixtureMissing;

/** Objects by class in the Arrangement1 archive, found by their class words
    alone: a new-class definition, or a reference to one, followed by a
    length word that fits and is not 0 (a zero word after a class word names
    an event type, not an object). */
std::map<std::string, int> walkObjectClasses (const Bytes& file)
{
    // Joins width bytes from at into one number, highest byte first. It checks no bounds itself;
    // the conditions of the loops below do that for the words they start on.
    const auto be = [&file] (std::size_t at, int width)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | file[at + (std::size_t) i];
        return value;
    };
    // The fourth byte of the file chooses the word size: '2' means 8-byte words, anything else
    // 4-byte ones. The first chunk starts at 8 + w, so at byte 12 or byte 16.
    const std::uint32_t w = file[3] == '2' ? 8 : 4;
    std::size_t p = 8 + w;
    std::string name;
    std::size_t start = 0, size = 0;
    // A chunk is a 4-byte id, a length word of w bytes and the payload, with no padding before the
    // next one. An ARCH chunk carries no name of its own, so name keeps the text of the last ROOT
    // for it.
    while (p + 4 + w <= file.size())
    {
        const std::string id (file.begin() + (long) p, file.begin() + (long) p + 4);
        const auto length = (std::size_t) be (p + 4, (int) w);
        const auto payload = p + 4 + w;
        if (id == "ROOT")
            name = std::string (file.begin() + (long) payload + 4, file.begin() + (long) (payload + 4 + be (payload, 4)));
        // rfind from position 0 compares the beginning of the name alone, so bytes stored after
        // it, such as a closing zero, do not matter. If no chunk matches, size stays 0, the scan
        // below does not run and the map returned is empty.
        if (id == "ARCH" && name.rfind ("Arrangement1", 0) == 0)
        {
            start = payload;
            size = length;
        }
        p = payload + length;
    }
    // A word of all ones opens a new class. One less also names a class, but without an object of
    // its own, so below it is recorded and not counted. The top bit marks a reference to a class
    // named earlier.
    const std::uint64_t ones = w == 8 ? ~0ull : 0xFFFFFFFFull;
    const std::uint64_t top = 1ull << (8 * w - 1);
    std::map<std::uint64_t, std::string> definitions;
    std::map<std::string, int> classes;
    // The scan moves byte by byte and knows nothing of the objects' structure, so it also passes
    // over note data and text. The checks on name length, closing zero and object length keep
    // chance matches out.
    for (std::size_t i = 0; i + w + 4 <= size; ++i)
    {
        const auto word = be (start + i, (int) w);
        // This test has to come before the one for references, because both of these words have
        // their top bit set too.
        if (word == ones || word == ones - 1)
        {
            const auto n = (std::size_t) be (start + i + w, 4);
            // n counts the closing zero of the name. After the name come 2 bytes and the length
            // word: with w = 4 and "MMidiNote", n is 10 and the length word lies at i + 20. The
            // check also keeps the subtraction from size below from wrapping.
            if (n < 2 || n > 64 || i + w + 4 + n + 2 + w > size || file[start + i + w + 4 + n - 1] != 0)
                continue;
            const std::string className (file.begin() + (long) (start + i + w + 4), file.begin() + (long) (start + i + w + 4 + n - 1));
            definitions[i] = className;
            const auto lengthAt = i + w + 4 + n + 2;
            const auto length = be (start + lengthAt, (int) w);
            if (word == ones && length > 0 && length <= size - lengthAt - w)
                ++classes[className];
        }
        else if ((word & top) != 0)
        {
            // Without its top bit the word is the offset of the definition in the archive:
            // 0x80000040 names the class defined at 0x40. Definitions enter the map as the scan
            // passes them, so a reference can name an earlier one only.
            const auto found = definitions.find (word & ~top);
            if (found == definitions.end() || i + 2 * w > size)
                continue;
            const auto length = be (start + i + w, (int) w);
            if (length > 0 && length <= size - i - 2 * w)
                ++classes[found->second];
        }
    }
    return classes;
}

// Adds up the classes that the reader is expected to return as tracks. Audio tracks are among them
// in spite of the function's name; folders are not.
int midiTracks (const std::map<std::string, int>& classes)
{
    int count = 0;
    for (const char* name : { "MMidiTrackEvent", "MInstrumentTrackEvent", "MDrumTrackEvent", "MSamplerTrackEvent",
                              "MAudioTrackEvent" })
        if (const auto found = classes.find (name); found != classes.end())
            count += found->second;
    return count;
}

// A class that does not occur counts as 0, so a test can ask for absent classes as well.
int countOf (const std::map<std::string, int>& classes, const char* name)
{
    const auto found = classes.find (name);
    return found == classes.end() ? 0 : found->second;
}

Bytes load (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

class CubaseFixtureTest : public test::ScanLibraryTest
{
};

// The order matters: the library test takes index 2 as the Cubase 14 project.
constexpr const char* fixtureNames[] = { "Example Project (Cubase SX3).cpr", "Example Project (Cubase 8.5 64-bit).cpr",
                                         "Example Project (Cubase 14).cpr" };

TEST_F (CubaseFixtureTest, theRealProjectsEnterTheLibraryWithWhatTheirObjectRecordsHoldAndAreNotReadAgain)
{
    for (const auto* name : fixtureNames)
        if (fixtureMissing (fixture (name)))
            GTEST_SKIP() << "Cubase fixtures not present";
    for (const auto* name : fixtureNames)
        ASSERT_TRUE (fixture (name).copyFileTo (music.file (name)));
    ASSERT_TRUE (music.file ("Cut").createDirectory());
    ASSERT_TRUE (fixture ("Truncated Project (Version).cpr").copyFileTo (music.file ("Cut/Truncated Project (Version).cpr")));
    // A project built here, with MIDI parts of both note forms and a shared part.
    PartPlan objects { "A", 0, 1920, { { 0, 480, 60, 100, 0 }, { 480, 480, 64, 90, 0 }, { 960, 480, 67, 80, 0 } } };
    PartPlan events { "B", 1920, 1920, { { 0, 240, 48, 100, 1 }, { 240, 240, 50, 100, 1 } }, true };
    // The shared part needs the key of its source, which is known only once the source is written.
    // The probe writes the same first track up to that part, so the key holds for the full project
    // as well.
    ProjectWriter probe;
    probe.arrangement ({ TrackPlan { "MMidiTrackEvent", "Lead", { objects } } });
    PartPlan again { "", 3840, 1920, {} };
    again.sharedKey = probe.partKeys.at (0);
    const auto built = cubaseProject (ProjectWriter().arrangement (
        { TrackPlan { "MMidiTrackEvent", "Lead", { objects, again } }, TrackPlan { "MInstrumentTrackEvent", "Bass", { events } },
          TrackPlan { "MMidiTrackEvent", "Empty", {} } }));
    ASSERT_TRUE (test::writeBytes (music.file ("Built/Song.cpr"), built.data(), built.size()));
    test::ageFiles (music.folder);

    const auto first = read (music.folder);
    // Five files: the three examples, the cut one and the built one. The cut one is the failure.
    EXPECT_EQ (first.found, 5);
    EXPECT_EQ (first.read, 4);
    EXPECT_EQ (first.failed, 1);

    for (const auto* name : fixtureNames)
    {
        const auto bytes = load (fixture (name));
        const auto classes = walkObjectClasses (bytes);
        const auto id = projectId (name);
        ASSERT_FALSE (id.empty()) << name;
        EXPECT_EQ (one ("SELECT source_format FROM projects WHERE id = " + id), "cubase");
        // The walk and the reader see the same tracks; none of them holds a MIDI part.
        const auto parsed = parseCubaseArchive (bytes.data(), bytes.size());
        ASSERT_EQ (parsed.error, "") << name;
        EXPECT_EQ ((int) parsed.archive->tracks.size(), midiTracks (classes)) << name;
        EXPECT_GT (midiTracks (classes), 0) << name;
        EXPECT_EQ (countOf (classes, "MMidiPartEvent"), 0) << name;
        EXPECT_EQ (countOf (classes, "MMidiNote"), 0) << name;
        EXPECT_EQ (countOf (classes, "MMidiPart"), 0) << name;
        // Tracks without clips are left out; so are folders holding only them.
        EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + id), "0") << name;
        EXPECT_EQ (one ("SELECT count(*) FROM clips WHERE project_id = " + id), "0") << name;
        EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + id), "0") << name;
        EXPECT_EQ (one ("SELECT tempo FROM projects WHERE id = " + id), "120") << name;
    }
    const auto fourteen = projectId (fixtureNames[2]);
    EXPECT_EQ (one ("SELECT count(*) FROM channels WHERE project_id = " + fourteen), "2");
    EXPECT_NE (one ("SELECT count(*) FROM project_devices WHERE project_id = " + fourteen), "0");

    // The built project: the walk's note objects and note-on events against the library.
    const auto builtClasses = walkObjectClasses (built);
    // Part events are written for objects, again and events. The note objects are the three of
    // objects; the part named B holds note-on events instead, and the shared part writes no notes
    // again.
    EXPECT_EQ (countOf (builtClasses, "MMidiPartEvent"), 3);
    EXPECT_EQ (countOf (builtClasses, "MMidiNote"), 3);
    const auto song = projectId ("Song.cpr");
    ASSERT_FALSE (song.empty());
    // The track named Empty has no clips and is left out. The 8 notes are 3 for the first part,
    // the same 3 again for its shared copy and 2 for the Bass part.
    EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + song), "2");
    EXPECT_EQ (one ("SELECT count(*) FROM clips WHERE project_id = " + song), "3");
    EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + song), "8");

    const auto again2 = read (music.folder);
    // The four projects read before now count as unchanged; the cut one is in neither number.
    EXPECT_EQ (again2.read, 0);
    EXPECT_EQ (again2.unchanged, 4);
}

TEST (CubaseFixtures, theCutProjectIsRefusedWithItsText)
{
    const auto file = fixture ("Truncated Project (Version).cpr");
    if (fixtureMissing (file))
        GTEST_SKIP() << "Cubase fixtures not present";
    ScanResult result;
    importCubaseProject (result, file, nullptr, nullptr, {});
    EXPECT_EQ (result.error, "Cubase file not readable: file is cut off");
    EXPECT_TRUE (result.project.tracks.empty());

    // A whole project goes through the same call as a contrast, so the refusal above is due to the
    // cut and not to the way the import is called.
    const auto fourteen = fixture ("Example Project (Cubase 14).cpr");
    ScanResult read;
    importCubaseProject (read, fourteen, nullptr, nullptr, {});
    ASSERT_EQ (read.error, juce::String());
    EXPECT_EQ (read.project.applicationName, "Cubase");
    EXPECT_EQ (read.project.applicationVersion, "14.0.30");
    // known is checked apart from the value, because a bar offset of 0 that was read differs from
    // one that was not found.
    EXPECT_TRUE (read.project.barOffset.known);
    EXPECT_EQ (read.project.barOffset.value, 0);
    ASSERT_EQ (read.project.channels.size(), 2u);
    EXPECT_EQ (read.project.channels[0].name, "FX 1-Reverb");
    EXPECT_EQ (read.project.channels[1].role, "master");
    EXPECT_EQ (read.project.devices.size(), 9u);
    EXPECT_EQ (read.project.timeSigNum, "4");
}

} // namespace
} // namespace sarnik
