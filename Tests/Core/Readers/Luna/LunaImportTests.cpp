// LUNA sessions built with SQLite, imported whole: tracks, clips, notes, tempo,
// markers, mixer values and devices reach the project; the package is left
// byte for byte as it was, with no "-shm" or "-wal" beside the database; a
// second library read reads nothing again; damaged and hostile packages (views,
// computed columns, values past the limits) fail with their reason or import
// with a finding; a Stop of the library update ends the read.

#include "Core/Formats/ContentHash.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Luna/LunaImport.h"
#include "Core/Readers/Luna/LunaTables.h"
#include "Core/Readers/Luna/LunaTestSessions.h"
#include "Support/ImportFindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace sarnik
{
namespace
{
using test::findingCount;
using test::LunaPackage;

// Calls the LUNA importer directly, with both pointers null and an empty last argument, so a
// failure here lies in the import itself. The damage test goes through scanProjectFile instead,
// which first has to pick the reader.
ScanResult importPackage (const juce::File& package)
{
    ScanResult result;
    importLunaSession (result, package, nullptr, nullptr, {});
    return result;
}

// Returns a pointer into project.tracks, so it holds only while that project lives and its track
// list stays unchanged. With duplicate names the first one wins; an unknown name gives nullptr.
const ProjectTrack* trackNamed (const Project& project, const std::string& name)
{
    const auto found = std::find_if (project.tracks.begin(), project.tracks.end(),
                                     [&] (const ProjectTrack& t) { return t.name == name; });
    return found == project.tracks.end() ? nullptr : &*found;
}

TEST (LunaImport, aSessionBringsItsTracksClipsNotesTempoAndDevices)
{
    test::TempFolder temp;
    LunaPackage session (temp.folder.getChildFile ("Band.luna"));
    test::fillBandSession (session);
    // Taken once the session is complete and before the import, so that any difference found at
    // the end of the test was made by the import alone.
    const auto before = test::folderSnapshot (session.package);

    const auto result = importPackage (session.package);
    // An ASSERT rather than an EXPECT: after a failed import the lists below could be empty, and
    // indexing them would crash the test instead of reporting the error text.
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& project = result.project;

    // Ordered by ord; the track of another kind is left out.
    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].name, "Keys");
    EXPECT_EQ (project.tracks[1].name, "Drums");
    const auto* drums = trackNamed (project, "Drums");
    ASSERT_NE (drums, nullptr);
    EXPECT_EQ (drums->contentType, "audio");
    ASSERT_TRUE (drums->volume.has_value());
    // Mixer values are kept as text. This one is parsed and compared with a tolerance, as its
    // fraction is rounded here, while the pan and the volume of Keys must match to the character.
    EXPECT_NEAR (std::stod (*drums->volume), 0.501187, 1e-6);
    EXPECT_EQ (drums->pan, "0.5");
    EXPECT_EQ (trackNamed (project, "Keys")->volume, "1");

    ASSERT_EQ (project.clips.size(), 2u);
    // Clips are looked up by name, so this test asks for no particular clip order; for tracks,
    // notes, markers and devices it does.
    const auto chords = std::find_if (project.clips.begin(), project.clips.end(),
                                      [] (const Clip& c) { return c.name == "Chords"; });
    ASSERT_NE (chords, project.clips.end());
    ASSERT_FALSE (chords->contents.empty());
    const auto& notes = chords->contents[0].notes;
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].key, "60");
    EXPECT_EQ (notes[0].duration, "1");
    EXPECT_EQ (notes[1].key, "64");
    // The second note starts at 1, just where the first one, of duration 1, ends. Swapped notes or
    // a lost start time would show up here.
    EXPECT_EQ (notes[1].time, "1");

    const auto loop = std::find_if (project.clips.begin(), project.clips.end(),
                                    [] (const Clip& c) { return c.name == "Loop"; });
    ASSERT_NE (loop, project.clips.end());
    EXPECT_EQ (loop->time, "4");
    EXPECT_EQ (loop->playStop, "1");
    ASSERT_FALSE (loop->contents.empty());
    // The clip must carry the full path inside the package, built from the source uid and the
    // extension, not the bare uid that the clips table stores.
    EXPECT_EQ (loop->contents[0].filePath,
               session.package.getChildFile ("audio/" + test::lunaUid ('a') + ".wav").getFullPathName().toStdString());

    EXPECT_EQ (project.tempo, "120");
    EXPECT_EQ (project.timeSigNum, "4");
    // An automated tempo still needs its plain value, so both are checked: "120" as the tempo and
    // the flag that says it changes.
    EXPECT_TRUE (project.tempoAutomated);
    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[1].name, "Verse");
    EXPECT_EQ (project.markers[1].time, "8");

    ASSERT_EQ (project.devices.size(), 4u);
    EXPECT_EQ (project.devices[0].pluginId, "au:aumu:pian:acme");
    EXPECT_EQ (project.devices[0].role, "instrument");
    // The comparison is case-sensitive and the id mixes upper and lower case hex digits, so the
    // reader must pass it on without changing the case.
    EXPECT_EQ (project.devices[1].pluginId, "vst3:0123456789ABCDEF0123456789abcdef");
    // The slot is not the position in the device list: this device comes second in the list, yet
    // its slot is 0.
    EXPECT_EQ (project.devices[1].slot, 0);
    EXPECT_EQ (project.devices[2].channel, "Main");
    EXPECT_EQ (project.devices[2].pluginId, "builtin:luna:uaudio_pultec_eqp1a");

    EXPECT_EQ (project.devices[3].pluginId, "au:aumu:samp:appl");
    // A sample whose file does not exist is still listed with its path, device and track; the
    // missing file only adds a finding and does not drop the entry.
    ASSERT_EQ (project.instrumentSamples.size(), 1u);
    EXPECT_EQ (project.instrumentSamples[0].path, "/nowhere/kick.wav");
    EXPECT_EQ (project.instrumentSamples[0].device, "luna_sampler");
    EXPECT_EQ (project.instrumentSamples[0].track, "luna_track_t2");
    EXPECT_EQ (findingCount (project, "luna_sampler_file_missing"), 1);

    // The reverb on the cue bus sits nowhere a device is placed; Keys has no pan.
    EXPECT_EQ (findingCount (project, "luna_plugins_not_on_track"), 1);
    EXPECT_EQ (findingCount (project, "luna_pan_unknown"), 1);
    // The counterpart of the last damage case, which deletes this audio file and then expects the
    // finding.
    EXPECT_EQ (findingCount (project, "luna_audio_missing"), 0);

    EXPECT_EQ (project.sourceFormat, "luna");
    EXPECT_EQ (project.sourceChecksum, lunaSourceChecksum (session.database()));
    EXPECT_EQ (project.sourceSize, session.database().getSize());

    EXPECT_EQ (test::folderSnapshot (session.package), before);
    // Checked apart from the snapshot, because two equal snapshots would also result if these
    // files had been there both before and after the import.
    EXPECT_FALSE (juce::File (session.database().getFullPathName() + "-shm").exists());
    EXPECT_FALSE (juce::File (session.database().getFullPathName() + "-wal").exists());
}

