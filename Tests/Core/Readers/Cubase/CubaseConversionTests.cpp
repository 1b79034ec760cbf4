// The Cubase conversion over archive records: tempo and metre (unknown and
// positive tempi alike), folders in the project's order with left-out
// tracks, MIDI parts and their notes, expressions, linear parts, markers,
// audio clips completed with their files, the time conversion with ramps, and
// the Windows path join and compare the import wrappers share.

#include "Core/Formats/Utf8.h"
#include "Core/Readers/Common/ListedFolder.h"
#include "Core/Readers/Common/WindowsPathAppend.h"
#include "Core/Readers/Cubase/CubaseConversion.h"
#include "Core/Readers/Cubase/CubaseExpressions.h"
#include "Core/Readers/Cubase/CubaseTime.h"
#include "Core/Readers/FlStudio/FlNodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
using fltest::nodeText;
using fltest::nodesText;

// A minimal project in 4/4 with one tempo event. The event stores seconds per beat, not beats per
// minute, so 120 becomes 60 / 120 = 0.5.
CubaseArchive tempoArchive (double bpm = 120.0)
{
    CubaseArchive archive;
    archive.application = "Cubase";
    archive.version = "13.0";
    archive.tempoEvents.push_back ({ 60.0 / bpm, 0, 0, 0 });
    archive.signatureEvents.push_back ({ 0, 4, 4 });
    return archive;
}

// The notes sit behind a shared pointer to a constant list, so copies of the part share them. The
// part's events are left unset here; tests that need them add them afterwards.
CubaseMidiPart partOf (double start, double length, std::vector<CubaseNote> notes)
{
    CubaseMidiPart part;
    part.start = start;
    part.length = length;
    part.notes = std::make_shared<const std::vector<CubaseNote>> (std::move (notes));
    return part;
}

const XmlNode* child (const XmlNode& node, const char* name)
{
    return findChild (node, name);
}

// Looks for the code alone and ignores the finding's count and detail.
bool hasFinding (const CubaseConversion& conversion, const std::string& code)
{
    for (const auto& finding : conversion.findings)
        if (finding.code == code)
            return true;
    return false;
}

TEST (CubaseConversion, theTempoIsWrittenOnlyWhenKnownAndPositive)
{
    struct Case
    {
        std::uint16_t mode;
        float fixed;
        bool events;
        std::string transport;
        bool unknown;
    };
    // Mode 0 takes the tempo from the events and mode 1 from the fixed value. Zero, negative, NaN
    // and 3e38, which is still a finite float, all count as unknown, as do mode 2 and a project
    // without tempo events. The time signature is written either way.
    const Case cases[] = {
        { 0, 0, true, "Transport[Tempo(unit=bpm,value=120) TimeSignature(numerator=4,denominator=4)]", false },
        { 1, 98.5f, true, "Transport[Tempo(unit=bpm,value=98.5) TimeSignature(numerator=4,denominator=4)]", false },
        { 1, 0.0f, true, "Transport[TimeSignature(numerator=4,denominator=4)]", true },
        { 1, -20.0f, true, "Transport[TimeSignature(numerator=4,denominator=4)]", true },
        { 1, std::numeric_limits<float>::quiet_NaN(), true, "Transport[TimeSignature(numerator=4,denominator=4)]", true },
        { 1, 3e38f, true, "Transport[TimeSignature(numerator=4,denominator=4)]", true },
        { 1, 120.0f, false, "Transport[TimeSignature(numerator=4,denominator=4)]", true },
        { 2, 120.0f, true, "Transport[TimeSignature(numerator=4,denominator=4)]", true },
    };
    for (const auto& c : cases)
    {
        auto archive = tempoArchive();
        archive.tempoMode = c.mode;
        archive.fixedTempo = c.fixed;
        if (! c.events)
            archive.tempoEvents.clear();
        const auto conversion = convertCubaseProject (archive);
        ASSERT_EQ (conversion.error, "");
        EXPECT_EQ (nodeText (*child (*conversion.document, "Transport")), c.transport) << c.fixed;
        EXPECT_EQ (hasFinding (conversion, "cubase_tempo_unklar"), c.unknown) << c.fixed;
        // The constant tempo and the finding exclude each other here: one of them is present in
        // each row, never both.
        EXPECT_EQ (conversion.constantTempo.has_value(), ! c.unknown) << c.fixed;
    }

    // Tempi that round alike are one tempo; others an empty TempoAutomation.
    auto steady = tempoArchive();
    // 60 / 120.0004 is a slightly different number of seconds per beat, but it rounds to 120. The
    // event lies at tick 1920, which is 4 beats of 480 ticks or 2 seconds.
    steady.tempoEvents.push_back ({ 60.0 / 120.0004, 1920, 2, 0 });
    EXPECT_EQ (convertCubaseProject (steady).constantTempo, 120.0);
    auto changing = tempoArchive();
    changing.tempoEvents.push_back ({ 60.0 / 121.0, 1920, 2, 0 });
    const auto changed = convertCubaseProject (changing);
    EXPECT_FALSE (changed.constantTempo.has_value());
    EXPECT_EQ (nodeText (*child (*changed.document, "Arrangement")), "Arrangement[TempoAutomation]");
}

