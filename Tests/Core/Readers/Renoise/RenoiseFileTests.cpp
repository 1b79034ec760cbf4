// The Renoise song container, the sequence and pattern-track lookups and the
// timing model: what a song file holds and how long its lines last.

#include "Core/Readers/Renoise/RenoiseElements.h"
#include "Core/Readers/Renoise/RenoiseFile.h"
#include "Core/Readers/Renoise/RenoiseTiming.h"

#include "RenoiseTestSongs.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test;

// A null list, as an entry with an invalid pattern index has, reads as an empty vector, so a check
// on its size fails as an ordinary expectation instead of dereferencing null.
std::vector<double> values (const RenoiseLineList& list)
{
    return list != nullptr ? *list : std::vector<double>();
}

TEST (RenoiseSongContainer, TheVersionMustBeAPlainInt32AndTheRootRenoiseSong)
{
    // Only an optional minus sign and digits pass. -2147483648 is the lowest int32 and is
    // accepted, while 2147483648 is one past the highest and is refused rather than wrapped; a
    // plus sign or a space on either side is refused too.
    const std::pair<std::string, bool> versions[] = {
        { "54", true }, { "-2147483648", true }, { "2147483648", false }, { "+5", false },
        { " 5", false }, { "5 ", false }, { "", false }, { "-", false },
    };
    for (const auto& [text, ok] : versions)
    {
        const auto xml = "<RenoiseSong doc_version=\"" + text + "\"/>";
        const auto archive = xrnsArchive (xml);
        const auto parsed = parseRenoiseSong (archive.data(), archive.size());
        EXPECT_EQ (parsed.song.has_value(), ok) << text;
        // The error text is empty exactly when a song is returned, so a caller may test either
        // one.
        EXPECT_EQ (parsed.error, ok ? "" : "not a Renoise song file") << text;
    }
    // Three different failures share one text: a wrong root element, bytes that are no zip, and an
    // entry named song.xml, which does not match because the lookup of Song.xml is case-sensitive.
    for (const auto& archive : { xrnsArchive ("<Other doc_version=\"54\"/>"), std::string ("not a zip"),
                                 ZipWriter().add ("song.xml", "<RenoiseSong doc_version=\"54\"/>").bytes() })
        EXPECT_EQ (parseRenoiseSong (archive.data(), archive.size()).error, "not a Renoise song file");
}

TEST (RenoiseSongContainer, EveryCopyOfADuplicateLineIsDroppedAndCounted)
{
    // Duplicates are found by the text of the line number. The two lines written as 3 clash, but
    // 03 differs from 3 as text and stays, so two of the four lines are dropped and two are left.
    const auto lines = renoiseLine (3, { { "C-4" } }) + renoiseLine (3, { { "D-4" } }, { { "ZL", "08" } })
                       + renoiseLine (4, { { "E-4" } }) + renoiseLine ("03", { { "F-4" } });
    const auto archive = xrnsArchive (oneTrackSong (lines, 68));
    const auto parsed = parseRenoiseSong (archive.data(), archive.size());
    ASSERT_TRUE (parsed.song.has_value());
    // The flag is set because one of the dropped copies carried a ZL command, so the timing lost
    // something and not only notes.
    EXPECT_TRUE (parsed.song->hasDuplicateTimingLines);
    ASSERT_EQ (parsed.findings.size(), 2u);
    EXPECT_EQ (parsed.findings[0].code, "renoise_zeile_doppelt");
    EXPECT_EQ (parsed.findings[0].detail, "2");
    EXPECT_EQ (parsed.findings[1].code, "renoise_neuere_fassung");
    EXPECT_EQ (parsed.findings[1].detail, "68");
    RenoisePatternCache cache (*parsed.song);
    EXPECT_EQ (cache.trackLines (0, 0).lines.size(), 2u);

    // F1 counts as a global command up to version 37 only.
    const auto f1 = renoiseLine (3, { { "C-4" } }, { { "F1", "04" } }) + renoiseLine (3, { { "D-4" } });
    // The same two copies clash under both versions. At 37 the F1 in the first one sets the lines
    // per beat, so dropping it touches the timing; at 38 it no longer does, and the flag stays
    // off.
    EXPECT_TRUE (renoiseSong (oneTrackSong (f1, 37)).hasDuplicateTimingLines);
    EXPECT_FALSE (renoiseSong (oneTrackSong (f1, 38)).hasDuplicateTimingLines);
}

