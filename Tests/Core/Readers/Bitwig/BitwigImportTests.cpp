// The Bitwig import: hand-built projects through the library update with the
// counts the test wrote, the refusal of a stream read only in part, missing
// samples found in the samples folder beside the project, and the package
// folders of Bitwig's preferences under an application-data root of the test.

#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Bitwig/BitwigImport.h"
#include "Core/Readers/Bitwig/BitwigProjects.h"
#include "Core/Readers/Common/ScanLibrary.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnik
{
namespace
{
using namespace bwtest;

// Adds nothing to the library fixture but gives it a suite name of its own, because GoogleTest
// refuses TEST and TEST_F under one suite name and the tests without a library use BitwigImport.
class BitwigImportTest : public test::ScanLibraryTest
{
};

// Spaces the notes half a unit apart, each 0.25 long, and walks the key up one step at a time,
// starting over after twelve. So notes (5, 60) gives keys 60 to 64 at times 0 to 2.0, and a count
// above 12 repeats keys.
std::vector<NotePlan> notes (int count, std::int64_t firstKey)
{
    std::vector<NotePlan> list;
    for (int i = 0; i < count; ++i)
        list.push_back ({ (double) i * 0.5, 0.25, firstKey + i % 12, 0, 0.75 });
    return list;
}

// Both files go through a real folder scan, and the expected numbers are those of the object trees
// built here. A second scan of the same store then has to recognise both files without reading
// them.
TEST_F (BitwigImportTest, handBuiltProjectsEnterTheLibraryWithTheirCountsAndAreNotReadAgain)
{
    auto lead = track ("Lead", 0, { objV (noteClip (0, 4, notes (5, 60))), objV (noteClip (4, 4, notes (3, 48))) }, 0.5, 0.0);
    auto bass = track ("Bass", 0, { objV (noteClip (8, 8, notes (7, 36))) });
    // The group is itself an object in the project's track list and carries its member in field
    // 1246, the field that project() uses for the top-level tracks. Bass is therefore reachable
    // only through Band.
    auto group = obj (477);
    group->f (347, textV ("Band")).f (1246, listOf ({ bass }));
    const auto first = bitwigFile (project ({ objV (lead), objV (group) }), projectMeta ("5.2.4"));
    ASSERT_TRUE (test::writeBytes (music.file ("One.bwproject"), first.data(), first.size()));
    // Version 3 and string mode 0 cover the longer header and the zero-ended texts, while the
    // first file uses the defaults. The tempo of 98 differs from the default 120, so a fallback
    // value would show.
    const auto second = bitwigFile (project ({ objV (track ("Solo", 1, {})) }, 98.0), projectMeta(), 3, 0);
    ASSERT_TRUE (test::writeBytes (music.file ("Sub/Two.bwproject"), second.data(), second.size()));
    test::ageFiles (music.folder);

    const auto progress = read (music.folder);
    EXPECT_EQ (progress.found, 2);
    EXPECT_EQ (progress.read, 2);
    EXPECT_EQ (progress.failed, 0);

    const auto one = projectId ("One.bwproject");
    // The id is pasted into the queries below, so an empty one has to stop the test here instead
    // of leaving broken SQL.
    ASSERT_FALSE (one.empty());
    // The local id named one hides the fixture's query method, hence this->.
    EXPECT_EQ (this->one ("SELECT source_format FROM projects WHERE id = " + one), "bitwig");
    EXPECT_EQ (this->one ("SELECT tempo FROM projects WHERE id = " + one), "120");
    // Lead, the group Band and Bass inside it make three rows, so a group counts as a track.
    EXPECT_EQ (this->one ("SELECT count(*) FROM tracks WHERE project_id = " + one), "3");
    EXPECT_EQ (this->one ("SELECT count(*) FROM clips WHERE project_id = " + one), "3");
    // The notes are 5 + 3 from Lead and 7 from Bass. Without coalesce, a sum over no rows would be
    // NULL and come back as an empty text.
    EXPECT_EQ (this->one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + one), "15");
    const auto two = projectId ("Two.bwproject");
    ASSERT_FALSE (two.empty());
    EXPECT_EQ (this->one ("SELECT count(*) FROM tracks WHERE project_id = " + two), "1");
    EXPECT_EQ (this->one ("SELECT tempo FROM projects WHERE id = " + two), "98");

    const auto again = read (music.folder);
    EXPECT_EQ (again.read, 0);
    EXPECT_EQ (again.unchanged, 2);
}

TEST (BitwigImport, filesThatCannotBeReadFailWithTheirTexts)
{
    test::TempFolder folder;
    // Returns the error text, empty on success, and checks for each file that a failed import
    // leaves no tracks behind in the result.
    const auto import = [] (const juce::File& file)
    {
        ScanResult result;
        importBitwigProject (result, file, nullptr, nullptr, {}, std::vector<std::string>());
        EXPECT_TRUE (result.error.isEmpty() || result.project.tracks.empty());
        return result.error.toStdString();
    };
    // A folder exists but cannot be read as a file, which reaches the first error text.
    EXPECT_EQ (import (folder.folder), "Datei nicht lesbar: " + folder.folder.getFullPathName().toStdString());

    const auto write = [&folder] (const char* name, const Bytes& bytes)
    {
        const auto file = folder.file (name);
        EXPECT_TRUE (test::writeBytes (file, bytes.data(), bytes.size()));
        return file;
    };
    EXPECT_EQ (import (write ("junk.bwproject", { 'n', 'o' })), "Bitwig-Datei nicht lesbar: keine BtWg-Datei bei 0x0");

    // An end offset 100 bytes before the end of the file, where the root ends.
    const Bytes tail (100, 0xEE);
    // With -1 the header names the end of the root object, worked out before the tail is appended.
    // The 100 bytes of 0xEE thus lie beyond the named end and must not cause an error.
    const auto whole = bitwigFile (project ({}), projectMeta(), 1, 2, -1, tail);
    EXPECT_EQ (import (write ("tail.bwproject", whole)), "");
    // The root ends 4 bytes before the offset the header names.
    const auto probe = bitwigFile (project ({}), projectMeta(), 1, 2, -1);
    // Without a tail the file size is the root's end. The offset has a fixed width in the header,
    // so naming another end in the next file does not shift this position.
    const auto rootEnd = probe.size();
    // The tail makes the named offset lie inside the file, so the error comes from the 4 bytes
    // between the root's end and that offset, not from a file that is too short.
    const auto cut = bitwigFile (project ({}), projectMeta(), 1, 2, (std::int64_t) rootEnd + 4, tail);
    EXPECT_EQ (import (write ("cut.bwproject", cut)),
               "Bitwig-Datei nur teilweise gelesen: der Objektstrom endet bei " + std::to_string (rootEnd) + " statt bei "
                   + std::to_string (rootEnd + 4));
    EXPECT_EQ (import (write ("preset.bwproject", bitwigFile (project ({}), { { "type", "x" } }))),
               "Bitwig nicht umwandelbar: keine Bitwig-Projektdatei, sondern x");
}

/** A project with one audio track whose event names the stored path. */
Bytes audioProject (const std::string& stored)
{
    // The tree is built from the inside out: path, file reference, sample, content, event, then
    // the lists around it and the clip. Objects are held by shared pointers and written only in
    // bitwigFile.
    auto fileRef = obj (1190);
    auto path = obj (42);
    path->f (59, textV (stored));
    fileRef->f (1, objV (path));
    auto sample = obj (1193);
    sample->f (148, intV (44100)).f (150, intV (2)).f (149, realV (1)).f (1, objV (fileRef));
    auto holder475 = obj (475);
    holder475->f (1, objV (sample));
    auto content = obj (159);
    content->f (1200, intV (0)).f (1, objV (holder475));
    auto event = obj (212);
    // Fields 687 and 38 hold start and length as in noteClip, so the event covers the clip's whole
    // span from 0 to 2.
    event->f (687, realV (0)).f (38, realV (2)).f (3076, realV (0)).f (3077, realV (1)).f (1, objV (content));
    auto list = obj (206);
    list->f (543, listOf ({ event }));
    auto collection = obj (1742);
    collection->f (6347, listOf ({ list }));
    auto audioContent = obj (261);
    audioContent->f (1, objV (collection));
    auto clip = obj (238);
    clip->f (687, realV (0)).f (38, realV (2)).f (1, objV (audioContent));
    return bitwigFile (project ({ objV (track ("Drums", 1, { objV (clip) })) }), projectMeta());
}

// kick-1.wav and kick.wav both reduce to the base name kick.wav. Alone in the samples folder,
// kick-1.wav replaces the missing path; with its namesake beside it the match is ambiguous and
// must not be made.
TEST (BitwigImport, missingSamplesAreFoundInTheSamplesFolderUnlessTheBaseNameIsShared)
{
    for (const bool withNamesake : { false, true })
    {
        test::TempFolder folder;
        const auto bytes = audioProject ("C:\\Music\\kick-1.wav");
        const auto file = folder.file ("Song.bwproject");
        ASSERT_TRUE (test::writeBytes (file, bytes.data(), bytes.size()));
        const auto wave = test::pcmWave (44100);
        ASSERT_TRUE (test::writeBytes (folder.file ("samples/kick-1.wav"), wave.data(), wave.size()));
        if (withNamesake)
        {
            ASSERT_TRUE (test::writeBytes (folder.file ("samples/kick.wav"), wave.data(), wave.size()));
        }

        ScanResult result;
        importBitwigProject (result, file, nullptr, nullptr, {}, std::vector<std::string>());
        ASSERT_EQ (result.error, juce::String());
        ASSERT_EQ (result.project.clips.size(), 1u);
        const auto& clip = result.project.clips[0];
        ASSERT_EQ (clip.innerClips.size(), 1u);
        const auto& contents = clip.innerClips[0].contents;
        if (withNamesake)
        {
            // Either no content or one with a different path is accepted; only choosing kick-1.wav
            // despite the namesake fails.
            EXPECT_TRUE (contents.empty() || contents[0].filePath != toSlashPath (folder.file ("samples/kick-1.wav")));
        }
        else
        {
            ASSERT_EQ (contents.size(), 1u);
            EXPECT_EQ (contents[0].filePath, toSlashPath (folder.file ("samples/kick-1.wav")));
        }
    }
}

TEST (BitwigImport, samplesInsideACollectionFileHaveTheirHeadersReadFromTheArchive)
{
    test::TempFolder folder;
    const auto collection = folder.file ("piano.multisample");
    // The rate of 22050 appears nowhere in the project objects, so the value expected at the end
    // can only come from the WAV header inside the archive.
    const auto wave = test::pcmWave (4410, 1, 22050);
    const auto zip = test::ZipWriter().add ("C3.wav", wave).bytes();
    ASSERT_TRUE (test::writeBytes (collection, zip.data(), zip.size()));

    auto path = obj (42);
    path->f (59, textV (toSlashPath (collection)));
    auto reference = obj (1190);
    reference->f (1, objV (path));
    auto sample = obj (1193);
    // Field 4024 names the entry while the reference names the archive. The import joins them to
    // archive path, slash, entry name, and reports the archive separately as the container.
    sample->f (4024, textV ("C3.wav")).f (1, objV (reference));
    auto slot = obj (528);
    slot->f (1, objV (sample));
    auto zone = obj (538);
    zone->f (1903, intV (48)).f (1904, intV (48)).f (1, objV (slot));
    auto chain = obj (5);
    chain->f (324, listOf ({ zone }));
    auto t = track ("Keys", 0, {});
    t->f (356, objV (chain));
    const auto bytes = bitwigFile (project ({ objV (t) }), projectMeta());
    const auto file = folder.file ("Keys.bwproject");
    ASSERT_TRUE (test::writeBytes (file, bytes.data(), bytes.size()));

    ScanResult result;
    importBitwigProject (result, file, nullptr, nullptr, {}, std::vector<std::string>());
    ASSERT_EQ (result.error, juce::String());
    ASSERT_EQ (result.project.instrumentSamples.size(), 1u);
    const auto& use = result.project.instrumentSamples[0];
    EXPECT_EQ (use.path, toSlashPath (collection) + "/C3.wav");
    EXPECT_EQ (use.container, toSlashPath (collection));
    EXPECT_EQ (use.keyLow, 48);
    const auto analysis = std::find_if (result.project.sampleAnalyses.begin(), result.project.sampleAnalyses.end(),
                                        [&use] (const SampleAnalysis& a) { return a.path == use.path; });
    ASSERT_NE (analysis, result.project.sampleAnalyses.end());
    EXPECT_TRUE (analysis->headerSampleRate.known) << analysis->headerSampleRate.reason;
    EXPECT_EQ (analysis->headerSampleRate.value, 22050);
}

TEST (BitwigImport, packageFoldersComeFromTheNewestPreferencesFile)
{
    test::TempFolder appData;
    const auto prefs = appData.file ("Bitwig Studio/prefs");
    ASSERT_TRUE (prefs.createDirectory());
    const auto library = appData.file ("Library");
    // Library has a subfolder and Other has none; only Library is expected in the result although
    // the newer file names both.
    ASSERT_TRUE (library.getChildFile ("5.0").createDirectory());
    const auto other = appData.file ("Other");
    ASSERT_TRUE (other.createDirectory());
    const auto libraryText = library.getFullPathName().toStdString();
    // The explicit length 4 keeps the zero byte inside the literal, which would otherwise end
    // after the bracket. The bracket right behind the path must not become part of it.
    const std::string newer = "\x01\x02package.root=" + libraryText + std::string (")\0xx", 4) + other.getFullPathName().toStdString();
    const std::string older = "\x01" + appData.folder.getFullPathName().toStdString();
    ASSERT_TRUE (test::writeBytes (prefs.getChildFile ("old.prefs"), older.data(), older.size()));
    ASSERT_TRUE (test::writeBytes (prefs.getChildFile ("new.prefs"), newer.data(), newer.size()));
    // Both files were written moments apart, so the older one is set back two hours to make the
    // order certain.
    prefs.getChildFile ("old.prefs").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
    EXPECT_EQ (findBitwigSampleFolders (appData.folder), std::vector<std::string> { libraryText });
    EXPECT_TRUE (findBitwigSampleFolders (appData.file ("none")).empty());

    // The last literal is split because D is a hex digit: joined, \x01D would be read as one
    // character. The bytes cover a path after other text, a bracket to cut off, control bytes as
    // ends and a repeated path, which is expected once.
    const std::string runs = std::string ("ab D:\\Bitwig Library)\x05xx/Users/me/Packages\x7F" "nothing\x01"
                                          "D:\\Bitwig Library");
    EXPECT_EQ (extractPrefsPaths (runs.data(), runs.size()),
               (std::vector<std::string> { "D:\\Bitwig Library", "/Users/me/Packages" }));
}

// Only a hyphen followed by nothing but digits, directly before the extension or the end, is cut.
// A bare hyphen or a letter after it leaves the name whole, a-b-3 loses just its last part, and
// -5.wav shrinks to its extension.
TEST (BitwigImport, sampleBaseNamesCutAFinalNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        { "loop-12.wav", "loop.wav" }, { "loop-.wav", "loop-.wav" }, { "loop-a1.wav", "loop-a1.wav" },
        { "a-b-3", "a-b" },           { "plain.wav", "plain.wav" }, { "-5.wav", ".wav" },
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ (sampleBaseName (name), base) << name;
}

} // namespace
} // namespace sarnik
