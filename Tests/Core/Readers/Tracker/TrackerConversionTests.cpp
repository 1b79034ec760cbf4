// The tracker note walk, scenes, instrument samples, sample files and the
// converter's document, on module records built for each case.

#include "Core/Media/TrackerSamples.h"
#include "Core/Readers/Tracker/TrackerConversion.h"
#include "Core/Readers/Tracker/TrackerImport.h"
#include "Core/Readers/Tracker/TrackerModule.h"

#include "Core/Readers/Common/ElementText.h"

#include "Core/Formats/NumberText.h"
#include "Core/Platform/WorkerPool.h"

#include "Support/AddressSpaceCap.h"
#include "Support/Sanitizers.h"
#include "Support/TestSupport.h"
#include "TrackerTestModules.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::elementText;
using test::elementTextOf;

/** A module of one pattern and `channels` channels; cells are set by (row, channel). */
TrackerModule moduleOf (std::int32_t rows, std::int32_t channels = 1, std::string type = "xm")
{
    // The walk holds one entry per row of pattern 0, in order and at 6 ticks each, so the
    // converter sees a song that plays this pattern exactly once. Patterns a test appends later
    // are not in the walk and count as never played.
    TrackerModule module;
    module.type = std::move (type);
    module.channelCount = channels;
    module.channelNames.assign ((std::size_t) channels, "");
    module.channelMuted.assign ((std::size_t) channels, false);
    TrackerPattern pattern;
    pattern.rows = rows;
    // Cells lie row by row: all channels of row 0, then all of row 1. cellOf and the index sums in
    // the tests depend on this order.
    pattern.cells.assign ((std::size_t) (rows * channels), TrackerCell {});
    module.patterns.push_back (pattern);
    for (std::int32_t r = 0; r < rows; ++r)
        module.rowWalk.push_back ({ 0, (std::uint32_t) r, 6 });
    return module;
}

// Gives a reference, so a test can assign a whole cell or change single fields in place. In a
// module of six channels, row 3 of channel 4 is cell 3 * 6 + 4 = 22. Row and channel must lie
// inside pattern 0, because the index is not checked.
TrackerCell& cellOf (TrackerModule& module, std::size_t row, std::size_t channel = 0)
{
    return module.patterns[0].cells[row * (std::size_t) module.channelCount + channel];
}

// Cell notes count from 1 and the keys in the document from 0: noteCell (49) comes out as key=48
// wherever a note is expected below.
TrackerCell noteCell (std::uint8_t note)
{
    TrackerCell cell;
    cell.note = note;
    return cell;
}

// Lists the rows of pattern 0 for a direct call of the note walk, without the converter. With
// `known` false the rows stand for a pattern that playback never reaches, so the length of their
// ticks cannot be told.
std::vector<TrackerRow> rowsOf (const TrackerModule& module, bool known = true)
{
    std::vector<TrackerRow> rows;
    for (std::int32_t r = 0; r < module.patterns[0].rows; ++r)
        rows.push_back ({ 0, r, 6, known });
    return rows;
}

// Joins the notes without a separator, so one comparison covers their number, their order and each
// attribute, including a velocity that should be absent.
std::string notesText (const std::vector<XmlNode>& notes)
{
    std::string text;
    for (const auto& note : notes)
        text += elementText (note);
    return text;
}

// Each finding ends in a blank, the last one too, which is why the expected texts end in one. A
// tally without findings gives the empty text.
std::string tallyText (const TrackerFindingTally& tally)
{
    std::string text;
    for (const auto& [code, count] : tally)
        text += code + "=" + std::to_string (count) + " ";
    return text;
}

