// Names far longer than any real project's, read into a library through the
// readers of a gzip XML, a text and a zip of XML format: each is stored cut
// with a finding, and the read's peak memory stays far below what holding the
// name whole along the import takes.

#include "Core/Readers/Common/ImportPipeline.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Common/ScanLibrary.h"
#include "Core/Readers/Reaper/ReaperTestProjects.h"
#include "Support/MpcFiles.h"
#include "Support/Sanitizers.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sarnik
{
namespace
{
enum class Place
{
    track,
    marker,
    clip
};

/** The name at its place, the others short. */
struct Names
{
    std::string track = "Keys", marker = "Drop", clip = "Riff";

    Names (Place place, const std::string& name)
    {
        (place == Place::track ? track : place == Place::marker ? marker : clip) = name;
    }
};

std::string liveSet (const Names& names)
{
    const std::string master =
        R"(<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo>)"
        R"(<TimeSignature><Manual Value="201"/><AutomationTarget Id="10"/></TimeSignature></Mixer>)"
        R"(</DeviceChain></MasterTrack>)";
    return test::gzipBytes (test::liveSetText (
        R"(<Tracks><MidiTrack Id="5"><TrackGroupId Value="-1"/><Name><EffectiveName Value=")" + names.track +
        R"("/></Name><DeviceChain><MainSequencer><ClipTimeable><ArrangerAutomation><Events>)"
        R"(<MidiClip Time="0"><CurrentStart Value="0"/><CurrentEnd Value="4"/><Disabled Value="false"/>)"
        R"(<Name Value=")" + names.clip + R"("/><Notes><KeyTracks><KeyTrack><Notes>)"
        R"(<MidiNoteEvent Time="0" Duration="1" Velocity="64" IsEnabled="true"/></Notes><MidiKey Value="60"/>)"
        R"(</KeyTrack></KeyTracks></Notes></MidiClip></Events></ArrangerAutomation></ClipTimeable>)"
        R"(</MainSequencer></DeviceChain></MidiTrack></Tracks><Locators><Locators><Locator><Time Value="2"/>)"
        R"(<Name Value=")" + names.marker + R"("/></Locator></Locators></Locators>)" + master));
}

std::string reaperProject (const Names& names)
{
    using namespace reapertest;
    return projectText ("TEMPO 120 4 4\n" + track ("NAME " + names.track + "\n" +
                               midiItem (0, 2, "E 0 90 3c 60\nE 960 80 3c 00\n", "NAME " + names.clip + "\n")) +
                        "MARKER 1 1 " + names.marker + " 0\n");
}

std::string dawProject (const Names& names)
{
    const auto xml = R"(<Project version="1.0"><Application name="Test DAW" version="2.1"/><Transport>)"
                     R"(<Tempo unit="bpm" value="120"/></Transport><Structure><Track id="t1" contentType="notes" name=")" +
                     names.track +
                     R"("/></Structure><Arrangement><Lanes timeUnit="beats"><Lanes track="t1"><Clips>)"
                     R"(<Clip time="0" duration="4" name=")" + names.clip +
                     R"("><Notes><Note time="0" duration="1" key="60" vel="0.5"/></Notes></Clip></Clips></Lanes>)"
                     R"(</Lanes><Markers><Marker time="2" name=")" + names.marker + R"("/></Markers></Arrangement></Project>)";
    return test::ZipWriter().add ("project.xml", xml).bytes();
}

struct Format
{
    const char* fileName;
    std::function<std::string (const Names&)> bytes;
};

const std::vector<Format> formats {
    { "Long.als", liveSet },
    { "Long.rpp", reaperProject },
    { "Long.dawproject", dawProject },
};

const std::vector<std::pair<Place, const char*>> places {
    { Place::track, "SELECT max(length(CAST(name AS BLOB))) FROM tracks" },
    { Place::marker, "SELECT max(length(CAST(name AS BLOB))) FROM markers" },
    { Place::clip, "SELECT max(length(CAST(name AS BLOB))) FROM clips" },
};

/** The resident bytes of the process now, and the most it held since the last reset
    ("VmRSS" and "VmHWM"). */
