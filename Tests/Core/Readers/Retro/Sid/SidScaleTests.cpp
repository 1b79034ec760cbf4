// Hand-assembled tunes that play the C major scale through the sound chip,
// run on the simplified C64 and transcribed: exactly the eight notes with
// their lengths, from a PSID play routine called per frame, from an RSID
// interrupt routine driven by CIA 1, and from an RSID NMI routine driven by
// CIA 2 whose init returns with interrupts masked; and a melody of quarter,
// half and whole notes with repeated keys, from both drivers.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Retro/Sid/SidImport.h"
#include "Core/Readers/Retro/Sid/SidTunes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

SidFileHeader headerOf (const Bytes& file)
{
    auto parsed = SidFileHeader::parse (file.data(), file.size());
    EXPECT_TRUE (std::holds_alternative<SidFileHeader> (parsed));
    return std::get<SidFileHeader> (std::move (parsed));
}

/** The expected notes: start and duration in seconds for the frame of each note's start. */
struct Expected
{
    int key;
    double start;
    double duration;
};

/** Note n starts in the frame firstFrame + 25 n and ends 20 frames later. */
std::vector<Expected> scaleNotes (int firstFrame, double framePeriod)
{
    std::vector<Expected> notes;
    for (std::size_t n = 0; n < scaleKeys().size(); ++n)
        notes.push_back ({ scaleKeys()[n], (firstFrame - 1 + framesPerNote * (int) n) * framePeriod,
                           gateFrames * framePeriod });
    return notes;
}

void expectScale (const std::vector<SidNote>& notes, const std::vector<Expected>& expected)
{
    ASSERT_EQ (notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].voice, 0) << i;
        EXPECT_EQ (notes[i].key, expected[i].key) << i;
        EXPECT_NEAR (notes[i].start, expected[i].start, 1e-9) << i;
        EXPECT_NEAR (notes[i].duration, expected[i].duration, 1e-9) << i;
        EXPECT_FALSE (notes[i].isDrum) << i;
    }
}

TEST (SidScale, aPsidPlayRoutineIsTranscribedIntoExactlyItsNotes)
{
    const auto header = headerOf (sidFile (psidScale()));
    std::uint64_t budget = sidFileCycleBudget;
    const auto run = runPsidTune (header, 0, {}, budget);
    // The tune changes nothing after its last note: the state repeats and the run ends.
    EXPECT_EQ (run.stopReason, SidStopReason::repeated);
    auto notes = transcribeSidRun (run);
    assignSidDrums (notes);
    // Play calls are frames 1, 2, ...; frame f starts at (f - 1) / 50 s.
    expectScale (notes.notes, scaleNotes (1, 0.02));
    EXPECT_EQ (notes.tooShortOmitted, 0);
    EXPECT_EQ (notes.arpeggios, 0);

    // The document: one tonal track, the notes in beats at 120 per minute.
    const auto transcription = SidPlaybackTranscriber (header);
    const auto conversion = convertSidTranscription (header, transcription);
    ASSERT_TRUE (conversion.document.has_value());
    const auto clips = all (*conversion.document, "Clips");
    ASSERT_EQ (clips.size(), 1u);
    EXPECT_EQ (attr (*clips[0], "track"), "sid_voice_1");
    const auto written = all (*clips[0], "Note");
    ASSERT_EQ (written.size(), 8u);
    for (std::size_t n = 0; n < written.size(); ++n)
    {
        EXPECT_NEAR (*parseNumberText (attr (*written[n], "time")), (double) n, 1e-9);
        EXPECT_NEAR (*parseNumberText (attr (*written[n], "duration")), 0.8, 1e-9);
        EXPECT_EQ (attr (*written[n], "key"), std::to_string (scaleKeys()[n]));
    }
    EXPECT_EQ (attr (*all (*conversion.document, "Track")[0], "name"), "SID 1");
}

