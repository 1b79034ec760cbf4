// Real projects stored through the library, exported as Logic packages and
// read back through the Logic reader: notes, audio regions, markers, tempo,
// track names and volumes come back as written, and what did not come back
// is a line of the export's report. The package's MetaData.plist, read with
// Python's plistlib, tells the written project's tempo, tracks, metre and
// audio files.

#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Export/Logic/LogicExport.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Logic/LogicImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>

namespace sarnik::test
{
namespace
{
// Each pair is handed to storedTimeline as kind and file name. A pair that yields no usable
// timeline is passed over by the test loop, so the list may name fixtures that a machine does not
// have.
const std::pair<const char*, const char*> fixtures[] = {
    { "ableton", "live8-patch-markers-auto.als" }, { "ableton", "live9-patch-2-0point.als" },
    { "ableton", "automation.als" },              { "ableton", "automation-pathological.als" },
    { "ableton", "example-120.als" },             { "ableton", "L12-automation.als" },
    { "ableton", "markers-malformed-no-master-ae.als" },
    { "dawproject", "note-regions.dawproject" },  { "dawproject", "audio-regions.dawproject" },
    { "dawproject", "test-complex.dawproject" },
};

// Compares the whole reason text, not a part of it. When a notice is reworded in the exporter, the
// texts here must follow: an EXPECT_TRUE on the old text fails at once, but an EXPECT_FALSE on it
// goes on passing and proves nothing.
bool reported (const LogicExportResult& result, const std::string& reason)
{
    return std::any_of (result.omissions.begin(), result.omissions.end(),
                        [&] (const ExportOmission& o) { return o.reason == reason; });
}

// Writes the timeline, reads the package back and compares the two sides by counts, names and
// volumes. The ASSERT macros return from this helper only, so a fixture that fails one ends here
// and the calling loop still goes on to the next.
void checkRoundTrip (const ExportTimeline& timeline, const juce::File& package, const char* name)
{
    // Puts the fixture's name into each failure message raised below, as one test runs through all
    // of the fixtures.
    SCOPED_TRACE (name);
    const auto written = writeLogicExport (timeline, package);
    ASSERT_EQ (written.error, "");
    ScanResult read;
    importLogicProject (read, package, nullptr, nullptr, {});
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    const auto& project = read.project;

    // A clip can hold several contents, and notes and audio are told apart per content, so both
    // sums run over contents rather than clips.
    std::size_t notes = 0, audio = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
        {
            notes += content.notes.size();
            audio += content.kind == ContentKind::audio ? 1 : 0;
        }
    // itemsWritten counts notes and audio regions together. With 10 items of which 3 are audio
    // regions, 7 notes must be read back.
    EXPECT_EQ ((std::int32_t) notes, written.itemsWritten - written.audioRegionsWritten);
    EXPECT_EQ ((std::int32_t) audio, written.audioRegionsWritten);
    std::size_t timelineNotes = 0;
    for (const auto& track : timeline.tracks)
        timelineNotes += track.notes.size();
    // A loss of notes is accepted only when the exporter owns up to it, by its count of unwritten
    // notes or by a line among the omissions.
    if (notes < timelineNotes)
    {
        EXPECT_TRUE (written.notesNotWritten > 0 || ! written.omissions.empty());
    }

    // Markers: every one written comes back with its name, in position order.
    if (! reported (written, "Markers are not written to Logic projects yet"))
    {
        // Multisets keep repeats but no positions: two markers called Verse must come back as two,
        // while their order in the project is not compared.
        std::multiset<std::string> expected, back;
        for (const auto& marker : timeline.markers)
            expected.insert (marker.name);
        // A marker read without a name counts as an empty name, so it can only match a timeline
        // marker whose name is empty.
        for (const auto& marker : project.markers)
            back.insert (marker.name.value_or (""));
        EXPECT_EQ (back, expected);
    }
    // The next check dereferences the tempo, so a project without one has to end the helper here.
    ASSERT_TRUE (project.tempo.has_value());
    // Logic keeps 1/10,000 bpm; the library's tempo text keeps one decimal.
    EXPECT_NEAR (*parseNumberText (*project.tempo), timeline.tempo, 0.1);

    // Tracks: each read track has the Logic name of a timeline track, and the
    // volume of one of that name (names repeat in real projects).
    std::multimap<std::string, const ExportTrack*> byName;
    // Keyed by the name as Logic gets it, so timeline names that convert to the same text share a
    // key and are all found by equal_range. The map holds pointers into timeline.tracks, which
    // must not change while it is in use.
    for (const auto& track : timeline.tracks)
        byName.emplace (logicTrackName (track.name), &track);
    for (const auto& track : project.tracks)
    {
        if (track.contentType == std::optional<std::string> ("tracks"))
            continue;
        const auto [first, last] = byName.equal_range (track.name.value_or (""));
        // An empty range means that the reader found a name no timeline track has. Stopping here
        // reports that name instead of a misleading volume mismatch.
        ASSERT_NE (first, last) << track.name.value_or ("");
        if (! track.volume)
            continue;
        const auto volume = *parseNumberText (*track.volume);
        // With repeated names nothing tells which source track a read track came from, so it is
        // enough that one of them has the volume.
        const bool matches = std::any_of (first, last, [&] (const auto& entry)
                                          {
                                              const auto& source = *entry.second;
                                              // A source without a volume counts as 1.0, and a
                                              // loud one is compared at the limit: 4.0 becomes
                                              // 1.99118, about +5.98 dB. The result may differ
                                              // from the volume read back by less than a
                                              // thousandth.
                                              return std::abs (std::min (source.volume.value_or (1.0), 1.99118) - volume) < 1e-3;
                                          });
        EXPECT_TRUE (matches) << track.name.value_or ("") << " " << volume;
    }
}

TEST (LogicRoundTrip, RealProjectsComeBackThroughTheLogicReader)
{
    StoreLibrary library;
    TempFolder folder;
    int checked = 0;
    for (const auto& [kind, name] : fixtures)
    {
        auto timeline = storedTimeline (library, kind, name);
        // The optional is tested before it is dereferenced. The tempo test is written as a negated
        // greater-than so that a tempo that is not a number is passed over too, which a test for
        // zero or less would let through.
        if (! timeline || ! timeline->ok || ! (timeline->tempo > 0.0))
            continue;
        // The fixtures share one temporary folder, so each package takes its fixture's name to
        // keep it apart from the others.
        checkRoundTrip (*timeline, folder.file (juce::String (name) + ".logicx"), name);
        ++checked;
    }
    // Without a usable fixture the loop checks nothing, and the test would pass without having
    // compared a project. Skipping makes that visible.
    if (checked == 0)
        GTEST_SKIP() << "no fixtures";
}

// Builds 65 tracks of one playing note each, one track more than the 64 that can be written. Track
// 0 carries the special name, track 1 the excessive volume and track 2 the muted note, so each
// expected notice has its own cause.
TEST (LogicRoundTrip, ABuiltTimelineWithMutedNotesNamesAndManyTracksComesBack)
{
    auto timeline = plainExportTimeline();
    for (int t = 0; t < 65; ++t)
    {
        ExportTrack track;
        // The first name holds a two-byte and a four-byte UTF-8 character, so a text conversion
        // that loses or splits characters shows up when the name is read back.
        track.name = t == 0 ? "K\xC3\xB6ln \xF0\x9F\x8E\xB5" : "Track " + std::to_string (t);
        track.id = "t" + std::to_string (t);
        // A volume of 4.0 is about +12 dB and lies above the limit, which makes track 1 the sole
        // cause of the volume notice. The others stay at 0.5.
        track.volume = t == 1 ? 4.0 : 0.5;
        track.pan = 0.25;
        ExportNote note;
        note.start = t;
        note.length = 1;
        note.key = 60;
        note.section = -1;
        track.notes = { note };
        // The second note differs from the first only in being disabled. It must bring the notice
        // about muted clips and must not raise the number of items written.
        if (t == 2)
        {
            auto muted = note;
            muted.disabled = true;
            track.notes.push_back (muted);
        }
        timeline.tracks.push_back (track);
    }
    timeline.markers = { { 4, "Chorus \xE2\x82\xAC" } };
    TempFolder folder;
    const auto package = folder.file ("Built.logicx");
    const auto written = writeLogicExport (timeline, package);
    ASSERT_EQ (written.error, "");
    EXPECT_TRUE (reported (written, "Logic export: instrument tracks beyond the limit of the template were left out"));
    EXPECT_TRUE (reported (written, "Logic export: notes of a muted clip were not written"));
    EXPECT_TRUE (reported (written, "Volume above +6 dB was limited to +6 dB"));
    // Of 65 tracks one is left out, and each of the rest gives one note. The muted note of track 2
    // is not counted, so the sum is 64.
    EXPECT_EQ (written.itemsWritten, 64);

    // An independent walk of the written file: the 24-byte header, then 36-byte
    // block headers and their lengths, ending exactly at the end.
    juce::MemoryBlock data;
    ASSERT_TRUE (package.getChildFile ("Alternatives/000/ProjectData").loadFileAsData (data));
    const auto* bytes = static_cast<const std::uint8_t*> (data.getData());
    std::size_t at = 24, texts = 0, regions = 0;
    // A header is read only when all of its 36 bytes lie inside the file, which keeps the tag and
    // length reads below within the data.
    while (at + 36 <= data.getSize())
    {
        // The tag is taken in the order of the bytes in the file, which is the reverse of the
        // order in which readLogicBlocks gives tags. The comparisons below therefore spell their
        // tags backwards.
        const std::string tag (bytes + at, bytes + at + 4);
        std::uint64_t length = 0;
        // The length is eight bytes with the lowest first, so the loop starts at the highest.
        // Bytes 2C 01 followed by six zeros give 0x12C, which is 300.
        for (int i = 7; i >= 0; --i)
            length = (length << 8) | bytes[at + 28 + (std::size_t) i];
        texts += tag == "qSxT" ? 1 : 0;
        regions += tag == "qeSM" ? 1 : 0;
        // The stored length covers the payload alone, so the header's 36 bytes are added. A block
        // with a payload of 188 bytes moves the walk on by 224.
        at += 36 + (std::size_t) length;
    }
    // A length that is too small or too large throws the walk off the block borders, and it then
    // normally ends short of the file's size or beyond it.
    EXPECT_EQ (at, data.getSize());
    // One text block is expected even without markers, and each marker adds one. The single marker
    // here makes two.
    EXPECT_EQ (texts, 1u + timeline.markers.size());
    // The arrangement's sequence, the one the instrument template brings, and one per MIDI region.
    EXPECT_EQ (regions, 2u + 64u);

    ScanResult read;
    importLogicProject (read, package, nullptr, nullptr, {});
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    ASSERT_EQ (read.project.tracks.size(), 64u);
    EXPECT_EQ (read.project.tracks[0].name, std::optional<std::string> ("K\xC3\xB6ln \xF0\x9F\x8E\xB5"));
    // The pan has to come back as exactly this text, while the volume below is parsed and allowed
    // a small difference.
    EXPECT_EQ (read.project.tracks[0].pan, std::optional<std::string> ("0.25"));
    EXPECT_NEAR (*parseNumberText (*read.project.tracks[0].volume), 0.5, 1e-3);
    ASSERT_EQ (read.project.markers.size(), 1u);
    EXPECT_EQ (read.project.markers[0].name, std::optional<std::string> ("Chorus \xE2\x82\xAC"));
}
// Makes a plugin state holding just the three Audio Unit codes, written as decimal integers:
// 0x61756D75 becomes 1635085685. The text is returned as bytes because a plugin record stores its
// state that way.
std::vector<std::uint8_t> auState (std::uint32_t type, std::uint32_t subtype, std::uint32_t maker)
{
    const auto text = "<plist><dict><key>type</key><integer>" + std::to_string (type)
                      + "</integer><key>subtype</key><integer>" + std::to_string (subtype)
                      + "</integer><key>manufacturer</key><integer>" + std::to_string (maker)
                      + "</integer></dict></plist>";
    return { text.begin(), text.end() };
}

// Puts an audio track and an instrument track under one group and gives them three plugin records,
// of which the VST3 one must be refused. The read project is then checked for the nesting, the two
// Audio Units on their own tracks and the copied sample.
TEST (LogicRoundTrip, GroupsPluginsAndAudioOfABuiltTimelineComeBack)
{
    TempFolder folder;
    const auto sample = folder.file ("kick.wav");
    ASSERT_TRUE (writeSineWav (sample, 44100, 2, 44100));
    auto timeline = plainExportTimeline();
    ExportTrack group;
    group.name = "Drums";
    group.id = "g";
    // Makes a child of the group: parentId repeats the group's id, and that text is the only link
    // between the two. The flag decides whether the track gets an audio section or a note.
    auto member = [&] (const char* name, const char* id, bool audio)
    {
        ExportTrack track;
        track.name = name;
        track.id = id;
        track.parentId = "g";
        if (audio)
        {
            ExportAudioSection section;
            section.start = 0;
            section.end = 2;
            section.sampleStart = 0;
            section.sampleEnd = 1;
            section.samplePath = sample.getFullPathName().toStdString();
            track.audioSections = { section };
        }
        else
        {
            ExportNote note;
            note.length = 1;
            note.key = 36;
            note.section = -1;
            track.notes = { note };
        }
        return track;
    };
    timeline.tracks = { group, member ("Kick", "k", true), member ("Snare", "s", false) };
    PluginStateRecord synth;
    // A record belongs to the track whose id equals its trackKey, so this one goes to Snare.
    synth.trackKey = "s";
    synth.role = "instrument";
    synth.format = "au";
    synth.name = "Vital";
    // Byte by byte the three numbers spell aumu, Vita and Tyte, the codes that the device id read
    // back must show.
    synth.state = auState (0x61756D75, 0x56697461, 0x54797465);
    // Copied from the synth, so it sits on the same track and even has a valid Audio Unit state.
    // Its format alone is what must keep it out.
    PluginStateRecord vst = synth;
    vst.role = "audioFX";
    vst.format = "vst3";
    vst.name = "Reverb";
    PluginStateRecord delay = synth;
    delay.trackKey = "k";
    delay.role = "audioFX";
    delay.name = "Delay";
    // The type spells aufx and the subtype Dely. The record stays in the au format copied from the
    // synth, so it has to be written, on Kick.
    delay.state = auState (0x61756678, 0x44656C79, 0x54797465);
    timeline.pluginStates = { synth, vst, delay };
    // This count stands beside the three records and is not part of them, so it must not change
    // the number of plugins written.
    timeline.pluginsLost = 2;

    const auto package = folder.file ("Group.logicx");
    const auto written = writeLogicExport (timeline, package);
    ASSERT_EQ (written.error, "");
    // Three records less the VST3 one leave two.
    EXPECT_EQ (written.pluginsWritten, 2);
    EXPECT_EQ (written.audioRegionsWritten, 1);
    EXPECT_TRUE (reported (written, "Logic export: Logic loads Audio Units only"));
    EXPECT_TRUE (reported (written, "Source project changed or is unavailable; plugins were omitted"));
    EXPECT_FALSE (reported (written, "Logic export: the groups could not be written and stay flat"));
    EXPECT_TRUE (package.getChildFile ("Media/Audio Files/kick.wav").existsAsFile());

    ScanResult read;
    importLogicProject (read, package, nullptr, nullptr, {});
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    const auto& project = read.project;
    // Tracks and devices refer to a track by id, while the checks speak of names. One map leads
    // from id to name, the other from a track's name to its parent's id, which works because the
    // three names differ.
    std::map<std::string, std::string> parentOf;
    std::map<std::string, std::string> nameOf;
    for (const auto& track : project.tracks)
    {
        nameOf[track.id] = track.name.value_or ("");
        parentOf[track.name.value_or ("")] = track.parentId.value_or ("");
    }
    ASSERT_EQ (project.tracks.size(), 3u);
    // Two lookups in a row: the track's name gives the parent's id, and that id gives the parent's
    // name. An unknown key yields an empty text, so a flat track fails the comparison instead of
    // breaking the test.
    EXPECT_EQ (nameOf[parentOf["Kick"]], "Drums");
    EXPECT_EQ (nameOf[parentOf["Snare"]], "Drums");
    std::set<std::string> ids;
    for (const auto& device : project.devices)
        ids.insert (device.pluginId + " @ " + nameOf[device.track.value_or ("")]);
    // A set makes the check independent of the order in which devices are read. Each entry joins
    // the plugin to its track, so a plugin that lands on the wrong strip fails as well.
    EXPECT_EQ (ids, (std::set<std::string> { "au:aumu:Vita:Tyte @ Snare", "au:aufx:Dely:Tyte @ Kick" }));
    std::size_t audio = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            if (content.kind == ContentKind::audio)
            {
                ++audio;
                // Only the end of the path is compared, as the package lies in a temporary folder
                // whose path differs between runs.
                EXPECT_TRUE (juce::String (content.filePath).endsWith ("Media/Audio Files/kick.wav")) << content.filePath;
            }
    EXPECT_EQ (audio, 1u);
}
// Each case writes a package, lets Python print the plist's values as one line and compares that
// line as a whole. Afterwards the listed audio files must exist in the package and the reader must
// find the same number of tracks.
TEST (LogicRoundTrip, MetaDataTellsTheProjectsTempoTracksMetreAndAudioFiles)
{
    if (! haveTool ("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TempFolder folder;
    const auto kick = folder.file ("kick.wav");
    const auto loop = folder.file ("loop.wav");
    ASSERT_TRUE (writeSineWav (kick, 44100, 2, 44100));
    ASSERT_TRUE (writeSineWav (loop, 44100, 1, 22050));
    const auto midi = [] (const char* name)
    {
        ExportTrack track;
        track.name = name;
        track.id = name;
        ExportNote note;
        note.length = 1;
        note.key = 48;
        note.section = -1;
        track.notes = { note };
        return track;
    };
    // Each pair is a file and a start, and every section is one long. Naming a file twice gives
    // two sections that share one sample.
    const auto audio = [] (const char* name, std::vector<std::pair<juce::File, double>> sections)
    {
        ExportTrack track;
        track.name = name;
        track.id = name;
        for (const auto& [file, start] : sections)
        {
            ExportAudioSection section;
            section.start = start;
            section.end = start + 1;
            section.sampleEnd = 0.5;
            section.samplePath = file.getFullPathName().toStdString();
            track.audioSections.push_back (section);
        }
        return track;
    };
    TempoChangeRow startChange;
    startChange.kind = "tempo";
    startChange.time = "0";
    startChange.tempo = "100";
    startChange.form = "jump";
    startChange.origin = "ableton";
    struct Case
    {
        const char* what;
        double tempo;
        int numerator, denominator;
        std::vector<ExportTrack> tracks;
        std::vector<TempoChangeRow> changes;
        // BeatsPerMinute, NumberOfTracks, SongSignatureNumerator/Denominator, then AudioFiles.
        const char* metaData;
    };
    // The loop used twice must be listed once, ahead of the file that is first used after it. The
    // tempo 140 is expected as 140.0 because Python prints a real number that way; a plist integer
    // would print as 140 and fail.
    const Case cases[] = {
        { "one audio and two MIDI tracks", 97.5, 3, 4, { audio ("Kick", { { kick, 0 } }), midi ("Bass"), midi ("Keys") },
          {}, "97.5 3 3/4 Audio Files/kick.wav" },
        { "a sample used twice beside another", 140, 7, 8,
          { audio ("Loop", { { loop, 0 }, { loop, 4 } }), audio ("Hit", { { kick, 2 } }), midi ("Lead") }, {},
          "140.0 3 7/8 Audio Files/loop.wav,Audio Files/kick.wav" },
        // The tempo the report names, though the song starts with the change.
        { "a tempo change at the start", 121.25, 4, 4, { audio ("Kick", { { kick, 0 } }), midi ("Bass") },
          { startChange }, "121.25 2 4/4 Audio Files/kick.wav" },
    };
    const auto script = folder.file ("meta.py");
    ASSERT_TRUE (script.replaceWithText ("import plistlib,sys\n"
                                         "m=plistlib.load(open(sys.argv[1],'rb'))\n"
                                         "open(sys.argv[2],'w').write('%s %d %d/%d %s' % (m['BeatsPerMinute'],"
                                         " m['NumberOfTracks'], m['SongSignatureNumerator'],"
                                         " m['SongSignatureDenominator'], ','.join(m['AudioFiles'])))\n"));
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto timeline = plainExportTimeline();
        timeline.tempo = c.tempo;
        timeline.numerator = c.numerator;
        timeline.denominator = c.denominator;
        timeline.tracks = c.tracks;
        timeline.tempoChanges = c.changes;
        // The flag follows the list of changes, so only the last case counts as automated.
        timeline.tempoAutomated = ! c.changes.empty();
        // The counter gives every case its own package, while meta.txt is shared and overwritten
        // by each run of the script.
        const auto package = folder.file ("Meta " + juce::String (++index) + ".logicx");
        const auto written = writeLogicExport (timeline, package);
        ASSERT_EQ (written.error, "");
        const auto read = folder.file ("meta.txt");
        const auto plist = package.getChildFile ("Alternatives/000/MetaData.plist");
        // The package name contains a space, so the paths must be quoted for the shell. A failed
        // run ends the test here, before the text left by the previous case could be read as this
        // one's.
        ASSERT_TRUE (runShell ("python3 " + script.getFullPathName().quoted().toStdString() + " "
                               + plist.getFullPathName().quoted().toStdString() + " "
                               + read.getFullPathName().quoted().toStdString()));
        EXPECT_EQ (read.loadFileAsString(), juce::String (c.metaData));
        // Cuts off the tempo, track count and metre but keeps the folder name, which is part of
        // each entry. The split below is at commas only, since the folder name itself contains a
        // space.
        const auto listed = read.loadFileAsString().fromFirstOccurrenceOf ("Audio Files/", true, false);
        for (const auto& name : juce::StringArray::fromTokens (listed, ",", ""))
            EXPECT_TRUE (package.getChildFile ("Media").getChildFile (name).existsAsFile()) << name;

        // The Logic reader finds as many tracks in the ProjectData as the list names.
        ScanResult back;
        importLogicProject (back, package, nullptr, nullptr, {});
        ASSERT_TRUE (back.error.isEmpty()) << back.error;
        // None of the cases has a group, so each timeline track must give exactly one read track.
        EXPECT_EQ (back.project.tracks.size(), c.tracks.size());
    }
}
} // namespace
} // namespace sarnik::test