TEST (RenoiseSongContainer, SampleEntriesAreThoseBelowSampleData)
{
    const auto archive = ZipWriter()
                             .add ("Song.xml", "<RenoiseSong doc_version=\"54\"/>")
                             .add ("SampleData/", "")
                             .add ("SampleData/Instrument00 (A)/Sample00 (B).wav", "x")
                             .add ("Other/file.wav", "y")
                             .bytes();
    const auto parsed = parseRenoiseSong (archive.data(), archive.size());
    ASSERT_TRUE (parsed.song.has_value());
    // The folder entry itself is kept along with the files below it; whoever uses this list has to
    // expect names that end in a slash.
    EXPECT_EQ (parsed.song->sampleEntries,
               (std::vector<std::string> { "SampleData/", "SampleData/Instrument00 (A)/Sample00 (B).wav" }));
}

TEST (RenoiseSequence, EntriesKeepSectionsAndMutesInRange)
{
    const auto song = renoiseSong (renoiseSongXml (
        54, "<PatternSequence><SequenceEntries>"
            "<SequenceEntry><Pattern>0</Pattern><IsSectionStart>True</IsSectionStart><MutedTracks>"
            "<MutedTrack>2</MutedTrack><MutedTrack>2</MutedTrack><MutedTrack>5.9</MutedTrack>"
            "<MutedTrack>1e300</MutedTrack><MutedTrack>-1e12</MutedTrack></MutedTracks></SequenceEntry>"
            "<SequenceEntry><Pattern>2.5</Pattern><IsSectionStart>true</IsSectionStart>"
            "<SectionName>Verse</SectionName></SequenceEntry>"
            "</SequenceEntries></PatternSequence>"));
    const auto entries = readPatternSequence (song);
    ASSERT_EQ (entries.size(), 2u);
    // The section flag is compared case-sensitively: True counts as false, and only the lower-case
    // true of the second entry starts a section.
    EXPECT_FALSE (entries[0].isSectionStart);
    // The repeated 2 collapses in the set and 5.9 is cut to 5. 1e300 and -1e12 do not fit an int32
    // and are left out, since converting them would be undefined.
    EXPECT_EQ (entries[0].mutedTracks, (std::set<std::int32_t> { 2, 5 }));
    // Unlike a muted track, a pattern index is not truncated: 2.5 becomes -1, and the entry stays
    // so that later entries keep their positions.
    EXPECT_EQ (entries[1].patternIndex, -1);
    EXPECT_TRUE (entries[1].isSectionStart);
    EXPECT_EQ (entries[1].sectionName, "Verse");

    // The older nested form: entries and the timing's indices stand side by side.
    const auto nested = renoiseSong (renoiseSongXml (
        10, "<PatternSequence><PatternSequence><Pattern>1</Pattern><Pattern>2.5</Pattern><Pattern>1e300</Pattern>"
            "<Pattern>0</Pattern></PatternSequence></PatternSequence>"));
    // In the nested form the unusable values 2.5 and 1e300 are skipped instead of kept as -1. Both
    // readers must skip the same ones, or index i would mean different entries to each.
    EXPECT_EQ (sequencePatternIndices (nested), (std::vector<std::int32_t> { 1, 0 }));
    EXPECT_EQ (readPatternSequence (nested).size(), 2u);
}