TEST (CubaseConversion, foldersAndTracksKeepTheProjectsOrder)
{
    auto archive = tempoArchive();
    // Top: folder A (0) holding track t0 and folder B (1) holding t1; then t2; then folder C (2) with an empty track.
    archive.folders = { { "A", -1, std::nullopt, 0 }, { "B", 0, std::nullopt, 2 }, { "C", -1, true, 5 } };
    // Folders and tracks share one numbering: A is 0, t0 1, B 2, t1 3, t2 4, C 5 and the empty
    // track 6. The folder field is an index into the folder list, with -1 for the top level, so
    // order comes from the position and nesting from the index.
    const auto track = [] (const char* name, std::int32_t folder, std::uint32_t position, bool withPart)
    {
        CubaseTrack t;
        t.name = name;
        t.folder = folder;
        t.listPosition = position;
        if (withPart)
            t.parts.push_back (partOf (0, 1920, { { 0, 480, 60, 100, 0, 64 } }));
        return t;
    };
    archive.tracks = { track ("t0", 0, 1, true), track ("t1", 1, 3, true), track ("t2", -1, 4, true), track ("empty", 2, 6, false) };
    const auto conversion = convertCubaseProject (archive);
    ASSERT_EQ (conversion.error, "");
    const auto* structure = child (*conversion.document, "Structure");
    // B follows t0 inside A because its position 2 comes after 1. Folder C is missing as well,
    // since the one track it holds is left out. The ids are built from the indexes in the archive.
    EXPECT_EQ (nodeText (*structure),
               "Structure[Track(id=cubase_folder_0,name=A,contentType=tracks)["
               "Track(id=cubase_track_0,name=t0,contentType=notes) "
               "Track(id=cubase_folder_1,name=B,contentType=tracks)[Track(id=cubase_track_1,name=t1,contentType=notes)]] "
               "Track(id=cubase_track_2,name=t2,contentType=notes)]");
    // The empty track is left out, with a note that counts it.
    const auto leftOut = std::find_if (conversion.findings.begin(), conversion.findings.end(),
                                       [] (const ImportFinding& f) { return f.code == "cubase_spuren_ohne_teile"; });
    ASSERT_NE (leftOut, conversion.findings.end());
    EXPECT_EQ (leftOut->count, 1);
}