TEST (LunaImport, theChecksumCoversTheWriteAheadFileAndASecondReadReadsNothing)
{
    test::TempFolder music;
    LunaPackage session (music.folder.getChildFile ("Set/Band.luna"));
    test::fillBandSession (session);
    const auto database = session.database();
    juce::MemoryBlock both;
    ASSERT_TRUE (database.loadFileAsData (both));
    // With no write-ahead file present, the checksum is the plain SHA-256 of the database bytes.
    EXPECT_EQ (lunaSourceChecksum (database), sha256Hex (both.getData(), both.getSize()));

    const juce::File wal (database.getFullPathName() + "-wal");
    ASSERT_TRUE (wal.replaceWithText ("log"));
    // Appends the same three bytes, without a terminating zero, after the database. The expected
    // hash therefore fixes the order: database first, then write-ahead file. A change that sits
    // only in the "-wal" file thus changes the checksum too.
    both.append ("log", 3);
    EXPECT_EQ (lunaSourceChecksum (database), sha256Hex (both.getData(), both.getSize()));
    // Removed again so that the library reads below meet the session as it was built.
    ASSERT_TRUE (wal.deleteFile());

    test::ageFiles (music.folder);
    // One harness serves both reads, since the second can recognise the session only by what the
    // first one stored.
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.read, 1) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'luna'"), 1);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM tracks"), 2);

    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0) << test::ScanHarness::messages (second);
    // Zero sessions read would also be the result if the folder had been missed altogether; the
    // count of one unchanged proves that the session was found and recognised.
    EXPECT_EQ (second.unchanged, 1) << test::ScanHarness::messages (second);
}

