// The Renoise note reader, arrangement, track tree, samples, devices and the
// converter's document, on songs written for each case.

#include "Core/Readers/Renoise/RenoiseArrangement.h"
#include "Core/Readers/Renoise/RenoiseConversion.h"
#include "Core/Readers/Renoise/RenoiseDevices.h"
#include "Core/Readers/Renoise/RenoiseNotes.h"
#include "Core/Readers/Renoise/RenoiseSamples.h"
#include "Core/Readers/Renoise/RenoiseTracks.h"

#include "Core/Formats/XmlLoader.h"
#include "Core/Readers/Common/ElementText.h"
#include "RenoiseTestSongs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
using namespace test;

/** The notes of track 0 of pattern 0 of a one-track song. */
std::string notesOf (const std::string& lines, RenoiseFindingCounts& findings, const std::string& instruments = "",
                     bool sceneMode = false, const std::string& lpb = "4", int version = 54)
{
    // The song holds one 16-line pattern played once, so at the default 4 lines per beat it lasts
    // 4 beats, and a note that nothing stops ends at beat 4. The instruments text is appended as
    // ready XML after the sequence; by default it is empty and the song then gets no instruments
    // from here.
    const auto xml = renoiseSongXml (version, renoiseGlobal (lpb) + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                                                  + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (lines) }) })
                                                  + renoiseSequence ({ { "0", "", {} } }) + instruments);
    const auto song = renoiseSong (xml);
    RenoisePatternCache cache (song);
    // The timing is built from the pattern cache and not from the song, so the cache has to come
    // first. The same cache then hands out the track lines below, so the notes and their times
    // come from one reading of the patterns.
    const auto timing = buildRenoiseTiming (cache);
    const RenoiseInstruments known (song);
    const auto lineTiming = timing.patternLines (0);
    // Both length arguments are the whole length of the pattern, so no later entry is involved and
    // a column left open ends where the pattern ends. How a note goes on across entries is tested
    // through the full converter in the arrangement tests.
    const auto notes = patternTrackNotes (song, known, lineTiming, lineTiming.length(), lineTiming.length(),
                                          cache.trackLines (0, 0), findings, sceneMode, nullptr);
    std::string text;
    // The notes are joined without a separator, which is why the expected texts are plain runs of
    // "Note(...)" literals. A missing, extra or reordered note therefore changes the compared text
    // as a whole.
    for (const auto& note : notes)
        text += elementText (note);
    return text;
}

// Each count becomes "code=count" and a space, and the space stays after the last pair too.
// Expected texts must carry it, as in "renoise_szene_notenende=1 "; no findings at all give the
// empty string.
std::string countsText (const RenoiseFindingCounts& counts)
{
    std::string text;
    for (const auto& [code, count] : counts)
        text += code + "=" + std::to_string (count) + " ";
    return text;
}

// Here the text after the equals sign is the finding's detail, not a number held by the finding.
// The conversion tests expect counts in it, such as "renoise_alias_kette=2", so the result reads
// like that of countsText, with the same space after each pair.
std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string text;
    for (const auto& finding : findings)
        text += finding.code + "=" + finding.detail + " ";
    return text;
}

TEST (RenoiseNotes, NotesEndAtTheNextEventWithTheirDelaysAndVelocities)
{
    struct Case
    {
        // The lines are the XML of the pattern's lines, and the notes are the joined text that
        // notesOf gives for them.
        std::string lines;
        std::string notes;
    };
    const Case cases[] = {
        { renoiseLine (0, { { "C-4" } }) + renoiseLine (4, { { "OFF" } }),
          "Note(time=0,duration=1,key=48,renoiseSourceColumn=0,renoiseSourceRow=0,vel=1)" },
        { renoiseLine (0, { { "C-4" } }) + renoiseLine (8, { { "D-4" } }),
          "Note(time=0,duration=2,key=48,renoiseSourceColumn=0,renoiseSourceRow=0,vel=1)"
          "Note(time=2,duration=2,key=50,renoiseSourceColumn=0,renoiseSourceRow=8,vel=1)" },
        { renoiseLine (2, { { "A#3", "..", "", "80" } }),
          "Note(time=0.625,duration=3.375,key=46,renoiseSourceColumn=0,renoiseSourceRow=2,vel=1)" },
        { renoiseLine (0, { { "C-4", "..", "40" } }) + renoiseLine (4, { { "C-4", "..", ".." } })
              + renoiseLine (8, { { "C-4", "..", "G1" } }) + renoiseLine (12, { { "C-4", "..", "90" } }),
          "Note(time=0,duration=1,key=48,renoiseSourceColumn=0,renoiseSourceRow=0,vel=0.5)"
          "Note(time=1,duration=1,key=48,renoiseSourceColumn=0,renoiseSourceRow=4,vel=1)"
          "Note(time=2,duration=1,key=48,renoiseSourceColumn=0,renoiseSourceRow=8)"
          "Note(time=3,duration=1,key=48,renoiseSourceColumn=0,renoiseSourceRow=12)" },
        { renoiseLine (0, { { "E#4" }, { "c-4" } }) + renoiseLine (2, { { "---" }, { "B-9" } }),
          "Note(time=0,duration=4,key=53,renoiseSourceColumn=0,renoiseSourceRow=0,vel=1)"
          "Note(time=0.5,duration=3.5,key=119,renoiseSourceColumn=1,renoiseSourceRow=2,vel=1)" },
    };
    for (const auto& c : cases)
    {
        // The reader adds to the counts it is handed, so each case starts with a new object; one
        // shared by the loop would carry the findings of one case into the next.
        RenoiseFindingCounts findings;
        EXPECT_EQ (notesOf (c.lines, findings), c.notes);
        EXPECT_TRUE (findings.empty()) << countsText (findings);
    }

    // In scene mode a column that ends on a note counts once.
    RenoiseFindingCounts scene;
    notesOf (renoiseLine (0, { { "C-4" } }) + renoiseLine (2, { { "OFF" } }) + renoiseLine (8, { { "D-4" } }), scene, "",
             true);
    EXPECT_EQ (countsText (scene), "renoise_szene_notenende=1 ");

    // Without lines per beat a delay takes no time.
    RenoiseFindingCounts none;
    // With 0 lines per beat, lines have no length in beats to place a note by, and the expected
    // result is no note at all, even though the column has both a start and an OFF.
    EXPECT_EQ (notesOf (renoiseLine (0, { { "C-4", "..", "", "80" } }) + renoiseLine (4, { { "OFF" } }), none, "", false, "0"),
               "");
}

