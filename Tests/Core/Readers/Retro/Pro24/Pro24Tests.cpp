// Pro-24 songs built from their layout: the header and master track checks,
// pattern event lists with running status and first-in first-out note ends,
// and the conversion with its ids, lengths, channels, tempo rule and the cap
// on notes that shared event lists would multiply.

#include "Core/Readers/Retro/Pro24/Pro24Conversion.h"
#include "Core/Readers/Retro/Pro24/Pro24Import.h"
#include "Core/Readers/Retro/RetroTestSupport.h"
#include "Core/Readers/Retro/Pro24/Pro24Bytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

Pro24ParseResult parse (const Bytes& bytes)
{
    return parsePro24Song (bytes.data(), bytes.size());
}

// The smallest song that parses: key 60 starts at 0 with velocity 100, the step 0x80 + 48 moves on
// 48 ticks, and the same key with velocity 0 ends it. The single entry on track 0 uses the
// defaults, start 0 and length 96.
Pro24Bytes oneNote()
{
    Pro24Bytes song;
    song.lists = { list ({ 0xFF, 0x90, 60, 100, 0x80 + 48, 60, 0 }) };
    song.tracks[0] = { {} };
    return song;
}

// Each case damages one part of a song that otherwise parses, so the expected message names the
// check that stopped it. The undamaged song is parsed last to show that the damage, and not the
// builder, causes the errors.
TEST (Pro24, headerMasterTrackAndTableFailures)
{
    auto shortFile = oneNote().file();
    shortFile.resize (1519);
    // The size field is adapted to the cut, so the header size still comes out as 1519 - 766 + 0,
    // less one pad, of no concern here: the length check is what must fail.
    set32be (shortFile, 4, 1519 - 752);
    auto odd = oneNote().file();
    // The header size is the file size minus this field, so the field makes it 753 instead of 752.
    set32be (odd, 4, (std::uint32_t) odd.size() - 753);
    auto outside = oneNote().file();
    set32be (outside, 12, pro24Base - 1);
    auto noMark = oneNote();
    noMark.withMark = false;
    auto fewEnds = oneNote();
    // One pattern entry and three ends put the master track at 752 + 32 * 4 = 880, where a reader
    // still looking for the other 21 ends runs into it.
    fewEnds.trackEnds = 3;
    // A master track of entries without an end entry up to the end of the file.
    auto endless = oneNote().file();
    // The table has 25 entries, one pattern and 24 ends. From 1552 on, the loop overwrites the
    // time of each 8-byte entry, the end entry's 0x7FFFFFFF included, up to the last whole entry
    // in the file.
    const auto masterAt = 752 + 32 * 25;
    for (std::size_t at = masterAt; at + 8 <= endless.size(); at += 8)
        set32be (endless, at, 5);

    const struct
    {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        { "1519 bytes", shortFile, "Datei zu kurz f\xC3\xBCr einen Pro-24-Kopf" },
        { "header size 753", odd, "kein Pro-24-Kopf" },
        { "master track before the table", outside, "Masterspur au\xC3\x9F" "erhalb der Datei" },
        { "no end entry", endless, "Masterspur ohne Ende" },
        { "no mark", noMark.file(), "Marke hinter der Masterspur fehlt" },
        { "table into the master track", fewEnds.file(), "Spurtabelle l\xC3\xA4uft in die Masterspur" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parse (c.bytes).error, c.error) << c.what;

    const auto song = parse (oneNote().file());
    ASSERT_TRUE (song.ok) << song.error;
    EXPECT_EQ (song.song.tracks.size(), 24u);
    EXPECT_EQ (song.song.tempoTimes, (std::vector<std::uint32_t> { 0 }));
}

// One broken list must not fail the song: parsing succeeds, and each pattern reports for itself
// whether its events could be read to the end.
TEST (Pro24, eventListsAndTheirBreaks)
{
    Pro24Bytes song;
    song.lists = {
        // Two starts of key 60, two ends (one as a zero velocity), a start without an end,
        // an end without a start, a program change of one data byte.
        list ({ 0xFF, 0x91, 60, 100, 0x80 + 10, 60, 90, 0x80 + 5, 60, 0, 0xFF, 0x81, 0x80 + 5, 60, 0, 62, 0,
                0xFF, 0xC1, 5, 0xFF, 0x91, 64, 80, 0x80 + 20 }),
        list ({ 60, 100 }),                            // data before any status
        list ({ 0xFF, 0x90, 60, 100, 0x80 + 10 }, false), // runs to the end of the file
    };
    // Three entries on one track pair a good list with two bad ones, which shows that a bad
    // pattern keeps its place in the result and does not hide its neighbours.
    song.tracks[0] = { { 0, 96, 0 }, { 0, 96, 1 }, { 0, 96, -1 } };
    // The list without an end mark has to be the last in the file. With 28 table entries the song
    // is longer than 1520 bytes, so no zero padding follows that list.
    song.tracks[1] = { { 0, 96, 2 } };
    const auto parsed = parse (song.file());
    ASSERT_TRUE (parsed.ok) << parsed.error;
    const auto& patterns = parsed.song.tracks[0].patterns;
    ASSERT_EQ (patterns.size(), 3u);
    ASSERT_TRUE (patterns[0].complete());
    const auto& notes = patterns[0].events->notes;
    ASSERT_EQ (notes.size(), 3u);
    // The starts of key 60 lie at 0 and 10 and its ends at 15 and 20. First in, first out gives
    // the lengths 15 and 10; closing the latest start first would give 20 and 5.
    EXPECT_EQ (notes[0].duration, 15u) << "the first end closes the earlier start";
    EXPECT_EQ (notes[1].time, 10u);
    EXPECT_EQ (notes[1].duration, 10u);
    EXPECT_EQ (notes[2].key, 64);
    // Key 64 starts at 20 and the last step moves to 40, where the end mark closes it.
    EXPECT_EQ (notes[2].duration, 20u) << "an open note lasts to the end mark";
    EXPECT_EQ (notes[0].channel, 1);
    EXPECT_FALSE (patterns[1].complete());
    EXPECT_FALSE (patterns[2].complete()) << "a pointer into the header";
    EXPECT_FALSE (parsed.song.tracks[1].patterns[0].complete());
}

Pro24Conversion convert (const Pro24Bytes& song)
{
    const auto parsed = parse (song.file());
    // A fatal assertion cannot be used in a function that returns a value, so a failed parse is
    // reported here and the conversion still runs.
    EXPECT_TRUE (parsed.ok) << parsed.error;
    return convertPro24Song (parsed.song);
}

// Times are converted at 96 ticks to the beat: a start of 192 becomes 2 and a length of 384
// becomes 4. Track 0 has an unknown length, track 1 no notes and track 2 a channel outside the
// range, so each case shows up in its own finding.
TEST (Pro24, patternsBecomeClipsAtTheirSongPositions)
{
    Pro24Bytes song;
    // Key 60 lasts from 0 to 48. Key 62 starts at 96, right at the end mark, and so gets the
    // length 0, which the text 1/0/62 below expects.
    song.lists = { list ({ 0xFF, 0x90, 60, 127, 0x80 + 48, 60, 0, 0x80 + 48, 62, 100 }), list ({ 0xFF, 0x90 }) };
    song.tracks[0] = { { 192, 0, 0, true } };
    song.tracks[1] = { { 0, 96, 1 } };
    song.tracks[2] = { { 96, 384, 0 } };
    song.names[0] = "Piano";
    song.channels[2] = 16;
    const auto converted = convert (song);
    ASSERT_TRUE (converted.document.has_value());
    const auto& project = *converted.document;
    const auto tracks = all (project, "Track");
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (attr (*tracks[0], "id"), "pro24_track_0");
    EXPECT_EQ (attr (*tracks[0], "name"), "Piano");
    // This is the song's track 2. Track 1 has no notes and yields no element, so the ids count the
    // tracks that are kept and not their places in the song.
    EXPECT_EQ (attr (*tracks[1], "id"), "pro24_track_1");
    EXPECT_FALSE (hasAttr (*tracks[1], "name"));
    const auto clips = all (project, "Clip");
    ASSERT_EQ (clips.size(), 2u);
    EXPECT_EQ (attr (*clips[0], "time"), "2");
    EXPECT_FALSE (hasAttr (*clips[0], "duration"));
    EXPECT_EQ (attr (*clips[1], "duration"), "4");
    EXPECT_EQ (noteTexts (*clips[0]), (std::vector<std::string> { "0/0.5/60", "1/0/62" }));
    EXPECT_EQ (attr (*all (*clips[0], "Note")[0], "vel"), "1");
    EXPECT_EQ (attr (*all (*clips[0], "Note")[0], "channel"), "0");
    EXPECT_FALSE (hasAttr (*all (*clips[1], "Note")[0], "channel"));
    EXPECT_EQ (attr (*path (project, { "Transport", "Tempo" }), "value"), "120");
    // attr() gives a marker text for a missing attribute, so the empty string means that the
    // version is present and empty.
    EXPECT_EQ (attr (*path (project, { "Application" }), "version"), "");
    const auto findings = counts (converted.findings);
    EXPECT_EQ (findings.at ("pro24_musterlaenge_unbekannt"), 1);
    EXPECT_EQ (findings.at ("pro24_einstellungen_nicht_angewendet"), 1);
    EXPECT_EQ (findings.at ("pro24_kanal_unbekannt"), 1);
    EXPECT_EQ (findings.at ("pro24_taktart_unbekannt"), 1);
    EXPECT_EQ (findings.count ("pro24_muster_unlesbar"), 0u) << "a complete list without notes counts nothing";

    // Two tempo entries: no tempo; header size 2946: version III.
    song.master = { { 0, 1 }, { 384, 1 } };
    song.headerSize = 2946;
    const auto other = convert (song);
    EXPECT_EQ (path (*other.document, { "Transport", "Tempo" }), nullptr);
    EXPECT_EQ (counts (other.findings).at ("pro24_tempo_unbekannt"), 1);
    EXPECT_EQ (attr (*path (*other.document, { "Application" }), "version"), "III");

    // Only broken lists: no document.
    Pro24Bytes broken;
    // Data before any status makes the list unreadable, and with no other pattern nothing is left
    // to convert.
    broken.lists = { list ({ 60, 100 }) };
    broken.tracks[0] = { {} };
    EXPECT_FALSE (convert (broken).document.has_value());
}

// A small file can name far more notes than it stores: 24 * 100 entries of 3,000 notes make
// 7,200,000. The conversion has to stop at the cap and count the rest in the finding.
TEST (Pro24, entriesSharingOneEventListAreCappedWithAFinding)
{
    // 3,000 notes in one list, named by 100 pattern entries on each of 24 tracks.
    Bytes body { 0xFF, 0x90 };
    // Each round adds two notes of one tick, keys 60 and 62, so 1,500 rounds give the 3,000 notes.
    for (int i = 0; i < 1500; ++i)
        body.insert (body.end(), { 60, 100, 0x81, 60, 0, 62, 100, 0x81, 62, 0 });
    body.insert (body.end(), { 0xFF, 0x00 });
    Pro24Bytes song;
    song.lists = { body };
    for (auto& track : song.tracks)
        track.assign (100, {});
    const auto converted = convert (song);
    ASSERT_TRUE (converted.document.has_value());
    EXPECT_EQ ((std::int64_t) all (*converted.document, "Note").size(), retroNoteCap);
    EXPECT_EQ (counts (converted.findings).at ("pro24_noten_gekappt"), 2400 * 3000 - retroNoteCap);
}

// The same result object serves both imports, first for a readable file and then for one with the
// header size 753, so the second call has to set the error on a result that already holds a
// project.
TEST (Pro24, theWrapperTestsTheHeaderSizeBeforeLoading)
{
    test::TempFolder folder;
    const auto file = folder.file ("song.sng");
    auto bytes = oneNote().file();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ScanResult result;
    importPro24Song (result, file, nullptr, nullptr, {}, nullptr);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.sourceFormat, "cubase");
    set32be (bytes, 4, (std::uint32_t) bytes.size() - 753);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    importPro24Song (result, file, nullptr, nullptr, {}, nullptr);
    // The wrapper puts its own prefix before the message that the parser gives for the same
    // damage.
    EXPECT_EQ (result.error, "Pro-24-.sng-Datei nicht lesbar: kein Pro-24-Kopf");
}

} // namespace
} // namespace sarnik
