/*
 * Checks the DAWproject import from end to end: small helpers build XML text, a test packs it into
 * an archive inside its own temporary folder, runs the import and compares the resulting project,
 * findings and error text. The import's outcome arrives in one ScanResult, which the fixture fills
 * with stale values first so that leftovers show up. Some tests add a sample folder index, a table
 * of chosen files or a memory budget. Clip positions in the expected results count outer clips in
 * document order, so inserting a clip into a test document shifts the numbers checked below it.
 */
#include "Core/Readers/DawProject/DawProjectImport.h"

#include "Core/Formats/ContentHash.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Platform/FileTimes.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Support/IrregularFiles.h"
#include "Support/SideBySideReads.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sarnik;
using sarnik::test::ZipWriter;

namespace
{
// Compares with paths the import writes with forward slashes, such as a file found through the
// sample folder index. On Windows C:\a\b.wav becomes C:/a/b.wav; paths without a backslash come
// back unchanged.
std::string slashPath (const juce::File& file)
{
    return file.getFullPathName().replaceCharacter ('\\', '/').toStdString();
}

// Keeps the separators of the running system. Expectations for paths that the import passes on as
// written use this form and not slashPath.
std::string nativePath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** A path that is absolute on the other system than the one the tests run on. */
std::string foreignPath()
{
#if JUCE_WINDOWS
    return "/Volumes/Old/snare.wav";
#else
    return "D:\\Old\\snare.wav";
#endif
}

// The body goes in as raw XML without any escaping, which lets the tests insert broken or unusual
// markup.
std::string projectXml (const std::string& body)
{
    return "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>" + body + "</Project>";
}

// A null external leaves the attribute out altogether, which is a different input from "false".
// The path is not escaped, so one with a quote or an ampersand would break the document.
std::string audioClip (const std::string& time, const std::string& path, const char* external)
{
    return "<Clip time=\"" + time + "\" duration=\"4\"><Audio duration=\"1\" channels=\"2\" sampleRate=\"44100\">"
           + "<File path=\"" + path + "\"" + (external != nullptr ? std::string (" external=\"") + external + "\"" : "")
           + "/></Audio></Clip>";
}

/** One track t1 whose arrangement lane holds the clips. */
std::string clipsProject (const std::string& clips)
{
    return projectXml ("<Structure><Track id=\"t1\" contentType=\"audio\"/></Structure>"
                       "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                       + clips + "</Clips></Lanes></Lanes></Arrangement>");
}

// Owns the temporary folder of one test. Files made through temp or write must be used while the
// run is alive, so it is declared before them.
struct ImportRun
{
    // Uses EXPECT_TRUE because the fatal ASSERT macros return without a value and do not compile
    // in a function that returns a file. After a failed write the test therefore still continues.
    juce::File write (const juce::String& name, const ZipWriter& zip) const
    {
        const auto file = temp.file (name);
        EXPECT_TRUE (zip.writeTo (file));
        return file;
    }

    // The optional arguments stand for an import without sample folders, without chosen files and
    // without a project scope. Tests pass them only where the lookup of samples is what they
    // check.
    ScanResult import (const juce::File& file, SampleFolderIndex* index = nullptr,
                       const SampleChoiceTable* choices = nullptr, std::string scope = {}) const
    {
        ScanResult result;
        // Error, notice and title start with a wrong value on purpose. An import that merely
        // leaves them alone would fail the tests that expect an empty text or a missing title.
        result.error = "stale";
        result.notice = "stale";
        result.project.title = "stale";
        importDawprojectFile (result, file, index, choices, std::move (scope));
        return result;
    }

    // Writes to the same name each time, so a second call in one run targets the first archive's
    // path. Tests that need several archives call write with names of their own.
    ScanResult importProject (const std::string& projectText) const
    {
        return import (write ("song.dawproject", ZipWriter().add ("project.xml", projectText)));
    }

    sarnik::test::TempFolder temp;
};

// The clips count as 0 to 2 on t1, 3 to 6 on t2 and 7 in the scene; the tests rely on these
// numbers. The note without a key and the volume points are there to produce findings. The path
// EXTERNAL is a placeholder that has to be replaced by a real file before the import.
const char* fullProject = R"(<Project version="1.0">
  <Application name="Bitwig Studio" version="5.0"/>
  <Transport><Tempo id="tempo1" unit="bpm" value="128"/><TimeSignature numerator="3" denominator="4"/></Transport>
  <Structure>
    <Track id="t1" name="Keys" contentType="notes" color="#ff0000">
      <Channel id="c1" role="regular" destination="master">
        <Volume id="vol1" unit="linear" value="0.8"/><Pan unit="normalized" value="0.5"/><Mute value="false"/>
        <Devices><Vst3Plugin deviceName="Synth" deviceID="ABCDEF" deviceVendor="Maker"/></Devices>
      </Channel>
    </Track>
    <Track id="t2" name="Drums" contentType="audio"><Channel id="c2"/></Track>
    <Channel id="master" role="master" name="Master"/>
  </Structure>
  <Arrangement>
    <Lanes timeUnit="beats">
      <Lanes track="t1"><Clips>
        <Clip time="0" duration="4" name="Chords"><Notes>
          <Note time="0" duration="1" key="60" vel="0.8"/><Note time="1" duration="1" key="64"/>
          <Note time="2" duration="1"/>
        </Notes></Clip>
        <Clip time="4" duration="4"><Points unit="normalized">
          <Target expression="channelController" channel="0" controller="74"/>
          <RealPoint time="0" value="0.2"/><RealPoint time="2" value="0.8" interpolation="linear"/>
        </Points></Clip>
        <Clip time="8" duration="4"><Points unit="semitones"><Target expression="transpose"/>
          <RealPoint time="0" value="2"/></Points></Clip>
      </Clips></Lanes>
      <Lanes track="t2"><Clips>
        <Clip time="0" duration="8"><Warps contentTimeUnit="seconds">
          <Warp time="0" contentTime="0"/><Warp time="8" contentTime="3.75"/>
          <Audio duration="4" channels="2" sampleRate="44100"><File path="audio/loop.wav"/></Audio>
        </Warps></Clip>
        <Clip time="8" duration="4"><Audio duration="1" channels="1" sampleRate="48000">
          <File path="EXTERNAL" external="true"/></Audio></Clip>
        <Clip time="12" duration="4"><Audio duration="1" channels="2" sampleRate="44100">
          <File path="Old/Drums/snare.wav" external="true"/></Audio></Clip>
        <Clip time="16" duration="4"><Audio duration="1" channels="2" sampleRate="44100">
          <File path="/Users/a/kick.wav" external="true"/></Audio></Clip>
      </Clips></Lanes>
      <Points><Target parameter="vol1"/><RealPoint time="0" value="0.5"/></Points>
    </Lanes>
    <Markers><Marker time="0" name="Intro"/><Marker time="16.50" name="Drop"/></Markers>
    <TempoAutomation timeUnit="beats" unit="bpm"><Target parameter="tempo1"/>
      <RealPoint time="0" value="128"/><RealPoint time="16" value="140" interpolation="linear"/></TempoAutomation>
    <TimeSignatureAutomation timeUnit="beats">
      <TimeSignaturePoint time="0" numerator="3" denominator="4"/>
      <TimeSignaturePoint time="12" numerator="4" denominator="4"/></TimeSignatureAutomation>
  </Arrangement>
  <Scenes><Scene id="sc1" name="A"><ClipSlot id="slot1" track="t1">
    <Clip time="0" duration="4"><Notes><Note time="0" duration="0.5" key="36"/></Notes></Clip>
  </ClipSlot></Scene></Scenes>
</Project>)";
} // namespace