TEST (RenoisePatternTracks, AliasesAreFollowedOneStepFromVersion36)
{
    // The same patterns are built for both versions, so the version alone decides whether the
    // aliases count.
    const auto song = [] (int version)
    {
        const auto track = [] (const std::string& lines, std::optional<double> alias)
        { return renoisePatternTrack (lines, alias); };
        return renoiseSong (renoiseSongXml (
            version, renoisePool ({ renoisePattern ("4", { track ("", 2.0) }), renoisePattern ("4", { track ("", 2.0) }),
                                    renoisePattern ("8", { track (renoiseLine (1, { { "C-4" } })
                                                                      + renoiseLine ("3.5", { { "C-4" } })
                                                                      + renoiseLine (5, { { "D-4" } })
                                                                      + renoiseLine (-1, { { "E-4" } }),
                                                                  std::nullopt) }),
                                    renoisePattern ("4", { track ("", 1.0) }) })));
    };
    const auto v36 = song (36);
    const auto patterns = poolPatterns (v36);
    const auto aliased = patternTrackLines (v36, patterns, 0, 0);
    // The lines of pattern 2, filtered by the 4 lines of pattern 0.
    ASSERT_EQ (aliased.lines.size(), 1u);
    EXPECT_EQ (aliased.numberOfLines, 4);
    EXPECT_EQ (patternTrackLines (v36, patterns, 2, 0).lines.size(), 2u);
    // Pattern 3 aliases pattern 1, itself an alias.
    const auto chain = patternTrackLines (v36, patterns, 3, 0);
    // The lookup stops after the first step and reports the chain, so it returns no lines and
    // cannot run in a circle.
    EXPECT_TRUE (chain.aliasChain);
    EXPECT_TRUE (chain.lines.empty());
    const auto v35 = song (35);
    EXPECT_TRUE (patternTrackLines (v35, poolPatterns (v35), 0, 0).lines.empty());
}

TEST (RenoiseTiming, LinesFollowTheLpbCommandsAlongTheSequence)
{
    const auto zl8 = renoiseLine (8, {}, { { "ZL", "08" } });
    const auto song = renoiseSong (renoiseSongXml (
        54, renoiseGlobal ("4") + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (zl8) }),
                                 renoisePattern ("16", { renoisePatternTrack (renoiseLine (11, {}, { { "ZB", "00" } })) }) })
                + renoiseSequence ({ { "0", "", {} }, { "-1", "", {} }, { "0", "", {} }, { "7", "", {} }, { "1", "", {} } })));
    RenoisePatternCache cache (song);
    const auto timing = buildRenoiseTiming (cache);
    EXPECT_EQ (timing.songLinesPerBeat, 4.0);
    EXPECT_TRUE (timing.lpbChanges);
    EXPECT_TRUE (timing.lpbStartUnset);
    EXPECT_EQ (timing.patternEntryLpbs[0], (std::vector<double> { 4.0, 8.0 }));
    EXPECT_EQ (timing.patternStartLpb[0], 4.0);
    // Eight lines at 4 per beat make 2 beats and eight at 8 per beat make 1, so the last value,
    // the pattern's end, is 3.
    EXPECT_EQ (values (timing.patternLineBeats[0]).back(), 3.0);
    EXPECT_EQ (timing.lineBeat (0, 9), 2.125);
    // Line numbers outside the pattern are clamped: 100 gives the value at the end, -3 the one at
    // the start.
    EXPECT_EQ (timing.lpbAt (0, 100), 8.0);
    EXPECT_EQ (timing.lpbAt (0, -3), 4.0);
    // The invalid entries have no lists and carry the LPB over.
    ASSERT_EQ (timing.entryLineBeats.size(), 5u);
    EXPECT_EQ (timing.entryLineBeats[1], nullptr);
    EXPECT_EQ (timing.entryLineBeats[3], nullptr);
    EXPECT_EQ (values (timing.entryLineBeats[2]).back(), 2.0);
    EXPECT_EQ (values (timing.entryLineBeats[4]).back(), 2.0);
    // The break after line 11 ends the pattern, which the sequence first plays at 8 lines per beat.
    EXPECT_EQ (patternPlayLength (cache, timing, 1), 1.5);
}

