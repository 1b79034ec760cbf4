// The conversion of Reason songs: which lanes carry tempo and signature, what
// becomes of automation, pattern and unreadable clips, the older track
// layout, and the order of the findings.

#include "Core/Readers/Reason/ReasonConversion.h"

#include "Support/ReasonSongWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::reason;

// Takes the described song through the written bytes and the parser before converting, so the
// tests cover the same path as a song read from a file. A parse failure is reported with the
// parser's message.
ReasonConversion convert (const Song& description)
{
    const auto file = songFile (description);
    auto parsed = parseReasonSong (file.data(), file.size());
    EXPECT_TRUE (parsed.song.has_value()) << parsed.message;
    return convertReasonSong (*parsed.song);
}

// Looks at direct children only and returns the first match, or null. The pointer goes into the
// given node and is valid only as long as that node is.
const XmlNode* child (const XmlNode& node, const char* name)
{
    for (const auto& c : node.children)
        if (c.name == name)
            return &c;
    return nullptr;
}

std::string transportValue (const ReasonConversion& c, const char* element, const char* attribute)
{
    const auto* transport = child (c.document, "Transport");
    const auto* found = transport == nullptr ? nullptr : child (*transport, element);
    const auto* value = found == nullptr ? nullptr : findAttribute (*found, attribute);
    return value == nullptr ? "<none>" : *value;
}

// Keeps order and repeats, because the tests compare the whole sequence and also count single
// codes.
std::vector<std::string> findingCodes (const ReasonConversion& c)
{
    std::vector<std::string> codes;
    for (const auto& f : c.findings)
        codes.push_back (f.code);
    return codes;
}

Track noteTrack()
{
    // One clip of one beat with a single playing note of status 0, which gives a song something
    // that the conversion can keep.
    Track t;
    t.noteClips = {{0, 15360, "", false, {{0, 10, 60, 100, 0}}}};
    return t;
}

TEST (ReasonConversion, tempoAndSignatureComeFromTheCarrierLanesOrTheSongInformation)
{
    // The numerator is the lowest byte and the denominator the next, so 3/4 is 4 * 256 + 3 = 1027.
    const std::uint32_t threeFour = (4u << 8) | 3u;
    // Tempo values are thousandths, so 90000 shows as 90. A lane whose first point comes after 0
    // leaves the tempo open and does not fall back to the song's 120. Equal values in a row make
    // no automation. A signature behaves differently: a single clip, even at 0, gives automation,
    // and one with denominator 3 leaves the value empty.
    const struct
    {
        const char* what;
        std::vector<AutomationClip> tempo;
        std::vector<AutomationClip> signature;
        std::string shownTempo;
        std::string shownNumerator;
        bool tempoAutomation;
        bool signatureAutomation;
    } cases[]{
        {"no lanes: the song information", {}, {}, "120", "4", false, false},
        {"a tempo point at 0", {{0, 61440, {{0, 90000}}}}, {}, "90", "4", false, false},
        {"the earliest point after 0", {{15360, 61440, {{0, 90000}}}}, {}, "<none>", "4", false, false},
        {"two tempo values", {{0, 61440, {{0, 90000}, {15360, 100000}}}}, {}, "90", "4", true, false},
        {"the same value twice", {{0, 61440, {{0, 90000}, {15360, 90000}}}}, {}, "90", "4", false, false},
        {"a signature clip at 0", {}, {{0, 61440, {{0, threeFour}}}}, "120", "3", false, true},
        {"a later signature clip", {}, {{61440, 61440, {{0, threeFour}}}}, "120", "4", false, true},
        {"an invalid signature", {}, {{0, 61440, {{0, (3u << 8) | 3u}}}}, "120", "<none>", false, false},
    };
    for (const auto& c : cases)
    {
        Song song;
        Track carrier;
        carrier.tempoLane = c.tempo;
        carrier.signatureLane = c.signature;
        // The carrier has only lanes and no notes; the second track supplies the playing note.
        song.tracks = {carrier, noteTrack()};
        const auto converted = convert (song);
        ASSERT_TRUE (converted.ok) << c.what;
        EXPECT_EQ (transportValue (converted, "Tempo", "value"), c.shownTempo) << c.what;
        EXPECT_EQ (transportValue (converted, "TimeSignature", "numerator"), c.shownNumerator) << c.what;
        const auto* arrangement = child (converted.document, "Arrangement");
        ASSERT_NE (arrangement, nullptr) << c.what;
        EXPECT_EQ (child (*arrangement, "TempoAutomation") != nullptr, c.tempoAutomation) << c.what;
        EXPECT_EQ (child (*arrangement, "TimeSignatureAutomation") != nullptr, c.signatureAutomation) << c.what;
        const auto codes = findingCodes (converted);
        // The finding must appear exactly once when no tempo is shown and not at all otherwise, so
        // a doubled report fails as well.
        EXPECT_EQ (std::count (codes.begin(), codes.end(), "reason_tempo_unklar"), c.shownTempo == "<none>" ? 1 : 0)
            << c.what;
    }
}

