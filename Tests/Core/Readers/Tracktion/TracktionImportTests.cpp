// Tracktion edits through the whole import and the library read: the search
// for audio files (twin, "Imported", the edit's folder, the project catalog
// and its length test, ambiguity), the failures, and an XML and a binary edit
// stored with their counts, a second read reading nothing.

#include "Core/Readers/Tracktion/TracktionImport.h"

#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Core/Readers/Tracktion/TracktionTestEdits.h"
#include "Support/SideBySideReads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace sarnik
{
namespace
{
using test::TempFolder;
using test::wavFile;
using test::writeText;

// importEdit places this before the track of each edit it writes, so all its clips share one
// constant tempo: at 120 bpm a beat lasts 0.5 s.
const std::string tempo120 = "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/>"
                             "<TIMESIG startBeat=\"0\" numerator=\"4\" denominator=\"4\"/></TEMPOSEQUENCE>";

// The source goes into the attribute unescaped, so it must hold no quote, ampersand or angle
// bracket. A backslash passes as it stands, which the tests for Windows-style paths need.
std::string audioClip (const std::string& source, double start = 0)
{
    return "<AUDIOCLIP start=\"" + std::to_string (start) + "\" length=\"1\" offset=\"0\" source=\"" + source + "\"/>";
}

// Each call overwrites the edit, so a test can import the same path again with other clips after
// changing the files around it. The write is checked with EXPECT because ASSERT cannot be used in
// a function that returns a value. No scan context is passed.
ScanResult importEdit (const juce::File& file, const std::string& clips)
{
    EXPECT_TRUE (writeText (file, "<EDIT appVersion=\"12.1\">" + tempo120 + "<TRACK>" + clips + "</TRACK></EDIT>"));
    ScanResult result;
    importTracktionEdit (result, file, nullptr, nullptr, {});
    return result;
}

// Copies the value in the machine's own byte order, which is least significant byte first on
// little-endian machines.
std::string u32 (std::uint32_t value)
{
    std::string out (4, '\0');
    std::memcpy (out.data(), &value, 4);
    return out;
}

/** A catalog of the project with one wave item at the path and of the length. */
std::string catalogFile (std::uint32_t project, std::uint32_t item, const std::string& path, double seconds)
{
    // The literal holds zero bytes, so its length of 9 is given; without it the string would end
    // after "f". The path gets its own closing zero, and the length in seconds follows as the
    // eight raw bytes of a double.
    std::string record = std::string ("f\0wave\0t\0", 9) + path + std::string (1, '\0');
    std::string length (8, '\0');
    std::memcpy (length.data(), &seconds, 8);
    record += length;
    // The header is 20 bytes, the four letters and four 32-bit numbers, so the record starts at 20
    // and the index right behind it. For "Audio\loop.wav" (14 characters) the record takes 9 + 14
    // + 1 + 8 = 32 bytes and the index starts at 52.
    const auto indexOffset = (std::uint32_t) (20 + record.size());
    // The index is 12 bytes: the number of items, the item's id and the offset 20 of its record.
    // The second offset in the header, indexOffset + 12, is therefore the end of the file. A
    // longer header would have to change both the 20 here and the one above.
    return "TP01" + u32 (project) + u32 (indexOffset) + u32 (indexOffset + 12) + u32 (0) + record + u32 (1) +
           u32 (item) + u32 (20);
}

// Gives the first content's path, or "none" when the clip is absent or has no content, so a failed
// search shows up as a text difference and not as an access out of range.
std::string contentPath (const Project& project, std::size_t clip)
{
    return clip < project.clips.size() && !project.clips[clip].contents.empty()
               ? project.clips[clip].contents[0].filePath
               : std::string ("none");
}

TEST (TracktionImport, audioFilesAreFoundByTheirPassesAndAmbiguityIsKept)
{
    TempFolder folder;
    const auto edit = folder.file ("Song/Song.tracktionedit");
    // All files get the same bytes, so nothing but name and folder can decide between them.
    const auto wav = wavFile (88200, 2, 44100);
    ASSERT_TRUE (writeText (folder.file ("Song/drums.wav"), wav));
    ASSERT_TRUE (writeText (folder.file ("Song/Imported/kick.wav"), wav));
    ASSERT_TRUE (writeText (folder.file ("Song/Sub/kick.wav"), wav));
    ASSERT_TRUE (writeText (folder.file ("Song/A/snare.wav"), wav));
    ASSERT_TRUE (writeText (folder.file ("Song/B/snare.wav"), wav));
    ASSERT_TRUE (writeText (folder.file ("Song/Deep/er/hat.WAV"), wav));
    const auto song = folder.file ("Song").getFullPathName().toStdString();

    // The start times 0 to 4 follow the order of the clips, and the checks below use that order as
    // index. The sources cover a twin with another extension in the named folder, a name found
    // both in "Imported" and in "Sub", a name found twice elsewhere, a match that differs in the
    // extension's letter case, and a name that is nowhere.
    const auto result =
        importEdit (edit, audioClip (song + "/drums.ogg", 0) + audioClip ("/Elsewhere/kick.wav", 1) +
                              audioClip ("/Elsewhere/snare.wav", 2) + audioClip ("/Elsewhere/hat.wav", 3) +
                              audioClip ("/Elsewhere/gone.wav", 4));
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    ASSERT_EQ (project.clips.size(), 5u);
    EXPECT_EQ (contentPath (project, 0), song + "/drums.wav");
    // "Imported" wins over the equal file in "Sub", so two hits on a name are not yet an
    // ambiguity.
    EXPECT_EQ (contentPath (project, 1), song + "/Imported/kick.wav");
    // The two snares rank equally, and the import leaves the clip without content instead of
    // taking one of them.
    EXPECT_EQ (contentPath (project, 2), "none");
    EXPECT_EQ (contentPath (project, 3), song + "/Deep/er/hat.WAV");
    EXPECT_EQ (contentPath (project, 4), "none");
    // gone.wav and snare.wav are reported under different codes: the first has no candidate, the
    // second has two.
    EXPECT_NE (project.importFindings.find ("\"code\":\"tracktion_audio_ohne_tonquelle\",\"detail\":\"1\""),
               std::string::npos);
    EXPECT_NE (project.importFindings.find ("\"code\":\"tracktion_audio_mehrdeutig\",\"detail\":\"1\""),
               std::string::npos);
    // Ambiguous and absent sources both end up among the missing samples, in clip order. The size
    // is asserted first because the next lines index into the list.
    ASSERT_EQ (project.missingSamples.size(), 2u);
    EXPECT_EQ (project.missingSamples[0].fileName, "snare.wav");
    EXPECT_EQ (project.missingSamples[1].fileName, "gone.wav");

    // Five sources, one listing of the edit's folder, taken from the scan's context.
    ScanContext context;
    // A fresh result and the same edit. The import above had no context, so the counter below
    // covers this import alone, and the paths must come out the same with the shared listing.
    ScanResult shared;
    importTracktionEdit (shared, edit, nullptr, nullptr, {}, &context);
    EXPECT_EQ (context.listingsMade(), 1);
    EXPECT_EQ (contentPath (shared.project, 1), song + "/Imported/kick.wav");
    EXPECT_EQ (contentPath (shared.project, 3), song + "/Deep/er/hat.WAV");
}

TEST (TracktionImport, projectItemsAreLookedUpInTheCatalogWithTheirLength)
{
    TempFolder folder;
    // The catalog stores the path with a backslash, and it must still lead to Audio/loop.wav
    // beside it. Its 2.0 seconds match the wave file below, 88200 frames at 44100 per second.
    ASSERT_TRUE (writeText (folder.file ("P/Song.tracktion"), catalogFile (0x123, 0x45, "Audio\\loop.wav", 2.0)));
    ASSERT_TRUE (writeText (folder.file ("P/Audio/loop.wav"), wavFile (88200, 1, 44100)));
    const auto edit = folder.file ("P/Song.tracktionedit");
    // The source reads as project/item in hexadecimal: "123/45" means the ids 0x123 and 0x45
    // written into the catalog.
    const auto found = importEdit (edit, audioClip ("123/45"));
    ASSERT_EQ (found.error, juce::String());
    EXPECT_EQ (contentPath (found.project, 0), folder.file ("P/Audio/loop.wav").getFullPathName().toStdString());

    // 2.0045 seconds lie beyond the 2 ms the catalog's length allows.
    ASSERT_TRUE (writeText (folder.file ("P/Audio/loop.wav"), wavFile (88400, 1, 44100)));
    EXPECT_EQ (contentPath (importEdit (edit, audioClip ("123/45")).project, 0), "none");

    // Two catalogs of one project: the item cannot be told, the name alone is searched.
    ASSERT_TRUE (writeText (folder.file ("P/Audio/loop.wav"), wavFile (88200, 1, 44100)));
    ASSERT_TRUE (writeText (folder.file ("P/Copy.tracktion"), catalogFile (0x123, 0x45, "Other/loop.wav", 2.0)));
    const auto twice = importEdit (edit, audioClip ("123/45"));
    EXPECT_NE (
        twice.project.importFindings.find ("\"code\":\"tracktion_projektdatei_fehlt\",\"detail\":\"1\",\"count\":1"),
        std::string::npos)
        << twice.project.importFindings;
    // loop.wav still lies where the first catalog says and has the right length, yet neither
    // catalog is preferred.
    EXPECT_EQ (contentPath (twice.project, 0), "none");

    // A source of no known form is counted once, never searched, and names no stored choice.
    const auto unknown = importEdit (edit, audioClip ("C:"));
    EXPECT_NE (unknown.project.importFindings.find ("tracktion_audioquelle_unbekannt"), std::string::npos);
    // The unknown form has its own finding, so the source must not be counted a second time as one
    // without audio. It is still listed among the missing samples.
    EXPECT_EQ (unknown.project.importFindings.find ("tracktion_audio_ohne_tonquelle"), std::string::npos);
    ASSERT_EQ (unknown.project.missingSamples.size(), 1u);
    EXPECT_FALSE (unknown.project.missingSamples[0].choiceId);
}

TEST (TracktionImport, sourcesRelativeToTheEditAreFoundFromItsFolder)
{
    TempFolder folder;
    const auto wav = wavFile (44100, 1, 44100);
    ASSERT_TRUE (writeText (folder.file ("P/Audio/loop.wav"), wav));
    ASSERT_TRUE (writeText (folder.file ("Shared/pad.wav"), wav));
    // The clip asks for vox.wav, so this checks that the twin with another extension is also tried
    // for relative paths. The content is wave data under the other name.
    ASSERT_TRUE (writeText (folder.file ("P/Takes/vox.ogg"), wav));
    const auto edit = folder.file ("P/Song.tracktionedit");
    // One source per case: a backslash as separator, a step up out of the edit's folder, a twin,
    // and a bare name that does not exist.
    const auto result = importEdit (edit, audioClip ("Audio\\loop.wav", 0) + audioClip ("../Shared/pad.wav", 1) +
                                              audioClip ("Takes/vox.wav", 2) + audioClip ("gone.wav", 3));
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    ASSERT_EQ (project.clips.size(), 4u);
    EXPECT_EQ (contentPath (project, 0), folder.file ("P/Audio/loop.wav").getFullPathName().toStdString());
    // Outside the edit's folder, so only the relative path itself can find it.
    EXPECT_EQ (contentPath (project, 1), folder.file ("Shared/pad.wav").getFullPathName().toStdString());
    EXPECT_EQ (contentPath (project, 2), folder.file ("P/Takes/vox.ogg").getFullPathName().toStdString());
    EXPECT_EQ (contentPath (project, 3), "none");
    // A bare file name counts as a relative path and not as an unknown form, even when nothing is
    // found for it.
    EXPECT_EQ (project.importFindings.find ("tracktion_audioquelle_unbekannt"), std::string::npos)
        << project.importFindings;
    ASSERT_EQ (project.missingSamples.size(), 1u);
    EXPECT_EQ (project.missingSamples[0].fileName, "gone.wav");
}

TEST (TracktionImport, binaryEditsReadSideBySideHoldWhatTheirTreesTake)
{
    // 100,000 children of four bytes each: 400 KB of file, 11 MB and more of tree, held
    // against the budget while the tree is built. Three at once into a budget that holds two.
    std::string bytes = std::string ("EDIT\0", 5) + tracktiontest::compressed (0) + tracktiontest::compressed (100000);
    // The smallest child with a one-letter name: the name, its zero byte, no properties and no
    // children. The length 4 is given because the literal consists mostly of zero bytes.
    for (int child = 0; child < 100000; ++child)
        bytes += std::string ("a\0\0\0", 4);
    TempFolder folder;
    const auto file = folder.file ("Wide.tracktionedit");
    ASSERT_TRUE (test::writeBytes (file, bytes));

    MemoryBudget budget (std::uint64_t (60) << 20);
    // The check rules out the text that failuresNameTheirStep expects for a damaged binary edit,
    // so a wrongly built input would show here.
    const auto peak = test::readEachSideBySide<ScanResult> (
        budget, "binary Tracktion edits of 100,000 children", 3,
        [&] (ScanResult& result) { importTracktionEdit (result, file, nullptr, nullptr, {}); },
        [] (const ScanResult& result) { EXPECT_FALSE (result.error.contains ("could not be read")) << result.error; });
    // One XmlNode per child is the least the tree can take. A peak below that would mean that the
    // budget was charged for the file's bytes but not for the tree.
    EXPECT_GE (peak, std::uint64_t (100000) * sizeof (XmlNode));
    EXPECT_LE (peak, budget.limit());
    // What the three reads took must be given back in full, or later reads would find a smaller
    // budget.
    EXPECT_EQ (budget.held(), 0u);
}

TEST (TracktionImport, failuresNameTheirStep)
{
    TempFolder folder;
    const auto file = folder.file ("Not.tracktionedit");
    // Well-formed XML, but the root's name differs from EDIT in letter case, so it fails as not
    // being an edit and not as broken text.
    ASSERT_TRUE (writeText (file, "<Edit/>"));
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    EXPECT_EQ (result.error, "Tracktion file not readable: The file is not a Tracktion edit");
    EXPECT_EQ (classifyScanError (result.error), "reader");
    // Behind the magic stands a size byte announcing five magnitude bytes, and none follow. This
    // reaches the binary reader, whose failure has its own text behind the same prefix.
    ASSERT_TRUE (writeText (file, std::string ("EDIT\0\x05", 6)));
    EXPECT_EQ (scanProjectFile (file, nullptr, nullptr, {}).error,
               "Tracktion file not readable: The Tracktion edit could not be read");
}

TEST (TracktionImport, aLibraryReadStoresTextAndBinaryEditsAndASecondReadReadsNothing)
{
    using namespace tracktiontest;
    TempFolder music;
    // Used in both clips of the text edit, which gives 2 x 2 = 4 notes; the binary edit adds 3,
    // for the total of 7 below.
    const std::string notes = "<NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\"/><NOTE p=\"64\" b=\"1\" l=\"1\" v=\"100\"/>";
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EDIT appVersion=\"Waveform 12.1.3\">" + tempo120 +
        "<TRACK name=\"Keys\"><MIDICLIP start=\"0\" length=\"2\" offset=\"0\"><SEQUENCE>" + notes +
        "</SEQUENCE></MIDICLIP><MIDICLIP start=\"2\" length=\"2\" offset=\"0\"><SEQUENCE>" + notes +
        "</SEQUENCE></MIDICLIP></TRACK><FOLDERTRACK name=\"Drums\"><TRACK name=\"Kick\"/></FOLDERTRACK>"
        "<MARKERTRACK><MARKERCLIP start=\"1\" name=\"A\"/><MARKERCLIP start=\"3\" name=\"B\"/></MARKERTRACK>"
        "</EDIT>";
    ASSERT_TRUE (writeText (music.file ("Text/Song.tracktionedit"), xml));

    // Builds a NOTE with typed values: key and velocity as integers, beat and length as doubles.
    // In the XML edit the same attributes are plain text.
    const auto note = [] (const char* key, double beat)
    {
        return Node{"NOTE",
                    {{"p", intValue (std::atoi (key))},
                     {"b", doubleValue (beat)},
                     {"l", doubleValue (0.5)},
                     {"v", intValue (90)}},
                    {}};
    };
    // At 100 bpm a beat lasts 0.6 s, so the clip's start 1.2, its length 2.4 and the marker at 0.6
    // are 2, 4 and 1 beats when taken as seconds. The "mute" value has type 2 and no payload,
    // which the tree reader turns into 1.
    const Node root{
        "EDIT",
        {{"appVersion", textValue ("13.0")}},
        {{"TEMPOSEQUENCE",
          {},
          {{"TEMPO", {{"startBeat", doubleValue (0)}, {"bpm", doubleValue (100)}, {"curve", doubleValue (1)}}, {}},
           {"TIMESIG",
            {{"startBeat", doubleValue (0)}, {"numerator", intValue (3)}, {"denominator", intValue (4)}},
            {}}}},
         {"TRACK",
          {{"name", textValue ("Bass")}, {"mute", value (2, "")}},
          {{"MIDICLIP",
            {{"start", doubleValue (1.2)}, {"length", doubleValue (2.4)}, {"offset", doubleValue (0)}},
            {{"SEQUENCE", {}, {note ("40", 0), note ("43", 1), note ("45", 2)}}}}}},
         {"MARKERTRACK", {}, {{"MARKERCLIP", {{"start", doubleValue (0.6)}, {"name", textValue ("Go")}}, {}}}}}};
    ASSERT_TRUE (writeText (music.file ("Binary/Song.tracktionedit"), binaryEdit (root)));

    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 2) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    // Keys, Drums, Kick and Bass: the folder track counts as a track, the marker tracks do not.
    EXPECT_EQ (first.tracksTotal, 4);
    EXPECT_EQ (first.notesTotal, 7);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM clips"), 3);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM markers"), 3);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'tracktion'"), 2);
    // The binary edit's muted track (a true value) is stored muted.
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM tracks WHERE muted = 1 AND name = 'Bass'"), 1);

    // The same harness keeps its library, so both files must be recognised from what the first
    // read stored.
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 2);
}
} // namespace
} // namespace sarnik

namespace sarnik
{
namespace
{
// A binary edit whose clip names a file with a broken UTF-8 sequence at its end:
// the search for the file's twin read past the name (the sanitized run sees it).
TEST (TracktionImport, aBinaryEditWithABrokenNameIsReadWithoutReadingPastIt)
{
    // The broken name is kept as a stored file. Checking that it exists first tells a wrong tests
    // folder from a failing import.
    const juce::File edit (juce::String (SARNIK_TESTS_DIR) + "/Core/Readers/Tracktion/BrokenTextEdit.tracktionedit");
    ASSERT_TRUE (edit.existsAsFile());
    TempFolder temp;
    // The import searches the edit's folder for audio, so the copy in a temporary folder keeps the
    // test's own source folder out of that search.
    const auto copy = temp.file ("broken.tracktionedit");
    ASSERT_TRUE (edit.copyFileTo (copy));
    ScanResult result;
    importTracktionEdit (result, copy, nullptr, nullptr, {});
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    // An empty error alone could also come from an import that took nothing over, so a track is
    // asked for too.
    EXPECT_FALSE (result.project.tracks.empty());
}
} // namespace
} // namespace sarnik