TEST (LunaImport, aStopOfTheLibraryUpdateEndsTheRead)
{
    test::TempFolder temp;
    LunaPackage session (temp.folder.getChildFile ("Band.luna"));
    test::fillBandSession (session);
    {
        LunaPackage again (session.package, true);
        // Adds 20000 rows, n running from 1 to 20000, to lengthen the read that is to be stopped.
        // The enclosing block ends the second connection before the package is probed.
        again.exec ("WITH RECURSIVE r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 20000) "
                    "INSERT INTO midi SELECT 2, n, 9452644, 1 FROM r");
    }
    const auto probe = probeLunaPackage (session.package);
    // The same package must read through without a stop. Otherwise the failure below could come
    // from the added rows rather than from the stop.
    ASSERT_TRUE (readLunaSessionTables (probe, session.package).read);

    // The scan thread as the Stop leaves it: asked to exit while it reads.
    struct Reader : juce::Thread
    {
        // Copies the probe and the path into members, so the thread works on its own values.
        Reader (const LunaPackageInfo& p, const juce::File& f) : juce::Thread ("luna read"), probe (p), package (f) {}
        void run() override
        {
            // Signalled from inside run(), because startThread() clears the exit flag and an
            // earlier signal would be lost. Set before the read begins, it also makes the test
            // independent of timing. The read gets no stop argument, so it has to ask the thread
            // it runs on.
            signalThreadShouldExit();
            session = readLunaSessionTables (probe, package);
        }
        LunaPackageInfo probe;
        juce::File package;
        LunaSession session;
    } reader (probe, session.package);
    ASSERT_TRUE (reader.startThread());
    // The result is looked at only after the thread has ended, so no lock is needed around
    // session. The wait gives up after 60 seconds and then fails the test.
    ASSERT_TRUE (reader.waitForThreadToExit (60000));
    EXPECT_FALSE (reader.session.read);
    EXPECT_EQ (reader.session.error, "LUNA read stopped");
}

