// MPC 2 projects through the whole import: the same project as a folder and as
// an ".xpa" gives one model, samples are found beside the project (also in
// another letter case) or through the sample folders, failures give their
// texts, damaged files never crash, and a second library read reads nothing.

#include "Core/Readers/Mpc/MpcImport.h"

#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Support/MpcFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace sarnik
{
namespace
{
using namespace test;

// Audio clips add nothing to the sum, as they carry no notes. A sequence placed more than once in
// the song gives a clip for each place, so its notes count again each time.
std::size_t noteCount (const Project& project)
{
    std::size_t notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    return notes;
}

// The parent folder is made first so that tests can name nested paths freely. With empty bytes
// replaceWithData deletes the file and still reports success, so after a call with "" there is no
// file on disk. The "Empty.xpj" case and the cut at 0 count on that.
bool writeString (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}

TEST (MpcImport, aFolderAndAnArchiveGiveOneProject)
{
    TempFolder temp;
    const auto project = mpcBandProject();
    const auto folderFile = writeMpcFolderProject (temp.file ("Folder"), "Beat", project);
    // The upper-case extension also checks that the archive is recognised whatever its letter
    // case.
    ASSERT_TRUE (writeString (temp.file ("Archive/Beat.XPA"), mpcArchiveBytes ("Beat", project)));
    // Saved on Windows, found here in another letter case.
    for (const auto* folder : {"Folder", "Archive"})
        ASSERT_TRUE (writeString (temp.file (folder).getChildFile ("samples/LOOP.wav"), pcmWave (44100)));

    // Without a sample folder index the import can find Loop.wav only beside the project, so the
    // analysis checked below proves that search.
    const auto folderRead = scanProjectFile (folderFile, nullptr, nullptr, {});
    const auto archiveRead = scanProjectFile (temp.file ("Archive/Beat.XPA"), nullptr, nullptr, {});
    for (const auto* read : {&folderRead, &archiveRead})
    {
        ASSERT_EQ (read->error, juce::String());
        const auto& p = read->project;
        EXPECT_EQ (p.sourceFormat, "mpc");
        EXPECT_EQ (p.applicationName, std::optional<std::string> ("MPC"));
        EXPECT_EQ (p.tempo, std::optional<std::string> ("120"));
        EXPECT_EQ (p.timeSigNum, std::optional<std::string> ("4"));
        ASSERT_EQ (p.tracks.size(), 3u);
        EXPECT_EQ (p.tracks[0].name, std::optional<std::string> ("Drums"));
        EXPECT_EQ (p.tracks[2].name, std::optional<std::string> ("Audio 1"));
        ASSERT_EQ (p.scenes.size(), 2u);
        EXPECT_EQ (p.scenes[1].name, std::optional<std::string> ("Chorus"));
        // Scenes: 4 clip slots; the song: 3 + 2 + 2 clips.
        EXPECT_EQ (p.clips.size(), 11u);
        // 4 + 6 + 1 = 11 notes. The factor 2 is the sequence that the song plays twice, with its 2
        // + 1 notes counted at both places.
        EXPECT_EQ (noteCount (p), (2 + 1 + 1) + 2 * (2 + 1) + 1);
        // Several audio clips use the same sample, yet the file is analysed once.
        ASSERT_EQ (p.sampleAnalyses.size(), 1u);
        EXPECT_TRUE (p.sampleAnalyses[0].headerDuration.known) << p.sampleAnalyses[0].path;
        EXPECT_TRUE (p.missingSamples.empty());
        // The song's tempo automation is the part the common reader leaves out.
        EXPECT_TRUE (p.tempoAutomated);
        // The whole JSON text is compared, so an additional finding, another order or another
        // count fails here too. The two entries are the differing tempos of the two sequences and
        // the one part left out.
        EXPECT_EQ (p.importFindings, R"([{"code":"mpc_tempo_je_sequenz","detail":"120 BPM, 150 BPM","count":2},)"
                                     R"({"code":"dawproject_teil_ausgelassen","detail":"1","count":1}])");
    }
    // The path keeps the spelling found on disk, "samples/LOOP.wav", and not the one the project
    // uses.
    EXPECT_EQ (folderRead.project.sampleAnalyses[0].path,
               temp.file ("Folder/samples/LOOP.wav").getFullPathName().toStdString());
}

TEST (MpcImport, anArchiveWithSamplesInsideIsNotSearchedOnDisk)
{
    TempFolder temp;
    const auto file = temp.file ("Beat.xpa");
    // The three WAV entries differ in place and letter case: in the data folder, in a sample
    // folder and at the top level. A count of 3 in the finding shows that neither matters.
    ASSERT_TRUE (writeString (file, mpcArchiveBytes ("Beat", mpcBandProject(),
                                                    {{"Beat_[ProjectData]\\Loop.wav", pcmWave (10)},
                                                     {"Samples\\Snare.WAV", pcmWave (10)},
                                                     {"x.wav", pcmWave (10)}})));
    // This file lies where a search beside the project would look. The empty sampleAnalyses below
    // therefore means that no search took place, and not that it found nothing.
    ASSERT_TRUE (writeString (temp.file ("Samples/Loop.wav"), pcmWave (44100)));
    const auto read = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (read.error, juce::String());
    // rfind with start position 0 can match only at the beginning, so this is a prefix test: the
    // archive finding must come first, and whatever follows it is left open.
    EXPECT_EQ (read.project.importFindings.rfind (R"([{"code":"mpc_archiv_samples","detail":"WAV-Dateien im Archiv","count":3},)", 0), 0u)
        << read.project.importFindings;
    EXPECT_TRUE (read.project.sampleAnalyses.empty());
    EXPECT_TRUE (read.project.missingSamples.empty());
}

TEST (MpcImport, aMissingSampleIsLookedForInTheSampleFolders)
{
    TempFolder temp;
    const auto file = writeMpcFolderProject (temp.file ("Project"), "Beat", mpcBandProject());
    // The sample is outside the project folder, so only the index can lead to it.
    ASSERT_TRUE (writeString (temp.file ("Library/Loops/Loop.wav"), pcmWave (44100)));
    SampleFolderIndex index (juce::StringArray (temp.file ("Library").getFullPathName()), [] { return false; });
    const auto found = scanProjectFile (file, &index, nullptr, "uid-1");
    ASSERT_EQ (found.error, juce::String());
    ASSERT_EQ (found.project.locatedFiles.size(), 1u);
    EXPECT_EQ (found.project.locatedFiles[0].path, temp.file ("Library/Loops/Loop.wav").getFullPathName().toStdString());
    EXPECT_TRUE (found.project.missingSamples.empty());
    // Converted again with the found file: the clips know their length.
    EXPECT_EQ (found.project.importFindings.find ("mpc_audio"), std::string::npos) << found.project.importFindings;

    // Two candidates: the sample stays missing and says so.
    ASSERT_TRUE (writeString (temp.file ("Library/Other/Loop.wav"), pcmWave (44100)));
    // A new index is built once both files exist, so the result does not depend on whether the
    // first one would notice a file added later.
    SampleFolderIndex twice (juce::StringArray (temp.file ("Library").getFullPathName()), [] { return false; });
    const auto ambiguous = scanProjectFile (file, &twice, nullptr, "uid-1");
    ASSERT_EQ (ambiguous.error, juce::String());
    ASSERT_EQ (ambiguous.project.missingSamples.size(), 1u);
    // The number of candidates is kept with the missing sample. With 2 there is no way to tell
    // which is meant, so neither is taken, and all 3 audio clips stay without a source.
    EXPECT_EQ (ambiguous.project.missingSamples[0].folderMatches, std::optional<std::int32_t> (2));
    EXPECT_NE (ambiguous.project.importFindings.find (R"("code":"mpc_audio_ohne_tonquelle","detail":"3 Audio-Clips")"),
               std::string::npos);
}

TEST (MpcImport, failuresGiveTheirTexts)
{
    TempFolder temp;
    const auto project = mpcBandProject();
    // EXPECT_TRUE is used because ASSERT_TRUE returns without a value, which does not compile in a
    // lambda that returns a file.
    const auto plain = [&] (const char* name, const std::string& bytes)
    {
        const auto file = temp.file (name);
        EXPECT_TRUE (writeString (file, bytes));
        return file;
    };
    const auto list = mpcSequenceListXml (project);
    const auto xpj = mpcProjectXml (project);
    // The two bytes that open a gzip stream. They are enough for the import to take the file for
    // an MPC 3 project, so the cases below get the MPC 3 texts although nothing valid follows.
    const std::string gzip ("\x1F\x8B", 2);
    // A complete project is written and then only its list removed, so the missing list is the
    // only possible cause of the error.
    const auto noList = writeMpcFolderProject (temp.file ("NoList"), "Beat", project);
    temp.file ("NoList/Beat_[ProjectData]/All Sequences & Songs.xal").deleteFile();

    struct Case
    {
        juce::File file;
        std::string error;
    };
    // All files are written while this array is built, before the first scan. Some cases differ
    // from a good project in one detail: "None.xpa" has its .xpj in a subfolder, which does not
    // count; "Two.xpa" shows that .XPJ counts like .xpj; "Slash.xpa" holds the list under a path
    // with a forward slash, where it is not found.
    const Case cases[] = {
        {plain ("Empty.xpj", ""), "Datei nicht lesbar: " + temp.file ("Empty.xpj").getFullPathName().toStdString()},
        {plain ("Text.xpj", "hello"), "MPC file not readable: not an MPC project"},
        {plain ("Lower.xpj", "<project/>"), "MPC file not readable: not an MPC project"},
        {plain ("Three.xpj", gzip + "x"), "MPC file not readable: the MPC 3 project is damaged or saved in a form Sarnik does not know"},
        {plain ("Alone.xpj", xpj), "MPC file not readable: the folder _[ProjectData] next to the project is missing"},
        {noList, "MPC file not readable: the list of sequences is not readable"},
        {plain ("Junk.xpa", "PK junk"), "MPC file not readable: the MPC archive is unreadable"},
        {plain ("None.xpa", ZipWriter().add ("Songs/Beat.xpj", xpj).bytes()), "MPC file not readable: .xpa without an .xpj file"},
        {plain ("Two.xpa", ZipWriter().add ("A.xpj", xpj).add ("B.XPJ", xpj).bytes()), "MPC file not readable: more than one .xpj file in the .xpa"},
        {plain ("Slash.xpa", ZipWriter().add ("Beat.xpj", xpj).add ("Beat_[ProjectData]/All Sequences & Songs.xal", list).bytes()),
         "MPC file not readable: the list of sequences is not readable"},
        {plain ("Gz.xpa", ZipWriter().add ("Beat.xpj", gzip).bytes()), "MPC file not readable: MPC 3 archives are not imported"},
        {plain ("NotXml.xpa", ZipWriter().add ("Beat.xpj", "x").bytes()), "MPC file not readable: the MPC archive is unreadable"},
    };
    for (const auto& c : cases)
    {
        const auto read = scanProjectFile (c.file, nullptr, nullptr, {});
        EXPECT_EQ (read.error.toStdString(), c.error) << c.file.getFileName();
        // A failed read must not hand over a half-filled project along with its error.
        EXPECT_TRUE (read.project.tracks.empty());
    }
}

TEST (MpcImport, sequenceFilesNamedByNumberOnly)
{
    TempFolder temp;
    auto project = mpcBandProject();
    const auto file = writeMpcFolderProject (temp.folder, "Beat", project);
    const auto data = temp.file ("Beat_[ProjectData]");
    // 007.SXQ sorts before 7.sxq: the later name wins, its bytes are broken.
    writeMpcBytes (data.getChildFile ("002.SXQ"), mpcSequenceFile (project.sequences[1]));
    // Both names stand for sequence 2, and only 002.SXQ is readable. If it were picked, both
    // scenes would come through; one scene and one unreadable sequence prove that 2.sxq was.
    writeMpcBytes (data.getChildFile ("2.sxq"), {'x'});
    // This name has no number and the next one has seven digits. Both files hold a good sequence,
    // yet they add no scene and do not stand in for the broken one.
    writeMpcBytes (data.getChildFile ("Intro.sxq"), mpcSequenceFile (project.sequences[1]));
    writeMpcBytes (data.getChildFile ("1234567.sxq"), mpcSequenceFile (project.sequences[1]));
    const auto read = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (read.error, juce::String());
    EXPECT_EQ (read.project.scenes.size(), 1u);
    EXPECT_NE (read.project.importFindings.find (R"({"code":"mpc_sequenzdatei_unlesbar","detail":"1 aktive Sequenzen","count":1})"),
               std::string::npos)
        << read.project.importFindings;
}

/** The offsets of the MIDI file's chunk heads and chunk ends. */
std::vector<std::size_t> chunkBoundaries (const Bytes& file)
{
    // The header chunk has a fixed layout: an 8 byte head and 6 bytes of data, so it ends at 14,
    // where the first track starts.
    std::vector<std::size_t> at{0, 8, 14};
    for (std::size_t i = 14; i + 8 <= file.size();)
    {
        // Chunk lengths are stored with the highest byte first: 0, 0, 1, 2 gives 258. The cast
        // keeps the shift by 24 out of the sign bit of an int.
        const std::size_t size = ((std::size_t) file[i + 4] << 24) | (file[i + 5] << 16) | (file[i + 6] << 8) | file[i + 7];
        at.push_back (i + 8);
        i += 8 + size;
        // For a track at 14 with length 20 the loop adds 22 and 42 and goes on at 42. The last
        // entry is the file size itself, so callers must check their range.
        at.push_back (i);
    }
    return at;
}

TEST (MpcImport, damagedSequencesAndArchivesNeverCrash)
{
    TempFolder temp;
    const auto project = mpcBandProject();
    const auto file = writeMpcFolderProject (temp.folder, "Beat", project);
    const auto sequenceFile = temp.file ("Beat_[ProjectData]/1.sxq");
    const auto whole = mpcSequenceFile (project.sequences[0]);
    for (const auto boundary : chunkBoundaries (whole))
        for (const auto cut : {boundary, boundary + 1})
        {
            // A cut at the full size would leave the file undamaged, and one past it would run
            // over the end of the bytes.
            if (cut >= whole.size())
                continue;
            writeMpcBytes (sequenceFile, Bytes (whole.begin(), whole.begin() + (std::ptrdiff_t) cut));
            const auto read = scanProjectFile (file, nullptr, nullptr, {});
            // A broken sequence costs only that sequence: the import still succeeds and reports it
            // as a finding.
            ASSERT_EQ (read.error, juce::String()) << cut;
            // An empty file is no file: juce writes none.
            EXPECT_NE (read.project.importFindings.find (cut == 0 ? "mpc_sequenzdatei_fehlt" : "mpc_sequenzdatei_unlesbar"), std::string::npos) << cut;
        }
    // Every chunk's length one more than it holds.
    for (const auto boundary : chunkBoundaries (whole))
    {
        // Only positions directly behind a track's chunk head pass. The first two checks keep the
        // iterators and the length byte inside the file.
        if (boundary < 8 || boundary + 8 > whole.size() || std::string (whole.begin() + (std::ptrdiff_t) boundary - 8, whole.begin() + (std::ptrdiff_t) boundary - 4) != "MTrk")
            continue;
        auto longer = whole;
        // The byte before the boundary is the lowest of the length, so a length of 20 becomes 21
        // and the track claims a byte it does not have.
        ++longer[boundary - 1];
        writeMpcBytes (sequenceFile, longer);
        EXPECT_EQ (scanProjectFile (file, nullptr, nullptr, {}).error, juce::String()) << boundary;
    }

    // The project file and the list cut at every line end and one byte past.
    writeMpcBytes (sequenceFile, whole);
    const auto listFile = temp.file ("Beat_[ProjectData]/All Sequences & Songs.xal");
    for (const auto& [target, text, error] : std::vector<std::tuple<juce::File, std::string, std::string>> {
             { file, mpcProjectXml (project), "MPC file not readable: not an MPC project" },
             { listFile, mpcSequenceListXml (project), "MPC file not readable: the list of sequences is not readable" } })
    {
        // The line end that closes the text is left out, as cutting there would leave a complete
        // document. In "a\nb\nc\n", with 6 bytes, the line ends at 1 and 3 are used and the one at
        // 5 is not.
        for (std::size_t at = text.find ('\n'); at != std::string::npos && at + 2 < text.size(); at = text.find ('\n', at + 1))
            for (const auto cut : {at, at + 1})
            {
                ASSERT_TRUE (writeString (target, text.substr (0, cut)));
                const auto read = scanProjectFile (file, nullptr, nullptr, {});
                EXPECT_TRUE (read.error.toStdString() == error || read.error.startsWith ("Datei nicht lesbar: "))
                    << cut << ": " << read.error;
            }
        // The project file has to be restored before the list is cut, or its own error would hide
        // that of the list.
        ASSERT_TRUE (writeString (target, text));
    }

    const auto archive = mpcArchiveBytes ("Beat", project);
    const auto archiveFile = temp.file ("Cut.xpa");
    // Steps of 7 bytes keep the number of scans down while still landing inside entries as well as
    // between them. The full length is not reached, so each of these archives is incomplete.
    for (std::size_t cut = 0; cut < archive.size(); cut += 7)
    {
        ASSERT_TRUE (writeString (archiveFile, archive.substr (0, cut)));
        const auto read = scanProjectFile (archiveFile, nullptr, nullptr, {});
        // Unlike a cut sequence, a cut archive fails as a whole. Only the start of the text is
        // checked, because the rest may depend on where the cut falls.
        EXPECT_TRUE (read.error.startsWith (cut == 0 ? "Datei nicht lesbar: " : "MPC file not readable: ")) << cut;
    }
}

TEST (MpcImport, aLibraryReadStoresTheProjectAndASecondReadReadsNothing)
{
    TempFolder music;
    writeMpcFolderProject (music.file ("Beats"), "Beat", mpcBandProject());
    ASSERT_TRUE (writeString (music.file ("Packed/Beat.xpa"), mpcArchiveBytes ("Beat", mpcBandProject())));
    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    // Only the .xpj and the .xpa count as projects; the sequence files and the list in the data
    // folder are neither read on their own nor reported as failed.
    EXPECT_EQ (first.read, 2) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    // 3 tracks from the folder and 3 from the archive: the same project in two forms is stored
    // twice.
    EXPECT_EQ (first.tracksTotal, 6);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'mpc'"), 2);

    // The same harness is used again, so this read meets what the first one stored. Both files
    // must be recognised as unchanged without being opened for import.
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 2);
}

} // namespace
} // namespace sarnik