// Imports one document that uses each supported part at least once, with one sample inside the
// archive, one at an absolute path, one to be found in a sample folder and one that is nowhere.
TEST (DawProjectImport, anArchiveBecomesAProjectWithEverythingItsDocumentHolds)
{
    ImportRun run;
    const auto external = run.temp.file ("External/kick one.wav");
    external.getParentDirectory().createDirectory();
    const auto externalWave = sarnik::test::pcmWave (4800, 1, 48000);
    ASSERT_TRUE (external.replaceWithData (externalWave.data(), externalWave.size()));
    const auto snare = run.temp.file ("Samples/Drums/snare.wav");
    snare.getParentDirectory().createDirectory();
    // The content is no audio at all: the match expected below is by name, so the file only has to
    // exist in the folder.
    ASSERT_TRUE (snare.replaceWithText ("not audio"));

    std::string document = fullProject;
    // Replaces the 8 characters of the placeholder. The search is case sensitive, so the lower
    // case external attributes are not hit, and the placeholder has to stay unique in the
    // document.
    document.replace (document.find ("EXTERNAL"), 8, nativePath (external));
    const auto file = run.write ("song.dawproject", ZipWriter()
                                                        .add ("project.xml", document)
                                                        .add ("metadata.xml", "<MetaData><Title>Song</Title>"
                                                                              "<Artist>Me</Artist></MetaData>")
                                                        .add ("audio/loop.wav", sarnik::test::pcmWave (44100), true));

    // Only the Samples folder is indexed. The kick in External lies outside it and must be reached
    // through its absolute path, not through the index.
    SampleFolderIndex index ({ run.temp.file ("Samples").getFullPathName() }, [] { return false; });
    const auto result = run.import (file, &index, nullptr, "uid-1");
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.notice, "");
    const auto& project = result.project;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (project.path, nativePath (file));
    EXPECT_EQ (project.sourceFormat, "dawproject");
    // The checksum and size cover the archive file as it lies on disk, not the unpacked
    // project.xml, so the expected values are computed from the raw file bytes.
    EXPECT_EQ (project.sourceChecksum, sha256Hex (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (project.sourceSize, (std::int64_t) bytes.getSize());
    EXPECT_EQ (project.sourceModified, platform::modificationTimeMs (file)) << "to the millisecond";
    EXPECT_EQ (project.applicationName, "Bitwig Studio");
    EXPECT_EQ (project.title, "Song");
    EXPECT_EQ (project.artist, "Me");
    EXPECT_EQ (project.tempo, "128");
    EXPECT_EQ (project.timeSigNum, "3");
    EXPECT_EQ (project.timeSigDen, "4");

    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].name, "Keys");
    EXPECT_EQ (project.tracks[0].pan, "0.5");
    EXPECT_EQ (project.tracks[0].destination, "master");
    // Only the master channel stands directly in the structure. c1 and c2 sit inside their tracks
    // and do not appear here; what c1 holds shows up on the track, such as its pan and
    // destination.
    ASSERT_EQ (project.channels.size(), 1u);
    EXPECT_EQ (project.channels[0].id, "master");
    ASSERT_EQ (project.devices.size(), 1u);
    ASSERT_EQ (project.scenes.size(), 1u);
    EXPECT_EQ (project.scenes[0].name, "A");

    // Three clips of t1, four of t2 and then the one of the scene slot. The later index checks
    // depend on this order.
    ASSERT_EQ (project.clips.size(), 8u);
    const auto& chords = project.clips[0];
    EXPECT_EQ (chords.name, "Chords");
    ASSERT_EQ (chords.contents.size(), 1u);
    // The clip holds three notes, but the one without a key is left out, so two remain. The same
    // note is counted in the findings further down.
    ASSERT_EQ (chords.contents[0].notes.size(), 2u);
    EXPECT_EQ (chords.contents[0].notes[1].key, "64");
    ASSERT_EQ (project.clips[1].curves.size(), 1u);
    EXPECT_EQ (project.clips[1].curves[0].controller, "74");
    EXPECT_EQ (project.clips[1].curves[0].points.size(), 2u);
    // The transpose target ends up in the clip's points with its unit, while the controller target
    // of the clip before it becomes a curve.
    ASSERT_EQ (project.clips[2].points.size(), 1u);
    EXPECT_EQ (project.clips[2].points[0].unit, "semitones");

    // The audio sits inside a Warps element here; the content must carry both the file path and
    // the two warp points around it.
    const auto& loop = project.clips[3].contents.at (0);
    EXPECT_EQ (loop.kind, ContentKind::audio);
    EXPECT_EQ (loop.filePath, "audio/loop.wav");
    ASSERT_EQ (loop.warps.size(), 2u);
    EXPECT_EQ (loop.warps[1].contentTime, "3.75");
    EXPECT_EQ (project.clips[4].contents.at (0).filePath, nativePath (external));
    // The relative reference was found in the sample folder and the document names the found file.
    EXPECT_EQ (project.clips[5].contents.at (0).filePath, slashPath (snare));
    // Only the snare was searched for and found. The kick at its absolute path exists where the
    // document says, so it is not listed as located.
    ASSERT_EQ (project.locatedFiles.size(), 1u);
    EXPECT_EQ (project.locatedFiles[0].path, slashPath (snare));
    EXPECT_EQ (project.locatedFiles[0].matchMethod, "name");
    EXPECT_EQ (project.clips[7].placement, ClipPlacement::scene);
    EXPECT_EQ (project.clips[7].slot, "slot1");

    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[1].time, "16.50");
    EXPECT_TRUE (project.tempoMapComplete);
    // Two tempo points and two time signature points make four entries. The tempo points come
    // first: index 1 is the linear point at beat 16, index 3 the change to 4/4 at beat 12.
    ASSERT_EQ (project.tempoChanges.size(), 4u);
    EXPECT_EQ (project.tempoChanges[1].form, "ramp");
    EXPECT_EQ (project.tempoChanges[3].numerator, 4);
    EXPECT_TRUE (project.tempoAutomated);

    // What the import could not take over: the note without key and the volume automation.
    EXPECT_EQ (project.importFindings,
               R"([{"code":"dawproject_teil_ausgelassen","detail":"1","count":1},)"
               R"({"code":"automation_nicht_uebernommen","detail":"Automation Volume"}])");

    // The one file of /Users: missing (on every system: absent here or of another system).
    ASSERT_EQ (project.missingSamples.size(), 1u);
    EXPECT_EQ (project.missingSamples[0].fileName, "kick.wav");
    // The kick is the fourth clip of t2, after the three clips of t1 and three of its own track: 3
    // + 3 = 6.
    EXPECT_EQ (project.missingSamples[0].clipIndexes, (std::vector<std::uint64_t> { 6 }));
    // Zero means that the folders were searched without a match. An import without an index leaves
    // this field without a value instead.
    EXPECT_EQ (project.missingSamples[0].folderMatches, 0);

    // The version is fixed here, so raising the version of the header calculation means changing
    // this line as well.
    EXPECT_TRUE (std::any_of (project.calcs.begin(), project.calcs.end(), [] (const CalcVersion& calc)
                              { return calc.name == "audio-header" && calc.version == 4; }));
    EXPECT_EQ (project.clipAnalyses.size(), project.clips.size());
}