TEST (RenoiseTiming, LpbCommandsNeedTheirVersionAndAValueAboveZero)
{
    struct Case
    {
        std::string number;
        std::string value;
        int version;
        std::optional<std::int32_t> lpb;
    };
    // A value needs two hex digits, so 8 alone and 0x give nothing, and zero is refused because it
    // would be a divisor. The command name must match as a whole, which rules out ZLX.
    const Case cases[] = {
        { "ZL", "08", 54, 8 }, { "ZL", "00", 54, std::nullopt }, { "ZL", "-1", 54, std::nullopt },
        { "ZL", "0x", 54, std::nullopt }, { "F1", "04", 37, 4 }, { "F1", "04", 38, std::nullopt },
        { "ZL", "8", 54, std::nullopt }, { "ZLX", "08", 54, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto song = renoiseSong (oneTrackSong (renoiseLine (0, {}, { { c.number, c.value } }), c.version));
        // The walk ends at the parsed Line element inside the song's own tree, so the pointer is
        // good only while the song lives.
        const auto* line = &song.root;
        for (const auto* step : { "PatternPool", "Patterns", "Pattern", "Tracks", "PatternTrack", "Lines", "Line" })
            line = findChild (*line, step);
        ASSERT_NE (line, nullptr);
        EXPECT_EQ (lineLpbCommand (*line, c.version), c.lpb) << c.number << " " << c.value << " " << c.version;
    }

    // The first entry's line 0 sets the song's LPB.
    const auto first = renoiseSong (oneTrackSong (renoiseLine (0, {}, { { "ZL", "06" } })));
    RenoisePatternCache cache (first);
    const auto timing = buildRenoiseTiming (cache);
    // A command on the very first line replaces the song's starting value instead of counting as a
    // later change, which is why the start is not unset here.
    EXPECT_EQ (timing.songLinesPerBeat, 6.0);
    EXPECT_FALSE (timing.lpbStartUnset);
}

TEST (RenoiseTiming, AHugeLineCountIsCutToRenoisesLimitAndEntriesShareTheirLists)
{
    const auto song = renoiseSong (renoiseSongXml (
        54, renoiseGlobal ("4") + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A") })
                + renoisePool ({ renoisePattern ("1000000", { renoisePatternTrack (renoiseLine (100, { { "C-4" } })
                                                                                  + renoiseLine (999999, { { "D-4" } })) }),
                                 renoisePattern ("64", { renoisePatternTrack ("") }) })
                + renoiseSequence ({ { "0", "", {} }, { "0", "", {} }, { "1", "", {} }, { "1", "", {} } })));
    RenoisePatternCache cache (song);
    const auto timing = buildRenoiseTiming (cache);
    // The cut is counted per pattern and not per play: pattern 0 stands twice in the sequence but
    // counts once.
    EXPECT_EQ (timing.cappedPatterns, 1);
    // A list holds the start of each line plus the end of the last, so 512 lines give 513 values
    // and 64 give 65.
    EXPECT_EQ (values (timing.patternLineBeats[0]).size(), 513u);
    EXPECT_EQ (values (timing.patternLineBeats[1]).size(), 65u);
    // These compare the pointers and not the values. Entries that play the same pattern from the
    // same lines per beat share one list, so a long sequence does not build a copy for each entry.
    EXPECT_EQ (timing.entryLineBeats[0], timing.entryLineBeats[1]);
    EXPECT_EQ (timing.entryLineBeats[2], timing.patternLineBeats[1]);
    // The line beyond the limit is not read.
    EXPECT_EQ (cache.trackLines (0, 0).lines.size(), 1u);
}

} // namespace
} // namespace sarnik