std::int64_t residentBytes (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf (field, false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue() * 1024;
}

/** Starts the count of the most resident bytes afresh at those held now; false when it could
    not. Written in place: the file cannot be replaced through a temporary file beside it. */
bool resetPeak()
{
    const int file = ::open ("/proc/self/clear_refs", O_WRONLY);
    if (file < 0)
        return false;
    const bool written = ::write (file, "5", 1) == 1;
    ::close (file);
    return written;
}

/** Holds and touches 64 MB more than the bytes for a moment, then frees them. */
void raisePeakAbove (std::int64_t bytes)
{
    bytes += std::int64_t (64) << 20;
    const std::unique_ptr<char[]> held (new char[(std::size_t) bytes]);
    volatile char* page = held.get();
    for (std::int64_t at = 0; at < bytes; at += 4096)
        page[at] = 1;
}

class LongTextsTest : public test::ScanLibraryTest
{
protected:
    /** Reads the file, named as the format's with the prefix, into the library; false when
        it did not go in. */
    bool readOne (const std::string& fileName, const Format& format, const Names& names)
    {
        const auto file = music.file (fileName);
        const auto bytes = format.bytes (names);
        if (! test::writeBytes (file, bytes.data(), bytes.size()))
            return false;
        test::ageFiles (music.folder);
        const auto progress = read();
        EXPECT_EQ (progress.failed, 0) << messages (progress);
        return progress.read == 1;
    }

    /** Reads the music folder, in which one file is new, and checks that the most memory the
        read held beyond what the process held before stays below the bound. */
    void readOneWithinPeak (std::int64_t bound)
    {
        // What the process held before, as earlier tests of a long run leave it, must not count.
        raisePeakAbove (bound);
        test::ageFiles (music.folder);
        ASSERT_TRUE (resetPeak());
        const auto before = residentBytes ("VmRSS:");
        const auto progress = read();
        const auto grown = residentBytes ("VmHWM:") - before;
        EXPECT_EQ (progress.read, 1) << messages (progress);
        EXPECT_LT (grown, bound) << "grew by " << (grown >> 20) << " MB";
    }
};

TEST_F (LongTextsTest, aLongNameOfEveryKindIsStoredCutWithAFinding)
{
    const ImportBudget budget;
    // The limit falls inside a character of two bytes: the cut goes before it.
    std::string name (budget.nameBytes - 1, 'x');
    for (int i = 0; i < 100000; ++i)
        name += "\xc3\xa9";
    for (const auto& format : formats)
        for (const auto& [place, query] : places)
        {
            const auto fileName = std::to_string ((int) place) + format.fileName;
            SCOPED_TRACE (fileName + " " + query);
            ASSERT_TRUE (readOne (fileName, format, Names (place, name)));
            const auto id = projectId (fileName);
            EXPECT_EQ (one (query + std::string (" WHERE project_id = ") + id), std::to_string (budget.nameBytes - 1));
            const auto findings = one ("SELECT import_findings FROM projects WHERE id = " + id);
            EXPECT_NE (findings.find (R"({"code":"text_gekuerzt","detail":")"), std::string::npos) << findings;
            EXPECT_NE (findings.find (R"(name","count":1})"), std::string::npos) << findings;
            ASSERT_TRUE (music.file (fileName).deleteFile());
        }
}

TEST_F (LongTextsTest, shortNamesAreKeptWholeWithoutAFinding)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.fileName);
        ASSERT_TRUE (readOne (format.fileName, format, Names (Place::track, std::string (ImportBudget().nameBytes, 'y'))));
        const auto id = projectId (format.fileName);
        EXPECT_EQ (one ("SELECT max(length(name)) FROM tracks WHERE project_id = " + id),
                   std::to_string (ImportBudget().nameBytes));
        EXPECT_EQ (one ("SELECT import_findings FROM projects WHERE id = " + id).find ("text_gekuerzt"), std::string::npos);
        // Gone before the next read, which ages every file in the folder again.
        ASSERT_TRUE (music.file (format.fileName).deleteFile());
    }
}

// A peak under a sanitizer holds its shadow memory and quarantine.
#if ! SARNIK_ADDRESS_SANITIZER && ! SARNIK_THREAD_SANITIZER
TEST_F (LongTextsTest, aHugeNameIsReadWithinABoundedPeak)
{
    // Held whole, the name was copied along the parse, the conversion, the check, the model
    // and the store: eleven to fifteen times its length at once. Cut, what is left is the
    // file's bytes and the reader's first copies.
    constexpr std::int64_t nameBytes = std::int64_t (48) << 20;
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.fileName);
        {
            const auto bytes = format.bytes (Names (Place::track, std::string ((std::size_t) nameBytes, 'x')));
            ASSERT_TRUE (test::writeBytes (music.file (std::string ("huge") + format.fileName), bytes.data(), bytes.size()));
        }
        readOneWithinPeak (7 * nameBytes);
        EXPECT_EQ (one ("SELECT max(length(name)) FROM tracks WHERE project_id = "
                        + projectId (std::string ("huge") + format.fileName)),
                   std::to_string (ImportBudget().nameBytes));
        ASSERT_TRUE (music.file (std::string ("huge") + format.fileName).deleteFile());
    }
}

TEST_F (LongTextsTest, aHugeMpc3SequenceNameIsStoredCutWithinABoundedPeak)
{
    // A JSON format: the name is a text of the parsed tree, then the scene of the sequence.
    constexpr std::int64_t nameBytes = std::int64_t (48) << 20;
    {
        auto json = test::mpc3BandJson();
        const std::string verse = R"("name":"Verse")";
        json.replace (json.find (verse), verse.size(), R"("name":")" + std::string ((std::size_t) nameBytes, 'x') + "\"");
        test::writeMpc3Project (music.folder, "Beat", json);
    }
    readOneWithinPeak (7 * nameBytes);
    const auto id = projectId ("Beat.xpj");
    EXPECT_EQ (one ("SELECT max(length(name)) FROM scenes WHERE project_id = " + id),
               std::to_string (ImportBudget().nameBytes));
    const auto findings = one ("SELECT import_findings FROM projects WHERE id = " + id);
    EXPECT_NE (findings.find (R"({"code":"text_gekuerzt","detail":"Scene name","count":1})"), std::string::npos)
        << findings;
}
#endif
} // namespace
} // namespace sarnik