TEST (LunaImport, damagedPackagesFailWithTheirReasonOrImportWithAFinding)
{
    using Damage = std::function<void (LunaPackage&)>;
    // One row of the table: an error means the import must fail with it; an empty error means it
    // must succeed, with the finding if one is named.
    struct Case
    {
        const char* what;
        Damage damage;
        /** The error's start; empty when the session still imports. */
        std::string error;
        // Looked at only when error is empty. It is dereferenced to test for an empty string, so
        // it must never be null.
        const char* finding = "";
    };
    // Replaces the database file with a changed copy of its bytes. Callers close the session
    // first, so that no open connection works on the file meanwhile. A failed ASSERT leaves only
    // this lambda, not the whole test.
    const auto rewrite = [] (LunaPackage& session, const std::function<void (juce::MemoryBlock&)>& change)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (session.database().loadFileAsData (bytes));
        change (bytes);
        ASSERT_TRUE (session.database().replaceWithData (bytes.getData(), bytes.getSize()));
    };
    const auto outsideAudio = [] (LunaPackage& session)
    {
        // The target is a real WAV file beside the package, and the link has the name of an
        // ordinary audio file, so only where the link leads can make the reader refuse it.
        const auto target = session.package.getParentDirectory().getChildFile ("far.wav");
        ASSERT_TRUE (test::writeText (target, test::wavFile (100, 1, 44100)));
        const auto link = session.package.getChildFile ("audio/" + test::lunaUid ('b') + ".wav");
        std::filesystem::create_symlink (target.getFullPathName().toStdString(), link.getFullPathName().toStdString());
        session.exec ("INSERT INTO clips VALUES ('c9', 1, 'Far', '" + test::lunaUid ('b') + "', 0, 96000000000, 0, 0, "
                      "1000, 0, 0)");
    };

    // Views and tables whose reading never ends, fills a sort file or builds gigabytes.
    const auto asView = [] (const char* table, const char* columns, const std::string& select)
    {
        // Captures by copy, since the damage runs later in the loop, when the arguments of asView
        // are gone. The two plain pointers may be kept because they point to string literals.
        return [table, columns, select] (LunaPackage& s)
        {
            // The table has to go first, as SQLite does not allow a table and a view of the same
            // name.
            s.exec (std::string ("DROP TABLE ") + table);
            s.exec (std::string ("CREATE VIEW ") + table + " (" + columns + ") AS " + select);
        };
    };
    // Has no upper bound, so it counts on without end. With "WHERE n < 0" no row ever comes out,
    // because n starts at 1 and grows; with a sort, the first row would have to wait for the last.
    const std::string endless = "WITH RECURSIVE r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";
    const auto longClipUidOfManyNotes = [] (LunaPackage& s)
    {
        // The uid is 1 MiB long, well below the limit for a single value. Repeated for each of the
        // 600 notes it would come to about 600 MiB, so the limit has to apply to the table as a
        // whole.
        s.exec ("INSERT INTO clips VALUES (printf ('%.*c', 1048576, 'u'), 2, 'Long', '', 0, 96000000000, 1, 0, 0, 0, 0)");
        s.exec ("WITH RECURSIVE r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 600) "
                "INSERT INTO midi SELECT (SELECT max (rowid) FROM clips), n, 9452644, 1 FROM r");
    };

    // Errors are given as beginnings, long enough to tell the cases apart where it matters. The
    // first case damages nothing and shows that the steps around it do not themselves cause an
    // error. Some entries refer to rewrite by reference, so the list must not outlive this test.
    const std::vector<Case> cases {
        { "no damage", [] (LunaPackage&) {}, "" },
        { "tracks as a view that never yields a row",
          asView ("tracks", "rowid, uid, name, track_type, ord", endless + "SELECT n, 'u', 'n', 0, 0 FROM r WHERE n < 0"),
          "LUNA table not readable: tracks (a view, not a table)" },
        { "clips as an endless view, sorted by a rowid of its own",
          asView ("clips",
                  "rowid, uid, fk_playlist, name, source_uid, start, stop, clip_type, source_start, source_stop, "
                  "midi_source_start, mute",
                  endless + "SELECT n, 'c' || n, 1, 'x', '', 0, 1, 0, 0, 1, 0, 0 FROM r"),
          "LUNA table not readable: clips (a view, not a table)" },
        { "markers as a view of a name of 100 MB",
          asView ("markers", "rowid, location, name", "SELECT 1, 0, printf ('%.*c', 100000000, 'x')"),
          "LUNA table not readable: markers (a view, not a table)" },
        { "effects as a view",
          asView ("effects", "rowid, fk_track, fk_bus, plugin_id, plugin_name, type, enabled, plugin_power, chunk_data",
                  "SELECT 1, 1, NULL, 'uaudio_x', 'X', 66, 1, 1, NULL"),
          "", "luna_effects_unreadable" },
        { "markers whose name is computed at each read",
          [] (LunaPackage& s)
          {
              s.exec ("DROP TABLE markers");
              // Without STORED the generated column is virtual: the file holds only the location,
              // and the 100000 characters are produced whenever the name is read.
              s.exec ("CREATE TABLE markers (location INTEGER, name TEXT AS (printf ('%.*c', 100000, 'x')))");
              s.exec ("INSERT INTO markers (location) VALUES (0)");
          },
          "LUNA table not readable: markers (columns computed at each read)" },
        { "a marker name above the largest value",
          [] (LunaPackage& s) { s.exec ("INSERT INTO markers VALUES (0, CAST (zeroblob (33554433) AS TEXT))"); },
          "LUNA database not readable: string or blob too big" },
        { "a long clip uid that 600 notes repeat", longClipUidOfManyNotes, "LUNA table too large: midi" },
        { "a database cut in half",
          [&] (LunaPackage& s) { s.close(); rewrite (s, [] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); }); },
          "LUNA database is cut off" },
        { "a database cut inside its header",
          [&] (LunaPackage& s) { s.close(); rewrite (s, [] (juce::MemoryBlock& b) { b.setSize (50); }); },
          "LUNA database is cut off" },
        { "an empty database file",
          [] (LunaPackage& s) { s.close(); ASSERT_TRUE (s.database().deleteFile() && s.database().create()); },
          "LUNA database not readable" },
        { "text in place of a database",
          [&] (LunaPackage& s) { s.close(); ASSERT_TRUE (s.database().replaceWithText (std::string (5000, 'x'))); },
          "LUNA database not readable" },
        { "pages overwritten with noise",
          [&] (LunaPackage& s) {
              s.close();
              rewrite (s, [] (juce::MemoryBlock& b) {
                  // Leaves the first 4096 bytes alone, so the SQLite header stays intact and the
                  // damage lies behind it. The noise is the same on every run: the bytes from 4096
                  // on are 3, 10, 17 and so forth.
                  for (std::size_t i = 4096; i < b.getSize(); ++i)
                      static_cast<char*> (b.getData())[i] = (char) (i * 7 + 3);
              });
          },
          "LUNA database not readable" },
        { "a missing clips table", [] (LunaPackage& s) { s.exec ("DROP TABLE clips"); }, "LUNA table not readable: clips" },
        { "a tracks table without ord",
          [] (LunaPackage& s) { s.exec ("ALTER TABLE tracks DROP COLUMN ord"); }, "LUNA table not readable: tracks" },
        { "no database", [] (LunaPackage& s) { s.close(); ASSERT_TRUE (s.database().deleteFile()); },
          "LUNA database is missing" },
        { "two databases without description",
          [] (LunaPackage& s) {
              s.close();
              // With the description gone and a second database beside the first, nothing names
              // the one to read, and the import must refuse instead of choosing.
              s.package.getChildFile ("session.json").deleteFile();
              s.database().copyFileTo (s.package.getChildFile ("other.db"));
          },
          "LUNA database is ambiguous" },
        { "an unreadable effects table", [] (LunaPackage& s) { s.exec ("DROP TABLE effects"); }, "",
          "luna_effects_unreadable" },
        { "plugin settings past 32 MB",
          [] (LunaPackage& s) {
              // 33554433 is 32 * 1024 * 1024 + 1, one byte past the limit. A marker name of this
              // size fails the whole import, whereas plugin settings of this size cost only a
              // finding.
              s.exec ("INSERT INTO effects VALUES (1, NULL, 'com.acme.au.aufx_big_', 'Big', 66, 1, 1, zeroblob(33554433))");
          },
          "", "luna_plugin_settings_too_large" },
        { "plugin settings stored as a number",
          [] (LunaPackage& s) { s.exec ("INSERT INTO effects VALUES (1, NULL, 'uaudio_x', 'X', 66, 1, 1, 12)"); }, "",
          "luna_plugin_settings_unreadable" },
        { "an unreadable audio descriptor",
          [] (LunaPackage& s) { s.addAudio (test::lunaUid ('c') + ".json", "{ not json"); }, "",
          "luna_audio_descriptor_unreadable" },
        { "an audio file linked from outside the package", outsideAudio, "", "luna_source_uid_invalid" },
        { "a missing audio file",
          [] (LunaPackage& s) { s.package.getChildFile ("audio/" + test::lunaUid ('a') + ".wav").deleteFile(); }, "",
          "luna_audio_missing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own folder and a newly built session, so no damage carries over to
        // the next one.
        test::TempFolder temp;
        LunaPackage session (temp.folder.getChildFile ("Band.luna"));
        test::fillBandSession (session);
        {
            // Damage that needs SQL runs on the closed database opened again.
            LunaPackage again (session.package, true);
            c.damage (again);
            // Several damages have already closed the session, so close() has to accept a second
            // call.
            again.close();
        }
        // Runs through the general entry point, so even a package whose database is missing or
        // unreadable must still reach the LUNA reader and get its message.
        const auto result = scanProjectFile (session.package, nullptr, nullptr, {});
        if (c.error.empty())
        {
            EXPECT_TRUE (result.error.isEmpty()) << result.error;
            if (*c.finding != 0)
            {
                // At least one, since a single damage may be reported more than once.
                EXPECT_GE (findingCount (result.project, c.finding), 1) << result.project.importFindings;
            }
        }
        else
        {
            EXPECT_TRUE (result.error.startsWith (c.error)) << result.error;
        }
        // Holds for failed imports as well: giving up halfway must not leave the shared memory
        // file behind.
        EXPECT_FALSE (juce::File (session.database().getFullPathName() + "-shm").exists());
    }
}

} // namespace
} // namespace sarnik