TEST (RenoiseNotes, ADelayCommandDelaysTheNotesOfItsLineByTicks)
{
    // C-4 on line 2 and OFF on line 4 at 4 lines per beat.
    using Effects = std::vector<std::pair<std::string, std::string>>;
    struct Case
    {
        // The delay goes into the delay column of the C-4, while the two effect lists go onto the
        // lines of the C-4 and of the OFF. So a case can move the start and the end of the note
        // independently.
        int version;
        std::string ticksPerLine;
        Effects noteEffects;
        std::string delay;
        Effects offEffects;
        std::string note;
    };
    const Case cases[] = {
        { 54, "12", { { "0Q", "06" } }, "", {}, "time=0.625,duration=0.375" },
        { 54, "12", {}, "", { { "0Q", "03" } }, "time=0.5,duration=0.5625" },
        // The delay column holds; a delay of a whole line or more is not taken.
        { 54, "12", { { "0Q", "06" } }, "40", {}, "time=0.5625,duration=0.4375" },
        { 54, "12", { { "0Q", "0C" } }, "", {}, "time=0.5,duration=0.5" },
        // Ticks per line that a command changes, or none, or an older song.
        { 54, "12", { { "0Q", "06" } }, "", { { "ZK", "06" } }, "time=0.5,duration=0.5" },
        { 54, "", { { "0Q", "06" } }, "", {}, "time=0.5,duration=0.5" },
        { 37, "12", { { "0Q", "06" } }, "", {}, "time=0.5,duration=0.5" },
    };
    for (const auto& c : cases)
    {
        // An empty value leaves the TicksPerLine element out altogether, which is the case of a
        // song that states no ticks; it does not write an element with empty text.
        const auto ticks = c.ticksPerLine.empty() ? std::string() : "<TicksPerLine>" + c.ticksPerLine + "</TicksPerLine>";
        const auto xml = renoiseSongXml (
            c.version, renoiseGlobal ("4", ticks) + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                           + renoisePool ({ renoisePattern (
                               "16", { renoisePatternTrack (renoiseLine (2, { { "C-4", "..", "", c.delay } }, c.noteEffects)
                                                            + renoiseLine (4, { { "OFF" } }, c.offEffects)) }) })
                           + renoiseSequence ({ { "0", "", {} } }));
        // These cases go through the whole converter because notesOf passes only the lines per
        // beat to the global settings and has no way to set the ticks per line.
        const auto conversion = convertRenoiseSong (renoiseSong (xml));
        ASSERT_TRUE (conversion.document.has_value());
        // The clip spans the full 4 beats whatever the note does. The notes of the arrangement
        // show no renoiseSourceColumn or renoiseSourceRow, unlike the notes that patternTrackNotes
        // returns to notesOf.
        EXPECT_EQ (elementTextOf (*conversion.document, "Arrangement"),
                   "Arrangement(){Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=4,name=0){Notes(){Note(" + c.note
                       + ",key=48,vel=1)}}}}}")
            << c.version << " " << c.ticksPerLine << " " << c.delay;
    }
}

TEST (RenoiseNotes, InstrumentsTransposeOrDropTheirNotes)
{
    const auto instrument = [] (const std::string& inner) { return "<Instrument>" + inner + "</Instrument>"; };
    // The amount is text and not a number, so that a case can write a value no key could be moved
    // by, such as "1e300".
    const auto transposing = [&] (const std::string& amount)
    { return instrument ("<GlobalProperties><Transpose>" + amount + "</Transpose></GlobalProperties>"); };
    struct Case
    {
        // A case gives the instruments without their outer element, which the loop adds. The keys
        // are the remaining notes' keys in order, each followed by a space, and the findings are
        // in the form of countsText.
        std::string lines;
        std::string instruments;
        std::string keys;
        std::string findings;
    };
    // C-4 is 48, so a transposition of 12 gives 60, and B-9 would become 119 + 12 = 131, above the
    // highest MIDI key 127, so it is dropped and counted. A note without an instrument is dropped
    // when the only instrument transposes by 1 but stays at 48 when it transposes by 0, as the key
    // is then certain. An amount of 1e300 is ignored without a finding. Two transpositions on a
    // plugin instrument, or a phrase that the note may trigger, drop the note and count it.
    const Case cases[] = {
        { renoiseLine (0, { { "C-4", "00" } }), transposing ("12"), "60 ", "" },
        { renoiseLine (0, { { "C-4", "00" } }),
          instrument ("<GlobalProperties><Transpose>2</Transpose></GlobalProperties><PluginGenerator><PluginDevice/>"
                      "<Transpose>1</Transpose></PluginGenerator>"),
          "", "renoise_transposition_unklar=1 " },
        { renoiseLine (0, { { "B-9", "00" } }), transposing ("12"), "", "renoise_tonhoehe_ausserhalb=1 " },
        { renoiseLine (0, { { "C-4" } }), transposing ("1"), "", "renoise_instrument_unbekannt=1 " },
        { renoiseLine (0, { { "C-4" } }), transposing ("0"), "48 ", "" },
        { renoiseLine (0, { { "C-4", "00" } }), transposing ("1e300"), "48 ", "" },
        { renoiseLine (0, { { "C-4", "00" } }),
          instrument ("<PhraseGenerator><PlaybackMode>Selective</PlaybackMode><Phrases><Phrase><Lines><Line/></Lines>"
                      "</Phrase></Phrases></PhraseGenerator>"),
          "", "renoise_phrasen_ausloeser=1 " },
        // The instrument given on one line holds for the column's later notes.
        { renoiseLine (0, { { "C-4", "01" }, { "C-4" } }) + renoiseLine (4, { { "E-4" } }),
          transposing ("0") + transposing ("12"), "60 64 ", "renoise_instrument_unbekannt=1 " },
    };
    for (const auto& c : cases)
    {
        RenoiseFindingCounts findings;
        const auto xml = notesOf (c.lines, findings, "<Instruments>" + c.instruments + "</Instruments>");
        std::string keys;
        // The key is cut out from after "key=", which is 4 characters, up to the next comma. This
        // needs another attribute after the key, and notesOf gives one, since renoiseSourceColumn
        // follows there. The search goes on one character further so that the same match is not
        // found again.
        for (std::size_t at = xml.find ("key="); at != std::string::npos; at = xml.find ("key=", at + 1))
            keys += xml.substr (at + 4, xml.find (',', at) - at - 4) + " ";
        EXPECT_EQ (keys, c.keys) << c.lines;
        // The findings are compared whole, not searched, so a case also fails when a dropped note
        // is counted twice or a kept note is counted at all.
        EXPECT_EQ (countsText (findings), c.findings) << c.lines;
    }
}