TEST (CubaseConversion, theNoteOnUnreadTracksNamesAFewOfThemBriefly)
{
    struct Case
    {
        std::size_t tracks;
        std::size_t nameBytes;
        bool cut;
    };
    // A file may name its tracks as long as it likes, and hold many that do not read.
    const Case cases[] = { { 1, 8, false }, { 3, 8, false }, { 40, 8, true }, { 2, 100000, true } };
    // The rows show two separate limits: 40 short names are too many to list, and two names of
    // 100000 bytes are too long. One or three short names are listed in full.
    for (const auto& c : cases)
    {
        auto archive = tempoArchive();
        // Two-byte characters: a cut never splits one.
        std::string name;
        // Each step adds two bytes, so a cut at an odd byte would leave half a character, which
        // the UTF-8 check below would catch.
        while (name.size() < c.nameBytes)
            name += "\xC3\xA4";
        archive.unreadTracks.assign (c.tracks, CubaseUnreadTrack { "MAudioTrackEvent", name, "Archive byte 2669: no marker" });
        const auto conversion = convertCubaseProject (archive);
        ASSERT_EQ (conversion.error, "");
        const auto note = std::find_if (conversion.findings.begin(), conversion.findings.end(),
                                        [] (const ImportFinding& f) { return f.code == "cubase_spuren_unlesbar"; });
        ASSERT_NE (note, conversion.findings.end()) << c.tracks;
        // The count covers all unread tracks, even where the text names just a few.
        EXPECT_EQ (note->count, (std::int64_t) c.tracks);
        EXPECT_LT (note->detail.size(), 2000u) << c.tracks;
        EXPECT_TRUE (isWellFormedUtf8 (note->detail)) << c.tracks;
        EXPECT_NE (note->detail.find ("(Archive byte 2669: no marker)"), std::string::npos) << note->detail;
        // The dots must appear exactly when something was cut, so a full list must not carry them.
        EXPECT_EQ (note->detail.find ("...") != std::string::npos, c.cut) << note->detail;
    }
    const auto allRead = convertCubaseProject (tempoArchive());
    EXPECT_TRUE (std::none_of (allRead.findings.begin(), allRead.findings.end(),
                               [] (const ImportFinding& f) { return f.code == "cubase_spuren_unlesbar"; }));
}

TEST (CubaseConversion, partsAndNotesThatCannotBeWrittenAreCountedNotFatal)
{
    auto archive = tempoArchive();
    CubaseTrack track;
    track.name = "T";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN start and the key 128, one above the MIDI range, each drop their note. The release
    // value 200 is out of range too, but costs the last note its release value alone.
    auto part = partOf (480, 1920,
                        { { 0, 480, 60, 127, 9, 64 },
                          { nan, 480, 61, 100, 0, 64 },
                          { 0, 480, 128, 100, 0, 64 },
                          { 0, 480, 62, 100, 0, 200 } });
    part.offset = 480;
    part.name = "Riff";
    part.flags = 2;
    auto events = std::make_shared<std::vector<CubaseMidiEvent>>();
    // Fields are time, status, channel and two data bytes. The controller value 100 becomes 100 /
    // 127. The bend bytes 0 and 64 form 64 * 128 = 8192, half of 16384, hence 0.5. The third event
    // holds 200, above the 7-bit limit of 127, and is not written.
    events->push_back ({ 960, 0xB0, 0, 7, 100 });
    events->push_back ({ 0, 0xE0, 0, 0, 64 });
    events->push_back ({ 0, 0xA0, 0, 60, 200 });
    part.events = events;
    // Beside the good part stand one of length 0 and one without notes. Neither gives a clip, yet
    // the conversion goes on and reports no error.
    track.parts = { part, partOf (0, 0, { { 0, 1, 60, 1, 0, std::nullopt } }), partOf (0, 960, {}) };
    archive.tracks = { track };
    const auto conversion = convertCubaseProject (archive);
    ASSERT_EQ (conversion.error, "");
    const auto* lanes = child (*child (*conversion.document, "Arrangement"), "Lanes");
    ASSERT_NE (lanes, nullptr);
    // At 480 ticks to a beat, the start 480 gives time 1, the length 1920 gives duration 4 and the
    // offset 480 gives playStart 1. The flags value 2 comes out as enable=false. Velocity and
    // release are divided by 127, so 64 gives 0.5039.
    EXPECT_EQ (nodeText (lanes->children.at (0)),
               "Clips(track=cubase_track_0)[Clip(time=1,duration=4,playStart=1,name=Riff,enable=false)[Lanes["
               "Notes[Note(time=0,duration=1,channel=9,key=60,vel=1,rel=0.5039370078740157) "
               "Note(time=0,duration=1,channel=0,key=62,vel=0.7874015748031497)] "
               "Points[Target(channel=0,controller=7,expression=channelController) "
               "RealPoint(time=2,value=0.7874015748031497,interpolation=hold)] "
               "Points[Target(channel=0,expression=pitchBend) RealPoint(time=0,value=0.5,interpolation=hold)]]]]");
    // Findings without a count are skipped. A code that is missing reads as 0 through the map, so
    // its check fails without a crash.
    std::map<std::string, std::int64_t> counts;
    for (const auto& finding : conversion.findings)
        if (finding.count)
            counts[finding.code] = *finding.count;
    EXPECT_EQ (counts["cubase_midi_kopf_ungueltig"], 3);
    EXPECT_EQ (counts["cubase_teile_ohne_noten"], 1);
    EXPECT_EQ (counts["cubase_ereignisse_nicht_uebernommen"], 2);
}