TEST (SidScale, anRsidTuneDrivenByCiaInterruptsIsTranscribedIntoExactlyItsNotes)
{
    SidFileFields fields;
    fields.rsid = true;
    const auto header = headerOf (sidFile (rsidIrqScale(), fields));
    std::uint64_t budget = sidFileCycleBudget;
    const auto run = runFullMachineTune (header, 0, {}, budget);
    EXPECT_EQ (run.stopReason, SidStopReason::played);
    auto notes = transcribeSidRun (run);
    assignSidDrums (notes);
    // The first interrupt comes one timer period (one frame) after the init
    // started the timer, in frame 2; frame f starts at (f - 1) frames.
    expectScale (notes.notes, scaleNotes (2, 19656.0 / 985248.0));

    const auto transcription = SidPlaybackTranscriber (header);
    std::map<std::string, std::int64_t> notices;
    for (const auto& finding : transcription.findings)
        notices[finding.code] = *finding.count;
    EXPECT_EQ (notices.at ("The file needs a full C64; Sarnik runs it on a simplified machine, so notes may be wrong or missing"), 1);
    EXPECT_EQ (notices.at ("The song length was assumed; later notes may be missing"), 1);
}

TEST (SidScale, anNmiDrivenTuneWhoseInitReturnsWithInterruptsMaskedPlaysOn)
{
    // The driver arms a CIA 1 interrupt for every RSID file, which is pending and
    // masked once init has returned; the tune plays from CIA 2 NMIs all the same.
    SidFileFields fields;
    fields.rsid = true;
    const auto header = headerOf (sidFile (rsidNmiScale(), fields));
    std::uint64_t budget = sidFileCycleBudget;
    const auto run = runFullMachineTune (header, 0, {}, budget);
    auto notes = transcribeSidRun (run);
    expectScale (notes.notes, scaleNotes (2, 19656.0 / 985248.0));
}

/** A melody: key, frames the gate stays open, frames until the next note. */
struct MelodyNote
{
    int key;
    int gate;
    int length;
};

/** The opening of a children's song: quarters, halves and a long last note, the same key struck again. */
const std::vector<MelodyNote>& melody()
{
    static const std::vector<MelodyNote> notes { { 60, 20, 25 }, { 62, 20, 25 }, { 64, 20, 25 }, { 65, 20, 25 },
                                                 { 67, 45, 50 }, { 67, 45, 50 }, { 69, 22, 25 }, { 69, 22, 25 },
                                                 { 69, 22, 25 }, { 69, 22, 25 }, { 67, 80, 100 } };
    return notes;
}

/** One call per frame or interrupt: $FB counts the frames of the note, $FC the note;
    each note has its own gate and length in the tables "gates" and "lengths". */
void melodyStep (Asm& a, const std::string& done)
{
    a.zp (0xA6, 0xFC)                              // LDX $FC
        .imm (0xE0, (std::uint8_t) melody().size()) // CPX #count
        .branch (0xF0, done)
        .zp (0xA5, 0xFB)                           // LDA $FB
        .branch (0xD0, "notStart")
        .op (0x8A).op (0x0A).op (0xA8)             // TXA, ASL A, TAY
        .abs (0xB9, "table").abs (0x8D, 0xD400)
        .abs (0xB9, "table", 1).abs (0x8D, 0xD401)
        .imm (0xA9, 0x21).abs (0x8D, 0xD404)       // sawtooth, gate
        .label ("notStart")
        .zp (0xA5, 0xFB)
        .abs (0xDD, "gates")                       // CMP gates,X
        .branch (0xD0, "noOff")
        .imm (0xA9, 0x20).abs (0x8D, 0xD404)       // gate off
        .label ("noOff")
        .zp (0xE6, 0xFB)                           // INC $FB
        .zp (0xA5, 0xFB)
        .abs (0xDD, "lengths")                     // CMP lengths,X
        .branch (0xD0, done)
        .imm (0xA9, 0).zp (0x85, 0xFB).zp (0xE6, 0xFC);
}

void melodyTables (Asm& a)
{
    a.label ("table");
    for (const auto& note : melody())
    {
        const auto word = palFrequency (note.key);
        a.bytes ({ (std::uint8_t) word, (std::uint8_t) (word >> 8) });
    }
    a.label ("gates");
    for (const auto& note : melody())
        a.bytes ({ (std::uint8_t) note.gate });
    a.label ("lengths");
    for (const auto& note : melody())
        a.bytes ({ (std::uint8_t) note.length });
}