/** Two 16-line patterns at 4 lines per beat in the sequence 0, 1; track 0 gets the lines. */
RenoiseConversion twoEntries (const std::string& first, const std::string& second,
                              const std::vector<std::string>& mutedInSecond = {}, const std::string& global = "")
{
    // Each pattern lasts 4 beats, so the second entry starts at beat 4 and the song ends at beat
    // 8. The muted list holds track numbers as text and applies to the second entry only. The
    // global text is added to the song's global settings and is empty unless a case needs ticks
    // per line.
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4", global) + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (first) }),
                                 renoisePattern ("16", { renoisePatternTrack (second) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", mutedInSecond } }));
    return convertRenoiseSong (renoiseSong (xml));
}

TEST (RenoiseArrangement, NotesGoOnAcrossEntriesUntilTheirColumnStops)
{
    struct Case
    {
        std::string second;
        std::vector<std::string> muted;
        std::string lanes;
    };
    const Case cases[] = {
        { "", {}, "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=8,name=0){Notes(){"
                  "Note(time=3,duration=5,key=48,vel=1)}}}}" },
        { renoiseLine (2, { { "OFF" } }), {},
          "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=8,name=0){Notes(){"
          "Note(time=3,duration=1.5,key=48,vel=1)}}}}" },
        { renoiseLine (2, { { "OFF", "..", "", "40" } }), {},
          "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=8,name=0){Notes(){"
          "Note(time=3,duration=1.5625,key=48,vel=1)}}}}" },
        { renoiseLine (2, { { "---" } }), {},
          "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=8,name=0){Notes(){"
          "Note(time=3,duration=5,key=48,vel=1)}}}}" },
        { "", { "0" },
          "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=4,name=0){Notes(){"
          "Note(time=3,duration=1,key=48,vel=1)}}Clip(time=4,duration=4,name=1,enable=false){Notes()}}}" },
    };
    for (const auto& c : cases)
    {
        const auto conversion = twoEntries (renoiseLine (12, { { "C-4" } }), c.second, c.muted);
        ASSERT_TRUE (conversion.document.has_value());
        EXPECT_EQ (elementTextOf (*conversion.document, "Lanes"), c.lanes) << c.second;
        // Both sides are truth values: the finding for a cut note has to be there when the case
        // mutes a track and has to be absent otherwise, so the unmuted cases check that nothing is
        // reported.
        EXPECT_EQ (findingsText (conversion.findings).find ("renoise_stumm_gekappt=1") != std::string::npos,
                   ! c.muted.empty());
    }

    // A "0Q" delay on the stopping line counts in the song's ticks per line.
    const auto delayed = twoEntries (renoiseLine (12, { { "C-4" } }), renoiseLine (2, { { "OFF" } }, { { "0Q", "06" } }), {},
                                     "<TicksPerLine>12</TicksPerLine>");
    ASSERT_TRUE (delayed.document.has_value());
    // The OFF is at beat 4.5, and 6 of 12 ticks move it by half a line, 0.125 beats, to 4.625.
    // From beat 3 that is 1.625. The ticks per line come from the song's global settings here, not
    // from a command.
    EXPECT_EQ (elementTextOf (*delayed.document, "Lanes"),
               "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=8,name=0){Notes(){"
               "Note(time=3,duration=1.625,key=48,vel=1)}}}}");
}

TEST (RenoiseArrangement, ClipsAreNamedAfterTheSectionElseThePatternsNameElseItsNumber)
{
    // Muted entries keep their clips apart, so every entry's name shows.
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4") + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                + renoisePool ({ renoisePattern ("4", { renoisePatternTrack ("") }, "Intro"),
                                 renoisePattern ("4", { renoisePatternTrack ("") }) })
                + renoiseSequence ({ { "0", "Verse", {} }, { "0", "", { "0" } }, { "1", "", { "0" } } }));
    const auto conversion = convertRenoiseSong (renoiseSong (xml));
    ASSERT_TRUE (conversion.document.has_value());
    // Each 4-line pattern lasts 1 beat. The first entry plays pattern 0, named "Intro", but its
    // section "Verse" wins. The second plays the same pattern with no section of its own: the
    // section before it is not carried on, so the pattern's name shows. Pattern 1 has neither, so
    // its number "1" is the name.
    EXPECT_EQ (elementTextOf (*conversion.document, "Lanes"),
               "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=1,name=Verse){Notes()}"
               "Clip(time=1,duration=1,name=Intro,enable=false){Notes()}"
               "Clip(time=2,duration=1,name=1,enable=false){Notes()}}}");
}

TEST (RenoiseArrangement, ABreakToTheNextEntrysFirstLineEndsTheEntryAfterItsLine)
{
    // Pattern 0 breaks on line 7: its 8 lines last 2 beats, and the D-4 on
    // line 12 never plays; the C-4 goes on into pattern 1 up to its OFF. The
    // scene of pattern 0 ends on that D-4 in every case.
    struct Case
    {
        int version;
        std::string command;
        std::string value;
        std::string after;
        std::string lanes;
        std::string findings;
    };
    const std::string played = "Arrangement(){Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=6,name=0){"
                               "Notes(){Note(time=1,duration=1.5,key=48,vel=1)}}}}}";
    const Case cases[] = {
        { 54, "ZB", "00", "", played, "renoise_szene_notenende=1 " },
        { 37, "FB", "00", "", played, "renoise_szene_notenende=1 " },
        // A break to line 4 skips the OFF on line 2: the C-4 lasts to the song's end.
        { 54, "ZB", "04", "",
          "Arrangement(){Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=5,name=0){"
          "Notes(){Note(time=1,duration=4,key=48,vel=1)}}}}}",
          "renoise_szene_notenende=1 " },
        { 54, "ZB", "02", "",
          "Arrangement(){Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=5.5,name=0){"
          "Notes(){Note(time=1,duration=1,key=48,vel=1)}}}}}",
          "renoise_szene_notenende=1 " },
        // A break past the next pattern's lines, or a new LPB after the break
        // (on a line that never plays) leave the layout unknown.
        { 54, "ZB", "10", "", "missing", "renoise_sprungbefehl=1 renoise_szene_notenende=1 " },
        { 54, "ZB", "00", renoiseLine (10, {}, { { "ZL", "08" } }), "missing",
          "renoise_lpb_start_unbelegt=1 renoise_lpb_wechselt=1 renoise_sprungbefehl=1 renoise_szene_notenende=1 " },
    };
    for (const auto& c : cases)
    {
        // The break stands in the master track while the notes are in track A, so the cases also
        // show that a break in one track shortens the pattern for the others. Pattern 1 has lines
        // for the first track only.
        const auto xml = renoiseSongXml (
            c.version,
            renoiseGlobal ("4")
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (4, { { "C-4" } })
                                                                              + renoiseLine (12, { { "D-4" } })),
                                                         renoisePatternTrack (renoiseLine (7, {}, { { c.command, c.value } })
                                                                                  + c.after,
                                                                              std::nullopt, "PatternMasterTrack") }),
                                 renoisePattern ("16", { renoisePatternTrack (renoiseLine (2, { { "OFF" } })) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", {} } }));
        const auto conversion = convertRenoiseSong (renoiseSong (xml));
        ASSERT_TRUE (conversion.document.has_value());
        EXPECT_EQ (elementTextOf (*conversion.document, "Arrangement"), c.lanes) << c.command << c.value;
        // The text is compared whole, so a layout that is given up has to name its cause, and a
        // layout that is worked out must not report the break. The scene's finding stays in both
        // cases, as the scene is not shortened by the break.
        EXPECT_EQ (findingsText (conversion.findings), c.findings) << c.command << c.value;
    }
}