TEST (CubaseConversion, aSharedPartStopsAtTheNoteBudget)
{
    auto archive = tempoArchive();
    CubaseTrack track;
    const auto part = partOf (0, 1920, { { 0, 480, 60, 100, 0, std::nullopt }, { 480, 480, 62, 100, 0, std::nullopt } });
    // The ten copies share one list of notes, but each copy is charged to the budget, because each
    // one is written out in full.
    for (int i = 0; i < 10; ++i)
        track.parts.push_back (part);
    archive.tracks = { track };
    // With 2 notes to a part, three parts use 6 of the 7. The fourth would need 8, so it is left
    // out whole and not written with a single note.
    const auto conversion = convertCubaseProject (archive, 7);
    const auto* lanes = child (*child (*conversion.document, "Arrangement"), "Lanes");
    EXPECT_EQ (lanes->children.at (0).children.size(), 3u);
    EXPECT_TRUE (hasFinding (conversion, "cubase_notenbudget_erschoepft"));
}

TEST (CubaseConversion, linearPartsMoveToMusicalTime)
{
    auto archive = tempoArchive();
    archive.tempoMode = 1;
    archive.fixedTempo = 120.0f;
    // At 120 beats per minute a second is 2 beats or 960 ticks. The start and length of 1 second
    // become 960 each, and the note's 0.5 second becomes 480. The note's start stays relative to
    // its part.
    auto part = partOf (1.0, 1.0, { { 0.5, 0.5, 60, 100, 0, std::nullopt } });
    part.linearTime = true;
    auto events = std::make_shared<std::vector<CubaseMidiEvent>>();
    events->push_back ({ 0, 0xB0, 0, 1, 1 });
    part.events = events;
    const auto converted = convertLinearMidiPart (archive, part);
    ASSERT_TRUE (converted.has_value());
    EXPECT_EQ (converted->start, 960.0);
    EXPECT_EQ (converted->length, 960.0);
    EXPECT_EQ ((*converted->notes)[0].start, 480.0);
    EXPECT_EQ ((*converted->notes)[0].length, 480.0);
    // Events of a linear part are not converted: the list comes back empty but not null, and the
    // one event is counted as skipped.
    EXPECT_TRUE (converted->events->empty());
    EXPECT_EQ (converted->skippedEvents, 1u);
    // An offset into a linear part makes the whole conversion fail; a result that ignored the
    // offset would play the wrong notes.
    part.offset = 0.5;
    EXPECT_FALSE (convertLinearMidiPart (archive, part).has_value());
}

TEST (CubaseConversion, markersAndRanges)
{
    auto archive = tempoArchive();
    archive.tempoMode = 1;
    archive.fixedTempo = 120.0f;
    // The last two fields mark a range and a linear position. Verse stands at tick 1920, which is
    // beat 4, and the unnamed marker at 2.0 seconds, which at 120 is beat 4 as well. The range is
    // not written and leaves a finding.
    archive.markers = { { "Verse", 1920, 0, false, false }, { "", 2.0, 0, false, true }, { "Loop", 0, 960, true, false } };
    archive.unreadMarkers = 3;
    std::vector<ImportFinding> findings;
    EXPECT_EQ (nodesText (convertCubaseMarkers (archive, findings)), "Marker(time=4,name=Verse) Marker(time=4)");
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].code, "cubase_bereich_nicht_uebernommen");
    EXPECT_EQ (findings[1].code, "cubase_marker_nicht_lesbar");
    // The number of unread markers is carried as text in the detail.
    EXPECT_EQ (findings[1].detail, "3");
}

