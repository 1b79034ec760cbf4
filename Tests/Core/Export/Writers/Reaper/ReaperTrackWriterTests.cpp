// The TRACK blocks of a written REAPER project: names and quotes, volume and
// pan, the MIDI items and their event lines, the audio items, and one
// omission for every note, section or sample that cannot be written.

#include "ReaperWriterTestSupport.h"

#include "Core/Export/Writers/Reaper/ReaperProjectText.h"
#include "Core/Export/Writers/Reaper/ReaperTrackWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** The lines of the block that begin with the text. */
std::vector<std::string> starting (const std::vector<std::string>& block, const std::string& head)
{
    // The match is anchored at column 0, so the indentation in the head picks the nesting depth: "
    // VOLPAN" finds the track's own line but not an item's "      VOLPAN", which has a space where
    // the V would be. No match gives an empty list.
    std::vector<std::string> found;
    for (const auto& line : block)
        if (line.rfind (head, 0) == 0)
            found.push_back (line);
    return found;
}

/** The event lines of the block ("E ..." and "Em ..."), without their indentation. */
std::vector<std::string> events (const std::vector<std::string>& block)
{
    // Eight spaces is the depth of the event lines inside an item. Cutting eight characters leaves
    // the E in place, so "        E 960 80 3c 00" becomes "E 960 80 3c 00".
    std::vector<std::string> found;
    for (const auto& line : block)
        if (line.rfind ("        E", 0) == 0)
            found.push_back (line.substr (8));
    return found;
}

// The track replaces whatever tracks the plain timeline has, so its block is the one read back
// with track (0). The target is project.rpp in the given folder, so a second write needs a folder
// of its own to start from an empty place.
WrittenReaper writeTrack (const ExportTrack& track, const TempFolder& folder)
{
    auto timeline = plainExportTimeline();
    timeline.tracks = {track};
    return writeReaper (timeline, folder);
}