TEST (RenoiseArrangement, ABreakToALaterLineStartsTheNextEntryThere)
{
    // Pattern 0 (8 lines, 2 beats) breaks to line 8 of pattern 1, which has an
    // E-4 on line 10. Pattern 1 plays from line 8: what lies before never
    // plays, its notes count from there, and it lasts the 8 lines left.
    struct Case
    {
        // The notes are put before the E-4 in pattern 1, and the master text fills the master
        // track of the same pattern. An empty tempo means that the case does not check the tempo.
        std::string notes;
        std::string master;
        std::string lanes;
        std::string tempo;
        /** A second break on line 7 of pattern 0, in the note track. */
        std::string alsoBreakTo;
    };
    const std::string played = "Clip(time=0,duration=4,name=0){Notes(){Note(time=0,duration=2.5,key=48,vel=1)"
                               "Note(time=2.5,duration=1.5,key=52,vel=1)}}";
    const Case cases[] = {
        { renoiseLine (2, { { "D-4" } }), "", played, "" },
        { renoiseLine (4, { { "OFF" } }), "", played, "" },
        // A tempo command on a skipped line sets nothing; one on line 8 sets its tempo at 2 beats.
        { "", renoiseLine (4, {}, { { "ZT", "A0" } }) + renoiseLine (8, {}, { { "ZT", "90" } }), played,
          "RealPoint(time=0,value=120,interpolation=hold)RealPoint(time=2,value=144,interpolation=hold)" },
        // A new LPB on a skipped line, or a break there, leave the layout unknown.
        { "", renoiseLine (4, {}, { { "ZL", "08" } }), "missing", "" },
        { "", renoiseLine (4, {}, { { "ZB", "00" } }), "missing", "" },
        // Two breaks on one line agree, or the line to go on at is unknown.
        { "", "", played, "", "08" },
        { "", "", "missing", "", "03" },
    };
    for (const auto& c : cases)
    {
        const auto xml = renoiseSongXml (
            54, renoiseGlobal ("4")
                    + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                    + renoisePool ({ renoisePattern ("8", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })
                                                                                 + (c.alsoBreakTo.empty()
                                                                                        ? ""
                                                                                        : renoiseLine (7, {}, { { "ZB", c.alsoBreakTo } }))),
                                                            renoisePatternTrack (renoiseLine (7, {}, { { "ZB", "08" } }),
                                                                                 std::nullopt, "PatternMasterTrack") }),
                                     renoisePattern ("16", { renoisePatternTrack (c.notes + renoiseLine (10, { { "E-4" } })),
                                                             renoisePatternTrack (c.master, std::nullopt,
                                                                                  "PatternMasterTrack") }) })
                    + renoiseSequence ({ { "0", "", {} }, { "1", "", {} } }));
        const auto conversion = convertRenoiseSong (renoiseSong (xml));
        ASSERT_TRUE (conversion.document.has_value());
        // For an expected "missing" the check is on the Arrangement element as a whole; otherwise
        // the case's text is only the clip, and the lanes and track around it are added here.
        if (c.lanes == "missing")
            EXPECT_EQ (elementTextOf (*conversion.document, "Arrangement"), "missing") << c.master;
        else
            EXPECT_EQ (elementTextOf (*conversion.document, "Lanes"),
                       "Lanes(){Clips(track=renoise_track_0){" + c.lanes + "}}")
                << c.notes << c.master;
        if (! c.tempo.empty())
        {
            EXPECT_EQ (elementTextOf (*conversion.document, "TempoAutomation"),
                       "TempoAutomation(unit=bpm,timeUnit=beats){" + c.tempo + "}");
        }
    }

    // A note on a skipped line leaves nothing sounding for a mute to cut.
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4")
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                + renoisePool ({ renoisePattern ("8", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })
                                                                             + renoiseLine (4, { { "OFF" } })),
                                                        renoisePatternTrack (renoiseLine (7, {}, { { "ZB", "08" } }),
                                                                             std::nullopt, "PatternMasterTrack") }),
                                 renoisePattern ("16", { renoisePatternTrack (renoiseLine (2, { { "D-4" } })) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", {} }, { "1", "", { "0" } } }));
    const auto muted = convertRenoiseSong (renoiseSong (xml));
    ASSERT_TRUE (muted.document.has_value());
    EXPECT_EQ (findingsText (muted.findings).find ("renoise_stumm_gekappt"), std::string::npos)
        << findingsText (muted.findings);
    EXPECT_EQ (elementTextOf (*muted.document, "Lanes"),
               "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=4,name=0){Notes(){"
               "Note(time=0,duration=1,key=48,vel=1)}}Clip(time=4,duration=4,name=1,enable=false){Notes(){"
               "Note(time=0.5,duration=3.5,key=50,vel=1)}}}}");
}

TEST (RenoiseArrangement, APatternDelayLengthensItsLineByThePausedLines)
{
    // Pattern 0 pauses for two lines after line 2 (half a beat at 4 lines per
    // beat): the C-4 on line 4 sounds half a beat later, the note from line 0
    // lasts up to it, and the second entry starts half a beat later too.
    struct Case
    {
        // The lanes text is the clip alone, or "missing" when no arrangement is expected. The
        // findings leave out the one about the scene's last note, since every case has it and the
        // check adds it.
        int version;
        std::string command;
        std::string value;
        std::string lanes;
        std::string findings;
    };
    const std::string paused = "Clip(time=0,duration=8.5,name=0){Notes(){Note(time=0,duration=1.5,key=48,vel=1)"
                               "Note(time=1.5,duration=3,key=50,vel=1)Note(time=4.5,duration=0.5,key=52,vel=1)}}";
    // Without the pause, the first note lasts 1 beat and the clip 8. The second note lasts 3 beats
    // in both layouts, because the pause comes before it and moves its start and its end alike.
    const std::string plain = "Clip(time=0,duration=8,name=0){Notes(){Note(time=0,duration=1,key=48,vel=1)"
                              "Note(time=1,duration=3,key=50,vel=1)Note(time=4,duration=0.5,key=52,vel=1)}}";
    // A delay of "00" is read and pauses for no line, which gives the plain layout. A delay whose
    // value is ".." has no known length, so nothing after it could be placed, and the arrangement
    // is left out with a finding.
    const Case cases[] = {
        { 54, "ZD", "02", paused, "" },
        { 37, "FD", "02", paused, "" },
        { 54, "ZD", "00", plain, "" },
        // Only old songs write the delay as FD.
        { 54, "FD", "02", plain, "" },
        { 54, "ZD", "..", "missing", "renoise_sprungbefehl=1 " },
    };
    for (const auto& c : cases)
    {
        const auto xml = renoiseSongXml (
            c.version,
            renoiseGlobal ("4")
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })
                                                                              + renoiseLine (4, { { "D-4" } })),
                                                         renoisePatternTrack (renoiseLine (2, {}, { { c.command, c.value } }),
                                                                              std::nullopt, "PatternMasterTrack") }),
                                 renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "E-4" } })
                                                                              + renoiseLine (2, { { "OFF" } })) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", {} } }));
        const auto conversion = convertRenoiseSong (renoiseSong (xml));
        ASSERT_TRUE (conversion.document.has_value());
        // The expected text is wrapped in the Arrangement, lanes and track here, except for
        // "missing", which has to be compared as it stands.
        EXPECT_EQ (elementTextOf (*conversion.document, "Arrangement"),
                   c.lanes == "missing" ? c.lanes : "Arrangement(){Lanes(){Clips(track=renoise_track_0){" + c.lanes + "}}}")
            << c.command << c.value;
        // The scene of pattern 0 ends on its last note.
        EXPECT_EQ (findingsText (conversion.findings), c.findings + "renoise_szene_notenende=1 ") << c.command << c.value;
    }
}