// Runs three imports of the same archive against one shared budget and checks the highest amount
// held, to show that reads wait for each other instead of exceeding the limit together.
TEST (DawProjectImport, projectsReadSideBySideWaitForTheirTextAndTreesBeforeAnyIsUnpacked)
{
    // A project.xml of 8 MB in a few kilobytes, most of it in the comments of its tracks,
    // which the tree copies: three read at once, each claims its text and trees before it
    // unpacks, and its long texts are held beside the elements it is charged for.
    std::string tracks;
    // Eight tracks with a comment of 1 MiB each give the 8 MiB of text. The repeated letter packs
    // down to almost nothing, so the size of the archive says little about the memory needed.
    for (int track = 0; track < 8; ++track)
        tracks += "<Track id=\"t" + std::to_string (track) + "\" contentType=\"notes\" comment=\""
                  + std::string (std::size_t (1) << 20, 'c') + "\"/>";
    ImportRun run;
    const auto file = run.write ("song.dawproject",
                                 ZipWriter().add ("project.xml", projectXml ("<Structure>" + tracks + "</Structure>")));
    MemoryBudget budget (std::uint64_t (150) << 20);
    const auto peak = test::readEachSideBySide<ScanResult> (
        budget, "DAWproject files of 8 MB of comments", 3, [&] (ScanResult& result) { result = run.import (file); },
        [] (const ScanResult& result)
        {
            EXPECT_EQ (result.error, "");
            EXPECT_EQ (result.project.tracks.size(), 8u);
        });
    // At least one read's text and its copies in the tree, and never more than the budget.
    EXPECT_GE (peak, std::uint64_t (16) << 20);
    // The lower bound of 16 MiB is 8 for the text plus 8 for the comments copied into the tree. It
    // shows that the claims were really made; without it, a budget that nobody uses would pass
    // this check too.
    EXPECT_LE (peak, budget.limit());
    // A claim that is not given back would stay here and block later reads for good.
    EXPECT_EQ (budget.held(), 0u);
}