// Four rows make a beat and a row has 6 ticks, so a row lasts 0.25 and a tick 0.25 / 6. A note
// lasts until the next note, a key off or a cut. If none of them comes, it runs to the end of the
// rows and is counted as tracker_szene_notenende.
TEST (TrackerNoteWalk, NotesStartAndEndAsTheirCellsSay)
{
    struct Case
    {
        const char* name;
        std::string type;
        // Pairs of row and cell; rows that are not listed stay empty.
        std::vector<std::pair<std::size_t, TrackerCell>> cells;
        bool ticksKnown;
        std::string notes;
        std::string findings;
    };
    // The delay moves the start inside the row: 3 of 6 ticks at row 4 give 1 + 3 / 6 * 0.25 =
    // 1.125, and the note before it lasts until then.
    auto delayed = [] (std::uint8_t note, std::uint8_t delay)
    {
        auto cell = noteCell (note);
        cell.delayTicks = delay;
        return cell;
    };
    auto keyOff = [] { TrackerCell cell; cell.keyOff = true; return cell; };
    // A cut on tick 0 is a real cut, so the tick alone cannot say whether there is one; hasCut has
    // to be set along with it.
    auto cut = [] (std::uint8_t note, std::uint8_t tick)
    {
        auto cell = noteCell (note);
        cell.cutTick = tick;
        cell.hasCut = true;
        return cell;
    };
    // A gliding note is the target of a pitch slide and starts nothing: the sounding note keeps
    // its key and goes on, and the target is only counted as a finding.
    auto glide = [] (std::uint8_t note)
    {
        auto cell = noteCell (note);
        cell.glide = true;
        return cell;
    };
    // Volumes run from 0 to 64 and become velocities from 0 to 1, so 32 gives 0.5.
    auto loud = [] (std::uint8_t note, std::uint8_t volume)
    {
        auto cell = noteCell (note);
        cell.volume = volume;
        cell.hasVolume = true;
        return cell;
    };
    // A delay of 6 ticks fills the whole row. In a MOD the note then starts with the next row, at
    // 1.25; in an XM it never starts and the old note sounds on to the key off at 2. Where the
    // ticks are unknown, both notes drop out, since the first would end where the delayed one
    // begins. A cut on tick 6 or later lies outside the row and ends nothing, and a cut that is
    // not after the delayed start leaves a note without duration.
    const Case cases[] = {
        { "next note", "xm", { { 0, noteCell (49) }, { 4, noteCell (51) } }, true,
          "Note(time=0,duration=1,key=48)Note(time=1,duration=3,key=50)", "tracker_szene_notenende=1 " },
        { "key off", "xm", { { 0, noteCell (49) }, { 2, keyOff() } }, true, "Note(time=0,duration=0.5,key=48)", "" },
        { "delay", "xm", { { 0, noteCell (49) }, { 4, delayed (51, 3) }, { 8, keyOff() } }, true,
          "Note(time=0,duration=1.125,key=48)Note(time=1.125,duration=0.875,key=50)", "" },
        { "delay beyond the row, mod", "mod", { { 0, noteCell (49) }, { 4, delayed (51, 6) }, { 8, keyOff() } }, true,
          "Note(time=0,duration=1.25,key=48)Note(time=1.25,duration=0.75,key=50)", "" },
        { "delay beyond the row, xm", "xm", { { 0, noteCell (49) }, { 4, delayed (51, 6) }, { 8, keyOff() } }, true,
          "Note(time=0,duration=2,key=48)", "tracker_notenverzoegerung_nie=1 " },
        { "delay in a row never played", "xm", { { 0, noteCell (49) }, { 4, delayed (51, 3) }, { 8, keyOff() } }, false, "",
          "tracker_zeit_unbekannt=2 " },
        { "cut", "xm", { { 0, cut (49, 2) } }, true, "Note(time=0,duration=" + formatAttributeNumber (2.0 / 6 * 0.25) + ",key=48)", "" },
        { "cut beyond the row", "xm", { { 0, cut (49, 6) }, { 4, cut (51, 9) }, { 8, keyOff() } }, true,
          "Note(time=0,duration=1,key=48)Note(time=1,duration=1,key=50)", "" },
        { "cut at the delay", "xm", { { 0, [] { auto c = noteCell (49); c.delayTicks = 2; c.cutTick = 0; c.hasCut = true; return c; }() } },
          true, "", "tracker_note_ohne_dauer=1 " },
        { "glide", "xm", { { 0, noteCell (49) }, { 4, glide (60) }, { 8, keyOff() } }, true, "Note(time=0,duration=2,key=48)",
          "tracker_gleitziel=1 " },
        { "volumes", "xm", { { 0, loud (49, 64) }, { 4, loud (49, 32) }, { 8, keyOff() } }, true,
          "Note(time=0,duration=1,key=48,vel=1)Note(time=1,duration=1,key=48,vel=0.5)", "" },
    };
    for (const auto& c : cases)
    {
        // 16 rows are 4 beats. That is why the second note of the first case, which starts at 1
        // and has no end of its own, gets duration 3.
        auto module = moduleOf (16, 1, c.type);
        for (const auto& [row, cell] : c.cells)
            cellOf (module, row) = cell;
        TrackerFindingTally tally;
        const auto notes = trackerChannelNotes (module, rowsOf (module, c.ticksKnown), 0, &tally);
        EXPECT_EQ (notesText (notes), c.notes) << c.name;
        EXPECT_EQ (tallyText (tally), c.findings) << c.name;
    }
}