// The quote is the first of double quote, apostrophe and backtick that the name does not hold. A
// name with all three goes between backticks, and its own backticks become apostrophes. A CR LF
// pair counts as one break, so it gives one space and not two.
TEST (ReaperTrackWriter, NamesAreKeptOnOneLineInsideAQuoteTheyDoNotHold)
{
    struct Case
    {
        std::string name;
        std::string line;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases{
        {"Bass", "    NAME \"Bass\"", {}},
        {"Two\r\nlines\rand\nmore",
         "    NAME \"Two lines and more\"",
         {"Track: REAPER name changed (line break to space)"}},
        {"Say \"hi\"", "    NAME 'Say \"hi\"'", {}},
        {"It's", "    NAME \"It's\"", {}},
        {"\"It's\"", "    NAME `\"It's\"`", {}},
        {"\"It's\" `x`", "    NAME `\"It's\" 'x'`", {"Track: REAPER name changed (backtick to apostrophe)"}},
        {"a\nb \"c\" 'd' `e`",
         "    NAME `a b \"c\" 'd' 'e'`",
         {"Track: REAPER name changed (line break to space; backtick to apostrophe)"}},
        {"", "    NAME \"\"", {}},
    };
    for (const auto& c : cases)
    {
        TempFolder folder;
        const auto written = writeTrack (reaperTrack (c.name), folder);
        const auto block = written.track (0);
        ASSERT_GE (block.size(), 3u) << c.name;
        EXPECT_EQ (block[1], c.line) << c.name;
        // The colour line directly after the name also shows that a name with line breaks did not
        // spill onto a second line.
        EXPECT_EQ (block[2], "    PEAKCOL 16576");
        // Choosing another quote character is no change to the name and gives no notice. Two
        // changes to one name share a single notice, joined by a semicolon.
        EXPECT_EQ (written.result.notices, c.notices) << c.name;
    }
}

TEST (ReaperTrackWriter, VolumePanAndMuteLinesFollowTheMixerValues)
{
    struct Case
    {
        const char* name;
        std::optional<double> volume, pan;
        bool muted;
        std::vector<std::string> lines;
    };
    // Pan runs from 0 to 1 in the timeline and from -1 to 1 in the file, as 2 * pan - 1: 0.5 gives
    // 0, 1 gives 1 and 0 gives -1. If one of the two values is absent, its neutral value is
    // written (volume 1, pan 0); if both are, there is no line at all. A volume above 1 passes
    // through unclamped.
    const std::vector<Case> cases{
        {"nothing", std::nullopt, std::nullopt, false, {}},
        {"a centred pan", 0.5, 0.5, false, {"    VOLPAN 0.5 0 -1 -1 1"}},
        {"only a pan of 1", std::nullopt, 1.0, false, {"    VOLPAN 1 1 -1 -1 1"}},
        {"only a volume, unlimited", 2.5, std::nullopt, false, {"    VOLPAN 2.5 0 -1 -1 1"}},
        {"hard left and muted", 1.0, 0.0, true, {"    VOLPAN 1 -1 -1 -1 1", "    MUTESOLO 1 0"}},
    };
    for (const auto& c : cases)
    {
        auto track = reaperTrack ("T");
        track.volume = c.volume;
        track.pan = c.pan;
        track.muted = c.muted;
        TempFolder folder;
        const auto block = writeTrack (track, folder).track (0);
        // The VOLPAN lines are gathered before the MUTESOLO lines, so the comparison covers their
        // content and number but not their order in the block.
        std::vector<std::string> lines = starting (block, "    VOLPAN");
        for (const auto& line : starting (block, "    MUTESOLO"))
            lines.push_back (line);
        EXPECT_EQ (lines, c.lines) << c.name;
    }
}

// A beat is 960 ticks, and each event's first number is the distance from the event before it, not
// from the item start. Status, key and velocity are hexadecimal: key 60 is 3c and velocity 100 is
// 64. The list closes with controller 123 (b0 7b), all notes off.
TEST (ReaperTrackWriter, NotesBecomeEventLinesInTicksFromTheItemStart)
{
    struct Case
    {
        const char* name;
        std::vector<ExportNote> notes;
        bool sectionMuted;
        std::vector<std::string> events;
        std::int32_t written;
    };
    auto muted = reaperNote (1, 1, 62);
    muted.disabled = true;
    // Channels count from 0, so 15 is MIDI channel 16 and lands in the low digit of the status
    // bytes: 9f and 8f. Half a beat gives the 480 ticks before the note-off.
    auto channel = reaperNote (0, 0.5, 64, 127);
    channel.channel = 15;
    // At a shared tick the note-off must come before the next note-on, or a repeated key would be
    // cut off as it starts. A muted note has "Em" lines only while its item sounds; in a muted
    // item the item's own MUTE line does the silencing and the events stay plain.
    const std::vector<Case> cases{
        {"one note", {reaperNote (0, 1)}, false, {"E 0 90 3c 64", "E 960 80 3c 00", "E 0 b0 7b 00"}, 1},
        {"a note that ends where the next starts lets go first",
         {reaperNote (0, 1, 60), reaperNote (1, 1, 62)},
         false,
         {"E 0 90 3c 64", "E 960 80 3c 00", "E 0 90 3e 64", "E 960 80 3e 00", "E 0 b0 7b 00"},
         2},
        {"a muted note in an unmuted item",
         {reaperNote (0, 1), muted},
         false,
         {"E 0 90 3c 64", "E 960 80 3c 00", "Em 0 90 3e 64", "Em 960 80 3e 00", "E 0 b0 7b 00"},
         2},
        {"a muted note in a muted item", {muted}, true, {"E 960 90 3e 64", "E 960 80 3e 00", "E 0 b0 7b 00"}, 1},
        {"channel 16 and velocity 127", {channel}, false, {"E 0 9f 40 7f", "E 480 8f 40 00", "E 0 b0 7b 00"}, 1},
        {"no notes", {}, false, {"E 0 b0 7b 00"}, 0},
    };
    for (const auto& c : cases)
    {
        auto track = reaperTrack ("Keys");
        // The one section has index 0, which is also the default section of reaperNote, so the
        // notes of the cases belong to it unless told otherwise.
        track.midiSections = {{0.0, 4.0, "Clip", "", c.sectionMuted}};
        track.notes = c.notes;
        TempFolder folder;
        const auto written = writeTrack (track, folder);
        const auto block = written.track (0);
        EXPECT_EQ (events (block), c.events) << c.name;
        EXPECT_EQ (written.result.notesWritten, c.written) << c.name;
        EXPECT_EQ (starting (block, "      MUTE 1").size(), c.sectionMuted ? 1u : 0u) << c.name;
        // Muted notes count as written and are not reported as lost.
        EXPECT_TRUE (written.result.omissions.empty()) << c.name;
    }
}

TEST (ReaperTrackWriter, MidiItemsFollowTheSectionsThenTheNotesWithoutOne)
{
    auto track = reaperTrack ("Keys");
    // An end of -1 leaves the section open. It then reaches to the end of its last note: the note
    // at beat 9 lasts 2 beats, so "Open" runs from 8 to 11, which is 3 beats or 1.5 seconds.
    track.midiSections = {{4.0, 8.0, "Verse", "#FF8000", false}, {8.0, -1.0, "Open", "FF8000", false}};
    // Section -1 marks a note without a section. The two such notes share one item that starts at
    // the earlier one, beat 2 (1 second), and ends with the later one at 3.5, so it is 0.75
    // seconds long.
    track.notes = {reaperNote (4.5, 1, 60, 100, 0), reaperNote (9, 2, 60, 100, 1), reaperNote (2, 1, 60, 100, -1),
                   reaperNote (3, 0.5, 60, 100, -1)};
    TempFolder folder;
    const auto written = writeTrack (track, folder);
    const auto block = written.track (0);
    // 120 BPM: two beats a second.
    EXPECT_EQ (starting (block, "      POSITION "),
               (std::vector<std::string>{"      POSITION 2", "      POSITION 4", "      POSITION 1"}));
    EXPECT_EQ (starting (block, "      LENGTH "),
               (std::vector<std::string>{"      LENGTH 2", "      LENGTH 1.5", "      LENGTH 0.75"}));
    // The item for notes without a section takes the track's name.
    EXPECT_EQ (starting (block, "      NAME "),
               (std::vector<std::string>{"      NAME \"Verse\"", "      NAME \"Open\"", "      NAME \"Keys\""}));
    // The colour is 0x1000000 plus the RRGGBB value: 16777216 + 0xFF8000 = 33521664. "FF8000"
    // without its # is no colour, so the second item has no COLOR line.
    EXPECT_EQ (starting (block, "      COLOR "), std::vector<std::string>{"      COLOR 33521664 B"});
    // Ticks start again at each item: the note at 4.5 is half a beat into "Verse" (480), the one
    // at 9 a beat into "Open" (960), and the one at 2 opens its item (0).
    EXPECT_EQ (events (block),
               (std::vector<std::string>{"E 480 90 3c 64", "E 960 80 3c 00", "E 0 b0 7b 00", "E 960 90 3c 64",
                                         "E 1920 80 3c 00", "E 0 b0 7b 00", "E 0 90 3c 64", "E 960 80 3c 00",
                                         "E 0 90 3c 64", "E 480 80 3c 00", "E 0 b0 7b 00"}));
    EXPECT_EQ (written.result.notesWritten, 4);

    // Without sections every note is in one item from the project start.
    auto plain = reaperTrack ("Plain");
    // With no sections at all the index is ignored, so 7 is not a missing section here. The item
    // starts at 0 rather than at the first note, which therefore comes 2 * 960 = 1920 ticks in.
    plain.notes = {reaperNote (2, 1, 60, 100, 7)};
    TempFolder other;
    const auto single = writeTrack (plain, other).track (0);
    EXPECT_EQ (starting (single, "      POSITION "), std::vector<std::string>{"      POSITION 0"});
    EXPECT_EQ (starting (single, "      LENGTH "), std::vector<std::string>{"      LENGTH 1.5"});
    EXPECT_TRUE (starting (single, "      NAME ").empty());
    EXPECT_EQ (events (single), (std::vector<std::string>{"E 1920 90 3c 64", "E 960 80 3c 00", "E 0 b0 7b 00"}));
}

TEST (ReaperTrackWriter, EveryNoteThatCannotBeWrittenIsOneOmission)
{
    const std::string invalid = "Note has an invalid position, pitch, length or velocity";
    const std::string missing = "Note refers to a missing MIDI section";
    const std::string section = "MIDI section has an invalid position or length";
    // One past the last valid channel index, 15.
    auto badChannel = reaperNote (0, 1);
    badChannel.channel = 16;
    struct Case
    {
        const char* name;
        std::vector<ExportMidiSection> sections;
        std::vector<ExportNote> notes;
        std::vector<std::string> reasons;
        std::int32_t written;
    };
    const std::vector<ExportMidiSection> one{{0.0, 4.0, "Clip", "", false}};
    // A note's own values are checked before its section, so a bad key in a missing section is
    // reported as invalid. 0.0004 beats is 0.384 ticks, which rounds to no length. A section that
    // cannot be placed costs one omission for each of its notes, or a single one if it has none.
    const std::vector<Case> cases{
        {"key 128", one, {reaperNote (0, 1, 128)}, {invalid}, 0},
        {"a negative key", one, {reaperNote (0, 1, -1)}, {invalid}, 0},
        {"velocity 0", one, {reaperNote (0, 1, 60, 0)}, {invalid}, 0},
        {"velocity 128", one, {reaperNote (0, 1, 60, 128)}, {invalid}, 0},
        {"channel 16", one, {badChannel}, {invalid}, 0},
        {"a negative start", one, {reaperNote (-1, 2)}, {invalid}, 0},
        {"no length", one, {reaperNote (1, 0)}, {invalid}, 0},
        {"a length that is not a number", one, {reaperNote (1, std::nan (""))}, {invalid}, 0},
        {"shorter than half a tick", one, {reaperNote (1, 0.0004)}, {invalid}, 0},
        {"before its section's start", {{2.0, 4.0, "Late", "", false}}, {reaperNote (1, 2)}, {invalid}, 0},
        {"a section index beyond the sections", one, {reaperNote (0, 1, 60, 100, 5), reaperNote (0, 1)}, {missing}, 1},
        {"a section index below -1", one, {reaperNote (0, 1, 60, 100, -2)}, {missing}, 0},
        {"an invalid note of a missing section", one, {reaperNote (0, 1, 200, 100, 5)}, {invalid}, 0},
        {"a section that starts before the project",
         {{-1.0, 4.0, "Early", "", false}},
         {reaperNote (0, 1), reaperNote (1, 1)},
         {section, section},
         0},
        {"an empty section without an end", {{2.0, -1.0, "Empty", "", false}}, {}, {section}, 0},
        {"unsectioned notes that are all invalid", one, {reaperNote (0, 1, 60, 0, -1)}, {invalid}, 0},
        {"without sections", {}, {reaperNote (0, 1, 60, 0, 3), reaperNote (0, 1)}, {invalid}, 1},
    };
    for (const auto& c : cases)
    {
        auto track = reaperTrack ("Keys");
        track.midiSections = c.sections;
        track.notes = c.notes;
        TempFolder folder;
        const auto written = writeTrack (track, folder);
        EXPECT_EQ (written.reasons(), c.reasons) << c.name;
        EXPECT_EQ (written.result.notesWritten, c.written) << c.name;
        EXPECT_EQ (written.result.itemsOmitted, (std::int32_t)c.reasons.size()) << c.name;
        // No silent loss: every note is written or left out.
        std::int32_t noteOmissions = 0;
        // A section reason counts as a lost note only when the case has notes; the empty section's
        // omission stands for the section itself and would upset the sum below.
        for (const auto& reason : written.reasons())
            noteOmissions += reason != section || !c.notes.empty() ? 1 : 0;
        EXPECT_EQ (written.result.notesWritten + noteOmissions, (std::int32_t)c.notes.size()) << c.name;
        for (const auto& omission : written.result.omissions)
            EXPECT_EQ (omission.location, "") << c.name;
    }
}

TEST (ReaperTrackWriter, RandomNotesAndSectionsAreEachWrittenOrLeftOutOnce)
{
    // The seed is fixed so that a failure can be repeated. The checks below rest on sums that must
    // hold for whatever values are drawn, not on particular ones.
    juce::Random random (37);
    std::int64_t totalWritten = 0, totalLeftOut = 0;
    const auto pick = [&] (std::initializer_list<double> values)
    { return *(values.begin() + random.nextInt ((int)values.size())); };
    for (int round = 0; round < 200; ++round)
    {
        auto track = reaperTrack ("T");
        const int sections = random.nextInt (4);
        for (int s = 0; s < sections; ++s)
            track.midiSections.push_back ({pick ({0.0, 2.0, 7.5, -1.0, std::nan ("")}), pick ({-1.0, 4.0, 16.0, 1.0}),
                                           "S" + std::to_string (s), pick ({0.0, 1.0}) > 0.0 ? "#a0b0c0" : "", false});
        const int notes = random.nextInt (12);
        for (int n = 0; n < notes; ++n)
        {
            // The upper end of the range is exclusive, so the index runs from -2 to sections + 1:
            // below the valid range, without a section, inside it, and up to two past the last
            // one.
            auto note = reaperNote (pick ({0.0, 1.0, 3.25, 8.0, -0.5, INFINITY}), pick ({1.0, 0.25, 0.0001, 0.0, 2.0}),
                                    (int)pick ({60.0, 0.0, 127.0, 128.0}), (int)pick ({100.0, 1.0, 0.0, 127.0}),
                                    random.nextInt ({-2, sections + 2}));
            note.channel = (int)pick ({0.0, 9.0, 15.0, 16.0});
            note.disabled = random.nextBool();
            track.notes.push_back (note);
        }
        TempFolder folder;
        const auto written = writeTrack (track, folder);
        ASSERT_EQ (written.result.error, "");

        // An empty section that cannot be placed is one omission of its own, named after it.
        std::size_t emptySections = 0;
        // Sections are named "S" and their index, while the track is "T", so such an item name can
        // only come from a section.
        for (const auto& omission : written.result.omissions)
            if (omission.item.size() > 1 && omission.item[0] == 'S')
            {
                const auto index = std::stoi (omission.item.substr (1));
                // The section's name alone does not settle it: the omission is the section's own
                // only if no note refers to that index. The bool adds 0 or 1.
                emptySections += std::none_of (track.notes.begin(), track.notes.end(),
                                               [&] (const ExportNote& note) { return note.section == index; });
            }
        std::int32_t noteOns = 0;
        for (const auto& line : events (written.track (0)))
        {
            // "E DELTA STATUS KEY VELOCITY": a note-on's status begins with 9.
            const auto status = line.find (' ', line.find (' ') + 1) + 1;
            // In "E 0 90 3c 64" the status starts at index 4. Muted "Em" lines are counted as
            // well, while note-offs begin with 8 and the closing controller with b.
            noteOns += line[status] == '9' ? 1 : 0;
        }
        EXPECT_EQ (noteOns, written.result.notesWritten) << round;
        // Taking away the empty sections leaves one omission per note that was not written, so a
        // note that vanished silently or was reported twice breaks the equality.
        EXPECT_EQ ((std::size_t)written.result.notesWritten + written.result.omissions.size() - emptySections,
                   track.notes.size())
            << round;
        totalWritten += written.result.notesWritten;
        totalLeftOut += (std::int64_t)written.result.omissions.size();
    }
    // The equalities above would also hold if the writer refused everything or nothing, so both
    // outcomes must occur often enough for the rounds to mean something.
    EXPECT_GT (totalWritten, 50);
    EXPECT_GT (totalLeftOut, 100);
}

TEST (ReaperTrackWriter, AudioSectionsAreWrittenOnlyForReadableSampleFilesOfAKnownType)
{
    TempFolder folder;
    // The files hold a single character, so accepting them shows that the writer goes by the
    // extension and the file's presence, not by the audio inside. "kick.WAV" shows that the
    // extension's case does not matter.
    for (const auto* name : {"kick.WAV", "pad.ogg", "vox.flac", "song.mp3", "notes.txt", "beat.aiff"})
        ASSERT_TRUE (folder.file (name).replaceWithText ("x"));
    const auto pathOf = [&] (const char* name) { return folder.file (name).getFullPathName().toStdString(); };
    // Start and end are in beats, the sample range in seconds. The defaults give an item from
    // second 1 to second 2 that begins half a second into the sample.
    const auto section = [] (std::string path, double start = 2.0, double end = 4.0, double from = 0.5, double to = 1.5)
    {
        ExportAudioSection audio;
        audio.start = start;
        audio.end = end;
        audio.sampleStart = from;
        audio.sampleEnd = to;
        audio.samplePath = std::move (path);
        return audio;
    };
    auto track = reaperTrack ("Audio");
    auto muted = section (pathOf ("beat.aiff"));
    muted.disabled = true;
    // The order matters, since the expected reasons follow it: the first three and the last are
    // written, the eight between are left out. A relative path is reported as a missing file, even
    // though a file of nearly that name lies in the folder.
    track.audioSections = {section (pathOf ("kick.WAV")),
                           section (pathOf ("pad.ogg"), 0.0, 1.0, 0.0, 0.5),
                           section (pathOf ("vox.flac")),
                           section (pathOf ("song.mp3")),
                           section (pathOf ("notes.txt")),
                           section (pathOf ("absent.wav")),
                           section ("relative/kick.wav"),
                           section (pathOf ("kick.WAV") + "\n"),
                           section (pathOf ("kick.WAV"), 4.0, 4.0),
                           section (pathOf ("kick.WAV"), 2.0, 4.0, 1.0, 1.0),
                           section (pathOf ("kick.WAV"), 2.0, 4.0, -0.5, 1.0),
                           muted};
    const auto written = writeTrack (track, folder);
    EXPECT_EQ (written.result.audioClipsWritten, 4);
    EXPECT_EQ (written.reasons(), (std::vector<std::string>{
                                      "MP3 offset has not been measured on this platform", "File type is not supported",
                                      "Sample file is missing", "Sample file is missing",
                                      "Sample path contains a line break", "Audio section has invalid numbers",
                                      "Audio section has invalid numbers", "Audio section has invalid numbers"}));
    EXPECT_EQ (written.result.omissions[0].item, pathOf ("song.mp3"));

    const auto block = written.track (0);
    // An AIFF file uses the same WAVE source type as a WAV file.
    EXPECT_EQ (starting (block, "      <SOURCE "),
               (std::vector<std::string>{"      <SOURCE WAVE", "      <SOURCE VORBIS", "      <SOURCE FLAC",
                                         "      <SOURCE WAVE"}));
    // Paths relative to the project's folder.
    EXPECT_EQ (starting (block, "        FILE "),
               (std::vector<std::string>{"        FILE \"kick.WAV\"", "        FILE \"pad.ogg\"",
                                         "        FILE \"vox.flac\"", "        FILE \"beat.aiff\""}));
    EXPECT_EQ (starting (block, "      POSITION "), (std::vector<std::string>{"      POSITION 1", "      POSITION 0",
                                                                              "      POSITION 1", "      POSITION 1"}));
    EXPECT_EQ (starting (block, "      LENGTH ").front(), "      LENGTH 1");
    EXPECT_EQ (starting (block, "      SOFFS ").front(), "      SOFFS 0.5");
    EXPECT_EQ (starting (block, "      VOLPAN 1 0 1 -1").size(), 4u);
    // A disabled section is still written, as a muted item, and counts among the four clips.
    EXPECT_EQ (starting (block, "      MUTE 1").size(), 1u);
}

TEST (ReaperTrackWriter, ASampleOutsideTheProjectFolderIsNamedRelativeToIt)
{
    TempFolder folder;
    const auto sample = folder.file ("Samples/deep/hit.wav");
    ASSERT_TRUE (sample.getParentDirectory().createDirectory());
    ASSERT_TRUE (sample.replaceWithText ("x"));
    auto timeline = plainExportTimeline();
    auto track = reaperTrack ("Audio");
    track.audioSections = {{0.0, 1.0, 0.0, 0.5, sample.getFullPathName().toStdString(), {}, false}};
    timeline.tracks = {track};
    const auto project = folder.file ("Project/out.rpp");
    ASSERT_TRUE (project.getParentDirectory().createDirectory());
    // The writer is called directly because writeReaper would put the project in the folder's
    // root. The path has to climb out of Project first, and is written with forward slashes.
    const auto result = writeReaperExport (timeline, project);
    ASSERT_EQ (result.error, "");
    EXPECT_TRUE (project.loadFileAsString().contains ("        FILE \"../Samples/deep/hit.wav\"\r\n"));
}

TEST (ReaperTrackWriter, AChannelBecomesATrackWithItsMixerValues)
{
    ProjectChannel channel;
    channel.id = "fx";
    channel.name = "Reverb";
    channel.color = "#112233";
    channel.muted = "1";
    channel.volume = "0.5";
    // Channel values arrive as text. One that is not a number leaves the optional empty instead of
    // becoming 0, which would mean hard left.
    channel.pan = "loud";
    channel.destination = "m";
    const auto track = exportChannelAsTrack (channel);
    EXPECT_EQ (track.name, "Reverb");
    EXPECT_EQ (track.id, "fx");
    EXPECT_EQ (track.color, "#112233");
    EXPECT_TRUE (track.muted);
    EXPECT_EQ (track.volume, 0.5);
    EXPECT_FALSE (track.pan.has_value());
    EXPECT_EQ (track.destination, "m");
    EXPECT_TRUE (track.notes.empty() && track.audioSections.empty() && track.midiSections.empty());
    // "1" and "true" mute the channel; "yes" does not.
    channel.muted = "true";
    EXPECT_TRUE (exportChannelAsTrack (channel).muted);
    channel.muted = "yes";
    EXPECT_FALSE (exportChannelAsTrack (channel).muted);
    EXPECT_EQ (exportChannelAsTrack (ProjectChannel{}).name, "");
}

TEST (ReaperTrackWriter, NumbersArePlainDecimalsAndNothingForAValueThatIsNotFinite)
{
    EXPECT_EQ (formatReaperNumber (0.1), "0.1");
    // A large value is written out in full, without an exponent, and negative zero loses its sign.
    EXPECT_EQ (formatReaperNumber (1e21), "1000000000000000000000");
    EXPECT_EQ (formatReaperNumber (-0.0), "0");
    EXPECT_EQ (formatReaperNumber (std::nan ("")), "");
    EXPECT_EQ (formatReaperNumber (INFINITY), "");
}

} // namespace