// Covers the second document of the archive: project.xml is tiny here, so only the needs of
// metadata.xml can make the import wait.
TEST (DawProjectImport, aProjectWaitsForRoomForItsMetadataBeforeItUnpacksAnything)
{
    // A project of one track whose metadata.xml holds a comment of 4 MB: with the trees it
    // parses into, more than the room beside a read that holds 60 of 100 MiB. It waits
    // holding nothing instead of unpacking its metadata there.
    ImportRun run;
    const auto file = run.write (
        "song.dawproject",
        ZipWriter()
            .add ("project.xml", projectXml ("<Structure><Track id=\"t1\" contentType=\"notes\"/></Structure>"))
            .add ("metadata.xml", "<MetaData><Title>Long</Title><Comment>" + std::string (std::size_t (4) << 20, 'c')
                                      + "</Comment></MetaData>"));
    // With 60 of 100 MiB taken by the other read, 40 MiB are free.
    MemoryBudget budget (std::uint64_t (100) << 20);
    ScanResult result;
    const auto held = test::heldWhenWaitingBeside (budget, std::uint64_t (60) << 20, [&] { result = run.import (file); });
    // Exactly the 60 MiB of the other read are held while the import waits. A larger number would
    // mean that it kept a part of its own claim while waiting, which could leave two such reads
    // blocking each other.
    EXPECT_EQ (held, std::optional<std::uint64_t> (std::uint64_t (60) << 20));
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.project.title, std::optional<std::string> ("Long"));
    // Has to come before the check for zero, so that the check does not race with memory that is
    // still being discarded.
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (budget.held(), 0u);
}