TEST (RenoiseArrangement, AMutedGroupMutesTheTracksInside)
{
    // Track A has nesting level 1 and stands before the group G at level 0, so G, track number 1,
    // holds it. The second entry mutes number 1 only and does not name track A, whose number is 0.
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4")
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A", 1), renoiseTrack ("SequencerGroupTrack", "G", 0) })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (12, { { "C-4" } })),
                                                         renoisePatternTrack ("", std::nullopt, "PatternGroupTrack") }) })
                + renoiseSequence ({ { "0", "", {} }, { "0", "", { "1" } } }));
    const auto conversion = convertRenoiseSong (renoiseSong (xml));
    ASSERT_TRUE (conversion.document.has_value());
    EXPECT_EQ (elementTextOf (*conversion.document, "Lanes"),
               "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=4,name=0){Notes(){"
               "Note(time=3,duration=1,key=48,vel=1)}}Clip(time=4,duration=4,name=0,enable=false){Notes(){"
               "Note(time=3,duration=1,key=48,vel=1)}}}}");
    // The cut is reported although the entry names just the group, so the muted group has to be
    // widened to its tracks before the notes are cut.
    EXPECT_NE (findingsText (conversion.findings).find ("renoise_stumm_gekappt=1"), std::string::npos);
}

TEST (RenoiseArrangement, OnlyClipsThatTouchAreMerged)
{
    // Pattern 1's track is an alias of an alias: the middle entry gives track 0
    // no clip, and the clips before and after it keep apart.
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4") + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })) }),
                                 renoisePattern ("16", { renoisePatternTrack ("", 2.0) }),
                                 renoisePattern ("16", { renoisePatternTrack ("", 0.0) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", {} }, { "0", "", {} } }));
    const auto conversion = convertRenoiseSong (renoiseSong (xml));
    ASSERT_TRUE (conversion.document.has_value());
    // The clip for beats 4 to 8 is absent, but time goes on: the first C-4 lasts 8 beats, past the
    // end of its own 4-beat clip, until the C-4 of the third entry stops it. Both clips are called
    // "0" and both are enabled, so the gap alone keeps them from being merged.
    EXPECT_EQ (elementTextOf (*conversion.document, "Lanes"),
               "Lanes(){Clips(track=renoise_track_0){Clip(time=0,duration=4,name=0){Notes(){"
               "Note(time=0,duration=8,key=48,vel=1)}}Clip(time=8,duration=4,name=0){Notes(){"
               "Note(time=0,duration=4,key=48,vel=1)}}}}");
    EXPECT_NE (findingsText (conversion.findings).find ("renoise_alias_kette=2"), std::string::npos)
        << findingsText (conversion.findings);

    std::vector<XmlNode> clips;
    // The clips cover 0 to 4, 4 to 8 and 9 to 13: the first two touch, and a gap of one beat
    // precedes the third. The children are put in with push_back because a vector made from an
    // initializer list copies its elements, while push_back of a temporary can move it.
    for (const auto* time : { "0", "4", "9" })
        clips.push_back (makeXmlNode ("Clip", { { "time", time }, { "duration", "4" } },
                                      [] { std::vector<XmlNode> notes; notes.push_back (makeXmlNode ("Notes", {}, {})); return notes; }()));
    mergeAdjacentClips (clips);
    // The size has to be right before clips[0] is read. The merge works on the vector in place, so
    // two clips are left, and the first has the durations added up, 4 + 4 = 8.
    ASSERT_EQ (clips.size(), 2u);
    EXPECT_EQ (*findAttribute (clips[0], "duration"), "8");
}

TEST (RenoiseTracks, GroupsHoldTheTracksBeforeThemByNestingLevel)
{
    // A group stands after the tracks it holds and one level above them. By position, the list is
    // A 0, B 1, G1 2, C 3, G0 4, D 5, H1 6, H3 7 and H0 8.
    const auto tracks = renoiseTracks ({
        renoiseTrack ("SequencerTrack", "A", 2), renoiseTrack ("SequencerTrack", "B", 2),
        renoiseTrack ("SequencerGroupTrack", "G1", 1), renoiseTrack ("SequencerTrack", "C", 1),
        renoiseTrack ("SequencerGroupTrack", "G0", 0), renoiseTrack ("SequencerTrack", "D", 1),
        renoiseTrack ("SequencerGroupTrack", "H1", 1), renoiseTrack ("SequencerGroupTrack", "H3", 3),
        renoiseTrack ("SequencerGroupTrack", "H0", 0),
    });
    const auto song = renoiseSong (renoiseSongXml (54, tracks));
    const auto elements = trackElements (song.root);
    const RenoiseTrackTree tree (elements);
    // Each row lists a track's groups from the inside out, so A is in G1 (2) and then in G0 (4). D
    // after G0 belongs to H0 (8), the next group at level 0. H3 claims level 3, but only H0 at
    // level 0 comes after it, and it is expected to have no group at all.
    const std::vector<std::vector<std::size_t>> expected { { 2, 4 }, { 2, 4 }, { 4 }, { 4 }, {}, { 8 }, { 8 }, {}, {} };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (tree.parentGroups (i), expected[i]) << i;

    std::vector<RenoiseSequenceEntry> entries (1);
    // Only G0 is muted, and the widened set has everything inside it, including the inner group
    // G1, along with G0 itself. D and the H groups are outside and must not be added.
    entries[0].mutedTracks = { 4 };
    widenMutedTracks (entries, elements, tree);
    EXPECT_EQ (entries[0].mutedTracks, (std::set<std::int32_t> { 0, 1, 2, 3, 4 }));
}

TEST (RenoiseTracks, NestingDeeperThan32GroupsIsFlattened)
{
    std::vector<std::string> tracks { renoiseTrack ("SequencerTrack", "Deep", 40) };
    // The levels count down from 39 to 0 so that every group follows what it holds and the
    // outermost comes last, as the track tree needs it.
    for (int level = 39; level >= 0; --level)
        tracks.push_back (renoiseTrack ("SequencerGroupTrack", "G" + std::to_string (level), level));
    const auto song = renoiseSong (renoiseSongXml (54, renoiseGlobal ("4") + renoiseTracks (tracks)));
    const RenoiseTrackTree tree (trackElements (song.root));
    EXPECT_EQ (tree.parentGroups (0).size(), maxRenoiseGroupDepth);
    // Deep would have 40 groups above it, G39 would have 39, and so on down to G33 with 33. These
    // 8 are over the limit of 32; G32 with exactly 32 groups still fits.
    EXPECT_EQ (tree.flattenedTracks(), 8);

    const auto conversion = convertRenoiseSong (song);
    ASSERT_TRUE (conversion.document.has_value());
    EXPECT_NE (findingsText (conversion.findings).find ("renoise_gruppen_flach=8"), std::string::npos);
    std::size_t depth = 0;
    // The walk follows the first Track child from level to level and counts the Structure element
    // too. At the limit this gives 1 for Structure, 32 for the groups and 1 for the innermost
    // track, which is the limit plus 2.
    for (const auto* node = findChild (*conversion.document, "Structure"); node != nullptr; node = findChild (*node, "Track"))
        ++depth;
    EXPECT_EQ (depth, maxRenoiseGroupDepth + 2);
}

TEST (RenoiseTracks, OffAndMutedStatesMuteTheTrackAndTheTracksInItsGroup)
{
    // The state is matched with its exact case: "Mute" and "Muted" both mute, while "muted" in
    // lower case leaves the track on.
    const std::pair<std::string, bool> states[] = {
        { "Active", false }, { "Off", true }, { "Muted", true }, { "Mute", true }, { "muted", false },
    };
    for (const auto& [state, muted] : states)
    {
        const auto stateOf = "<State>" + state + "</State>";
        // A stands outside the group and has the state itself. B has no state of its own and can
        // be muted only through G, which has the same state as A.
        const auto xml = renoiseSongXml (
            54, renoiseTracks ({ renoiseTrack ("SequencerTrack", "A", 0, stateOf), renoiseTrack ("SequencerTrack", "B", 1),
                                 renoiseTrack ("SequencerGroupTrack", "G", 0, stateOf) }));
        const auto conversion = convertRenoiseSong (renoiseSong (xml));
        ASSERT_TRUE (conversion.document.has_value());
        const std::string channel = muted ? "Channel(){Mute(value=true)}" : "";
        // A track without a channel shows no braces at all, so they belong to the optional text
        // for A and B. The group has its braces in every case, because B is inside it.
        const std::string mute = muted ? "{" + channel + "}" : "";
        EXPECT_EQ (elementTextOf (*conversion.document, "Structure"),
                   "Structure(){Track(id=renoise_track_0,name=A,contentType=notes)" + mute
                       + "Track(id=renoise_group_2,name=G,contentType=tracks){" + channel
                       + "Track(id=renoise_track_1,name=B,contentType=notes)" + mute + "}}")
            << state;
    }
}

TEST (RenoiseTracks, TrackColoursAreTakenOverAsRgb)
{
    // A colour has to be exactly three decimal parts from 0 to 255 with nothing else around them.
    // Each part becomes two hex digits, so 7 turns into "07" and "7,80,160" into "#0750a0". Text
    // with too few or too many parts, a space, an empty part or a hex form gives no colour rather
    // than a repaired one.
    const std::pair<const char*, std::optional<std::string>> colours[] = {
        { "255,114,0", "#ff7200" }, { "0,0,0", "#000000" }, { "7,80,160", "#0750a0" }, { "256,0,0", std::nullopt },
        { "1,2", std::nullopt }, { "1,2,3,4", std::nullopt }, { " 1,2,3", std::nullopt }, { "1,,3", std::nullopt },
        { "", std::nullopt }, { "0xff0000", std::nullopt },
    };
    for (const auto& [text, colour] : colours)
    {
        // The colour reader needs nothing but the track element, so a bare one without a song is
        // parsed for each text.
        const auto loaded = parseXmlText (std::string ("<SequencerTrack><Color>") + text + "</Color></SequencerTrack>");
        ASSERT_TRUE (loaded.root.has_value());
        EXPECT_EQ (trackColour (*loaded.root), colour) << text;
    }

    const auto xml = renoiseSongXml (
        54, renoiseTracks ({ renoiseTrack ("SequencerTrack", "A", 1, "<Color>255,114,0</Color>"),
                             renoiseTrack ("SequencerGroupTrack", "G", 0, "<Color>0,0,255</Color>") }));
    const auto conversion = convertRenoiseSong (renoiseSong (xml));
    ASSERT_TRUE (conversion.document.has_value());
    // The group follows its track in the song but encloses it in the result, and each keeps its
    // own colour. The ids keep the song's positions, 1 for the group and 0 for the track.
    EXPECT_EQ (elementTextOf (*conversion.document, "Structure"),
               "Structure(){Track(id=renoise_group_1,name=G,contentType=tracks,color=#0000ff){"
               "Track(id=renoise_track_0,name=A,contentType=notes,color=#ff7200)}}");
}

TEST (RenoiseTracks, MixerValuesTakeTheOneThatDiffersFromNeutral)
{
    struct Case
    {
        std::string device;
        std::string values;
        std::string channel;
    };
    const auto param = [] (const char* name, const char* value)
    { return std::string ("<") + name + "><Value>" + value + "</Value></" + name + ">"; };
    // Neutral is 1 for a volume and 0.5 for a panning. If only one of the two values differs, that
    // one is taken: 0.5 with 1 gives 0.5, and 1 with 0.7 gives 0.7. If both differ, neither is
    // written. A volume of 1.5 is left out as well, although it alone differs. The same values in
    // an AudioPluginDevice give nothing, as that is not the mixer device.
    const Case cases[] = {
        { "SequencerTrackDevice", param ("Volume", "0.5") + param ("PostVolume", "1"),
          "Channel(){Volume(unit=linear,value=0.5)}" },
        { "SequencerTrackDevice", param ("Volume", "1") + param ("PostVolume", "0.7"),
          "Channel(){Volume(unit=linear,value=0.7)}" },
        { "TrackMixerDevice", param ("Volume", "0.5") + param ("PostVolume", "0.7"), "" },
        { "TrackMixerDevice", param ("Volume", "1.5") + param ("PostVolume", "1"), "" },
        { "TrackMixerDevice", param ("Panning", "0.25") + param ("PostPanning", "0.5"),
          "Channel(){Pan(unit=normalized,value=0.25)}" },
        { "AudioPluginDevice", param ("Volume", "0.5") + param ("PostVolume", "1"), "" },
    };
    for (const auto& c : cases)
    {
        const auto xml = "<SequencerTrack><FilterDevices><Devices><" + c.device + ">" + c.values + "</" + c.device
                         + "></Devices></FilterDevices></SequencerTrack>";
        const auto loaded = parseXmlText (xml);
        ASSERT_TRUE (loaded.root.has_value());
        const auto channel = renoiseTrackChannel (*loaded.root, false, "");
        // The result can be empty, so that is checked before front() is called, which is undefined
        // on an empty container. A missing channel is compared as the empty string.
        EXPECT_EQ (channel.empty() ? std::string() : elementText (channel.front()), c.channel) << c.values;
    }
}

TEST (RenoiseDevices, PluginsOfInstrumentsAndTracksBecomeDevices)
{
    const auto plugin = [] (const std::string& inner) { return "<AudioPluginDevice>" + inner + "</AudioPluginDevice>"; };
    // The song has six plugins, and four are expected as devices. The one with a type but no name
    // or identifier gives none, and neither does "Old", which states no plugin type. The plugin of
    // track B sits inside a DooferDevice and not directly in the track's chain.
    const auto xml = renoiseSongXml (
        54, renoiseTracks ({ renoiseTrack ("SequencerTrack", "A", 0,
                                           "<FilterDevices><Devices><SequencerTrackDevice/><DelayDevice/>"
                                               + plugin ("<PluginType>VST3</PluginType><PluginIdentifier>ABCD</PluginIdentifier>"
                                                         "<PluginDisplayName><Value>VST3: Maker: Synth</Value></PluginDisplayName>"
                                                         "<IsActive><Value>1.0</Value></IsActive>")
                                               + "</Devices></FilterDevices>"),
                             renoiseTrack ("SequencerTrack", "B", 0,
                                           "<FilterDevices><Devices><DooferDevice><DeviceChain><Devices>"
                                               + plugin ("<PluginType>AU</PluginType><PluginIdentifier>aufx:x:y</PluginIdentifier>"
                                                         "<PluginDisplayName>Just a name</PluginDisplayName>"
                                                         "<IsActive>0.5</IsActive>")
                                               + "</Devices></DeviceChain></DooferDevice></Devices></FilterDevices>"),
                             renoiseTrack ("SequencerMasterTrack", "Master", 0,
                                           "<FilterDevices><Devices>" + plugin ("<PluginType>VST</PluginType>"
                                                                                  "<PluginIdentifier>1</PluginIdentifier>"
                                                                                  "<PluginDisplayName>AU: Verb</PluginDisplayName>")
                                               + plugin ("<PluginType>VST</PluginType>") + "</Devices></FilterDevices>") })
                 + "<Instruments><Instrument><PluginGenerator><PluginDevice><PluginType>VST</PluginType>"
                   "<PluginDisplayName>Keys</PluginDisplayName></PluginDevice></PluginGenerator></Instrument>"
                   "<Instrument><PluginProperties><PluginDevice><PluginDisplayName>Old</PluginDisplayName>"
                   "</PluginDevice></PluginProperties></Instrument></Instruments>");
    const auto song = renoiseSong (xml);
    std::vector<const XmlNode*> elements;
    // The second argument lists, for each instrument in order, the ids of its tracks: the first
    // instrument has renoise_track_1 and the second has none. The last argument is filled with one
    // XML element for each device returned.
    const auto devices = renoiseDevices (song, { { "renoise_track_1" }, {} }, elements);
    ASSERT_EQ (devices.size(), 4u);
    ASSERT_EQ (elements.size(), 4u);
    // The instrument's plugin comes first although the instruments stand after the tracks in the
    // song. It gets its track from the list passed in, not from its place in the XML.
    EXPECT_EQ (devices[0].name, "Keys");
    EXPECT_EQ (devices[0].track, std::optional<std::string> ("renoise_track_1"));
    EXPECT_EQ (devices[0].role, std::optional<std::string> ("instrument"));
    // The id is the type in lower case, a colon and the plugin's identifier. The display name
    // "VST3: Maker: Synth" is split at its colons into format, vendor and name.
    EXPECT_EQ (devices[1].pluginId, "vst3:ABCD");
    EXPECT_EQ (devices[1].vendor, "Maker");
    EXPECT_EQ (devices[1].name, "Synth");
    // The slot is the position in the track's device chain counted from 0, including devices that
    // are not plugins: the track's own device is 0, the delay is 1 and this plugin is 2.
    EXPECT_EQ (devices[1].slot, std::optional<std::int32_t> (2));
    EXPECT_EQ (devices[1].enabled, std::optional<bool> (true));
    EXPECT_EQ (devices[2].track, std::optional<std::string> ("renoise_track_1"));
    // The identifier has colons of its own and is kept whole after the "au:" prefix, so the id
    // must not be split at its last colon.
    EXPECT_EQ (devices[2].pluginId, "au:aufx:x:y");
    // A plugin inside another device has no position of its own in the track's chain, so it has no
    // slot. Its IsActive of 0.5 is neither on nor off, and the state is left unset instead of
    // being rounded.
    EXPECT_FALSE (devices[2].slot.has_value());
    EXPECT_FALSE (devices[2].enabled.has_value());
    EXPECT_EQ (devices[3].channel, "Master");
    // The format follows the PluginType "VST" and not the "AU:" at the start of the display name,
    // which is only removed to give "Verb". The identifier "1" is not taken as an id here, so the
    // id stays empty.
    EXPECT_EQ (devices[3].format, "vst2");
    EXPECT_EQ (devices[3].pluginId, "");
    EXPECT_EQ (devices[3].name, "Verb");
}

TEST (RenoiseSamples, EntriesPairWithTheirSamplesAndKeyRanges)
{
    // The numbers are those of the instrument and the sample. The instrument's name in brackets
    // can be absent, but the sample number has to be followed by a space and a bracketed name, so
    // "Sample02.flac" is refused. A path without the instrument folder is refused too, while a
    // negative instrument number is read as it stands.
    const std::pair<const char*, std::optional<std::pair<std::int32_t, std::int32_t>>> names[] = {
        { "SampleData/Instrument05 (Bass)/Sample02 (Low).flac", std::make_pair (5, 2) },
        { "SampleData/Instrument05/Sample02 (x).wav", std::make_pair (5, 2) },
        { "SampleData/Instrument05/Sample02.flac", std::nullopt },
        { "SampleData/Sample02 (x).wav", std::nullopt },
        { "SampleData/Instrument-1/Sample0 (x).wav", std::make_pair (-1, 0) },
    };
    for (const auto& [name, numbers] : names)
        EXPECT_EQ (sampleEntryNumbers (name), numbers) << name;

    const auto sample = [] (const std::string& name, const std::string& extra)
    { return "<Sample><Name>" + name + "</Name>" + extra + "</Sample>"; };
    // An empty end leaves out the NoteEnd element, which gives a mapping with just a lower key.
    const auto mapping = [] (const std::string& start, const std::string& end)
    { return "<Mapping><NoteStart>" + start + "</NoteStart>" + (end.empty() ? "" : "<NoteEnd>" + end + "</NoteEnd>") + "</Mapping>"; };
    // The position in this list is the number in the file names below: C4 is 0, Missing 1, the
    // nameless one 2, Alias 3, Half 4, High 5 and Backwards 6.
    const auto xml = renoiseSongXml (
        54, "<Instruments><Instrument><Name>Keys</Name><SampleGenerator><Samples>" + sample ("C4", mapping ("36", "47"))
                + sample ("Missing", "") + sample ("", "") + sample ("Alias", "<IsAlias>true</IsAlias>")
                + sample ("Half", mapping ("60", "")) + sample ("High", mapping ("100", "200"))
                + sample ("Backwards", mapping ("70", "60")) + "</Samples></SampleGenerator></Instrument></Instruments>");
    const auto song = renoiseSong (xml, { { "SampleData/Instrument00 (Keys)/Sample00 (C4).wav", "a" },
                                          { "SampleData/Instrument00 (Keys)/Sample00 (again).wav", "b" },
                                          { "SampleData/Instrument00 (Keys)/Sample04 (Half).wav", "c" },
                                          { "SampleData/Instrument00 (Keys)/Sample05 (High).wav", "d" },
                                          { "SampleData/Instrument00 (Keys)/Sample06 (Backwards).wav", "e" } });
    RenoiseFindingCounts findings;
    const auto records = renoiseSampleFiles (song, { { "renoise_track_0", "renoise_track_2" } }, findings);
    // Four samples have a file, and each gives one record for each of the instrument's two tracks,
    // so there are 8. The second file for sample 0 adds none; the record keeps the path of the
    // first.
    ASSERT_EQ (records.size(), 8u);
    EXPECT_EQ (records[0].path, "SampleData/Instrument00 (Keys)/Sample00 (C4).wav");
    EXPECT_EQ (records[0].external, std::optional<std::string> ("false"));
    EXPECT_EQ (records[0].track, std::optional<std::string> ("renoise_track_0"));
    EXPECT_EQ (records[1].track, std::optional<std::string> ("renoise_track_2"));
    EXPECT_EQ (records[0].part, "Keys");
    EXPECT_EQ (records[0].keyLow, std::optional<std::int32_t> (36));
    EXPECT_EQ (records[0].keyHigh, std::optional<std::int32_t> (47));
    // Records come in pairs for the two tracks, so index 2 is Half, 4 is High and 6 is Backwards.
    // Half has no upper key in the song, and none is made up for it.
    EXPECT_EQ (records[2].keyLow, std::optional<std::int32_t> (60));
    EXPECT_FALSE (records[2].keyHigh.has_value());
    // Keys the library cannot store are left out.
    EXPECT_EQ (records[4].keyLow, std::optional<std::int32_t> (100));
    // High runs from 100 to 200, and only the 200, above the highest MIDI key 127, is left out.
    EXPECT_FALSE (records[4].keyHigh.has_value());
    // Backwards runs from 70 down to 60. Each key would be valid alone, but as a range they make
    // no sense, so both are left out.
    EXPECT_FALSE (records[6].keyLow.has_value());
    EXPECT_FALSE (records[6].keyHigh.has_value());
    // Only "Missing", which has a name but no file, is counted. The sample without a name and the
    // alias have no file either, yet they are not reported.
    EXPECT_EQ (countsText (findings), "renoise_sample_ohne_daten=1 ");
}

TEST (RenoiseConversion, TempoPointsOnlyWhereCommandsAloneSetTheTempo)
{
    // This envelope belongs in the master track of a pattern. The case that has it also has a
    // valid tempo command, which shows that the automation alone is enough to hold back the tempo
    // points.
    const auto automation = std::string ("<Automations><Envelopes><Envelope><ParameterIndex>6</ParameterIndex>"
                                         "<DeviceIndex>0</DeviceIndex><Envelope><Points><Point>0,0.5</Point></Points>"
                                         "</Envelope></Envelope></Envelopes></Automations>");
    struct Case
    {
        int version;
        std::string command;
        std::string value;
        std::string masterExtra;
        std::string tempo;
        // The default lets the cases leave this member out; just the last one needs further lines
        // in the note track.
        std::string trackLines = "";
    };
    const Case cases[] = {
        { 54, "ZT", "8C", "",
          "TempoAutomation(unit=bpm,timeUnit=beats){RealPoint(time=0,value=120,interpolation=hold)"
          "RealPoint(time=1,value=140,interpolation=hold)}" },
        { 37, "F0", "8C", "",
          "TempoAutomation(unit=bpm,timeUnit=beats){RealPoint(time=0,value=120,interpolation=hold)"
          "RealPoint(time=1,value=140,interpolation=hold)}" },
        // The same tempo again is no change.
        { 54, "ZT", "78", "", "TempoAutomation(unit=bpm,timeUnit=beats){RealPoint(time=0,value=120,interpolation=hold)}" },
        // 16 is no tempo Renoise sets; automation of the tempo is not followed.
        { 54, "ZT", "10", "", "TempoAutomation()" },
        { 54, "ZT", "8C", automation, "TempoAutomation()" },
        { 38, "F0", "8C", "", "missing" },
        // A tempo command after the pattern's break never plays.
        { 54, "ZT", "8C", "", "TempoAutomation(unit=bpm,timeUnit=beats){RealPoint(time=0,value=120,interpolation=hold)}",
          renoiseLine (2, {}, { { "ZB", "00" } }) },
    };
    for (const auto& c : cases)
    {
        // The master's pattern track is written out by hand so that the automation can stand
        // beside its lines, inside the same element.
        const auto xml = renoiseSongXml (
            c.version,
            renoiseGlobal ("4")
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                + renoisePool ({ renoisePattern (
                    "16", { renoisePatternTrack (renoiseLine (0, { { "C-4" } }) + c.trackLines),
                            "<PatternMasterTrack><Lines>" + renoiseLine (4, {}, { { c.command, c.value } }) + "</Lines>"
                                + c.masterExtra + "</PatternMasterTrack>" }) })
                + renoiseSequence ({ { "0", "", {} } }));
        const auto conversion = convertRenoiseSong (renoiseSong (xml));
        ASSERT_TRUE (conversion.document.has_value());
        EXPECT_EQ (elementTextOf (*conversion.document, "TempoAutomation"), c.tempo) << c.command << c.value;
    }
}

TEST (RenoiseConversion, SongFactsGiveTheirFindingsAndTransport)
{
    struct Case
    {
        // The extra text replaces the usual sequence of one entry and is not added to it. The
        // findings are compared whole, so an empty text means that nothing may be reported.
        std::string global;
        std::string extra;
        int version;
        std::string transport;
        std::string findings;
    };
    // A time signature is written only when both numbers are usable: 1e10 and 0 are refused as
    // numerators and 3 as a denominator, and the Transport then has just the tempo, with no
    // finding for it. Version 13 and the active shuffle each add their own finding. In the last
    // case the sequence names patterns 5 and 6 in a song that has only pattern 0, so 2 entries are
    // invalid.
    const Case cases[] = {
        { "<SignatureNumerator>3</SignatureNumerator><SignatureDenominator>4</SignatureDenominator>", "", 54,
          "Transport(){Tempo(unit=bpm,value=120)TimeSignature(numerator=3,denominator=4)}", "" },
        { "<SignatureNumerator>1e10</SignatureNumerator><SignatureDenominator>4</SignatureDenominator>", "", 54,
          "Transport(){Tempo(unit=bpm,value=120)}", "" },
        { "<SignatureNumerator>0</SignatureNumerator><SignatureDenominator>4</SignatureDenominator>", "", 54,
          "Transport(){Tempo(unit=bpm,value=120)}", "" },
        { "<SignatureNumerator>7</SignatureNumerator><SignatureDenominator>3</SignatureDenominator>"
          "<ShuffleIsActive>true</ShuffleIsActive>",
          "", 13, "Transport(){Tempo(unit=bpm,value=120)}", "renoise_altes_zeitmodell=1 renoise_groove=1 " },
        { "", renoiseSequence ({ { "0", "", {} }, { "5", "", {} }, { "6", "", {} } }), 54,
          "Transport(){Tempo(unit=bpm,value=120)}", "renoise_sequenz_ungueltig=2 " },
    };
    for (const auto& c : cases)
    {
        const auto xml = renoiseSongXml (
            c.version, renoiseGlobal ("4", c.global) + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                           + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })
                                                                                         + renoiseLine (4, { { "OFF" } })) }) })
                           + (c.extra.empty() ? renoiseSequence ({ { "0", "", {} } }) : c.extra));
        const auto conversion = convertRenoiseSong (renoiseSong (xml));
        ASSERT_TRUE (conversion.document.has_value());
        EXPECT_EQ (elementTextOf (*conversion.document, "Transport"), c.transport) << c.global;
        EXPECT_EQ (findingsText (conversion.findings), c.findings) << c.global;
        // Only the case with the invalid sequence brings its own extra text, so that text tells
        // whether the arrangement has to be absent. The other cases, the old version 13 among
        // them, must still have one.
        EXPECT_EQ (elementTextOf (*conversion.document, "Arrangement") == "missing", ! c.extra.empty()) << c.global;
        // The scenes are expected in every case, so an arrangement that is left out does not take
        // them along.
        EXPECT_NE (elementTextOf (*conversion.document, "Scenes"), "missing") << c.global;
    }
}

} // namespace
} // namespace sarnik