TEST (SidScale, aMelodyOfMixedLengthsIsTranscribedIntoExactlyItsNotesByBothDrivers)
{
    Asm psid (0x1000);
    scaleSetUp (psid);
    psid.op (0x60).label ("play");
    melodyStep (psid, "done");
    psid.label ("done").op (0x60);
    melodyTables (psid);

    // CIA 1 timer A at one interrupt per PAL frame, as the scale's RSID tune.
    Asm rsid (0x1000);
    rsid.op (0x78)
        .immLow (0xA9, "irq").abs (0x8D, 0x0314)
        .immHigh (0xA9, "irq").abs (0x8D, 0x0315)
        .imm (0xA9, 0xC7).abs (0x8D, 0xDC04)
        .imm (0xA9, 0x4C).abs (0x8D, 0xDC05)
        .imm (0xA9, 0x11).abs (0x8D, 0xDC0E);
    scaleSetUp (rsid);
    rsid.op (0x58).op (0x60).label ("irq");
    melodyStep (rsid, "done");
    rsid.label ("done").abs (0x4C, 0xEA31);
    melodyTables (rsid);

    SidFileFields rsidFields;
    rsidFields.rsid = true;
    const struct
    {
        const char* name;
        Bytes file;
        int firstFrame;
        double framePeriod;
    } cases[] = {
        { "PSID play routine", sidFile ({ 0x1000, 0x1000, psid.address ("play"), psid.assemble() }), 1, 0.02 },
        { "RSID CIA interrupts", sidFile ({ 0x1000, 0x1000, 0, rsid.assemble() }, rsidFields), 2, 19656.0 / 985248.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto header = headerOf (c.file);
        std::uint64_t budget = sidFileCycleBudget;
        const auto run = header.playAddress != 0 ? runPsidTune (header, 0, {}, budget) : runFullMachineTune (header, 0, {}, budget);
        auto notes = transcribeSidRun (run);
        assignSidDrums (notes);
        ASSERT_EQ (notes.notes.size(), melody().size());
        int frame = c.firstFrame - 1;
        for (std::size_t i = 0; i < melody().size(); ++i)
        {
            const auto& note = notes.notes[i];
            EXPECT_EQ (note.voice, 0) << i;
            EXPECT_EQ (note.key, melody()[i].key) << i;
            EXPECT_NEAR (note.start, frame * c.framePeriod, 1e-9) << i;
            EXPECT_NEAR (note.duration, melody()[i].gate * c.framePeriod, 1e-9) << i;
            EXPECT_FALSE (note.isDrum) << i;
            frame += melody()[i].length;
        }
        EXPECT_EQ (notes.tooShortOmitted, 0);
        EXPECT_EQ (notes.arpeggios, 0);
    }
}

TEST (SidScale, theImportCarriesTheHeaderTextsAndTheNotices)
{
    test::TempFolder folder;
    const auto file = folder.file ("Scale.sid");
    const auto bytes = sidFile (psidScale());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ScanResult result;
    importSidFile (result, file, nullptr, nullptr, {}, nullptr);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "c64");
    EXPECT_EQ (project.applicationName, std::optional<std::string> ("SID"));
    EXPECT_EQ (project.applicationVersion, std::optional<std::string> ("PSID 2"));
    EXPECT_EQ (project.title, std::optional<std::string> ("Scale"));
    EXPECT_EQ (project.artist, std::optional<std::string> ("Sarnik Tests"));
    EXPECT_EQ (project.comment, std::optional<std::string> ("Released: 2024 Tests"));
    EXPECT_NE (project.importFindings.find ("The notes were transcribed from playback"), std::string::npos);
    EXPECT_NE (project.importFindings.find ("\"The project tempo is unknown\",\"detail\":\"1\""), std::string::npos);

    // Empty header texts leave the facts unset.
    SidFileFields blank;
    blank.name = blank.author = blank.released = "";
    const auto plain = sidFile (psidScale(), blank);
    ASSERT_TRUE (file.replaceWithData (plain.data(), plain.size()));
    ScanResult again;
    importSidFile (again, file, nullptr, nullptr, {}, nullptr);
    ASSERT_TRUE (again.error.isEmpty()) << again.error;
    EXPECT_FALSE (again.project.title.has_value());
    EXPECT_FALSE (again.project.artist.has_value());
    EXPECT_FALSE (again.project.comment.has_value());
}

} // namespace
} // namespace sarnik