// Each case must end with its error text and an otherwise default project, so that no half-read
// data reaches the caller.
TEST (DawProjectImport, filesThatCannotBeImportedGiveTheirErrorAndADefaultProject)
{
    ImportRun run;
    const auto valid = clipsProject (audioClip ("0", "a.wav", "false"));
    // Builds a document with one schema error per track, so count is also the number of errors to
    // expect.
    const auto schemaErrors = [] (int count)
    {
        std::string tracks;
        for (int i = 0; i < count; ++i)
            tracks += "<Track id=\"t" + std::to_string (i) + "\" contentType=\"bogus\"/>";
        return ZipWriter().add ("project.xml", projectXml ("<Structure>" + tracks + "</Structure>"));
    };
    const auto trackError = std::string ("<Track>: contentType=\"bogus\" contains an unknown content type");

    // A case with a zip writes that archive; otherwise rawBytes is written as the file. The label
    // also forms the file name, and the labels "no file" and "empty file" select their own setup,
    // so renaming one changes what is tested.
    struct Case
    {
        const char* label;
        std::optional<ZipWriter> zip;
        std::string rawBytes;
        std::string errorStart;
        std::string errorEnd;
    };
    // An empty errorEnd matches any ending. Where a size of 300000000 is given, it exceeds 256
    // MiB, which is 268435456 bytes, although the text itself is short. The archive cut to 40
    // bytes lacks the directory that a zip keeps at its end, and the case with a capital P shows
    // that entry names are compared case sensitively.
    const std::vector<Case> cases {
        { "no file", std::nullopt, {}, "Datei nicht lesbar: " + nativePath (run.temp.file ("no file.dawproject")), "" },
        { "not a zip", std::nullopt, "plain text, no archive", "Archiv nicht lesbar (", "" },
        { "empty file", std::nullopt, {}, "Archiv nicht lesbar (", "" },
        { "zip cut short", std::nullopt, ZipWriter().add ("project.xml", valid).bytes().substr (0, 40),
          "Archiv nicht lesbar (", "" },
        { "capital P", ZipWriter().add ("Project.xml", valid), {}, "Archiv enthaelt project.xml nicht", "" },
        { "project.xml in a folder", ZipWriter().add ("song/project.xml", valid), {}, "Archiv enthaelt project.xml nicht",
          "" },
        { "project.xml too large", ZipWriter().add ("project.xml", valid, false, 300000000u), {},
          "project.xml nicht lesbar: Eintrag project.xml ist groesser als die Grenze von 256 MiB", "" },
        { "two roots", ZipWriter().add ("project.xml", "<Project version=\"1\"/><Project version=\"1\"/>"), {},
          "project.xml ist kein lesbares XML: ", "" },
        { "empty document", ZipWriter().add ("project.xml", ""), {}, "project.xml ist kein lesbares XML: ", "" },
        { "metadata too large",
          ZipWriter().add ("project.xml", valid).add ("metadata.xml", "<MetaData/>", false, 300000000u), {},
          "metadata.xml nicht lesbar: Eintrag metadata.xml ist groesser als die Grenze von 256 MiB", "" },
        { "wrong root", ZipWriter().add ("project.xml", "<Song/>"), {}, "DAWproject file not readable: ",
          " (and 0 more)" },
        { "one schema error", schemaErrors (1), {}, "DAWproject file not readable: " + trackError, " (and 0 more)" },
        // 25 errors: 20 quoted in the list and one entry for the 5 more; 24 are not in the text.
        { "25 schema errors", schemaErrors (25), {}, "DAWproject file not readable: " + trackError, " (and 24 more)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The path expected by the case without a file is spelled out in the table and has to
        // match the name built here.
        const auto file = run.temp.file (juce::String (c.label) + ".dawproject");
        if (c.zip.has_value())
        {
            ASSERT_TRUE (c.zip->writeTo (file));
        }
        else if (std::string_view (c.label) == "empty file")
        {
            // Needs its own call because JUCE's replaceWithData deletes the file when it is given
            // zero bytes, which would turn this into the case of a missing file.
            ASSERT_TRUE (file.create());
        }
        else if (std::string_view (c.label) != "no file")
        {
            ASSERT_TRUE (file.replaceWithData (c.rawBytes.data(), c.rawBytes.size()));
        }

        const auto result = run.import (file);
        const auto error = result.error.toStdString();
        EXPECT_TRUE (error.starts_with (c.errorStart)) << error;
        EXPECT_TRUE (error.ends_with (c.errorEnd)) << error;
        EXPECT_EQ (result.notice, "");
        // The title was set to a stale value before the import, so this proves that the project
        // was reset and not just left unfilled.
        EXPECT_FALSE (result.project.title.has_value());
        EXPECT_TRUE (result.project.path.empty());
        EXPECT_TRUE (result.project.clips.empty());
        EXPECT_EQ (result.project.importFindings, "[]");
    }

    // The XML loader's message follows the fixed text unchanged.
    const std::string twoRoots = "<Project version=\"1\"/><Project version=\"1\"/>";
    // The expected text is taken from the loader itself, so the test holds whatever wording the
    // parser uses.
    const auto loaderErrors = parseXmlText (twoRoots).errors;
    ASSERT_EQ (loaderErrors.size(), 1u);
    const auto result = run.import (run.write ("roots.dawproject", ZipWriter().add ("project.xml", twoRoots)));
    EXPECT_EQ (result.error.toStdString(), "project.xml ist kein lesbares XML: " + loaderErrors.front());
}

// The Title element is not closed, so metadata.xml is not well formed. Unlike a broken
// project.xml, this costs only the title and artist and leaves a finding.
TEST (DawProjectImport, unreadableMetadataIsAFindingAndTheImportGoesOn)
{
    ImportRun run;
    const auto file = run.write ("song.dawproject",
                                 ZipWriter()
                                     .add ("project.xml", clipsProject (audioClip ("0", "a.wav", "false")))
                                     .add ("metadata.xml", "<MetaData><Title>x</MetaData>"));
    const auto result = run.import (file);
    ASSERT_EQ (result.error, "");
    EXPECT_TRUE (juce::String (result.project.importFindings).startsWith (R"([{"code":"liedangaben_nicht_lesbar","detail":")"));
    // The finding must say why the metadata could not be read; the check before it would also
    // accept an empty detail.
    EXPECT_FALSE (juce::String (result.project.importFindings).contains (R"("detail":"")"));
    EXPECT_FALSE (result.project.title.has_value());
}

// Such paths exist on disk, so a plain test for existence would accept them. They must be reported
// like absent files.
TEST (DawProjectImport, aDeviceOrFifoNamedAsASampleIsMissingAndNeverRead)
{
    ImportRun run;
    const test::IrregularFiles irregular (run.temp.file ("odd"));
    std::string clips;
    for (const auto& file : irregular.all())
        clips += audioClip ("0", nativePath (file), "true");
    ScanResult result;
    // Opening a fifo for reading can block until someone writes to it. The bounded run turns such
    // a hang into a failed test.
    ASSERT_TRUE (test::runBounded ([&] { result = run.import (run.write ("song.dawproject",
                                                                         ZipWriter().add ("project.xml", clipsProject (clips)))); },
                                   {irregular.fifo}));
    ASSERT_EQ (result.error, "");
    const auto& missing = result.project.missingSamples;
    ASSERT_EQ (missing.size(), 3u);
    // The clips were written in the order of irregular.all(), and the missing samples are expected
    // in that same order.
    for (std::size_t i = 0; i < missing.size(); ++i)
        EXPECT_EQ (missing[i].expectedPath, nativePath (irregular.all()[i]));
}

// Missing samples are grouped by path. Each entry lists the outer clips that use it, and only
// absolute paths marked as external count.
TEST (DawProjectImport, missingExternalSamplesAreRecordedWithEveryOuterClipThatUsesThem)
{
    ImportRun run;
    const auto present = run.temp.file ("present.wav");
    ASSERT_TRUE (present.replaceWithText ("x"));
    const auto gone = run.temp.file ("gone/lost.wav");
    // Both inner clips name the same file. They are recorded under the index of the clip around
    // them, and that index appears once, not twice.
    const auto inner = "<Clip time=\"20\" duration=\"4\"><Clips>" + audioClip ("0", "/Users/a/kick.wav", "true")
                       + audioClip ("1", "/Users/a/kick.wav", "true") + "</Clips></Clip>";
    // The outer clips count from 0: kick at 0 and 2, the relative path at 1, the present file at
    // 3, the lost one at 4, the nested clip at 5 and the foreign path at 6. Clips 7 and 8 have
    // absolute paths too but are not marked as external, so they are not reported.
    const auto document = clipsProject (
        audioClip ("0", "/Users/a/kick.wav", "true") + audioClip ("4", "audio/kick.wav", "true")
        + audioClip ("8", "/Users/a/kick.wav", "true") + audioClip ("12", nativePath (present), "true")
        + audioClip ("16", nativePath (gone), "true") + inner + audioClip ("24", foreignPath(), "true")
        + audioClip ("28", "/Users/a/embedded.wav", "false") + audioClip ("32", "/Users/a/other.wav", nullptr));

    // The choice fits the lost file but points to a file that does not exist. The sample therefore
    // stays missing and only carries the id of the choice.
    const auto table = buildSampleChoiceTable ({ { 3, "", nativePath (gone), "", "/no/such/choice.wav", "von_hand", 0 } });
    const auto result = run.import (run.write ("song.dawproject", ZipWriter().add ("project.xml", document)), nullptr,
                                    &table, "uid-1");
    ASSERT_EQ (result.error, "");
    const auto& missing = result.project.missingSamples;
    ASSERT_EQ (missing.size(), 3u);

    EXPECT_EQ (missing[0].expectedPath, "/Users/a/kick.wav");
    EXPECT_EQ (missing[0].fileName, "kick.wav");
    EXPECT_EQ (missing[0].clipIndexes, (std::vector<std::uint64_t> { 0, 2, 5 }));
    EXPECT_EQ (missing[0].lookupPath, "/Users/a/kick.wav");
    EXPECT_EQ (missing[0].lookupSize, "");
    // The import ran with the scope "uid-1", yet an absolute path is looked up without a scope.
    // That is why the choice above, which has an empty scope, applies to the lost file.
    EXPECT_EQ (missing[0].lookupScope, "");
    // No index was passed, so nothing was searched, which is kept apart from a search with zero
    // matches.
    EXPECT_FALSE (missing[0].folderMatches.has_value());
    EXPECT_FALSE (missing[0].choiceId.has_value());

    EXPECT_EQ (missing[1].expectedPath, nativePath (gone));
    EXPECT_EQ (missing[1].fileName, "lost.wav");
    EXPECT_EQ (missing[1].clipIndexes, (std::vector<std::uint64_t> { 4 }));
    EXPECT_EQ (missing[1].choiceId, 3);

    EXPECT_EQ (missing[2].expectedPath, foreignPath());
    EXPECT_EQ (missing[2].fileName, "snare.wav");
    EXPECT_EQ (missing[2].clipIndexes, (std::vector<std::uint64_t> { 6 }));

    // The relative path found nowhere stays as written and is not counted missing.
    EXPECT_EQ (result.project.clips[1].contents.at (0).filePath, "audio/kick.wav");
    EXPECT_TRUE (result.project.locatedFiles.empty());
    EXPECT_TRUE (result.project.chosenFiles.empty());
}

// A choice for a relative path is bound to the scope of its project, since the same relative path
// can mean another file elsewhere.
TEST (DawProjectImport, aChosenFileReplacesTheReferenceAndIsHandedOver)
{
    ImportRun run;
    const auto chosen = run.temp.file ("chosen/kick.wav");
    chosen.getParentDirectory().createDirectory();
    ASSERT_TRUE (chosen.replaceWithText ("x"));
    const auto table = buildSampleChoiceTable ({ { 8, "uid-1", "audio/kick.wav", "", nativePath (chosen), "von_hand", 0 } });
    const auto file = run.write ("song.dawproject",
                                 ZipWriter().add ("project.xml", clipsProject (audioClip ("0", "audio/kick.wav", "true"))));

    const auto result = run.import (file, nullptr, &table, "uid-1");
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.project.clips.at (0).contents.at (0).filePath, nativePath (chosen));
    ASSERT_EQ (result.project.chosenFiles.size(), 1u);
    EXPECT_EQ (result.project.chosenFiles[0].choiceId, 8);
    EXPECT_TRUE (result.project.missingSamples.empty());

    // Another project's scope does not see the choice.
    const auto other = run.import (file, nullptr, &table, "uid-2");
    EXPECT_EQ (other.project.clips.at (0).contents.at (0).filePath, "audio/kick.wav");
}

// The tempo curve is timed in seconds and is not taken over. The time signature curve beside it is
// in beats, but it must not be kept alone, as a map with only signature changes would suggest a
// constant tempo.
TEST (DawProjectImport, aDroppedTempoCurveLeavesNoTempoMap)
{
    ImportRun run;
    const auto result = run.importProject (projectXml (
        "<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport>"
        "<Arrangement><TempoAutomation timeUnit=\"seconds\"><RealPoint time=\"0\" value=\"120\"/>"
        "<RealPoint time=\"4\" value=\"140\"/></TempoAutomation>"
        "<TimeSignatureAutomation timeUnit=\"beats\"><TimeSignaturePoint time=\"0\" numerator=\"3\" denominator=\"4\"/>"
        "</TimeSignatureAutomation></Arrangement>"));
    ASSERT_EQ (result.error, "");
    EXPECT_FALSE (result.project.tempoMapComplete);
    EXPECT_TRUE (result.project.tempoChanges.empty());
    // The calculation is not recorded either, so a reader cannot take the empty list for a
    // computed result.
    EXPECT_TRUE (std::none_of (result.project.calcs.begin(), result.project.calcs.end(),
                               [] (const CalcVersion& calc) { return calc.name == "tempo-verlauf"; }));
}

// Tests the two steps directly on a project built by hand: first the table of how each path is
// named, then the header read that picks its source from that table.
TEST (DawProjectImport, sampleHeadersComeFromTheArchiveOrTheDiskByHowTheContentsNameThem)
{
    ImportRun run;
    const auto onDisk = run.temp.file ("disk.wav");
    const auto wave = sarnik::test::pcmWave (22050, 1, 22050);
    ASSERT_TRUE (onDisk.replaceWithData (wave.data(), wave.size()));

    Project project;
    // Adds a content that is not marked as audio to each clip. Its path must stay out of the
    // table.
    const auto addClip = [&project] (std::vector<std::pair<std::string, std::optional<std::string>>> audio)
    {
        Clip clip;
        for (auto& [path, external] : audio)
        {
            ClipContent content;
            content.kind = ContentKind::audio;
            content.filePath = path;
            content.external = external;
            clip.contents.push_back (std::move (content));
        }
        ClipContent notes;
        notes.filePath = "notes only";
        clip.contents.push_back (std::move (notes));
        return clip;
    };
    project.clips.push_back (addClip ({ { "audio/a.wav", std::nullopt }, { "mixed.wav", std::string ("true") } }));
    auto outer = addClip ({ { nativePath (onDisk), std::string ("true") } });
    // The inner clip checks that nested contents are visited. It names mixed.wav the other way
    // round than the first clip does, and it spells TRUE in capitals, which does not count as
    // external: audio/a.wav stays embedded only.
    outer.innerClips.push_back (addClip ({ { "mixed.wav", std::string ("false") }, { "rel/b.wav", std::string ("true") },
                                           { "audio/a.wav", std::string ("TRUE") } }));
    project.clips.push_back (std::move (outer));

    const auto kinds = audioKindTable (project);
    // Four distinct paths: audio/a.wav, mixed.wav, the file on disk and rel/b.wav. Repeated names
    // fall together.
    ASSERT_EQ (kinds.size(), 4u);
    EXPECT_EQ (kinds.at ("audio/a.wav"), AudioFileKind::embedded);
    EXPECT_EQ (kinds.at ("mixed.wav"), AudioFileKind::both);
    EXPECT_EQ (kinds.at ("rel/b.wav"), AudioFileKind::external);
    EXPECT_EQ (kinds.count ("notes only"), 0u);

    const auto archive = ZipWriter().add ("audio/a.wav", sarnik::test::pcmWave (100, 2, 44100)).bytes();
    const auto header = [&] (const std::string& path, AudioHeader& target)
    { return readDawprojectSampleHeader (kinds, path, archive.data(), archive.size(), target); };

    // An empty return text means success, any other text is the reason. The same target serves all
    // calls, so its fields are checked only after a successful read.
    AudioHeader target;
    EXPECT_EQ (header ("audio/a.wav", target), "");
    EXPECT_EQ (target.frames, 100);
    EXPECT_EQ (header (nativePath (onDisk), target), "");
    // The rate of 22050 belongs to the file on disk; the only wave in the archive has 44100, so a
    // read from the wrong source would show.
    EXPECT_EQ (target.sampleRate, 22050);
    EXPECT_EQ (header ("mixed.wav", target), "die Datei nennt sie einmal extern und einmal eingebettet");
    EXPECT_EQ (header ("rel/b.wav", target), "Pfad ist nicht absolut: rel/b.wav");
    EXPECT_EQ (header ("unnamed.wav", target), "kein Inhalt nennt diese Datei");
}

// Two hundred names share one stored wave. Each must still get its own analysis with a known
// header, even though reading them costs far more than the archive's size suggests.
TEST (DawProjectImport, manyRecordsNamingOneEmbeddedMemberEachGetItsHeader)
{
    ImportRun run;
    // The empty chunk behind the sound data makes every header read need the whole member.
    const auto wave = sarnik::test::pcmWave (250000, 2, 44100) + std::string ("LIST\0\0\0\0", 8);
    ZipWriter zip;
    zip.add ("audio/0.wav", wave);
    std::string clips = audioClip ("0", "audio/0.wav", nullptr);
    for (int i = 1; i < 200; ++i)
    {
        // The aliases follow the wave directly and project.xml is added after the loop, so the
        // names stand for the wave and not for the document.
        zip.alias ("audio/" + std::to_string (i) + ".wav");
        clips += audioClip (std::to_string (4 * i), "audio/" + std::to_string (i) + ".wav", nullptr);
    }
    zip.add ("project.xml", clipsProject (clips));

    const auto result = run.import (run.write ("many.dawproject", zip));
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.project.sampleAnalyses.size(), 200u);
    for (const auto& sample : result.project.sampleAnalyses)
    {
        // The reason is printed on failure because it tells why a header was not read, for example
        // when a limit was reached partway through the list.
        EXPECT_TRUE (sample.headerChannels.known) << sample.path << ": " << sample.headerChannels.reason;
        EXPECT_EQ (sample.headerChannels.value, 2) << sample.path;
    }
}

