// Cubase projects as the workstation writes them across its versions, built
// from the layout: what older and newer files hold that the shared examples
// do not show.

#include "Core/Readers/Common/ListedFolder.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Cubase/CubaseConversion.h"
#include "Core/Readers/Cubase/CubaseFile.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Cubase/CubaseImport.h"
#include "Core/Readers/Cubase/CubaseTime.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Update/Scan/ReadAhead.h"
#include "Core/Readers/Cubase/CubaseTestArchives.h"
#include "Support/ImportFindings.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

namespace sarnik
{
namespace
{
using namespace cubasetest;

// The result holds an error text, empty on success, and the archive. The tests assert the empty
// error before they reach through the archive pointer, since a refused file has no tracks to look
// at.
CubaseParseResult parse (const Bytes& bytes)
{
    return parseCubaseArchive (bytes.data(), bytes.size());
}

// Each text is stored both as a track name and as a part name, because the two are read at
// different places of the archive. A last project then goes through the whole import, to show that
// the converted name also reaches the track of the result.
TEST (CubaseRealFiles, namesOfOlderVersionsInTheWindowsCodePageBecomeUtf8)
{
    struct Case
    {
        std::string stored;
        std::string read;
    };
    // Bytes that form valid UTF-8 stay as they are, which the first three rows show. Otherwise the
    // whole text is taken byte by byte from the code page: E4 becomes C3 A4, 96 becomes the dash
    // E2 80 93 and 80 becomes the euro sign E2 82 AC. In the row with C0 AF each byte becomes a
    // character of its own.
    const Case cases[] = {
        { "Bass", "Bass" },
        { "B\xC3\xA4sse \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F", "B\xC3\xA4sse \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" },
        { "\xE6\xAD\x8C", "\xE6\xAD\x8C" },
        { "B\xE4sse \x96 Gr\xFC\xDF", "B\xC3\xA4sse \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" },
        { "Caf\xE9", "Caf\xC3\xA9" },
        // An overlong form and a lone continuation byte are no UTF-8 either.
        { "\xC0\xAF", "\xC3\x80\xC2\xAF" },
        { "x\x80", "x\xE2\x82\xAC" },
    };
    for (const auto& c : cases)
    {
        PartPlan part { c.stored, 0, 1920, { { 0, 480, 60, 100, 0 } } };
        const auto parsed = parse (cubaseProject (
            ProjectWriter().arrangement ({ TrackPlan { "MMidiTrackEvent", c.stored, { part } } }), "Cubase SX", "3.1.1"));
        ASSERT_EQ (parsed.error, "") << c.stored;
        ASSERT_EQ (parsed.archive->tracks.size(), 1u);
        EXPECT_EQ (parsed.archive->tracks[0].name, c.read) << c.stored;
        ASSERT_EQ (parsed.archive->tracks[0].parts.size(), 1u);
        EXPECT_EQ (parsed.archive->tracks[0].parts[0].name, c.read) << c.stored;
    }

    PartPlan part { "", 0, 1920, { { 0, 480, 60, 100, 0 } } };
    const auto bytes = cubaseProject (ProjectWriter().arrangement ({ TrackPlan { "MMidiTrackEvent", "B\xE4ss", { part } } }),
                                      "Cubase SX", "3.1.1");
    test::TempFolder folder;
    const auto file = folder.file ("Old.cpr");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ScanResult result;
    importCubaseProject (result, file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.project.tracks.size(), 1u);
    EXPECT_EQ (result.project.tracks[0].name, juce::String::fromUTF8 ("B\xC3\xA4ss"));
}

// Creates the parent folders first, so callers can name a file in a folder that does not exist
// yet. Gives false if the folder or the file cannot be written. The sound is stereo at 44.1 kHz,
// so 44100 frames last one second.
bool writeWave (const juce::File& file, std::uint32_t frames)
{
    const auto bytes = test::pcmWave (frames, 2, 44100);
    return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.data(), bytes.size());
}

// One project holds a clip per row, and its saved folders do not exist here. The import has to try
// the last elements of the saved folder below the project's own folder. Each file must then turn
// up either among the analysed samples or among the missing ones.
TEST (CubaseRealFiles, audioOfAMovedProjectIsFoundInTheFoldersBesideIt)
{
    struct Case
    {
        const char* file;
        const char* savedFolder;
        /** Where the file lies beside the project; empty: nowhere. */
        const char* lies;
    };
    // How many elements of the saved folder survive differs by row: Kick.wav lies under the last
    // two, "Audio/Drums", while Pad.wav lies under the last one, "Pads", although it was saved in
    // "Audio\\Pads". Both separators occur.
    const Case cases[] = {
        { "Vox_01.wav", "D:\\Old Place\\Song\\Edits\\", "Edits" },
        { "Kick.wav", "/Users/someone/Music/Song/Audio/Drums/", "Audio/Drums" },
        { "Pad.wav", "E:\\Song\\Audio\\Pads\\", "Pads" },
        // Never above the project's folder, never a drive of its own.
        { "Up.wav", "C:\\Song\\..\\", "" },
        { "Gone.wav", "D:\\Old Place\\Song\\Edits\\", "" },
        // A folder of one element names no folder beside the project.
        { "Root.wav", "C:\\", "" },
        { "Top.wav", "/Top/", "" },
        // A folder without a root counts from the project's folder.
        { "Near.wav", "Audio\\Near\\", "Audio/Near" },
    };
    test::TempFolder temp;
    // These three files exist on purpose although their rows expect them missing. Up.wav lies
    // where ".." would lead from the project's folder, Root.wav directly beside the project, and
    // Top.wav in a folder with the one name its saved path has. A search that went too far would
    // find them.
    ASSERT_TRUE (writeWave (temp.file ("Up.wav"), 100));
    ASSERT_TRUE (writeWave (temp.file ("Moved/Root.wav"), 100));
    ASSERT_TRUE (writeWave (temp.file ("Moved/Top/Top.wav"), 100));
    TrackPlan track { "MAudioTrackEvent", "Audio" };
    double start = 0;
    for (const auto& c : cases)
    {
        ClipPlan clip;
        clip.name = c.file;
        clip.path = c.file;
        clip.folder = c.savedFolder;
        // The value 10 is how the archive stores a linear time base; the parser gives it as 1, as
        // other tests here check.
        clip.timeBase = 10;
        // The clips follow each other at steps of 1920 ticks, so that no two rows start at the
        // same place on the shared track.
        track.entries.push_back (defining (clip, start));
        start += 1920;
        if (*c.lies != 0)
        {
            ASSERT_TRUE (writeWave (temp.file (std::string ("Moved/") + c.lies + "/" + c.file), 44100));
        }
    }
    const auto bytes = cubaseProject (ProjectWriter().arrangement ({ track }));
    const auto file = temp.file ("Moved/Song.cpr");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    ScanResult result;
    importCubaseProject (result, file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    for (const auto& c : cases)
    {
        const auto expected = toSlashPath (temp.file (std::string ("Moved/") + c.lies + "/" + c.file));
        const bool found = std::any_of (project.sampleAnalyses.begin(), project.sampleAnalyses.end(),
                                        [&] (const SampleAnalysis& sample) { return sample.path == expected; });
        const bool missing = std::any_of (project.missingSamples.begin(), project.missingSamples.end(),
                                          [&] (const MissingSample& sample) { return sample.fileName == c.file; });
        // Both lists are checked for every row, so a file that is found and also reported missing
        // fails, as does one that is in neither list.
        EXPECT_EQ (found, *c.lies != 0) << c.file;
        EXPECT_EQ (missing, *c.lies == 0) << c.file;
    }
}

// Gives the first direct child of that name, or null; deeper levels are not searched. The pointer
// leads into the node's own children, so it holds only as long as they are not changed.
const XmlNode* childNamed (const XmlNode& node, const char* name)
{
    for (const auto& child : node.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

// An absent attribute gives no value, which keeps it apart from one that is present and empty.
std::optional<std::string> attribute (const XmlNode& node, const char* name)
{
    for (const auto& [key, value] : node.attributes)
        if (key == name)
            return value;
    return std::nullopt;
}

// The archive is built by hand and goes straight into the conversion, without any file bytes. A
// linear clip has a length in audio frames, so its length in beats depends on the tempo at the
// place where it lies and has to be worked out from its start and its end.
TEST (CubaseRealFiles, linearAudioClipsKeepTheirLengthWhenTheTempoChanges)
{
    struct Case
    {
        bool linearTrack;
        double start;
        double frames;
        // The length expected, in beats. A row without a value would expect no duration attribute
        // and the finding that the length could not be checked.
        std::optional<std::string> duration;
    };
    // 120 BPM, then 60 BPM from 2 s (tick 1920) on; the files play at 44.1 kHz.
    const Case cases[] = {
        { true, 1.0, 88200, "3" },
        { true, 0.0, 44100, "2" },
        { true, 2.5, 44100, "1" },
        { true, 0.5, 0, "0" },
        // A musical track holds its start in ticks, turned into seconds first.
        { false, 960, 44100, "2" },
        { false, 1440, 88200, "2.5" },
    };
    for (const auto& c : cases)
    {
        CubaseArchive archive;
        archive.application = "Cubase";
        archive.version = "12.0.70";
        // An event holds the seconds per beat, its tick and its time in seconds. With 480 ticks to
        // a beat, tick 1920 is 4 beats after the start, and at 0.5 s each that is 2.0 s. The two
        // positions have to agree, or the expected lengths no longer hold.
        archive.tempoEvents = { { 0.5, 0, 0, 0 }, { 1.0, 1920, 2.0, 0 } };
        archive.signatureEvents.push_back ({ 0, 4, 4 });
        CubaseTrack track;
        track.linearTime = c.linearTrack;
        CubaseAudioEvent event;
        event.start = c.start;
        event.length = c.frames;
        event.path = "take.wav";
        event.timeBase = 1;
        track.audioEvents = { event };
        archive.tracks = { track };
        auto conversion = convertCubaseProject (archive);
        ASSERT_EQ (conversion.error, "");
        // Two tempos leave no constant one, so a single factor cannot turn seconds into beats.
        // That is why the audio conversion below is also given the archive with its tempo events.
        ASSERT_FALSE (conversion.constantTempo.has_value());
        // The files stand in the same order as the clip references, one for each. The header says
        // 441000 frames, which is 10 s, so even the longest clip ends well within its file.
        std::vector<CubaseAudioFile> files (1);
        files[0].path = "/a/take.wav";
        files[0].header = AudioHeader {};
        files[0].header->frames = 441000;
        files[0].header->channels = 2;
        files[0].header->sampleRate = 44100;
        auto& document = *conversion.document;
        ASSERT_EQ (convertCubaseAudio (conversion.audioClips, files, conversion.constantTempo, document, conversion.findings,
                                       &archive),
                   "");
        const auto& clip = childNamed (*childNamed (*childNamed (document, "Arrangement"), "Lanes"), "Clips")->children.at (0);
        EXPECT_EQ (attribute (clip, "duration"), c.duration) << c.start;
        const bool unchecked = std::any_of (conversion.findings.begin(), conversion.findings.end(), [] (const ImportFinding& f)
                                            { return f.code == "cubase_audio_laenge_nicht_pruefbar"; });
        EXPECT_EQ (unchecked, ! c.duration) << c.start;
    }
}

// A damaged track stands before a good one, which must still read with its note. What is kept of
// the damaged track depends on its class: one that carries content is listed as unread with a
// reason, while one of another kind only raises the count of its class.
TEST (CubaseRealFiles, aTrackOfAnotherKindThatDoesNotReadIsPassedOver)
{
    struct Case
    {
        const char* className;
        /** A track that holds the project's content is passed over as unread; others are counted. */
        bool content;
    };
    const Case cases[] = {
        { "MChordTrackEvent", false },
        { "MArrangerTrackEvent", false },
        { "MDeviceTrackEvent", false },
        { "MVideoTrackEvent", false },
        { "MMidiTrackEvent", true },
        { "MAudioTrackEvent", true },
        { "MMarkerTrackEvent", true },
    };
    for (const auto& c : cases)
    {
        TrackPlan broken { c.className, "Other" };
        // One item slot, and two bytes more than the list's items hold.
        broken.entries = { [] (ArchiveWriter& a) { a.zeros (a.w + 2); } };
        PartPlan part { "", 0, 1920, { { 0, 480, 60, 100, 0 } } };
        const TrackPlan keys { "MInstrumentTrackEvent", "Keys", { part } };
        const auto parsed = parse (cubaseProject (ProjectWriter().arrangement ({ broken, keys })));
        // The same project without the damaged track gives the counts to compare with. This way
        // the test does not have to know what else the parser counts.
        const auto without = parse (cubaseProject (ProjectWriter().arrangement ({ keys })));
        ASSERT_EQ (parsed.error, "") << c.className;
        ASSERT_EQ (parsed.archive->tracks.size(), 1u) << c.className;
        EXPECT_EQ (parsed.archive->tracks[0].name, "Keys");
        EXPECT_EQ (parsed.archive->tracks[0].parts.at (0).notes->size(), 1u);
        const auto& unread = parsed.archive->unreadTracks;
        if (c.content)
        {
            ASSERT_EQ (unread.size(), 1u) << c.className;
            EXPECT_EQ (unread[0].className, c.className);
            EXPECT_EQ (unread[0].name, "Other");
            EXPECT_NE (unread[0].reason.find (": list node exceeds its boundary"), std::string::npos) << c.className;
            // Nothing of it is counted: the counts are those of the project without it.
            EXPECT_EQ (parsed.archive->counts, without.archive->counts) << c.className;
            continue;
        }
        // A class without content leaves no entry among the unread tracks; its one trace is the
        // count under its class name. For the content classes above it is the other way round.
        EXPECT_TRUE (unread.empty()) << c.className;
        EXPECT_EQ (parsed.archive->counts.at (c.className), 1) << c.className;
    }
}

// A shared part names its source by a position in the archive, and here that position lies further
// on than the copy. The reader therefore cannot settle the copy when it meets it and has to come
// back once the source has been read.
TEST (CubaseRealFiles, aSharedCopyStoredBeforeItsSourceGetsTheSourcesNotes)
{
    PartPlan source { "Riff", 0, 1920, { { 0, 480, 60, 100, 0 }, { 480, 480, 63, 90, 0 } } };
    // The copy's track goes first, and the copy has neither a name nor notes of its own, so
    // whatever is read for them must have come from the source.
    const auto tracksWith = [&source] (std::uint64_t key)
    {
        PartPlan copy { "", 3840, 1920, {} };
        copy.sharedKey = key;
        return std::vector<TrackPlan> { TrackPlan { "MMidiTrackEvent", "Copy", { copy } },
                                        TrackPlan { "MMidiTrackEvent", "Source", { source } } };
    };
    // The copy's word has the same size whatever it names: the first writing gives the key.
    ProjectWriter probe;
    probe.arrangement (tracksWith (0));
    // The copy adds no key of its own to partKeys, so the first entry is the source's although its
    // track comes second.
    const auto key = probe.partKeys.at (0);

    struct Case
    {
        std::uint64_t key;
        bool read;
    };
    const Case cases[] = {
        { key, true },
        // Not the length word of an MMidiPart.
        { key - 4, false },
        { key + 4, false },
    };
    for (const auto& c : cases)
    {
        ProjectWriter writer;
        const auto parsed = parse (cubaseProject (writer.arrangement (tracksWith (c.key))));
        // The rows differ in the value of one word and not in its size, so the source must lie at
        // the same place as in the probe. If it moved, the row meant to read would name the wrong
        // position and the near misses would prove nothing.
        ASSERT_EQ (writer.partKeys.at (0), key);
        if (! c.read)
        {
            // The copy's track is passed over; the source's still reads.
            ASSERT_EQ (parsed.error, "") << c.key;
            ASSERT_EQ (parsed.archive->unreadTracks.size(), 1u) << c.key;
            EXPECT_EQ (parsed.archive->unreadTracks[0].name, "Copy");
            EXPECT_NE (parsed.archive->unreadTracks[0].reason.find (": shared clip without a source"), std::string::npos)
                << c.key;
            ASSERT_EQ (parsed.archive->tracks.size(), 1u) << c.key;
            EXPECT_EQ (parsed.archive->tracks[0].name, "Source");
            continue;
        }
        ASSERT_EQ (parsed.error, "");
        const auto& tracks = parsed.archive->tracks;
        ASSERT_EQ (tracks.size(), 2u);
        const auto& copy = tracks[0].parts.at (0);
        const auto& original = tracks[1].parts.at (0);
        // The copy keeps its own start and takes the name and notes of its source.
        EXPECT_EQ (copy.start, 3840.0);
        EXPECT_EQ (copy.name, "Riff");
        ASSERT_EQ (copy.notes->size(), 2u);
        EXPECT_EQ ((*copy.notes)[1].pitch, 63u);
        EXPECT_EQ (original.start, 0.0);
        // Both parts point at the same list of notes and not at equal ones. Code that changed the
        // notes of one part in place would change the other as well.
        EXPECT_EQ (original.notes.get(), copy.notes.get());
    }
}

// The audio parts here hold just a name, with no event list behind it, so their inside does not
// read. The clip lying between them must still be read, and both parts must be counted, first by
// the parser and then in a finding of the conversion.
TEST (CubaseRealFiles, audioPartsOnATrackAreSaidToBeLeftOut)
{
    const auto audioPart = [] (ArchiveWriter& a)
    {
        a.object ("MAudioPartEvent",
                  [&]
                  {
                      a.eventHead (0, 1920, 3840, 0);
                      a.object ("MAudioPart", [&] { a.text ("Takes"); });
                  });
    };
    TrackPlan track { "MAudioTrackEvent", "Vocals" };
    // The clip stands between two such parts on purpose: reading it shows that the walk goes on at
    // the right byte after the first part, and the count of 2 shows the same for the clip.
    track.entries = { audioPart, defining (ClipPlan(), 0), audioPart };
    const auto parsed = parse (cubaseProject (ProjectWriter().arrangement ({ track })));
    ASSERT_EQ (parsed.error, "");
    EXPECT_EQ (parsed.archive->counts.at ("cubase_audio_inneres_ungueltig"), 2);
    EXPECT_EQ (parsed.archive->counts.at ("MAudioPartEvent"), 2);
    ASSERT_EQ (parsed.archive->tracks.size(), 1u);
    EXPECT_EQ (parsed.archive->tracks[0].audioEvents.size(), 1u);
    const auto conversion = convertCubaseProject (*parsed.archive);
    EXPECT_TRUE (std::any_of (conversion.findings.begin(), conversion.findings.end(), [] (const ImportFinding& f)
                              { return f.code == "cubase_audio_inneres_ungueltig" && f.count == 2; }));
}

// The map is tested in both directions: seconds to ticks and back must return the same time. As
// two wrong functions can still undo each other, the events' own positions are then checked
// against their known times.
TEST (CubaseRealFiles, ticksBecomeSecondsThroughJumpsAndRamps)
{
    struct Case
    {
        const char* what;
        std::uint16_t mode;
        std::vector<CubaseTempoEvent> events;
    };
    // A ramp between 60 and 120 BPM over four beats takes 4 ln 2 seconds either way.
    const double ramp = 4.0 * std::log (2.0);
    // The last value of an event is 1 where a ramp leads up to it, so the mark stands at the end
    // of the ramp and not at its start. In "a ramp up" the event after it lies 4 beats further at
    // 0.5 s each, hence ramp + 2.0.
    const Case cases[] = {
        { "fixed", 1, { { 0.5, 0, 0, 0 } } },
        { "one tempo", 0, { { 0.5, 0, 0, 0 } } },
        { "a jump", 0, { { 0.5, 0, 0, 0 }, { 1.0, 1920, 2.0, 0 } } },
        { "a ramp up", 0, { { 1.0, 0, 0, 0 }, { 0.5, 1920, ramp, 1 }, { 0.5, 3840, ramp + 2.0, 0 } } },
        { "a ramp down", 0, { { 0.5, 0, 0, 0 }, { 1.0, 1920, ramp, 1 } } },
    };
    for (const auto& c : cases)
    {
        CubaseArchive archive;
        archive.tempoMode = c.mode;
        archive.fixedTempo = 120.0f;
        archive.tempoEvents = c.events;
        const CubaseTempoMap tempo (archive);
        // The times cover the start, the jump itself at 2.0, both sides of a ramp's end near 2.77
        // and, with 6.0, a place after the last event of every row, where the last tempo has to go
        // on.
        for (const double seconds : { 0.0, 0.25, 1.0, 2.0, 2.9, 3.0, 3.5, 6.0 })
        {
            const auto ticks = tempo.ticksAtSeconds (seconds);
            ASSERT_TRUE (ticks.has_value()) << c.what << " " << seconds;
            const auto back = tempo.secondsAtTicks (*ticks);
            ASSERT_TRUE (back.has_value()) << c.what << " " << seconds;
            EXPECT_NEAR (*back, seconds, 1e-9) << c.what;
        }
        // Each event's own position maps onto its own time.
        if (c.mode == 0)
        {
            // value_or turns a missing answer into -1, which is far from any event's time, so the
            // check fails with its message instead of reading an empty optional.
            for (const auto& event : c.events)
                EXPECT_NEAR (tempo.secondsAtTicks (event.ticks).value_or (-1), event.seconds, 1e-9) << c.what;
        }
        // A position before the start and one that is not a number give no value, and no time near
        // the start is made up for them.
        EXPECT_FALSE (tempo.secondsAtTicks (-1).has_value()) << c.what;
        EXPECT_FALSE (tempo.secondsAtTicks (std::nan ("")).has_value()) << c.what;
    }
    // A tempo mode other than 0 and 1 gives no time either, even though a usable tempo event is
    // there.
    CubaseArchive unknown;
    unknown.tempoMode = 2;
    unknown.tempoEvents = { { 0.5, 0, 0, 0 } };
    EXPECT_FALSE (CubaseTempoMap (unknown).secondsAtTicks (480).has_value());
}

// The name is matched in steps. A file spelled exactly like the reference wins, which matters
// where "Kick.wav" and "kick.wav" lie side by side. Without one, upper and lower case and the way
// an accented letter is composed do not count.
TEST (CubaseRealFiles, audioFileNamesMatchTheFolderAsTheWorkstationsFileSystemsDo)
{
    struct Case
    {
        std::string reference;
        std::string path;
    };
    const std::vector<std::pair<std::string, std::string>> folder = {
        { "Kick.wav", "/p/Audio/Kick.wav" },
        { "kick.wav", "/p/Audio/kick.wav" },
        { "SNARE_01.WAV", "/p/Audio/SNARE_01.WAV" },
        // "Bässe" with the a and its diaeresis apart.
        { "Ba\xCC\x88sse.wav", "/p/Audio/Ba\xCC\x88sse.wav" },
    };
    // "KICK.WAV" equals neither spelling and goes to "Kick.wav". The reference with C3 A4 has the
    // letter in one piece and still meets the file that stores an a and its mark CC 88; the row
    // with C3 84 differs in case as well. The extension has to be there and has to agree, so the
    // last two rows find nothing.
    const Case cases[] = {
        { "Kick.wav", "/p/Audio/Kick.wav" },
        { "kick.wav", "/p/Audio/kick.wav" },
        { "KICK.WAV", "/p/Audio/Kick.wav" },
        { "Snare_01.wav", "/p/Audio/SNARE_01.WAV" },
        { "B\xC3\xA4sse.wav", "/p/Audio/Ba\xCC\x88sse.wav" },
        { "B\xC3\x84SSE.WAV", "/p/Audio/Ba\xCC\x88sse.wav" },
        { "Kick.aif", "" },
        { "Kick", "" },
    };
    std::vector<CubaseAudioClipRef> references;
    for (const auto& c : cases)
    {
        CubaseAudioClipRef reference;
        reference.file = c.reference;
        references.push_back (reference);
    }
    OwnFileNames names (folder);
    // The result has one entry for each reference, in the same order, and an empty path where
    // nothing matched. The loop below relies on this when it compares by index.
    const auto files = matchCubaseAudioFiles (names, references);
    ASSERT_EQ (files.size(), std::size (cases));
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ (files[i].path, cases[i].path) << cases[i].reference;
}

/** A version of a project in "Song", with an audio clip per file name, the clips' folder elsewhere. */
juce::File writeSongVersion (test::TempFolder& temp, const std::string& name, const std::vector<std::string>& clips)
{
    TrackPlan track { "MAudioTrackEvent", "Audio" };
    double start = 0;
    for (const auto& clipFile : clips)
    {
        ClipPlan clip;
        clip.name = clipFile;
        clip.path = clipFile;
        // This folder shares no name with the ones the tests create, so a clip can be found by way
        // of the "Audio" folder beside the project but not through its own saved folder.
        clip.folder = "Z:\\Elsewhere\\";
        clip.timeBase = 10;
        track.entries.push_back (defining (clip, start));
        start += 1920;
    }
    const auto bytes = cubaseProject (ProjectWriter().arrangement ({ track }));
    const auto file = temp.file ("Song/" + name + ".cpr");
    // EXPECT is used because the function returns a value; the ASSERT macros of GoogleTest return
    // without one and compile only in functions returning void.
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

TEST (CubaseRealFiles, projectsBesideOneAudioFolderEachFindTheirOwnFilesFromOneListing)
{
    // The usual layout: many versions of a project beside the one "Audio" folder
    // they share, read one after the other in one read.
    test::TempFolder temp;
    for (const auto* name : { "Kick.wav", "kick.wav", "Snare_01.WAV", "Takes/Deep.wav" })
        ASSERT_TRUE (writeWave (temp.file (std::string ("Song/Audio/") + name), 100));
    struct Case
    {
        std::vector<std::string> clips;
        /** Per clip the file it finds below "Song/Audio", empty: missing. */
        std::vector<std::string> found;
    };
    const Case cases[] = {
        // Without audio clips the folder is not listed at all.
        { {}, {} },
        { { "Kick.wav", "KICK.WAV" }, { "Kick.wav", "Kick.wav" } },
        { { "kick.wav", "snare_01.wav" }, { "kick.wav", "Snare_01.WAV" } },
        // Only the folder's own files, not those of its subfolders.
        { { "Deep.wav", "Gone.wav" }, { "", "" } },
    };
    // The context is created outside the loop and given to each import. It holds the folder
    // listing, so a context made per project would list the folder again for each of them.
    ScanContext context;
    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto file = writeSongVersion (temp, "Song v" + std::to_string (i), c.clips);
        ScanResult result;
        importCubaseProject (result, file, nullptr, nullptr, {}, &context);
        ASSERT_EQ (result.error, "") << i;
        // The first project has no audio clips and must leave the number at 0. The second makes
        // the listing, and for the later ones the number has to stay at 1.
        EXPECT_EQ (context.listingsMade(), i == 0 ? 0 : 1) << i;
        const auto& project = result.project;
        std::size_t missing = 0;
        for (std::size_t k = 0; k < c.clips.size(); ++k)
        {
            if (c.found[k].empty())
            {
                ++missing;
                continue;
            }
            const auto expected = toSlashPath (temp.file ("Song/Audio/" + c.found[k]));
            EXPECT_TRUE (std::any_of (project.sampleAnalyses.begin(), project.sampleAnalyses.end(),
                                      [&] (const SampleAnalysis& sample) { return sample.path == expected; }))
                << i << " " << c.clips[k];
        }
        // The number of missing samples has to be exact, so that a file which is found must not be
        // reported as missing too. For the last row that number is 2: Deep.wav lies in "Takes",
        // one level below the folder listed, and Gone.wav does not exist.
        EXPECT_EQ (project.missingSamples.size(), missing) << i;
    }
}

TEST (CubaseRealFiles, projectsReadSideBySideShareOneListingOfTheirAudioFolder)
{
    // A library read runs several reads at once on the helpers: each version of
    // the song lists "Song/Audio" only if none of the others has, and finds its
    // own files in that one listing.
    constexpr int reads = 4;
    if (WorkerPool::helperCount() < reads - 1)
        GTEST_SKIP() << "needs " << reads - 1 << " helpers";
    test::TempFolder temp;
    for (const auto* name : { "Kick.wav", "Snare.wav", "Takes/Deep.wav" })
        ASSERT_TRUE (writeWave (temp.file (std::string ("Song/Audio/") + name), 100));
    const std::vector<std::string> clips[reads] = { { "Kick.wav" }, { "snare.wav" }, { "Kick.wav", "Gone.wav" }, { "Deep.wav" } };
    std::vector<juce::File> files;
    for (int i = 0; i < reads; ++i)
        files.push_back (writeSongVersion (temp, "Song v" + std::to_string (i), clips[i]));

    // The jobs use these variables by reference from other threads. They are declared before ahead
    // and so are destroyed after it.
    std::atomic<int> begun { 0 };
    std::mutex lock;
    std::set<const ListedFolder*> listings;
    int made = 0;
    ReadAhead ahead (reads, 1 << 30);
    for (const auto& file : files)
        ahead.start (
            [&, file] (ScanContext& context)
            {
                ScanResult result;
                // All of them at once, so that they meet while the folder is being listed.
                ++begun;
                // Each read raises the counter and waits until it stands at 4. Reads that ran one
                // after the other could not get past this point, as the first would wait for a
                // second that has not begun.
                if (! test::eventually ([&] { return begun.load() == reads; }))
                    result.error = "the reads did not run side by side";
                importCubaseProject (result, file, nullptr, nullptr, {}, &context);
                // The set and the number are shared by the reads, so they are changed under the
                // lock. The import itself stays outside it; otherwise the reads would queue up
                // here and no longer meet at the listing.
                const std::lock_guard<std::mutex> guard (lock);
                // Asks for the folder once more after the import and keeps the address of the
                // listing given. Four reads that share one listing leave a single address in the
                // set; a context with a listing of its own would add a second.
                listings.insert (context.folder (temp.file ("Song/Audio")).get());
                made = std::max (made, context.listingsMade());
                return result;
            },
            0);
    const std::vector<std::string> found[reads] = { { "Kick.wav" }, { "Snare.wav" }, { "Kick.wav" }, {} };
    for (int i = 0; i < reads; ++i)
    {
        // The results come back in the order in which the reads were started, whichever ends
        // first, so i picks the matching row of clips and found.
        const auto result = ahead.take();
        ASSERT_EQ (result.error, "") << i;
        std::vector<std::string> paths;
        for (const auto& sample : result.project.sampleAnalyses)
            paths.push_back (sample.path);
        std::vector<std::string> expected;
        for (const auto& name : found[i])
            expected.push_back (toSlashPath (temp.file ("Song/Audio/" + name)));
        EXPECT_EQ (paths, expected) << i;
        // What was not found must be reported: the third version has two clips and finds one, so
        // one is missing, and the fourth finds none for its single clip, because Deep.wav lies in
        // a subfolder.
        EXPECT_EQ (result.project.missingSamples.size(), clips[i].size() - found[i].size()) << i;
    }
    // Both are looked at without the lock, since the results of all four reads have been taken by
    // now and no read is left to change them.
    EXPECT_EQ (listings.size(), 1u);
    EXPECT_EQ (made, 1);
}

/** An MAudioPartEvent whose MAudioPart holds one event defining the clip; the clip's key goes to the pointer given. */
std::function<void (ArchiveWriter&)> audioPartHolding (const ClipPlan& clip, std::uint64_t* key = nullptr)
{
    // The clip is copied into the function, which runs later, when the arrangement is written. The
    // key is a bare pointer written at that time, so the variable behind it has to live until
    // then.
    return [clip, key] (ArchiveWriter& a)
    {
        a.object ("MAudioPartEvent",
                  [&]
                  {
                      a.eventHead (0, 0, 3840, 0);
                      a.object ("MAudioPart",
                                [&]
                                {
                                    a.text ("Takes");
                                    defining (clip, 0, key) (a);
                                });
                  });
    };
}

// The clip is written out once, inside an audio part, and an event on the track refers to it by
// its key alone. The reader must therefore look into the part for clips although it gives back no
// event for the part itself.
TEST (CubaseRealFiles, aClipHeldInAnAudioPartIsReadForTheEventsNamingIt)
{
    std::uint64_t key = 0;
    const auto tracksWith = [&key] (std::uint64_t named)
    {
        ClipPlan clip;
        clip.name = "Take 1";
        clip.path = "Take 1.wav";
        clip.timeBase = 10;
        const auto part = audioPartHolding (clip, &key);
        const auto naming = [named] (ArchiveWriter& a)
        {
            a.object ("MAudioEvent",
                      [&]
                      {
                          a.eventHead (0, 1920, 960, 0);
                          // The key of the clip stands here in place of a clip object.
                          a.word (named);
                      });
        };
        TrackPlan track { "MAudioTrackEvent", "Vocals" };
        track.entries = { part, naming };
        return std::vector<TrackPlan> { track };
    };
    // The first writing, with 0 as the key named, serves just to learn where the clip lies. The
    // word has the same size with the real key, so the clip stays in its place in the second
    // writing.
    ProjectWriter().arrangement (tracksWith (0));
    // Kept apart, because the second writing stores into key again; the two are compared below to
    // make sure that the clip has not moved.
    const auto written = key;
    const auto parsed = parse (cubaseProject (ProjectWriter().arrangement (tracksWith (written))));
    ASSERT_EQ (parsed.error, "");
    ASSERT_EQ (key, written);
    const auto& events = parsed.archive->tracks.at (0).audioEvents;
    // One event, though the archive holds two: the one inside the part is not given back, and the
    // start of 1920 shows that this is the one naming the clip.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].path, std::optional<std::string> ("Take 1.wav"));
    EXPECT_EQ (events[0].name, "Take 1");
    EXPECT_EQ (events[0].timeBase, 1);
    EXPECT_EQ (events[0].start, 1920.0);
    // The part comes before the event that names its clip, so the reference must not be counted as
    // one that precedes its definition.
    EXPECT_EQ (parsed.archive->counts.count ("cubase_audio_verweis_vor_erklaerung"), 0u);
}

// A clip can hold an object in one of its slots, and the walk must get past it by its length to
// reach what follows. The object's class can be spelled out there or be a reference to an earlier
// definition, and both forms have to be recognised, with either word size.
TEST (CubaseRealFiles, anObjectHeldInASlotOfAMusicalClipIsSteppedOver)
{
    struct Case
    {
        const char* what;
        std::uint32_t w;
        int slot;
        /** The object's class was defined earlier, in an audio part of another track. */
        bool classSeenBefore;
    };
    const Case cases[] = {
        { "in the first slot, its class named by a reference", 4, 0, true },
        { "in the second slot, its class named by a reference", 4, 1, true },
        { "in the first slot, its class defined there", 4, 0, false },
        { "eight-byte words", 8, 0, true },
    };
    // Any class will do: the clip does not read the object, it only steps over it.
    const auto slotObject = [] (ArchiveWriter& a) { a.object ("PSharedClipData", [&] { a.zeros (8); }); };
    for (const auto& c : cases)
    {
        ClipPlan vocal;
        vocal.name = "Vox";
        vocal.path = "Vox.wav";
        vocal.slotObject = slotObject;
        vocal.objectSlot = c.slot;
        TrackPlan vocals { "MAudioTrackEvent", "Vocals" };
        vocals.entries = { defining (vocal, 1920) };
        std::vector<TrackPlan> tracks;
        // A class is written out at its first use and by reference afterwards. Putting a clip with
        // the same kind of object into an earlier track therefore turns the class word in the
        // vocal's slot into a reference.
        if (c.classSeenBefore)
        {
            ClipPlan take = vocal;
            // take starts as a copy of vocal, so it carries the same slot object. Its different
            // name and path would show up below if the two clips were mixed up.
            take.name = "Take";
            take.path = "Take.wav";
            TrackPlan drums { "MAudioTrackEvent", "Drums" };
            drums.entries = { audioPartHolding (take) };
            tracks.push_back (drums);
        }
        tracks.push_back (vocals);
        // The word size goes to the writer and to the file around it, as the archive has to be
        // written with the size that the file's header announces.
        const auto parsed = parse (cubaseProject (ProjectWriter (c.w).arrangement (tracks), "Cubase", "13.0.20", c.w));
        ASSERT_EQ (parsed.error, "") << c.what;
        ASSERT_EQ (parsed.archive->tracks.size(), tracks.size()) << c.what;
        // The vocal track is added last in both forms, so back() finds it with or without the
        // drums before it.
        const auto& events = parsed.archive->tracks.back().audioEvents;
        ASSERT_EQ (events.size(), 1u) << c.what;
        EXPECT_EQ (events[0].name, "Vox") << c.what;
        EXPECT_EQ (events[0].path, std::optional<std::string> ("Vox.wav")) << c.what;
        EXPECT_EQ (events[0].folder, "C:\\Audio\\") << c.what;
        // The plan leaves the time base at its default, which reads as 2, the musical one; the
        // clips written with 10 read as 1.
        EXPECT_EQ (events[0].timeBase, 2) << c.what;
        EXPECT_EQ (events[0].start, 1920.0) << c.what;
    }
}

/** The audio event of a Cubase SX 2.0.2 project, as the workstation wrote it:
    the head (its length a double between zero words), then the clip with its
    name, linear time base and seconds per frame, its hitpoint count, and then
    a reference to an object the archive does not hold, where the walk stops. */
std::function<void (ArchiveWriter&)> sx2AudioEvent (const std::string& clipName, double length, double offset)
{
    return [clipName, length, offset] (ArchiveWriter& a)
    {
        a.object ("MAudioEvent",
                  [&]
                  {
                      a.eventHead (0, 0, length, offset);
                      a.object ("PAudioClip",
                                [&]
                                {
                                    a.text (clipName);
                                    a.number (10, 4);
                                    a.real (1.0 / 44100);
                                    a.number (0, 4);
                                    a.word (0x0a3e);
                                    a.zeros (40);
                                });
                      a.zeros (40);
                  });
    };
}

/** A Version archive of three texts, as Cubase SX 2 writes it. */
Bytes sx2VersionArchive()
{
    ArchiveWriter a;
    a.object ("PAppVersion",
              [&]
              {
                  a.text ("Cubase SX");
                  a.text ("Version 2.0.2");
                  a.text ("Mar 12 2004");
              });
    return a.out;
}

// One audio track cannot be read to its end. The walk must drop it, go on exactly at the track
// after it and still keep what the project as a whole needs, even if that lay inside the dropped
// track. The result is checked in the parsed archive first and then in the import with its
// finding.
TEST (CubaseRealFiles, aTrackTheWalkStopsInIsPassedOverAndSaidSo)
{
    struct Case
    {
        const char* what;
        /** The unreadable audio track comes first and holds the tempo and signature tracks in its list. */
        bool holdsTheGlobals;
        /** The unreadable audio track lies in a folder, between two MIDI tracks. */
        bool inAFolder;
        std::string clipName;
        double length, offset;
        std::vector<std::string> readTracks;
    };
    const Case cases[] = {
        { "the first track, holding the tempo", true, false, "cd1track222  (2)", 178516, 0, { "Bass" } },
        { "a track in a folder", false, true, "pre alya (2)", 175440, 15564.99, { "Lead", "Bass" } },
    };
    for (const auto& c : cases)
    {
        ProjectWriter writer;
        TrackPlan audio { "MAudioTrackEvent", "Audio 02" };
        audio.entries = { sx2AudioEvent (c.clipName, c.length, c.offset) };
        if (c.holdsTheGlobals)
            audio.listSlots = [&writer] (ArchiveWriter&)
            {
                // The tempo track is written in a statement of its own. As arguments of one call
                // the two could be written in either order, since C++ does not settle the order in
                // which arguments are evaluated.
                const auto tempo = writer.tempoTrack (96.0);
                writer.globalsInATrack = std::make_pair (tempo, writer.signatureTrack (3, 4));
            };
        const TrackPlan bass { "MMidiTrackEvent", "Bass", { PartPlan { "Riff", 0, 1920, { { 0, 480, 40, 100, 0 } } } } };
        std::vector<TrackPlan> tracks;
        // The bad track lies between Lead and Bass. Bass can be read only if the walk leaves the
        // bad track at its stored end, and the folder around all three has to survive too.
        if (c.inAFolder)
            tracks = { TrackPlan { "MFolderTrack",
                                   "Band",
                                   {},
                                   { TrackPlan { "MMidiTrackEvent", "Lead", { PartPlan { "Hook", 0, 1920, { { 0, 480, 72, 90, 0 } } } } },
                                     audio, bass } } };
        else
            tracks = { audio, bass };
        // The file holds two pairs of chunks, each a ROOT with the name of the ARCH after it:
        // first the version, then the arrangement. The version archive is given separately,
        // because it has the older form with three texts.
        const auto bytes = cubaseFile ({ { "ROOT", rootChunk ("Version") },
                                         { "ARCH", sx2VersionArchive() },
                                         { "ROOT", rootChunk ("Arrangement1") },
                                         { "ARCH", writer.arrangement (tracks) } });

        const auto parsed = parse (bytes);
        ASSERT_EQ (parsed.error, "") << c.what;
        const auto& archive = *parsed.archive;
        ASSERT_EQ (archive.tracks.size(), c.readTracks.size()) << c.what;
        for (std::size_t i = 0; i < c.readTracks.size(); ++i)
        {
            EXPECT_EQ (archive.tracks[i].name, c.readTracks[i]) << c.what;
            EXPECT_EQ (archive.tracks[i].parts.at (0).notes->size(), 1u) << c.what;
        }
        ASSERT_EQ (archive.unreadTracks.size(), 1u) << c.what;
        EXPECT_EQ (archive.unreadTracks[0].className, "MAudioTrackEvent");
        EXPECT_EQ (archive.unreadTracks[0].name, "Audio 02");
        EXPECT_NE (archive.unreadTracks[0].reason.find (": reference to no FNPath"), std::string::npos)
            << archive.unreadTracks[0].reason;
        // What the passed-over track had counted is taken back with it.
        EXPECT_EQ (archive.counts.count ("MAudioTrackEvent"), 0u) << c.what;
        EXPECT_EQ (archive.folders.size(), c.inAFolder ? 1u : 0u);
        if (c.holdsTheGlobals)
        {
            // The tempo and the signature lay in the list of the track that was dropped and must
            // be there all the same. An event stores seconds per beat, so 96 BPM is held as 0.625
            // and turned back here.
            ASSERT_EQ (archive.tempoEvents.size(), 1u);
            EXPECT_FLOAT_EQ ((float) (60.0 / archive.tempoEvents[0].beatSeconds), 96.0f);
            ASSERT_EQ (archive.signatureEvents.size(), 1u);
            EXPECT_EQ (archive.signatureEvents[0].numerator, 3);
        }

        test::TempFolder folder;
        const auto file = folder.file ("Song.cpr");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        ScanResult result;
        importCubaseProject (result, file, nullptr, nullptr, {});
        ASSERT_EQ (result.error, "") << c.what;
        // A folder counts as a track of the imported project: the second row gives Lead, Bass and
        // the folder, so 3, and the first gives Bass alone.
        EXPECT_EQ (result.project.tracks.size(), c.readTracks.size() + (c.inAFolder ? 1 : 0)) << c.what;
        EXPECT_EQ (test::findingCount (result.project, "cubase_spuren_unlesbar"), 1) << c.what;
        // The finding names the track and the place in the archive, so a user can tell which one
        // is absent. The byte number itself is left out of the comparison, as it depends on the
        // layout.
        EXPECT_NE (result.project.importFindings.find ("Audio 02 (Archive byte "), std::string::npos)
            << result.project.importFindings;
    }
}

/** The FNPath of a Cubase SX 2 clip: its base class FPath named first, then
    the path, the file's type twice, an empty text and the folder; gives its key. */
std::uint64_t sx2FilePath (ArchiveWriter& a, const std::string& path)
{
    // This word names a class without writing an object of it. The text and the 2-byte number
    // complete that entry, and the object of the derived class follows with its own class word.
    a.word (a.allOnes() - 1);
    a.text ("FPath");
    a.number (0, 2);
    return a.object ("FNPath",
                     [&]
                     {
                         a.text (path);
                         a.zeros (4);
                         a.text ("wav");
                         a.text ("wav");
                         a.text ("");
                         a.zeros (6);
                         a.text ("D:\\Audio\\");
                     });
}

/** A Cubase SX 2 audio event at 0: the clip with its name, linear time base
    and seconds per sample, no hitpoints, then its path (written out by the
    function given, or a reference to an FNPath written before) and what the
    clip holds after it; the 40 bytes every such event ends with. Gives the
    clip's key. */
std::uint64_t sx2Event (ArchiveWriter& a, const std::string& clipName, double length,
                        const std::function<void()>& pathSlot, const std::function<void()>& afterPath = {})
{
    std::uint64_t clip = 0;
    a.object ("MAudioEvent",
              [&]
              {
                  a.eventHead (0, 0, length, 0);
                  clip = a.object ("PAudioClip",
                                   [&]
                                   {
                                       a.text (clipName);
                                       a.number (10, 4);
                                       a.real (1.0 / 44100);
                                       a.number (0, 4);
                                       // The path comes after the hitpoint count and before
                                       // whatever else the clip holds. Leaving it to the caller
                                       // lets the same event carry either a path written out or
                                       // the key of one written earlier.
                                       pathSlot();
                                       if (afterPath)
                                           afterPath();
                                   });
                  a.zeros (40);
              });
    return clip;
}

TEST (CubaseRealFiles, sx2ClipsReferToObjectsWrittenBeforeAndPassOverTheirProcessCommands)
{
    // Audio 01's clip writes its file's path out; Audio 02's clip of the same
    // file refers to that FNPath by the key of its length word, then holds a
    // fade (a process command whose block is written little-endian within
    // its big-endian length), and its second event refers to the first clip.
    std::uint64_t pathKey = 0, firstClip = 0;
    // The functions in entries do not run here but while the arrangement is written, track by
    // track. This one fills in pathKey and firstClip, and the second track reads them through its
    // references, so the first track has to stand before it in the arrangement.
    TrackPlan first { "MAudioTrackEvent", "Audio 01" };
    first.entries = { [&] (ArchiveWriter& a)
                      { firstClip = sx2Event (a, "cd1track222 ", 44100, [&] { pathKey = sx2FilePath (a, "cd1track222.wav"); }); } };
    const auto fade = [&] (ArchiveWriter& a, std::uint64_t editedClip)
    {
        a.object ("PAudioProcessCommand",
                  [&]
                  {
                      a.word (editedClip);
                      a.object ("AudioCluster", [&] { a.word (pathKey); a.zeros (8); });
                      a.zeros (14);
                      // Each text in the block has its length in front, lowest byte first and with
                      // the closing zero counted: 9 for "Fade Out" and 13 for "PFadeProcess". Read
                      // in the order of the rest of the archive, the 9 would be 150994944, so the
                      // block has to be passed over by its outer length.
                      const Bytes block { 9, 0, 0, 0, 'F', 'a', 'd', 'e', ' ', 'O', 'u', 't', 0, 0xfe, 0xff, 0xff, 0xff,
                                          13, 0, 0, 0, 'P', 'F', 'a', 'd', 'e', 'P', 'r', 'o', 'c', 'e', 's', 's', 0,
                                          1, 0 };
                      // The outer length is written highest byte first, like the other numbers of
                      // the archive. It is 36 here: 4 + 9 + 4 + 4 + 13 + 2.
                      a.number (block.size(), 4);
                      a.raw (block);
                  });
    };
    TrackPlan second { "MAudioTrackEvent", "Audio 02" };
    second.entries = { [&] (ArchiveWriter& a)
                       {
                           std::uint64_t own = 0;
                           own = sx2Event (
                               a, "cd1track222  (2)", 178516, [&] { a.word (pathKey); }, [&] { fade (a, own); });
                       },
                       [&] (ArchiveWriter& a)
                       {
                           // The second event has a head of its own but no clip, just the key of
                           // the clip on the first track. It must come back with that clip's name
                           // and path and with its own start and length.
                           a.object ("MAudioEvent",
                                     [&]
                                     {
                                         a.eventHead (0, 480, 22050, 0);
                                         a.word (firstClip);
                                         a.zeros (40);
                                     });
                       } };
    const TrackPlan bass { "MMidiTrackEvent", "Bass", { PartPlan { "Riff", 0, 1920, { { 0, 480, 40, 100, 0 } } } } };
    const auto bytes = cubaseFile ({ { "ROOT", rootChunk ("Version") },
                                     { "ARCH", sx2VersionArchive() },
                                     { "ROOT", rootChunk ("Arrangement1") },
                                     { "ARCH", ProjectWriter().arrangement ({ first, second, bass }) } });

    const auto parsed = parse (bytes);
    ASSERT_EQ (parsed.error, "");
    const auto& archive = *parsed.archive;
    // The text after the check is put together only if the check fails, which means that there is
    // an entry to read the reason from.
    EXPECT_TRUE (archive.unreadTracks.empty()) << archive.unreadTracks.at (0).reason;
    ASSERT_EQ (archive.tracks.size(), 3u);
    EXPECT_EQ (archive.tracks[2].name, "Bass");
    const struct
    {
        std::size_t track, event;
        const char* name;
        double start, length;
    } events[] = {
        { 0, 0, "cd1track222 ", 0, 44100 },
        { 1, 0, "cd1track222  (2)", 0, 178516 },
        { 1, 1, "cd1track222 ", 480, 22050 },
    };
    // The third row shows the reference at work: the event lies on Audio 02 but has the name of
    // the clip on Audio 01. Track and event are looked up by index, so the size is asserted first.
    for (const auto& e : events)
    {
        ASSERT_GT (archive.tracks[e.track].audioEvents.size(), e.event) << e.name;
        const auto& event = archive.tracks[e.track].audioEvents[e.event];
        EXPECT_EQ (event.name, e.name);
        EXPECT_EQ (event.path, std::optional<std::string> ("cd1track222.wav")) << e.name;
        EXPECT_EQ (event.folder, "D:\\Audio\\") << e.name;
        EXPECT_EQ (event.timeBase, 1) << e.name;
        EXPECT_EQ (event.start, e.start) << e.name;
        EXPECT_EQ (event.length, e.length) << e.name;
        EXPECT_EQ (event.sampleSeconds, std::optional<double> (1.0 / 44100)) << e.name;
    }

    // Without the audio file, a clip's length follows from its own sample length (at 120 BPM).
    test::TempFolder folder;
    const auto file = folder.file ("Song.cpr");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ScanResult result;
    importCubaseProject (result, file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "");
    std::vector<std::string> durations;
    // Clips without a duration are passed over, so the comparison of the whole list below also
    // shows that exactly four clips have one.
    for (const auto& clip : result.project.clips)
        if (clip.duration)
            durations.push_back (*clip.duration);
    // Sorted as text, because the order of the clips in the result is not what is tested here.
    std::sort (durations.begin(), durations.end());
    // At 120 BPM a second is 2 beats. 22050 samples are half a second and give 1, 44100 give 2,
    // and 178516 / 44100 s doubled is about 8.096. The 4 is the Bass part, whose 1920 ticks are 4
    // beats of 480.
    EXPECT_EQ (durations, (std::vector<std::string> { "1", "2", "4", "8.095963718820862" }));
}

} // namespace
} // namespace sarnik