// The first note names instrument 1 but has no volume of its own, so its velocity is the default
// volume of the mapped sample, 32 of 64. The second note names no instrument and gets no velocity
// at all. The new note action that lets the old note ring is only reported: the first note still
// ends at 1, where the second starts.
TEST (TrackerNoteWalk, VelocitiesComeFromTheCellsSampleAndNewNoteActions)
{
    auto module = moduleOf (8);
    module.hasInstruments = true;
    module.samples.push_back ({ 3, "Bass", 100, 1, 8363, false, 32, true });
    TrackerInstrument instrument;
    instrument.number = 1;
    // The map holds sample numbers, not positions: 3 is the number of the module's only sample,
    // which lies at index 0.
    instrument.noteMap.assign (128, 3);
    instrument.nnaContinues = true;
    module.instruments.push_back (instrument);
    auto first = noteCell (49);
    first.instrument = 1;
    cellOf (module, 0) = first;
    cellOf (module, 4) = noteCell (50);
    TrackerFindingTally tally;
    EXPECT_EQ (notesText (trackerChannelNotes (module, rowsOf (module), 0, &tally)),
               "Note(time=0,duration=1,key=48,vel=0.5)Note(time=1,duration=1,key=49)");
    EXPECT_EQ (tallyText (tally), "tracker_nna_weiterklingen=1 tracker_szene_notenende=1 ");
}