TEST (CubaseConversion, audioClipsAreCompletedWithTheirFiles)
{
    auto archive = tempoArchive();
    CubaseTrack track;
    CubaseAudioEvent linear;
    linear.start = 0;
    // For time base 1 the length is in samples, so its duration in beats is not known until the
    // file's sample rate and the tempo are. The musical event below is in ticks and needs neither
    // for its length.
    linear.length = 44100;
    linear.path = "take.wav";
    linear.timeBase = 1;
    CubaseAudioEvent musical;
    musical.start = 1920;
    musical.length = 1920;
    musical.offset = 480;
    musical.path = "loop.wav";
    musical.timeBase = 2;
    // A warp point joins both units: 22050 samples are 0.5 second at 44100 and 960 ticks are 2
    // beats, which gives the Warp of the expected text.
    musical.warpPoints = std::make_shared<const std::vector<CubaseWarpPoint>> (std::vector<CubaseWarpPoint> { { 22050, 960 } });
    CubaseAudioEvent negative;
    // A negative offset rules the event out. Two audio clips remain, and a finding is left for the
    // third.
    negative.offset = -1;
    track.audioEvents = { linear, musical, negative };
    archive.tracks = { track };
    auto conversion = convertCubaseProject (archive);
    ASSERT_EQ (conversion.audioClips.size(), 2u);
    EXPECT_EQ (conversion.audioClips[1].clipIndex, 1u);
    // Two files share the name take.wav. The first one listed is taken, so the order of this list
    // decides the result.
    OwnFileNames folder ({ { "take.wav", "/a/take.wav" }, { "take.wav", "/b/take.wav" }, { "loop.wav", "/a/loop.wav" } });
    auto files = matchCubaseAudioFiles (folder, conversion.audioClips);
    EXPECT_EQ (files[0].path, "/a/take.wav");
    AudioHeader header;
    header.frames = 44100;
    header.channels = 2;
    header.sampleRate = 44100;
    // The paths do not exist on disk, so the test fills in the headers that the conversion needs
    // for sample rate and length.
    files[0].header = header;
    files[1].header = header;
    auto& document = *conversion.document;
    // Completes the clips inside the document that convertCubaseProject made. The files must stand
    // in the same order as the clips, one for each. The linear clip's 44100 samples are 1 second,
    // or 2 beats at the constant tempo.
    ASSERT_EQ (convertCubaseAudio (conversion.audioClips, files, conversion.constantTempo, document, conversion.findings), "");
    const auto* lanes = child (*child (document, "Arrangement"), "Lanes");
    EXPECT_EQ (nodeText (lanes->children.at (0)),
               "Clips(track=cubase_track_0)[Clip(time=0,contentTimeUnit=seconds,duration=2)"
               "[Audio(duration=1,sampleRate=44100,channels=2)[File(path=/a/take.wav,external=true)]] "
               "Clip(time=4,contentTimeUnit=beats,duration=4,playStart=1)[Warps(timeUnit=beats,contentTimeUnit=seconds)"
               "[Warp(time=2,contentTime=0.5) Audio(duration=1,sampleRate=44100,channels=2)[File(path=/a/loop.wav,external=true)]]]]");
    EXPECT_TRUE (hasFinding (conversion, "cubase_audio_kopf_ungueltig"));
    // Two clips against an empty list of files is an error of the call and comes back as text,
    // unlike a bad event, which just adds a finding.
    EXPECT_EQ (convertCubaseAudio (conversion.audioClips, {}, std::nullopt, document, conversion.findings),
               "Audio references and resolutions differ");
}

