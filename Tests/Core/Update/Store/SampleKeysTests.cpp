// Sample keys and the rows that finish a store: samples, instrument samples,
// devices, search documents, sample and project analysis, labels and the
// calculation records.

#include "Core/Update/Store/SampleKeys.h"

#include "Core/Update/Store/ImportWriter.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The archive is looked at first, then the external flag: only the exact text "true" gives an
// "ext:" key. Any other flag text here, and a missing flag, means embedded audio, whose key
// carries the project's uid so that equal inner paths of two projects stay apart.
TEST (SampleKeys, theKeyNamesExternalFilesArchiveMembersAndEmbeddedAudio)
{
    struct Case
    {
        OptionalText external;
        // Path of the enclosing file, or nullopt. When set it decides the key even if the external
        // flag is "true", as the sixth row shows.
        OptionalText archive;
        std::string path;
        std::string key;
    };
    // The number in an "arc:" key is the length of the archive path in bytes, which tells where
    // the archive ends and the member begins. "/x/pack.zip" has 11 bytes, and "C:/Ü.zip" has 8
    // characters but 9 bytes, because Ü takes two in UTF-8. Counting characters would break the
    // last row.
    const Case cases[] = {
        {std::string ("true"), std::nullopt, "C:\\Samples\\kick.wav", "ext:C:\\Samples\\kick.wav"},
        {std::string ("false"), std::nullopt, "audio/loop.wav", "emb:U:audio/loop.wav"},
        {std::string ("TRUE"), std::nullopt, "kick.wav", "emb:U:kick.wav"},
        {std::string ("1"), std::nullopt, "kick.wav", "emb:U:kick.wav"},
        {std::nullopt, std::nullopt, "kick.wav", "emb:U:kick.wav"},
        {std::string ("true"), std::string ("/x/pack.zip"), "/x/pack.zip/a.wav", "arc:11:/x/pack.zip/a.wav"},
        {std::nullopt, std::string ("/lib/kit.xpj"), "/lib/kit.xpj:pad 1.wav", "arc:12:/lib/kit.xpj:pad 1.wav"},
        {std::nullopt, std::string ("C:/Ü.zip"), "C:/Ü.zip/s.wav", "arc:9:C:/Ü.zip/s.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (sampleKeyOf (c.path, c.external, c.archive, "U"), c.key) << c.path;
}

// Two paths are the same when their bytes are equal or when both have a Windows form that
// normalises to the same text. Drive paths and paths starting with two backslashes are normalised;
// the POSIX and relative paths here are compared byte for byte, so a doubled slash makes them
// differ.
TEST (SampleKeys, samePathComparesBytesOrTheNativeForm)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };
    // Normalising unifies the separators, resolves "." and "..", and drops doubled and trailing
    // separators: "C:\Samples\x\..\kick.wav" becomes "C:\Samples\kick.wav". It keeps upper and
    // lower case, so Kick.wav and kick.wav stay two files. A path starting with two forward
    // slashes does not match the same share written with backslashes.
    const Case cases[] = {
        {"C:/Samples/kick.wav", "C:\\Samples\\kick.wav", true},
        {"C:\\Samples\\x\\..\\kick.wav", "C:\\Samples\\kick.wav", true},
        {"C:\\Samples\\\\.\\kick.wav\\", "C:/Samples/kick.wav", true},
        {"\\\\server\\share\\kick.wav", "//server/share/kick.wav", false},
        {"\\\\server\\share\\kick.wav", "\\\\server/share//kick.wav", true},
        {"C:\\Samples\\Kick.wav", "C:\\Samples\\kick.wav", false},
        {"/Users/ana/kick.wav", "/Users/ana//kick.wav", false},
        {"/Users/ana/kick.wav", "/Users/ana/kick.wav", true},
        {"Samples/kick.wav", "Samples\\kick.wav", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (samePath (c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST (SampleKeys, theDeviceNameKeyIsThePluginIdOfBuiltinsAndTheBareNameOfOthers)
{
    struct Case
    {
        const char* format;
        const char* name;
        const char* key;
    };
    // For plugins the key drops file endings and an x64 mark, trims and collapses white space, and
    // lowers ASCII letters. "  Big \t  Keys 7.VST3 " becomes "big keys 7", and "x.vst3.dll" loses
    // both endings. ".vst3" stays whole, since cutting it would leave nothing, and the Ö of "Öl"
    // keeps its case.
    const Case cases[] = {
        {"builtin", "Auto Filter", "auto-filter-id"},
        {"vst2", "Synth_x64.dll", "synth"},
        {"vst3", "  Big \t  Keys 7.VST3 ", "big keys 7"},
        {"vst2", "Tape (x64).dll", "tape"},
        {"vst3", ".vst3", ".vst3"},
        {"vst2", "x.vst3.dll", "x"},
        {"au", "Öl.component", "Öl"},
        {"clap", "", ""},
    };
    for (const auto& c : cases)
    {
        ProjectDevice device;
        device.format = c.format;
        device.name = c.name;
        // The id is set for every case, not just the builtin one, so a plugin key that wrongly
        // came from the id would show up here.
        device.pluginId = "auto-filter-id";
        EXPECT_EQ (storedNameKey (device), c.key) << c.name;
    }
}

// GoogleTest builds a new fixture object for each test, so no test sees the StoreLibrary object
// another one has filled.
struct SampleRowsTest : ::testing::Test
{
    StoreLibrary library;
};

// Four uses of audio become three sample rows: the external clip and the drum pad share a path and
// so a key, while the clip flagged "TRUE" counts as embedded and the archive member has a key of
// its own.
TEST_F (SampleRowsTest, aPathUsedByAClipAndAnInstrumentIsOneSampleRow)
{
    auto project = smallProject ("/a.dawproject");
    project.clips.push_back (audioClip ("t2", "C:\\Samples\\Drums\\kick.wav", std::string ("true"), "4"));
    project.clips.push_back (audioClip ("t2", "kick.wav", std::string ("TRUE"), "8"));
    // The analyses form a list parallel to the clips, so it is resized after the last clip has
    // been added. Adding a clip later would need another resize.
    project.clipAnalyses.resize (project.clips.size());
    InstrumentSample pad;
    pad.path = "C:\\Samples\\Drums\\kick.wav";
    pad.track = "t1";
    pad.device = "ableton_drum_rack";
    pad.part = "pad 36";
    pad.keyLow = 36;
    pad.keyHigh = 36;
    // This one has no track and only the lower key, to show what is stored for incomplete data: a
    // NULL track, and a NULL lower key as well.
    InstrumentSample member;
    member.path = "/lib/kits.zip/snare.wav";
    member.container = "/lib/kits.zip";
    member.device = "mpc_pad";
    member.keyLow = 40;
    project.instrumentSamples = {pad, member};
    // The located and chosen files are written with forward slashes and the clip with backslashes.
    // They still meet in one row, which needs the comparison of native path forms; comparing bytes
    // would leave folder and choice NULL.
    project.locatedFiles = {{"C:/Samples/Drums/kick.wav", "C:/Samples", "name_groesse"}};
    project.chosenFiles = {{"C:/Samples/Drums/kick.wav", 17}};

    const auto result = library.store (project);

    ASSERT_EQ (result.newSamples.size(), 3u);
    EXPECT_EQ (result.newSamples[0].sampleKey, "ext:C:\\Samples\\Drums\\kick.wav");
    EXPECT_TRUE (result.newSamples[0].external);
    // The embedded key is built with the uid the store reports, so the expected value has to be
    // put together after the store has run.
    EXPECT_EQ (result.newSamples[1].sampleKey, "emb:" + result.uid.toStdString() + ":kick.wav");
    EXPECT_FALSE (result.newSamples[1].external);
    EXPECT_EQ (result.newSamples[2].sampleKey, "arc:13:/lib/kits.zip/snare.wav");
    EXPECT_EQ (result.newSamples[2].archive, "/lib/kits.zip");

    // In SQL, joining text with NULL gives NULL for the whole row, hence an ifnull around each
    // column that may be empty. The external column keeps the raw text "TRUE" although the file
    // counts as embedded, and the archive member, which no clip uses, gets "true".
    EXPECT_EQ (library.column ("SELECT file_name || ':' || ifnull(external, 'NULL') || ':' || "
                               "ifnull(sample_folder, 'NULL') || ':' || ifnull(folder_match, 'NULL') || ':' || "
                               "ifnull(choice_id, 'NULL') || ':' || ifnull(archive, 'NULL') FROM samples ORDER BY id"),
               "kick.wav:true:C:/Samples:name_groesse:17:NULL|kick.wav:TRUE:NULL:NULL:NULL:NULL|"
               "snare.wav:true:NULL:NULL:NULL:/lib/kits.zip");
    // The inner join to samples proves that the pad points at the row the clip uses. The join to
    // tracks is a left join, as the member without a track would otherwise vanish from the result.
    EXPECT_EQ (library.column ("SELECT i.position || ':' || ifnull(t.daw_id, 'NULL') || ':' || "
                               "ifnull(i.key_low, 'NULL') || ':' || s.sample_key FROM instrument_samples i "
                               "JOIN samples s ON s.id = i.sample_id LEFT JOIN tracks t ON t.id = i.track_id "
                               "ORDER BY i.position"),
               "0:t1:36:ext:C:\\Samples\\Drums\\kick.wav|1:NULL:NULL:arc:13:/lib/kits.zip/snare.wav")
        << "a key range needs both keys";
}

TEST_F (SampleRowsTest, fileNamesAreCutAtTheLastSeparatorOfEitherKind)
{
    auto project = smallProject ("/a.dawproject");
    // The mixed paths tell a correct cut from one that prefers a kind of separator: in
    // "D:/mixed\dir/hat.wav" the last one is a slash, in "C:\a/b\tom.wav" a backslash. A path
    // without any separator is its own file name.
    for (const auto* path : {"D:\\Old\\snare.wav", "D:/mixed\\dir/hat.wav", "C:\\a/b\\tom.wav", "plain.wav"})
        project.clips.push_back (audioClip ("t2", path, std::string ("true"), path));
    project.clipAnalyses.resize (project.clips.size());
    library.store (project);
    EXPECT_EQ (library.column ("SELECT file_name FROM samples ORDER BY id"), "snare.wav|hat.wav|tom.wav|plain.wav");
}

// A missing track is treated in two ways: a device loses its link and is stored with a NULL track,
// while an instrument sample makes the whole store return an error that names the track.
TEST_F (SampleRowsTest, anInstrumentOnAnUnknownTrackIsRefusedButADeviceIsKeptWithoutTrack)
{
    auto project = smallProject ("/a.dawproject");
    ProjectDevice loose;
    loose.track = "t9";
    loose.name = "Comp";
    loose.format = "vst3";
    ProjectDevice onTrack;
    onTrack.track = "t1";
    onTrack.name = "EQ Eight";
    onTrack.format = "builtin";
    onTrack.pluginId = "ableton:eq8";
    onTrack.slot = 2;
    onTrack.enabled = false;
    onTrack.role = "audioFX";
    project.devices = {loose, onTrack};
    library.store (project);
    // Slot, enabled and role that were never set are stored as NULL, so a device known to be off
    // (0) differs from one whose state is unknown. The track's row id is looked up, not assumed.
    EXPECT_EQ (library.column ("SELECT position || ':' || ifnull(track_id, 'NULL') || ':' || name_key || ':' || "
                               "ifnull(slot, 'NULL') || ':' || ifnull(enabled, 'NULL') || ':' || ifnull(role, 'NULL') "
                               "FROM project_devices ORDER BY position"),
               "0:NULL:comp:NULL:NULL:NULL|1:" + library.column ("SELECT id FROM tracks WHERE daw_id = 't1'") +
                   ":ableton:eq8:2:0:audioFX");

    InstrumentSample sample;
    sample.path = "/s/a.wav";
    sample.track = "t9";
    sample.device = "mpc_pad";
    project.instrumentSamples = {sample};
    ProjectWriter::Result result;
    // This form of store returns the error text and fills the result through its second argument,
    // which lets a test expect a failure.
    EXPECT_EQ (library.store (project, result), "Instrument verweist auf eine unbekannte Spur: t9");
}

// Only named things get a document: the second clip has an empty name and is left out, and so is
// the inner clip although it has a name.
TEST_F (SampleRowsTest, searchDocumentsNameTheProjectTracksOuterClipsAndSamples)
{
    auto project = smallProject ("/a.dawproject");
    project.clips[0].name = "Chorus";
    project.clips[1].name = "";
    project.clips[0].innerClips.push_back (notesClip ("", "", "0", {}));
    project.clips[0].innerClips[0].placement = ClipPlacement::inner;
    project.clips[0].innerClips[0].name = "Inner";
    project.clips.push_back (audioClip ("t2", "/s/Warm Pad.wav", std::string ("true"), "8"));
    project.clipAnalyses.resize (project.clips.size());
    library.store (project);

    // A document id is the row id times four plus a number for the kind, so "id & 3" sorts by
    // kind. Track row 5 would get 5 * 4 + 1 = 21, and 21 & 3 is 1 again.
    EXPECT_EQ (library.column ("SELECT kind || ':' || name FROM search_documents ORDER BY id & 3, ref_id"),
               "project:Song|track:Track t1|track:Track t2|clip:Chorus|sample:Warm Pad.wav");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM search_fts WHERE search_fts MATCH 'chorus'"), 1);

    auto untitled = smallProject ("/b.dawproject");
    untitled.title = "";
    const auto id = library.store (untitled).projectId;
    EXPECT_EQ (library.integer ("SELECT count(*) FROM search_documents WHERE kind = 'project' AND project_id = " +
                                juce::String (id)),
               0);
    // Each id carries its kind and ref id, so the key that lets the search read them stays.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM search_documents WHERE id <> ref_id * 4 + CASE kind WHEN "
                                "'project' THEN 0 WHEN 'track' THEN 1 WHEN 'clip' THEN 2 ELSE 3 END"),
               0);
    // The flag records that the ids in this library follow the coded form. It belongs with the
    // check above: were the ids built in another way, the flag would have to go.
    EXPECT_EQ (library.column ("SELECT value FROM app_config WHERE key = 'search_ids_coded'"), "1");
}

TEST_F (SampleRowsTest, aRowIdTooLargeForItsSearchDocumentFailsTheStoreAndStoresNothing)
{
    // The next rows of a table follow its largest id: one huge id makes them all huge.
    const struct
    {
        const char* table;
        const char* crafted;
        const char* error;
    } cases[] = {
        {"tracks", "INSERT INTO tracks (id, project_id, daw_id, position) VALUES (1152921504606846976, 1, 'x', 99)",
         "Zeilennummer zu gross fuer die Suche: 1152921504606846977"},
        {"projects", "DELETE FROM tracks WHERE id > 100; INSERT INTO projects (id, uid, path, available, source_format, "
                     "source_checksum, source_modified, source_size, tempo_automated, time_sig_automated, imported_at, "
                     "import_findings) VALUES (1152921504606846976, 'big', '/big', 1, 'dawproject', 's', 0, 0, 0, 0, 0, "
                     "'[]')",
         "Projektnummer zu gross fuer die Suche: 1152921504606846977"},
    };
    // The crafted track row names project 1, so a project has to be stored before the cases run.
    library.store (smallProject ("/a.dawproject"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.table);
        ASSERT_TRUE (library.exec (c.crafted));
        // Counted after the crafted rows are in and before the store, so that the comparison below
        // sees just what the failed store left behind.
        const auto documents = library.integer ("SELECT count(*) FROM search_documents");
        ProjectWriter::Result result;
        EXPECT_EQ (library.store (smallProject ("/b.dawproject"), result), c.error);
        EXPECT_EQ (library.integer ("SELECT count(*) FROM projects WHERE path = '/b.dawproject'"), 0);
        EXPECT_EQ (library.integer ("SELECT count(*) FROM search_documents"), documents);
    }
}

TEST_F (SampleRowsTest, sampleAndProjectAnalysisStoreValueOrReason)
{
    auto project = smallProject ("/a.dawproject");
    project.clips.push_back (audioClip ("t2", "/s/a.wav", std::string ("true"), "4"));
    project.clips.push_back (audioClip ("t2", "/s/b.wav", std::string ("true"), "8"));
    project.clipAnalyses.resize (project.clips.size());
    SampleAnalysis a;
    a.path = "/s/a.wav";
    // Sample a knows its tempo but no key, sample b its key but no tempo. Each missing value must
    // come back as the reason "nicht gerechnet" and not as a bare NULL.
    a.nameTempo = KnownNumber::of (120.5, ValueOrigin::filename);
    a.headerDuration = KnownNumber::of (2.0, ValueOrigin::file);
    a.headerChannels = KnownInt32::of (2, ValueOrigin::file);
    a.headerSampleRate = KnownInt32::of (44100, ValueOrigin::file);
    a.labels = {{"drums", "file_name"}, {"loop", "folder_path"}};
    SampleAnalysis b;
    b.path = "/s/b.wav";
    b.nameKey = KnownText::of ("A minor", ValueOrigin::filename);
    b.headerDuration = KnownNumber::of (1.0, ValueOrigin::file);
    // Duration, channels and sample rate share one reason column. The duration of b is known, yet
    // with the channel count unknown the query falls back to that reason.
    b.headerChannels = KnownInt32::unknown ("Kanaele unbekannt");
    project.sampleAnalyses = {a, b};
    project.songKey = KnownText::of ("F major", ValueOrigin::computed);
    project.dateInFile.known = true;
    project.dateInFile.seconds = 1600000000;
    project.dateInFile.kind = DateInFile::createdKind;
    project.barOffset = KnownInt::of (2, ValueOrigin::file);
    library.store (project);

    EXPECT_EQ (library.column ("SELECT ifnull(tempo_from_name, tempo_from_name_reason) || ':' || "
                               "ifnull(key_from_name, key_from_name_reason) || ':' || ifnull(header_duration_seconds "
                               "|| '/' || header_channels || '/' || header_sample_rate, header_reason) "
                               "FROM sample_analysis ORDER BY sample_id"),
               "120.5:nicht gerechnet:2.0/2/44100|nicht gerechnet:A minor:Kanaele unbekannt");
    EXPECT_EQ (library.column ("SELECT label || ':' || source FROM sample_labels ORDER BY label"),
               "drums:file_name|loop:folder_path");
    // The computed song key and the key declared by the file are separate columns. Here the first
    // has a value and the second a reason, so neither may stand in for the other.
    EXPECT_EQ (library.column ("SELECT ifnull(song_key, song_key_reason) || ':' || ifnull(declared_key, "
                               "declared_key_reason) || ':' || ifnull(date_in_file || '/' || date_in_file_kind, "
                               "date_in_file_reason) || ':' || ifnull(bar_offset, bar_offset_reason) "
                               "FROM project_analysis"),
               "F major:Format liefert keine Projekttonart:1600000000/angelegt:2");

    // The library already holds /s/a.wav from the first project, but this project does not use it.
    // An analysis must belong to a sample of the project being stored, so the store is refused.
    auto unknownSample = smallProject ("/b.dawproject");
    unknownSample.sampleAnalyses = {a};
    ProjectWriter::Result result;
    EXPECT_EQ (library.store (unknownSample, result), "Analysewert fuer ein unbekanntes Sample: /s/a.wav");
}

TEST_F (SampleRowsTest, calculationRecordsLeaveOutTheSampleCalculationsAndAddTheTempoCourse)
{
    struct Case
    {
        const char* format;
        bool tempoComplete;
        std::vector<CalcVersion> calcs;
        const char* stored;
    };
    // The last two names are the sample calculations. They must not be recorded with the project,
    // because they depend on audio that has not been worked through when the project row is
    // written.
    const std::vector<CalcVersion> some{{"notenzahl", 1}, {"klang-merkmale", 1}, {"tonart-klang-passt", 1}};
    // The tempo record depends on the format and on tempoMapComplete, not on the list of
    // calculations: "dawproject" with an empty list still gets "tempo-verlauf@4". An incomplete
    // course is recorded under the name ending in "-unbekannt".
    const Case cases[] = {
        {"reaper", false, some, "notenzahl@1|tempo-verlauf-unbekannt@4"},
        {"ableton", true, some, "notenzahl@1|tempo-verlauf@4"},
        {"dawproject", true, {}, "tempo-verlauf@4"},
        {"bitwig", false, {}, ""},
        // Every format whose reader gives the course records it.
        {"renoise", true, some, "notenzahl@1|tempo-verlauf@4"},
        {"logic", true, some, "notenzahl@1|tempo-verlauf@4"},
        {"luna", false, some, "notenzahl@1|tempo-verlauf-unbekannt@4"},
        {"digitalperformer", true, {}, "tempo-verlauf@4"},
        // One whose reader only notes that the tempo changes has none to record.
        {"cubase", true, some, "notenzahl@1"},
        {"tracker", true, some, "notenzahl@1"},
    };

    int index = 0;
    for (const auto& c : cases)
    {
        // Each case gets its own path, "/p0.dawproject" and so on, so that it becomes a new
        // project and does not replace the one before.
        auto project = smallProject ("/p" + std::to_string (index++) + ".dawproject");
        project.sourceFormat = c.format;
        project.tempoMapComplete = c.tempoComplete;
        project.calcs = c.calcs;
        const auto id = library.store (project).projectId;
        EXPECT_EQ (library.column ("SELECT calc_name || '@' || calc_version FROM project_calcs WHERE project_id = " +
                                   juce::String (id) + " ORDER BY calc_name"),
                   c.stored)
            << c.format;
        // The records carry the import time of their project; a count of 0 means that none has a
        // different time.
        EXPECT_EQ (library.integer (
                       "SELECT count(*) FROM project_calcs WHERE project_id = " + juce::String (id) +
                       " AND computed_at <> (SELECT imported_at FROM projects WHERE id = " + juce::String (id) + ")"),
                   0);
    }
}

} // namespace