// Only channels with a note become tracks, here 2 and 5 of six. The arrangement comes from the row
// walk and the scenes from the patterns, so a pattern outside the walk still gets its scene.
TEST (TrackerConversion, TracksScenesAndArrangementOfUsedChannels)
{
    auto module = moduleOf (64, 6);
    module.tracker = "";
    module.channelNames[5] = "Lead";
    module.channelMuted[2] = true;
    module.hasTempo = true;
    module.tempo = 125;
    cellOf (module, 0, 2) = noteCell (49);
    cellOf (module, 0, 5) = noteCell (61);
    // An instrument byte without a note does not make channel 4 a used channel, so it gets neither
    // a track nor a clip.
    TrackerCell onlyInstrument;
    onlyInstrument.instrument = 1;
    cellOf (module, 3, 4) = onlyInstrument;
    // A pattern that playback never reaches, and an empty one.
    TrackerPattern unplayed;
    // 32 rows are 8 beats. The delayed note in row 0 has no known start, because the speed of a
    // pattern that is never played is unknown, and it is left out. The note in row 8 needs no
    // ticks: it starts at 8 / 4 = 2 and lasts to the end, 6 beats.
    unplayed.rows = 32;
    unplayed.cells.assign (32 * 6, TrackerCell {});
    unplayed.cells[0 * 6 + 5] = noteCell (49);
    unplayed.cells[0 * 6 + 5].delayTicks = 2;
    unplayed.cells[8 * 6 + 5] = noteCell (50);
    // The empty pattern takes index 1 and makes no scene. The pattern after it keeps its own
    // index, which shows in the id tracker_scene_2 and the name 02.
    module.patterns.push_back (TrackerPattern {});
    module.patterns.push_back (unplayed);
    module.samples.push_back ({ 1, "drums/kick", 100, 1, 8363, false, 64, true });

    const auto conversion = convertTrackerModule (module);
    ASSERT_TRUE (conversion.document.has_value());
    const auto& document = *conversion.document;
    EXPECT_EQ (elementTextOf (document, "Application"), "Application(name=Tracker,version=)");
    EXPECT_EQ (elementTextOf (document, "Transport"), "Transport(){Tempo(unit=bpm,value=125)}");
    // Track ids count channels from 0, while the name used in place of a missing channel name
    // counts from 1: channel 2 is tracker_track_2 with the name 3. Its muting becomes a Channel
    // element, which the other track lacks.
    EXPECT_EQ (elementTextOf (document, "Structure"),
               "Structure(){Track(id=tracker_track_2,name=3,contentType=notes){Channel(){Mute(value=true)}}"
               "Track(id=tracker_track_5,name=Lead,contentType=notes)}");
    EXPECT_EQ (elementTextOf (document, "Lanes"),
               "Lanes(){Clips(track=tracker_track_2){Clip(time=0,duration=16){Notes(){Note(time=0,duration=16,key=48)}}}"
               "Clips(track=tracker_track_5){Clip(time=0,duration=16){Notes(){Note(time=0,duration=16,key=60)}}}}");
    const auto* scenes = test::elementNamed (document, "Scenes");
    ASSERT_NE (scenes, nullptr);
    ASSERT_EQ (scenes->children.size(), 2u);
    EXPECT_EQ (*findAttribute (scenes->children[0], "name"), "00");
    EXPECT_EQ (*findAttribute (scenes->children[1], "id"), "tracker_scene_2");
    EXPECT_EQ (*findAttribute (scenes->children[1], "name"), "02");
    // The slot id joins pattern and channel, so it stays unique across the scenes.
    EXPECT_EQ (elementText (scenes->children[1].children[0]),
               "Lanes(){ClipSlot(id=tracker_scene_2_5,track=tracker_track_5){Clip(time=0,duration=8){Notes(){"
               "Note(time=2,duration=6,key=49)}}}}");

    // The channel that names the sample holds no note: its record has no track.
    ASSERT_EQ (conversion.instrumentSamples.size(), 1u);
    // The slash in the sample's name becomes an underscore, so the name cannot add a folder level
    // to the path. The number is padded to two digits.
    EXPECT_EQ (conversion.instrumentSamples[0].path, "sample/01 drums_kick.wav");
    EXPECT_FALSE (conversion.instrumentSamples[0].track.has_value());
    std::string findings;
    for (const auto& finding : conversion.findings)
        findings += finding.code + "=" + finding.detail + " ";
    // Two open notes in the scene of pattern 0 and one in that of pattern 2 make three. The same
    // notes in the arrangement are not counted again: the run below has no arrangement and still
    // reports 3.
    EXPECT_EQ (findings, "tracker_szene_notenende=3 tracker_zeit_unbekannt=1 ");

    // A walk that was broken off gives no arrangement at all rather than the part walked so far,
    // while the scenes need no walk and stay. Sounds without PCM are passed on as a count in one
    // finding.
    module.walkTooLong = true;
    module.soundsWithoutPcm = 3;
    const auto tooLong = convertTrackerModule (module);
    EXPECT_EQ (elementTextOf (*tooLong.document, "Arrangement"), "missing");
    EXPECT_NE (elementTextOf (*tooLong.document, "Scenes"), "missing");
    findings.clear();
    for (const auto& finding : tooLong.findings)
        findings += finding.code + "=" + finding.detail + " ";
    EXPECT_EQ (findings, "tracker_kein_pcm=3 tracker_szene_notenende=3 tracker_weg_zu_lang=1 tracker_zeit_unbekannt=1 ");
}

/** The elements of that name below the node. */
std::size_t countNamed (const XmlNode& node, const std::string& name)
{
    // Counts at every depth below the node but not the node itself, so a caller starting at a Note
    // would not count that one.
    std::size_t count = 0;
    for (const auto& child : node.children)
        count += (child.name == name ? 1 : 0) + countNamed (child, name);
    return count;
}