TEST (CubaseTime, secondsBecomeTicksThroughJumpsAndRamps)
{
    CubaseArchive archive;
    archive.tempoMode = 1;
    archive.fixedTempo = 120.0f;
    // 2 seconds at 120 are 4 beats, and 4 * 480 is 1920.
    EXPECT_EQ (cubaseTicksAtSeconds (archive, 2.0), 1920.0);
    archive.fixedTempo = 0.0004f;
    // The tempo is positive but too small to be used, so there is no result; a huge tick value
    // would be wrong.
    EXPECT_FALSE (cubaseTicksAtSeconds (archive, 2.0).has_value());

    archive.tempoMode = 0;
    // Each event holds seconds per beat, tick, second and ramp type. The first one stands at 1.0
    // second, so a time of 0.5 lies before it and has no answer. At 3.0 the second event gives its
    // own tick, and at 4.0 one more second adds 960, which makes 2880.
    archive.tempoEvents = { { 0.5, 0, 1.0, 0 }, { 0.5, 1920, 3.0, 0 } };
    EXPECT_FALSE (cubaseTicksAtSeconds (archive, 0.5).has_value());
    EXPECT_EQ (cubaseTicksAtSeconds (archive, 3.0), 1920.0);
    EXPECT_EQ (cubaseTicksAtSeconds (archive, 4.0), 2880.0);
    // A ramp from 120 to 120 is a constant tempo; from 60 up it follows the exponential.
    archive.tempoEvents[1].rampType = 1;
    // The ramp type belongs to the event that ends the stretch. With equal tempi the slope is 0
    // and the exponential formula would divide by zero, so the constant rule has to apply: 1
    // second after the start is 960 ticks.
    EXPECT_EQ (cubaseTicksAtSeconds (archive, 2.0), 960.0);
    archive.tempoEvents = { { 1.0, 0, 0.0, 0 }, { 0.5, 1920, 3.0, 1 } };
    const auto ramped = cubaseTicksAtSeconds (archive, 1.0);
    ASSERT_TRUE (ramped.has_value());
    // The rise from 60 to 120 is spread over 1920 ticks or 4 beats, so the tempo grows by 15 for
    // each beat.
    const double slope = 60.0 / 4.0;
    // The beats follow from a tempo that rises evenly per beat, not per second: (e^0.25 - 1) * 4
    // is about 1.136 beats, or 545.3 ticks. The tolerance allows for rounding in a different order
    // of operations.
    EXPECT_NEAR (*ramped, std::expm1 (slope / 60.0) * 60.0 / slope * 480.0, 1e-9);
    archive.tempoEvents = { { 0.5, 0, 1.0, 0 }, { 0.5, 1920, 1.0, 0 } };
    // Both events claim second 1.0 but lie at different ticks, so time does not grow between them
    // and the tempo list is refused.
    EXPECT_FALSE (cubaseTicksAtSeconds (archive, 2.0).has_value());
    EXPECT_EQ (ticksToBeatsText (240), "0.5");
    EXPECT_EQ (ticksToBeatsText (0), "0");
}

TEST (WindowsPathAppend, joinAndCompareByTheWindowsRules)
{
    // A stored path with its own drive replaces the base, and one that starts with a backslash
    // keeps just the base's drive or server. "C:" alone gets no separator, since C:Audio is
    // relative to the drive's current folder. C:x names the same drive as its base and is joined
    // to it. An empty stored path adds the closing separator.
    const std::tuple<const char*, const char*, const char*> joins[] = {
        { "C:\\Projects\\Song", "Audio", "C:\\Projects\\Song\\Audio" },
        { "C:\\Projects\\Song\\", "Audio", "C:\\Projects\\Song\\Audio" },
        { "C:", "Audio", "C:Audio" },
        { "", "Audio", "Audio" },
        { "C:\\Projects\\Song", "D:\\Other", "D:\\Other" },
        { "C:\\Projects\\Song", "\\Other", "C:\\Other" },
        { "C:\\Projects\\Song", "", "C:\\Projects\\Song\\" },
        { "C:\\Projects", "C:x", "C:\\Projects\\x" },
        { "\\\\server\\share\\a", "\\b", "\\\\server\\b" },
    };
    for (const auto& [base, stored, joined] : joins)
        EXPECT_EQ (resolveRelativePath (base, stored), joined) << base << " + " << stored;
    EXPECT_EQ (resolveRelativePath (u"C:\\a", u"b"), u"C:\\a\\b");

    // Doubled and forward slashes count as one separator, so these two spellings are equal. The
    // checks below fix the order: a parent before its children, folder a before folder ab, and a
    // rooted path after a drive-relative one.
    EXPECT_EQ (comparePaths ("C:\\a\\\\b", "C:/a/b"), 0);
    EXPECT_LT (comparePaths ("C:\\a", "C:\\a\\b"), 0);
    EXPECT_LT (comparePaths ("C:\\a\\b", "C:\\ab"), 0);
    EXPECT_GT (comparePaths ("C:\\a", "C:a"), 0);
    EXPECT_NE (comparePaths ("C:\\a", "D:\\a"), 0);
    // The two bytes C3 A9 are one letter above z. Compared as signed chars they would be negative
    // and sort before it.
    EXPECT_GT (comparePaths ("C:\\\xC3\xA9", "C:\\z"), 0);
}

} // namespace
} // namespace sarnik