TEST (ReasonConversion, clipsThatAreNotTakenOverAreCountedInTheirOrder)
{
    Song song;
    song.formatId = "RS1200";
    Track kept = noteTrack();
    // A note in a state this reader does not know, which leaves its clip without notes.
    kept.noteClips.push_back ({0, 15360, "", false, {{0, 10, 60, 100, 5}}});
    Track patterns;
    // The final flag makes this a pattern clip. Its note would play in an ordinary clip, so the
    // track is left out because of the flag and not for want of notes.
    patterns.noteClips = {{0, 15360, "", false, {{0, 10, 60, 100, 0}}, 0, true}};
    // A tempo-coded lane on a track without the carrier lane is ordinary automation.
    Track automation = noteTrack();
    // The number links the track to the device listed below under 7, from which it gets the name
    // Keys.
    automation.device = 7;
    automation.automation = {{0, 100, {{0, 1, true}}}};
    song.tracks = {kept, patterns, automation};
    song.devices = {{7, "Keys", "Subtractor", {{6, 734}}}};
    const auto converted = convert (song);
    ASSERT_TRUE (converted.ok);
    // The whole list is compared, so a new finding or a changed order fails here. The details
    // below are taken by index and depend on this order.
    EXPECT_EQ (
        findingCodes (converted),
        (std::vector<std::string>{"reason_formatfassung_unbekannt", "reason_note_unbekannt", "reason_clips_ohne_noten",
                                  "reason_musterclips", "reason_bahnen_nicht_gelesen", "reason_spurname_unbekannt"}));
    EXPECT_EQ (converted.findings[0].detail, "RS1200");
    EXPECT_EQ (converted.findings[1].detail, "1 Noten");
    EXPECT_EQ (converted.findings[2].detail, "1 Clips");
    // Two tracks have no device, but only the one that is kept counts as having an unknown name;
    // the pattern track does not reach the document.
    EXPECT_EQ (converted.findings[5].count, std::optional<std::int64_t> (1));

    // The pattern track is left out; the automated track keeps its name but gets no Channel.
    const auto* structure = child (converted.document, "Structure");
    ASSERT_NE (structure, nullptr);
    ASSERT_EQ (structure->children.size(), 2u);
    // Ids follow the position in the song and not in the output. The pattern track at position 1
    // leaves a gap, and the next track stays reason_track_2.
    EXPECT_EQ (*findAttribute (structure->children[0], "id"), "reason_track_0");
    EXPECT_EQ (*findAttribute (structure->children[1], "id"), "reason_track_2");
    EXPECT_EQ (*findAttribute (structure->children[1], "name"), "Keys");
    EXPECT_TRUE (structure->children[1].children.empty());
}

TEST (ReasonConversion, unreadableClipsAreCountedAndTheOlderLayoutIsRead)
{
    // Three note clips whose notes do not decode, in the older SQCT/TSCT layout.
    std::vector<Bytes> clips;
    // Nine zero bytes hold a count of 0 but end one byte too early even for an empty list, so
    // these clips are unreadable and not merely empty.
    for (int i = 0; i < 3; ++i)
        clips.push_back (form ("SNIF", {clipHeader (0, 15360, "", false), chunk ("SNTE", Bytes (9, 0))}));
    // One readable clip keeps the track in the result; the three others show up only in a finding.
    clips.push_back (form ("SNIF", {clipHeader (0, 15360, "Good", false), noteEvents ({{0, 10, 60, 100, 0}})}));
    const auto track = form ("TRFM", {lane ('Y', 0, clips)});
    Bytes body;
    // Six letters and 122 zeros fill 128 bytes, after which the chunks begin.
    text (body, "RS1300");
    zeros (body, 122);
    const auto tracks = form ("SQCT", {form ("TSCT", {track})});
    body.insert (body.end(), tracks.begin(), tracks.end());
    const auto stream = songStream (body, {});
    const auto file = x15File ({1, {{1, stream}}}, {2, {{1, stream}}});
    const auto parsed = parseReasonSong (file.data(), file.size());
    ASSERT_TRUE (parsed.song.has_value());
    const auto converted = convertReasonSong (*parsed.song);
    ASSERT_TRUE (converted.ok);
    const auto codes = findingCodes (converted);
    // There are no tempo and signature lanes and no song information to fall back on, so both are
    // reported as unclear ahead of the findings about clips and names.
    ASSERT_EQ (codes, (std::vector<std::string>{"reason_tempo_unklar", "reason_taktart_unklar", "reason_clips_unlesbar",
                                                "reason_spurname_unbekannt"}));
    // Three bad clips give one finding with the number 3, both in its text and as a count, not
    // three findings.
    EXPECT_EQ (converted.findings[2].detail, "3 Clips");
    EXPECT_EQ (converted.findings[2].count, std::optional<std::int64_t> (3));
    EXPECT_EQ (child (converted.document, "Structure")->children.size(), 1u);
    // Without SNGI there is no Transport content and the Application has an empty version.
    EXPECT_TRUE (child (converted.document, "Transport")->children.empty());
    EXPECT_EQ (*findAttribute (*child (converted.document, "Application"), "version"), "");
}

TEST (ReasonConversion, tempoTextAndSignatureRule)
{
    // The value is in thousandths and trailing zeros are dropped: 120000 gives "120" without a
    // decimal point, while 99999 keeps all three places and is not rounded to 100.
    EXPECT_EQ (reasonTempoText (120000), "120");
    EXPECT_EQ (reasonTempoText (99999), "99.999");
    // The numerator must be above 0 and the denominator a power of two, with 1 allowed. A 6 is
    // even but still refused, so a test for even numbers would not do, and 0 needs its own check.
    for (const auto& [numerator, denominator, valid] :
         {std::tuple{4u, 4u, true}, std::tuple{7u, 8u, true}, std::tuple{1u, 1u, true}, std::tuple{0u, 4u, false},
          std::tuple{4u, 0u, false}, std::tuple{4u, 3u, false}, std::tuple{4u, 6u, false}})
        EXPECT_EQ (isValidTimeSignature (numerator, denominator), valid) << numerator << "/" << denominator;
}

} // namespace
} // namespace sarnik