// Notes and clips are counted over the arrangement and the scenes together, and the conversion
// gives either a document or an error.
TEST (TrackerConversion, AModuleBeyondTheNotesOrClipsOfTheBudgetIsRefusedBeforeItsNotesAreBuilt)
{
    // One pattern of 64 rows played once: channel 1 a note on every row, 64 notes in the
    // arrangement and as many in the scene; channel 0 a note on every row that is cut as it
    // starts, which starts as many and makes none.
    auto module = moduleOf (64, 2);
    for (std::size_t row = 0; row < 64; ++row)
    {
        cellOf (module, row, 1) = noteCell (49);
        // The reference goes on pointing into the module after the assignment. cutTick keeps its
        // default, which puts the cut at the start of the note.
        auto& cut = cellOf (module, row, 0);
        cut = noteCell (50);
        cut.hasCut = true;
    }
    struct Case
    {
        const char* what;
        // Members that an initialiser leaves out keep the defaults of ImportBudget, so each
        // refused case meets just the limit it names.
        ImportBudget budget;
        const char* error;
    };
    // Channel 1 makes 64 notes in the arrangement and 64 in the scene, 128 in all, in one clip
    // each. If the starts that channel 0 cuts off were counted as well, the first case would need
    // 256 notes and be refused.
    const Case cases[] = {
        { "every note and clip within the budget", { .notes = 128, .clips = 2 }, "" },
        { "one note beyond it", { .notes = 127 }, "Zu viele Noten: mehr als 127" },
        { "the scene's clip beyond it", { .clips = 1 }, "Zu viele Clips: mehr als 1" },
        { "the arrangement's notes beyond it", { .notes = 63 }, "Zu viele Noten: mehr als 63" },
    };
    for (const auto& c : cases)
    {
        const auto conversion = convertTrackerModule (module, c.budget);
        EXPECT_EQ (conversion.error, c.error) << c.what;
        EXPECT_EQ (conversion.document.has_value(), conversion.error.empty()) << c.what;
        if (! conversion.document)
            continue;
        // The counted notes must match the built ones: a budget of exactly 128 passes and the
        // document really holds 128.
        EXPECT_EQ (countNamed (*conversion.document, "Note"), 128u) << c.what;
        EXPECT_EQ (countNamed (*conversion.document, "Clip"), 2u) << c.what;
    }
}

/** Imports a module of 16 KB whose order list plays its one pattern of 256 rows of 32 notes
    256 times: two million notes in the arrangement, whose document would take a gigabyte,
    under a cap of 256 MiB above what the process uses. 0 when it is refused with the budget's
    words without running out of room. */