// A relative external path is resolved against the folder of the project file, but replaced only
// if the file exists there.
TEST (DawProjectImport, relativeExternalPathsNameTheFilesBesideTheProjectFile)
{
    ImportRun run;
    // The literal is split after \xbc because the following f is a hexadecimal digit and would
    // otherwise be read as part of the escape. The name checks that letters outside ASCII survive
    // the way through XML and file system.
    const juce::String besideNames[] = { "Samples/kick 1.wav", juce::String::fromUTF8 ("Pr\xc3\xbc" "fung/Gro\xc3\x9f.wav") };

    for (const auto& name : besideNames)
    {
        const auto beside = run.temp.file (name);
        beside.getParentDirectory().createDirectory();
        ASSERT_TRUE (beside.replaceWithText ("x"));
    }

    // The path as the document gives it, and the path expected in the imported content.
    struct Case
    {
        std::string written;
        std::string read;
    };

    const std::vector<Case> cases {
        { "Samples/kick 1.wav", nativePath (run.temp.file (besideNames[0])) },
        { besideNames[1].toStdString(), nativePath (run.temp.file (besideNames[1])) },
        // Nothing there: the reference stays as written.
        { "Samples/gone.wav", "Samples/gone.wav" },
        { "../elsewhere/snare.wav", "../elsewhere/snare.wav" },
    };

    std::string clips;
    for (std::size_t i = 0; i < cases.size(); ++i)
        clips += audioClip (std::to_string (4 * i), cases[i].written, "true");
    // Embedded files are named inside the archive whatever lies beside it.
    clips += audioClip ("20", "Samples/kick 1.wav", "false");

    const auto result = run.importProject (clipsProject (clips));
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    // One clip per case plus the embedded one at the end, which therefore has the index
    // cases.size().
    ASSERT_EQ (project.clips.size(), cases.size() + 1);

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].written);
        ASSERT_EQ (project.clips[i].contents.size(), 1u);
        EXPECT_EQ (project.clips[i].contents[0].filePath, cases[i].read);
    }

    // A file with this very name lies beside the project, yet the embedded reference must not be
    // turned into its absolute path, or the sample would be read from the wrong place.
    EXPECT_EQ (project.clips[cases.size()].contents[0].filePath, "Samples/kick 1.wav");
    // The two relative references without a file stay as written and are not reported as missing.
    EXPECT_TRUE (project.missingSamples.empty());
}
