// Sidplayer voices played into notes, and the notes into the document: note
// lengths per duration code and tempo, ties, transpositions, the shared tempo
// of several voices, the strict and the lenient pass, and the conversion's
// tempo, markers and findings.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerBytes.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerConversion.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

TEST (SidplayerPlayback, noteLengthsFollowTheirCodeAndTheTempo)
{
    const struct
    {
        const char* what;
        std::uint8_t first;
        int tempo, triplet, utility;
        std::optional<int> alternate;
        std::optional<int> jiffies;
    } cases[] = {
        { "quarter at 144", 0x10, 144, 96, 12, {}, 36 },
        { "dotted quarter", 0x30, 144, 96, 12, {}, 54 },
        { "double-dotted quarter", 0xB0, 144, 96, 12, {}, 63 },
        { "whole at tempo 0 is 256", 0x08, 0, 0, 12, {}, std::nullopt },
        { "half at tempo 0", 0x0C, 0, 0, 12, {}, 128 },
        { "sixty-fourth at 144", 0x00, 144, 96, 12, {}, std::nullopt },
        { "sixty-fourth at 128", 0x00, 128, 64, 12, {}, 2 },
        { "triplet quarter, base 96", 0x90, 144, 96, 12, {}, 24 },
        { "triplet quarter, base 64", 0x90, 100, 64, 12, {}, 16 },
        { "triplet with base 0", 0x90, 8, 0, 12, {}, std::nullopt },
        { "utility", 0x04, 144, 96, 12, {}, 12 },
        { "alternate utility unset", 0x24, 144, 96, 12, {}, std::nullopt },
        { "alternate utility", 0x24, 144, 96, 12, 7, 7 },
        { "odd before halving", 0x10, 146, 96, 12, {}, std::nullopt },
        { "dotted above 255", 0x28, 200, 0, 12, {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sidplayerNoteJiffies (c.first, c.tempo, c.triplet, c.utility, c.alternate), c.jiffies) << c.what;
}

std::vector<SidplayerVoice> strict (const std::vector<Voice>& voices)
{
    std::vector<Bytes> bytes;
    for (const auto& v : voices)
        bytes.push_back (voiceBytes (v));
    std::vector<std::span<const std::uint8_t>> spans (bytes.begin(), bytes.end());
    return transcribeSidplayerVoices (spans, false);
}

std::vector<SidplayerVoice> lenientPass (const std::vector<Voice>& voices)
{
    return runSidplayerPass (voices, std::vector<bool> (voices.size(), true), true);
}

TEST (SidplayerPlayback, notesTiesAndTranspositions)
{
    const auto one = strict ({ { quarterC(), noteWord (4, 1, 3, 0x20), halt() } });
    ASSERT_EQ (one[0].notes.size(), 2u);
    EXPECT_EQ (one[0].notes[0].key, 60);
    EXPECT_EQ (one[0].notes[0].endJiffy, 36u);
    EXPECT_DOUBLE_EQ (one[0].notes[0].lengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (one[0].notes[1].startBeats, 1.0);
    EXPECT_DOUBLE_EQ (one[0].notes[1].lengthBeats, 1.5);
    EXPECT_TRUE (one[0].usable);

    // A tied note and the same key are one note; another key after the tie is a note of its own.
    const auto tied = strict ({ { noteWord (4, 1, 3, 0x40), quarterC(), noteWord (4, 1, 3, 0x40), noteWord (4, 2, 3), halt() } });
    ASSERT_EQ (tied[0].notes.size(), 3u);
    EXPECT_EQ (tied[0].notes[0].endJiffy, 72u);
    EXPECT_EQ (tied[0].notes[1].startJiffy, 72u);
    EXPECT_EQ (tied[0].notes[2].key, 62);

    // Sharp, flat, octaves; an absolute transposition of +2, a relative one of +1, then back.
    const auto moved = strict ({ { noteWord (4, 1, 3, 0, 0x40), noteWord (4, 1, 3, 0, 0xC0), noteWord (4, 6, 4),
                                   { 0xA6, 0xD1 }, quarterC(), { 0x2E, 0x63 }, quarterC(), { 0x2E, 0x5B }, quarterC(), halt() } });
    std::vector<int> keys;
    for (const auto& note : moved[0].notes)
        keys.push_back (note.key);
    EXPECT_EQ (keys, (std::vector<int> { 61, 59, 57, 62, 63, 62 }));

    // A key the transposition pushes beyond 127 stops the voice on a fault.
    const auto high = strict ({ { { 0xA6, 0xF0 }, quarterC(), halt() } });
    EXPECT_FALSE (high[0].usable);
    EXPECT_TRUE (high[0].notes.empty());
    EXPECT_EQ (high[0].errorCount, 1u);
}

TEST (SidplayerPlayback, voicesShareTheTempoInTimeOrder)
{
    // Both voices set a tempo at jiffy 0: the lower voice plays first, the higher one's tempo stays in the list.
    const auto voices = strict ({ { tempoWord (100), quarterC(), halt() }, { tempoWord (200), quarterC(), halt() } });
    EXPECT_EQ (voices[0].notes[0].endJiffy, 25u);
    EXPECT_EQ (voices[1].notes[0].endJiffy, 50u);
    EXPECT_TRUE (voices[0].tempoEvents.empty());
    ASSERT_EQ (voices[1].tempoEvents.size(), 1u);
    EXPECT_DOUBLE_EQ (voices[1].tempoEvents[0].bpm, 72.0);
    EXPECT_DOUBLE_EQ (voices[0].notes[0].lengthBeats, 0.5);
    EXPECT_DOUBLE_EQ (voices[1].notes[0].lengthBeats, 1.0);

    // A tempo word of 0 is 256 jiffies per whole note.
    const auto slow = strict ({ { tempoWord (0), noteWord (3, 1, 3), halt() } });
    EXPECT_DOUBLE_EQ (slow[0].tempoEvents[0].bpm, 56.25);
    EXPECT_EQ (slow[0].notes[0].endJiffy, 128u);
}

TEST (SidplayerPlayback, theStrictPassDropsVoicesAndTheLenientPassCutsTheSong)
{
    // Strict: no halt word, or an unknown command, and the voice gives nothing.
    const auto strictVoices = strict ({ { quarterC() }, { quarterC(), { 0x8E, 0 }, halt() }, { quarterC(), halt() } });
    EXPECT_FALSE (strictVoices[0].usable);
    EXPECT_FALSE (strictVoices[1].usable);
    EXPECT_TRUE (strictVoices[1].notes.empty());
    EXPECT_EQ (strictVoices[1].errorCount, 1u);
    EXPECT_TRUE (strictVoices[2].usable);

    // Lenient: voice 1 runs out of words at jiffy 144; the song is cut there.
    const Voice four { quarterC(), quarterC(), quarterC(), quarterC() };
    Voice ten (10, quarterC());
    ten.push_back (halt());
    const auto cut = lenientPass ({ four, ten });
    EXPECT_TRUE (cut[0].cut);
    EXPECT_EQ (cut[0].endJiffy, 144u);
    EXPECT_FALSE (cut[1].cut);
    EXPECT_EQ (cut[1].endJiffy, 360u);
    EXPECT_EQ (cut[1].notes.size(), 4u);

    // Lenient: a fault with no tempo or utility word behind it cuts only its voice.
    const auto fault = lenientPass ({ { quarterC(), quarterC(), { 0x8E, 0 }, quarterC() }, ten });
    EXPECT_TRUE (fault[0].cut);
    EXPECT_EQ (fault[0].endJiffy, 72u);
    EXPECT_EQ (fault[1].notes.size(), 10u);
    // The same fault with a tempo word behind it cuts the song.
    const auto timed = lenientPass ({ { quarterC(), quarterC(), { 0x8E, 0 }, tempoWord (100) }, ten });
    EXPECT_EQ (timed[1].notes.size(), 2u);

    // With no note in the strict pass, the lenient flag plays the voices leniently.
    std::vector<Bytes> bytes { voiceBytes (four) };
    const std::vector<std::span<const std::uint8_t>> spans (bytes.begin(), bytes.end());
    EXPECT_TRUE (transcribeSidplayerVoices (spans, false)[0].notes.empty());
    EXPECT_EQ (transcribeSidplayerVoices (spans, true)[0].notes.size(), 4u);
}

SidplayerVoice voiceWith (std::vector<SidplayerNote> notes)
{
    SidplayerVoice voice;
    voice.usable = true;
    voice.notes = std::move (notes);
    return voice;
}

SidplayerNote noteAt (double start, double length, std::uint64_t startJiffy = 0, std::uint64_t endJiffy = 36)
{
    return { start, length, 60, startJiffy, endJiffy };
}

TEST (SidplayerConversion, theTempoComesFromVoicesOneToThree)
{
    const auto tempoOf = [] (const SidplayerConversion& c) -> std::string
    {
        const auto* tempo = path (*c.document, { "Transport", "Tempo" });
        return tempo == nullptr ? "none" : attr (*tempo, "value");
    };
    const auto automated = [] (const SidplayerConversion& c)
    { return path (*c.document, { "Arrangement", "TempoAutomation" }) != nullptr; };

    const auto plain = convertSidplayerFile ({ voiceWith ({ noteAt (0, 1) }) });
    ASSERT_TRUE (plain.document.has_value());
    EXPECT_EQ (tempoOf (plain), "100");
    EXPECT_FALSE (automated (plain));
    EXPECT_EQ (noteTexts (*plain.document), (std::vector<std::string> { "0/1/60" }));
    EXPECT_EQ (attr (*path (*plain.document, { "Application" }), "name"), "Compute! Sidplayer");

    auto atStart = voiceWith ({ noteAt (0, 1) });
    atStart.tempoEvents = { { 0.0, 72, 200.0, 0 } };
    const auto fast = convertSidplayerFile ({ atStart });
    EXPECT_EQ (tempoOf (fast), "200");
    EXPECT_FALSE (automated (fast));

    auto later = voiceWith ({ noteAt (0, 1) });
    later.tempoEvents = { { 8.0, 72, 200.0, 288 } };
    const auto changed = convertSidplayerFile ({ later });
    EXPECT_EQ (tempoOf (changed), "100");
    EXPECT_TRUE (automated (changed));

    auto other = voiceWith ({});
    other.tempoEvents = { { 8.0, 100, 144.0, 288 } };
    const auto conflict = convertSidplayerFile ({ later, other });
    EXPECT_EQ (tempoOf (conflict), "none");
    const auto findings = counts (conflict.findings);
    EXPECT_EQ (findings.at ("sidplayer_tempo_konflikt"), 1);
    EXPECT_EQ (findings.at ("sidplayer_tempo_unbekannt"), 1);

    // Voices 4 to 6 are placed by the jiffies of voices 1 to 3; their own tempo does not count.
    auto sidecar = voiceWith ({ noteAt (0, 0, 0, 36) });
    sidecar.tempoEvents = { { 0.0, 50, 288.0, 0 } };
    const auto joined = convertSidplayerFile ({ atStart, voiceWith ({}), voiceWith ({}), sidecar });
    EXPECT_EQ (tempoOf (joined), "200");
    const auto clips = all (*joined.document, "Clips");
    ASSERT_EQ (clips.size(), 2u);
    EXPECT_EQ (attr (*clips[1], "track"), "sidplayer_voice_4");
    EXPECT_EQ (noteTexts (*clips[1]), (std::vector<std::string> { "0/2/60" }));
}

TEST (SidplayerConversion, tracksMarkersAndFindings)
{
    auto first = voiceWith ({});
    first.measureNumbers = { { 48.0, 12, 0 } };
    auto second = voiceWith ({ noteAt (0, 1) });
    second.measureNumbers = { { 50.0, 12, 0 } };
    const auto converted = convertSidplayerFile ({ first, second });
    ASSERT_TRUE (converted.document.has_value());
    const auto tracks = all (*converted.document, "Track");
    ASSERT_EQ (tracks.size(), 1u);
    EXPECT_EQ (attr (*tracks[0], "id"), "sidplayer_voice_2");
    EXPECT_EQ (attr (*tracks[0], "name"), "SID 2");
    const auto markers = all (*converted.document, "Marker");
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_EQ (attr (*markers[0], "time"), "48");
    EXPECT_EQ (attr (*markers[0], "name"), "MS# 12");
    EXPECT_EQ (counts (converted.findings).at ("sidplayer_taktmarken_nicht_ausgerichtet"), 1);

    SidplayerVoice unreadable;
    unreadable.errorCount = 1;
    SidplayerVoice cutEarly = voiceWith ({ noteAt (0, 1) });
    cutEarly.usable = false;
    cutEarly.cut = true;
    cutEarly.endJiffy = 960;
    SidplayerVoice cutLater = cutEarly;
    cutLater.endJiffy = 1200;
    const auto findings = convertSidplayerFile ({ cutEarly, unreadable, cutLater }).findings;
    const auto byCode = counts (findings);
    EXPECT_EQ (byCode.at ("sidplayer_stimme_unlesbar"), 3);
    EXPECT_EQ (byCode.at ("sidplayer_befehl_nicht_unterstuetzt"), 1);
    ASSERT_FALSE (findings.empty());
    EXPECT_EQ (findings.back().code, "sidplayer_voices_end_early");
    EXPECT_EQ (findings.back().detail, "Voice 1 at jiffy 960, Voice 3 at jiffy 1200");
    EXPECT_EQ (findings.back().count, 2);

    EXPECT_FALSE (convertSidplayerFile ({ unreadable, unreadable }).document.has_value());
}

} // namespace
} // namespace sarnik