int importModuleOfTwoMillionNotesUnderCap()
{
    // Each way to fail has its own exit code, so a failed death test tells the step: 1 ran out of
    // memory, 2 ended with another error or with tracks, 3 could not write the module, 4 could not
    // set the cap. The notes come to 256 * 256 * 32 = 2097152.
    const std::vector<std::vector<test::XmCell>> pattern (256, std::vector<test::XmCell> (32, { 49 }));
    const test::TempFolder temp;
    const auto file = temp.file ("Many notes.xm");
    if (! test::writeBytes (file, test::xmFile (32, { pattern }, std::vector<unsigned> (256, 0), {}, 6, 125, true)))
        return 3;
    // Every helper's stack is had before the cap.
    WorkerPool::parallelFor (64, [] (std::size_t) {});
#if ! SARNIK_ADDRESS_SANITIZER
    // The sanitizer's shadow memory does not fit under a cap: there the refusal alone is checked.
    if (! test::capAddressSpace (std::uint64_t (256) << 20, [] { std::vector<char> big (std::size_t (1) << 30); }))
        return 4;
#endif
    ScanResult result;
    try
    {
        importTrackerModule (result, file, nullptr, nullptr, {});
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    // The error text alone is not enough: the refusal must also leave the project without tracks.
    return result.error == "Zu viele Noten: mehr als 1000000" && result.project.tracks.empty() ? 0 : 2;
}

TEST (TrackerConversionDeathTest, AModuleOfMillionsOfNotesInAFewKilobytesIsRefusedBeforeTheyAreBuilt)
{
    // In this style the test program is started anew for the child instead of only being forked,
    // which keeps the worker threads of the parent out of it. The memory cap ends with the child
    // and does not touch the other tests.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // std::_Exit leaves at once, without destructors of static objects or exit handlers, so
    // nothing runs under the cap between the result and the exit code.
    EXPECT_EXIT (std::_Exit (importModuleOfTwoMillionNotesUnderCap()), ::testing::ExitedWithCode (0), "");
}

// The channel's own name wins, then the named sound that its notes play most, then the channel
// number counted from 1.
TEST (TrackerConversion, ATrackWithoutAChannelNameIsNamedAfterTheSoundItPlaysMost)
{
    struct Case
    {
        const char* what;
        bool instruments;
        /** The instrument bytes of the channel's notes, 0 for a note without one. */
        std::vector<std::uint8_t> plays;
        const char* channelName;
        const char* track;
    };
    // In the first case sample 2 is played twice and sample 1 once, and the three notes without an
    // instrument byte do not change that. In the third, sample 3 is played three times, but its
    // name is only blanks, so Kick wins with a single note.
    const Case cases[] = {
        { "the sample played most", false, { 1, 2, 2, 0, 0, 0 }, "", "Snare" },
        { "instruments before samples", true, { 1, 1, 2 }, "", "Bass" },
        { "a nameless sound gives way to a named one", false, { 3, 3, 3, 1 }, "", "Kick" },
        { "the channel's own name", false, { 2 }, "Drums", "Drums" },
        { "nothing named: the channel number", false, { 3, 0 }, "", "1" },
    };
    for (const auto& c : cases)
    {
        auto module = moduleOf (8, 1);
        module.hasInstruments = c.instruments;
        module.channelNames[0] = c.channelName;
        module.samples = { { 1, "Kick", 100, 1, 8363, false, 64, true },
                           { 2, "Snare", 100, 1, 8363, false, 64, true },
                           { 3, "  ", 100, 1, 8363, false, 64, true } };
        // Both instruments are present in every case. Only hasInstruments decides whether byte 1
        // means the instrument Bass or the sample Kick.
        module.instruments.push_back ({ 1, "Bass", {}, false });
        module.instruments.push_back ({ 2, "Pad", {}, false });
        // One note per row, so a list may hold at most the 8 rows of the module.
        for (std::size_t r = 0; r < c.plays.size(); ++r)
        {
            cellOf (module, r) = noteCell (49);
            cellOf (module, r).instrument = c.plays[r];
        }
        const auto conversion = convertTrackerModule (module);
        ASSERT_TRUE (conversion.document.has_value()) << c.what;
        const auto* structure = test::elementNamed (*conversion.document, "Structure");
        ASSERT_NE (structure, nullptr) << c.what;
        ASSERT_EQ (structure->children.size(), 1u) << c.what;
        EXPECT_EQ (*findAttribute (structure->children[0], "name"), c.track) << c.what;
    }
}

// A run of neighbouring keys with the same sample gives one key range, and every track that plays
// the instrument gets its own record. Two samples on two tracks make four records; the samples
// that no instrument uses follow with one each.
TEST (TrackerSamples, InstrumentRunsGiveKeyRangesAndTracks)
{
    auto module = moduleOf (4, 4);
    module.hasInstruments = true;
    for (std::int32_t s = 1; s <= 4; ++s)
        module.samples.push_back ({ s, s == 4 ? "" : "S" + std::to_string (s), 10, 1, 8363, false, 64, true });
    TrackerInstrument split;
    split.number = 1;
    split.name = "Split";
    // Keys 0 to 59 play sample 1 and keys 60 to 127 sample 2, so the ranges must meet at 60
    // without a gap or an overlap.
    split.noteMap.assign (128, 0);
    for (std::size_t n = 0; n < 60; ++n)
        split.noteMap[n] = 1;
    for (std::size_t n = 60; n < 128; ++n)
        split.noteMap[n] = 2;
    TrackerInstrument unused;
    unused.number = 2;
    unused.name = "Unused";
    // The module has no sample 9 and no channel plays this instrument, so it must not leave a
    // record.
    unused.noteMap.assign (128, 9);
    module.instruments = { split, unused };
    auto named = noteCell (49);
    named.instrument = 1;
    cellOf (module, 0, 0) = named;
    cellOf (module, 1, 3) = named;

    const auto records = trackerInstrumentSamples (module, trackerUsedChannels (module));
    std::string text;
    // Absent values print as a dash. A record without key bounds therefore ends in three: one for
    // each bound and the one between them.
    for (const auto& record : records)
        text += record.path + "|" + record.track.value_or ("-") + "|" + record.part + "|"
                + (record.keyLow ? std::to_string (*record.keyLow) : "-") + "-"
                + (record.keyHigh ? std::to_string (*record.keyHigh) : "-") + "\n";
    EXPECT_EQ (text, "sample/01 S1.wav|tracker_track_0|Split|0-59\n"
                     "sample/01 S1.wav|tracker_track_3|Split|0-59\n"
                     "sample/02 S2.wav|tracker_track_0|Split|60-127\n"
                     "sample/02 S2.wav|tracker_track_3|Split|60-127\n"
                     "sample/03 S3.wav|-||---\n"
                     "sample/04 Sample 04.wav|-||---\n");
}

// The number must follow the folder directly, be above 0, fit 32 bits and be followed by a blank.
// Leading zeros are allowed, so 012 gives 12. 2147483647 is the largest number accepted, and one
// more gives no number instead of wrapping round.
TEST (TrackerSamples, SamplePathsReadBack)
{
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        { "sample/07 Bass.wav", 7 }, { "sample/012 a b.wav", 12 }, { "sample/0 x.wav", std::nullopt },
        { "sample/-3 x.wav", std::nullopt }, { "sample/12x.wav", std::nullopt }, { "sample/ 1.wav", std::nullopt },
        { "Sample/01 a.wav", std::nullopt }, { "sample/2147483648 a.wav", std::nullopt },
        { "sample/2147483647 a.wav", 2147483647 },
    };
    for (const auto& [path, number] : cases)
        EXPECT_EQ (parseEmbeddedSamplePath (path), number) << path;
}

// An origin is an index into the project's calcs: 0 is the audio-header entry placed there below,
// 1 the entry that the call adds for derived rates.
TEST (TrackerSamples, ProjectSamplesGetTheirFactsWithTheirOrigins)
{
    TrackerModule module;
    module.samples.push_back ({ 1, "Stored", 22050, 1, 44100, true, 64, true });
    module.samples.push_back ({ 2, "Derived", 22050, 2, 44100, false, 64, true });
    module.samples.push_back ({ 3, "NoRate", 100, 1, 0, true, 64, true });
    Project project;
    for (const auto* path : { "sample/01 Stored.wav", "sample/02 Derived.wav", "sample/03 NoRate.wav", "other.wav" })
    {
        SampleAnalysis analysis;
        analysis.path = path;
        project.sampleAnalyses.push_back (analysis);
    }
    project.calcs.push_back ({ "audio-header", 3 });
    fillTrackerSampleFacts (project, module);
    const auto& a = project.sampleAnalyses;
    // 22050 frames at 44100 per second are half a second.
    EXPECT_DOUBLE_EQ (a[0].headerDuration.value, 0.5);
    EXPECT_EQ (a[0].headerDuration.origin, 0);
    // The rate of the second sample is derived, and so is the duration computed from it. Its
    // channel count does not depend on the rate and keeps the header's origin.
    EXPECT_EQ (a[1].headerDuration.origin, 1);
    EXPECT_EQ (a[1].headerSampleRate.origin, 1);
    EXPECT_EQ (a[1].headerChannels.value, 2);
    EXPECT_EQ (a[1].headerChannels.origin, 0);
    // A sample with rate 0 and a path that names no embedded sample end the same way: the rate
    // stays unknown and carries the reason.
    for (std::size_t i : { 2u, 3u })
    {
        EXPECT_FALSE (a[i].headerSampleRate.known);
        EXPECT_EQ (a[i].headerSampleRate.reason, "Tracker-Sample ohne bekannte Abtastrate");
    }
    ASSERT_EQ (project.calcs.size(), 2u);
    // A second call finds its entry among the calcs and adds no other, so filling the facts can be
    // repeated.
    fillTrackerSampleFacts (project, module);
    EXPECT_EQ (project.calcs.size(), 2u);
}

} // namespace
} // namespace sarnik
