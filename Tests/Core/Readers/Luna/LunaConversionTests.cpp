// The conversion of LUNA session tables into the DAWproject-form document,
// on sessions built in memory: tracks and their order, note clips and their
// notes, tempo, signatures, markers, volume and pan, audio clips in both
// passes, plugin identities and the sampler's samples.

#include "Core/Formats/BinaryPlistBytes.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Luna/LunaAudio.h"
#include "Core/Readers/Luna/LunaConversion.h"
#include "Core/Readers/Luna/LunaPlugins.h"
#include "Core/Readers/Luna/LunaTimeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
// Ticks to one beat. The value does not fit into 32 bits, so positions have to be computed in 64.
constexpr std::int64_t beat = 96000000000LL;

const XmlNode* child (const XmlNode& node, const std::string& name)
{
    return findChild (node, name);
}

// An attribute that is missing reads as "(none)", so the tests can tell it from one that is there
// but empty, such as the application version of an empty session.
std::string attribute (const XmlNode& node, const std::string& name)
{
    const auto* value = findAttribute (node, name);
    return value != nullptr ? *value : std::string ("(none)");
}

// Joins the findings in their order as "code=count ", each with a trailing space that the expected
// strings must repeat. A finding without a count shows as -1 and cannot pass for a real number.
std::string findingCodes (const LunaConversion& conversion)
{
    std::string codes;
    for (const auto& finding : conversion.findings)
        codes += finding.code + "=" + std::to_string (finding.count.value_or (-1)) + " ";
    return codes;
}

// Adds up findings that share a code, as one code may appear with several details. A finding
// without a count adds 0, so a result of 0 does not prove that the code is absent.
std::int64_t countOf (const std::vector<ImportFinding>& findings, const std::string& code)
{
    std::int64_t total = 0;
    for (const auto& finding : findings)
        if (finding.code == code)
            total += finding.count.value_or (0);
    return total;
}

// A session with a usable tempo and metre at tick 0, so that tests of other parts do not collect
// the findings for unknown tempo and signature.
LunaSession timedSession()
{
    LunaSession session;
    session.tempoMap = { { 0, 0, "120" } };
    session.timeSignatures = { { 0, 4, 4 } };
    return session;
}

// Follows the arrangement to one lane by its index. The caller must know that an arrangement
// exists, since missing elements are dereferenced; a lane index out of range throws. The reference
// points into the document and is fetched again after a pass that changes it.
const XmlNode& clipsOf (const XmlNode& document, std::size_t lane)
{
    return child (*child (document, "Arrangement"), "Lanes")->children.at (lane);
}
} // namespace

TEST (LunaConversion, anEmptySessionIsAProjectWithoutArrangement)
{
    const auto conversion = convertLunaSession ({});
    ASSERT_TRUE (conversion.document.has_value());
    const auto& project = *conversion.document;
    EXPECT_EQ (attribute (project, "version"), "1.0");
    ASSERT_EQ (project.children.size(), 3u);
    EXPECT_EQ (attribute (project.children[0], "name"), "LUNA");
    EXPECT_EQ (attribute (project.children[0], "version"), "");
    EXPECT_TRUE (project.children[1].children.empty());
    EXPECT_TRUE (project.children[2].children.empty());
    // The codes come in alphabetical order. An empty session counts its missing metre and its
    // missing tempo once each.
    EXPECT_EQ (findingCodes (conversion), "luna_signature_unknown=1 luna_tempo_unknown=1 ");
    EXPECT_EQ (conversion.findings[0].detail, "1");
}

TEST (LunaConversion, tracksNoteClipsAndMarkers)
{
    auto session = timedSession();
    // The last number orders the tracks: B and C share 2 and keep their order, and A with 5 comes
    // last. The video track would be first with 0, but its kind is not converted, so three tracks
    // remain.
    session.tracks = { { "a", "A", "pa", 1, 5 }, { "b", "B", "pb", 1, 2 }, { "c", "C", "", 1, 2 },
                       { "v", "Video", "pv", 2, 0 } };
    // Clips reach a track through the playlist id in their second field. Track C has an empty
    // playlist id, and the clip "free" has one too; the two must not be taken for a match.
    session.clips = {
        { "zero", "pa", "", "", 0, 0, 1, 0, 0, 0, 0 },          // no length: written, empty notes
        { "neg", "pa", "", "", -1, beat, 1, 0, 0, 0, 0 },        // not written
        { "late", "pa", "Late", "", beat, 3 * beat, 1, 0, 0, 0, 1 }, // offset: empty notes
        { "free", "", "", "", 0, beat, 1, 0, 0, 0, 0 },          // the track without playlist gets none
        { "audio", "pb", "", "", 0, beat, 0, 0, 0, 0, 0 },       // audio clip on a note track: skipped
    };
    // A marker before tick 0 is dropped and counted. One without a name is kept, with an empty
    // name attribute.
    session.markers = { { -1, "gone" }, { 2 * beat, "" } };

    const auto conversion = convertLunaSession (session);
    const auto& document = *conversion.document;
    const auto& structure = *child (document, "Structure");
    ASSERT_EQ (structure.children.size(), 3u);
    EXPECT_EQ (attribute (structure.children[0], "name"), "B");
    EXPECT_EQ (attribute (structure.children[1], "name"), "C");
    EXPECT_EQ (attribute (structure.children[2], "id"), "luna_track_a");
    EXPECT_EQ (attribute (structure.children[2], "contentType"), "notes");

    const auto& lanes = *child (*child (document, "Arrangement"), "Lanes");
    // B has no usable clip and C no playlist, so A is the one track that gets a lane.
    ASSERT_EQ (lanes.children.size(), 1u);
    const auto& clips = lanes.children[0];
    EXPECT_EQ (attribute (clips, "track"), "luna_track_a");
    ASSERT_EQ (clips.children.size(), 2u);
    EXPECT_EQ (attribute (clips.children[0], "time"), "0");
    // A clip without length leaves the duration out instead of writing 0, and is counted together
    // with the dropped clip "neg" under the invalid length code.
    EXPECT_EQ (attribute (clips.children[0], "duration"), "(none)");
    EXPECT_TRUE (clips.children[0].children.at (0).children.empty());
    EXPECT_EQ (attribute (clips.children[1], "time"), "1");
    EXPECT_EQ (attribute (clips.children[1], "duration"), "2");
    EXPECT_EQ (attribute (clips.children[1], "name"), "Late");
    EXPECT_EQ (attribute (clips.children[1], "enable"), "false");

    const auto& markers = *child (*child (document, "Arrangement"), "Markers");
    ASSERT_EQ (markers.children.size(), 1u);
    EXPECT_EQ (attribute (markers.children[0], "time"), "2");
    EXPECT_EQ (attribute (markers.children[0], "name"), "");

    // The pan count is 3 because none of the three written tracks has an output entry to read a
    // pan position from.
    EXPECT_EQ (findingCodes (conversion),
               "luna_clip_invalid_length=2 luna_marker_invalid=1 luna_midi_offset=1 luna_pan_unknown=3 ");
}

TEST (LunaConversion, notesArePairedPerChannelAndKeyInTickOrder)
{
    // Packs a MIDI message as the session stores it: status with channel, then key, then velocity,
    // one byte each. Key 60 at velocity 100 on channel 0 is 0x903C64.
    const auto on = [] (int channel, int key, int velocity) { return (std::int64_t) ((0x90 | channel) << 16 | key << 8 | velocity); };
    const auto off = [] (int channel, int key) { return (std::int64_t) ((0x80 | channel) << 16 | key << 8); };
    struct Case
    {
        const char* what;
        std::vector<LunaMidiEvent> rows;
        std::vector<std::string> notes; // "time/duration/key"
        std::string findings;
    };
    // At one tick the ends are handled before the starts, so a repeated key closes its first note
    // before the second begins. In the first case row order would instead report an overlap. Where
    // notes of one key do overlap, the first off ends the first on: starts at 0 and 0.5 with ends
    // at 1 and 2 give lengths 1 and 1.5. Polyphonic aftertouch, status 0xA, makes no note and is
    // counted as other.
    const std::vector<Case> cases {
        { "off before on at one tick, whatever the rowids",
          { { "c", 0, on (0, 60, 100), 1 }, { "c", beat, on (0, 60, 90), 2 }, { "c", beat, off (0, 60), 3 },
            { "c", 2 * beat, off (0, 60), 4 } },
          { "0/1/60", "1/1/60" }, "" },
        { "velocity zero ends a note", { { "c", 0, on (0, 61, 64), 1 }, { "c", beat, on (0, 61, 0), 2 } }, { "0/1/61" }, "" },
        { "two ons then two offs", { { "c", 0, on (0, 62, 1), 1 }, { "c", beat / 2, on (0, 62, 1), 2 },
                                     { "c", beat, off (0, 62), 3 }, { "c", 2 * beat, off (0, 62), 4 } },
          { "0/1/62", "0.5/1.5/62" }, "luna_midi_overlap=1 " },
        { "a note past the clip's end", { { "c", 0, on (0, 63, 1), 1 }, { "c", 5 * beat, off (0, 63), 2 } }, {},
          "luna_midi_invalid_note=1 " },
        { "aftertouch", { { "c", 0, 0xA93C40, 1 } }, {}, "luna_midi_other=1 " },
        { "a key on two channels", { { "c", 0, on (1, 64, 1), 1 }, { "c", 0, on (2, 64, 1), 2 },
                                     { "c", beat, off (2, 64), 3 }, { "c", 2 * beat, off (1, 64), 4 } },
          { "0/1/64", "0/2/64" }, "" },
        { "unpaired ends", { { "c", 0, off (0, 65), 1 }, { "c", 0, on (0, 66, 5), 2 } }, {},
          "luna_midi_off_without_on=1 luna_midi_on_without_off=1 " },
        { "another clip's rows", { { "d", 0, on (0, 67, 1), 1 } }, {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LunaSession session;
        session.midi = c.rows;
        // The clip runs from 0 to 4 beats and bears the id "c". The note ending at beat 5 falls
        // outside and is dropped, and rows with the id "d" are ignored without a finding.
        const LunaClip clip { "c", "p", "", "", 0, 4 * beat, 1, 0, 0, 0, 0 };
        LunaFindingCounter counter;
        const auto notes = convertLunaMidiNotes (session, clip, counter);
        // This has to be an ASSERT, since the loop below indexes the converted notes by the
        // expected count.
        ASSERT_EQ (notes.children.size(), c.notes.size());
        for (std::size_t i = 0; i < c.notes.size(); ++i)
        {
            const auto& note = notes.children[i];
            const auto text = attribute (note, "time") + "/" + attribute (note, "duration") + "/" + attribute (note, "key");
            EXPECT_EQ (text, c.notes[i]);
        }
        std::string findings;
        // The counter yields its codes in sorted order, so the expected strings list them
        // alphabetically.
        for (const auto& [code, count] : counter)
            findings += code + "=" + std::to_string (count) + " ";
        EXPECT_EQ (findings, c.findings);
    }
}

TEST (LunaConversion, tempoSignaturesAndSecondsThroughTheTempoMap)
{
    LunaSession session;
    // Each point holds a tick, its time in nanoseconds and the tempo as text. Four beats at 120
    // take two seconds, which matches the 2000000000 of the second point.
    session.tempoMap = { { 0, 0, "120" }, { 4 * beat, 2000000000, "60" } };
    session.timeSignatures = { { 0, 4, 4 }, { 4 * beat, 3, 4 } };
    LunaFindingCounter counter;
    std::vector<XmlNode> transport;
    std::vector<XmlNode> arrangement;
    EXPECT_TRUE (convertLunaTempoAndSignatures (session, counter, transport, arrangement));
    EXPECT_TRUE (counter.empty());
    // The transport holds the values at the start, while the arrangement holds the full lanes with
    // both points each.
    ASSERT_EQ (transport.size(), 2u);
    EXPECT_EQ (attribute (transport[0], "value"), "120");
    EXPECT_EQ (attribute (transport[1], "numerator"), "4");
    ASSERT_EQ (arrangement.size(), 2u);
    EXPECT_EQ (attribute (arrangement[0].children[1], "time"), "4");
    EXPECT_EQ (attribute (arrangement[0].children[1], "interpolation"), "hold");
    EXPECT_EQ (attribute (arrangement[1].children[1], "numerator"), "3");
    // Beat 5 lies one beat past the second point: two seconds up to there, plus one second for a
    // beat at 60. A negative tick has no time.
    EXPECT_EQ (lunaTicksToSeconds (session, 5 * beat), 3.0);
    EXPECT_EQ (lunaTicksToSeconds (session, -1), std::nullopt);

    // The tempo map has to start at tick 0, rise from point to point and hold numbers above zero.
    // One bad point makes the whole map unusable; none of it is kept.
    const std::vector<std::pair<const char*, std::vector<LunaTempoPoint>>> unusable {
        { "first point at tick 1", { { 1, 0, "120" } } },
        { "two points at one tick", { { 0, 0, "120" }, { 0, 0, "90" } } },
        { "tempo zero", { { 0, 0, "0" } } },
        { "tempo not a number", { { 0, 0, "abc" } } },
        { "no points", {} },
    };
    for (const auto& [what, map] : unusable)
    {
        SCOPED_TRACE (what);
        LunaSession broken;
        broken.tempoMap = map;
        // The second signature has a denominator of 0, which spoils its list in the same way.
        // Without this the valid 4/4 would leave elements in the two lists that are expected to be
        // empty.
        broken.timeSignatures = { { 0, 4, 4 }, { beat, 3, 0 } };
        LunaFindingCounter found;
        std::vector<XmlNode> t;
        std::vector<XmlNode> a;
        EXPECT_FALSE (convertLunaTempoAndSignatures (broken, found, t, a));
        EXPECT_TRUE (t.empty());
        EXPECT_TRUE (a.empty());
        EXPECT_EQ (found["luna_tempo_unknown"], 1);
        EXPECT_EQ (found["luna_signature_unknown"], 1);
    }
}

TEST (LunaConversion, volumeAndPanFromTheTrackOutput)
{
    struct Case
    {
        std::optional<std::string> volume;
        std::optional<std::string> mode;
        std::optional<std::string> side;
        std::string want; // "volume|pan"
        std::string findings;
    };
    // The volume is text in decibels: -20 is 10 to the power of -1, or 0.1. A pan is read with
    // mode -1, where side 1 gives the centre and side -1 the left end; mode -0.5 is counted as
    // unknown. A missing volume is left out silently, whereas "loud" and "-1e400", which no double
    // can hold, are counted as invalid.
    const std::vector<Case> cases {
        { "0", "-1", "1", "1|0.5", "" },
        { "-20", "-1", "-1", "0.1|0", "" },
        { "-6", "-0.5", "1", *formatNumberText (std::pow (10.0, -0.3), true) + "|", "luna_pan_unknown=1 " },
        { "loud", "-1", std::nullopt, "|", "luna_pan_unknown=1 luna_volume_invalid=1 " },
        { std::nullopt, "-1", "1", "|0.5", "" },
        { "-1e400", "-1", "1", "|0.5", "luna_volume_invalid=1 " },
    };
    for (const auto& c : cases)
    {
        LunaSession session;
        session.outputs = { { "t", c.volume, c.mode, c.side } };
        LunaFindingCounter counter;
        std::string volume;
        // Anything that is not the volume lands in pan. A value that is not written leaves its
        // string empty, which is how the expected text shows a missing element.
        std::string pan;
        for (const auto& element : convertLunaChannel (session, { "t", "T", "", 0, 0 }, counter))
            (element.name == "Volume" ? volume : pan) = attribute (element, "value");
        EXPECT_EQ (volume + "|" + pan, c.want) << c.volume.value_or ("none");
        std::string findings;
        for (const auto& [code, count] : counter)
            findings += code + "=" + std::to_string (count) + " ";
        EXPECT_EQ (findings, c.findings) << c.volume.value_or ("none");
    }
    // A track without an output entry gets no elements at all, and its pan counts as unknown.
    LunaFindingCounter counter;
    EXPECT_TRUE (convertLunaChannel ({}, { "t", "T", "", 0, 0 }, counter).empty());
    EXPECT_EQ (counter["luna_pan_unknown"], 1);
}

TEST (LunaConversion, audioClipsTakeTheirFilesInTheSecondPass)
{
    const auto uid = std::string (32, 'a');
    const auto other = std::string (32, 'b');
    auto session = timedSession();
    session.tracks = { { "t", "Audio", "p", 0, 0 } };
    session.audioDescriptors = { { uid, "", "wav", 48000, 2, 0 }, { std::string (32, 'A'), "", "wav", 0, 0, 0 } };
    // The large numbers are the start and end of the range in the source, in nanoseconds. At 120 a
    // beat lasts half a second: "fits" has four beats for two seconds of sound and needs no warp,
    // while "short" has half a second for one second and does. "range" starts at two seconds and
    // ends at one.
    session.clips = {
        { "fits", "p", "Fits", uid, 0, 4 * beat, 0, 0, 2000000000, 0, 0 },         // two seconds of 2 s at 120 bpm
        { "long", "p", "", other, 0, 2 * beat, 0, 0, 2500000000, 0, 0 },           // beyond its file, and warped
        { "short", "p", "", uid, 0, beat, 0, 0, 1000000000, 0, 0 },               // warped: 0.5 s of 1 s
        { "range", "p", "", other, 0, beat, 0, 2000000000, 1000000000, 0, 0 },    // invalid range
        { "nouid", "p", "", "", 0, beat, 0, 0, 1000, 0, 0 },
        { "short uid", "p", "", std::string (31, 'c'), 0, beat, 0, 0, 1000, 0, 0 },
        { "backwards", "p", "", uid, beat, beat, 0, 0, 1000, 0, 0 },
    };
    auto conversion = convertLunaSession (session);
    // Sources are collected per file and not per clip. The first is shared by "fits" and "short",
    // hence its two references; the second has no descriptor, which is the one missing source
    // counted below.
    ASSERT_EQ (conversion.audioSources.size(), 2u);
    EXPECT_EQ (conversion.audioSources[0].expectedSampleRate, 48000);
    EXPECT_EQ (conversion.audioSources[1].uid, other);
    EXPECT_EQ (conversion.audioSources[0].references.size(), 2u);
    auto& document = *conversion.document;
    const auto& clips = clipsOf (document, 0);
    // The two clips with unusable ids and the one without length are left out. The clip with the
    // invalid range stays, but has no playStop.
    ASSERT_EQ (clips.children.size(), 4u);
    EXPECT_EQ (attribute (clips.children[0], "playStop"), "2");
    EXPECT_EQ (attribute (clips.children[3], "playStop"), "(none)");
    EXPECT_EQ (countOf (conversion.findings, "luna_source_uid_invalid"), 2);
    EXPECT_EQ (countOf (conversion.findings, "luna_audio_source_missing"), 1);
    EXPECT_EQ (countOf (conversion.findings, "luna_clip_invalid_length"), 1);
    EXPECT_EQ (countOf (conversion.findings, "luna_clip_length_mismatch"), 2);
    EXPECT_EQ (countOf (conversion.findings, "luna_audio_source_range_unknown"), 1);
    ASSERT_NE (child (clips.children[2], "Warps"), nullptr);
    // The last warp point ties the end of the clip, beat 1, to second 1 of the sound.
    EXPECT_EQ (attribute (child (clips.children[2], "Warps")->children[1], "time"), "1");
    EXPECT_EQ (attribute (child (clips.children[2], "Warps")->children[1], "contentTime"), "1");

    // The first file plays at another rate than its descriptor; the second is two seconds long.
    const AudioHeader at44 { "wav", "pcm", 88200, 2, 44100, 16 };
    std::vector<LunaAudioResolution> resolutions { { "/p/a.wav", at44 }, { "/p/b.wav", at44 } };
    std::vector<ImportFinding> findings;
    ASSERT_EQ (convertLunaAudio (conversion.audioSources, resolutions, document, findings), "");
    // The second pass changes the document in place, so the lane is looked up again.
    const auto& done = clipsOf (document, 0);
    EXPECT_EQ (attribute (done.children[0], "playStop"), "(none)");
    const auto* audio = child (done.children[0], "Audio");
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (attribute (*audio, "duration"), "2");
    // The rate written is that of the file itself, not the 48000 of its descriptor.
    EXPECT_EQ (attribute (*audio, "sampleRate"), "44100");
    EXPECT_EQ (attribute (*child (*audio, "File"), "path"), "/p/a.wav");
    // Warped clip of a file that does not back it: no Warps, the Audio on the clip.
    EXPECT_EQ (child (done.children[1], "Warps"), nullptr);
    EXPECT_NE (child (done.children[1], "Audio"), nullptr);
    EXPECT_EQ (countOf (findings, "luna_audio_rate_mismatch"), 2);
    EXPECT_EQ (countOf (findings, "luna_audio_source_range_unknown"), 1);
    EXPECT_EQ (countOf (findings, "luna_audio_missing"), 0);

    // A missing file counts once and strips the warps; a second list of another length is refused.
    auto again = convertLunaSession (session);
    std::vector<ImportFinding> missing;
    // Resolutions are matched to sources by position. The empty one stands for the file that both
    // "fits" and "short" use, and it is still counted once.
    ASSERT_EQ (convertLunaAudio (again.audioSources, { {}, { "/p/b.wav", at44 } }, *again.document, missing), "");
    EXPECT_EQ (countOf (missing, "luna_audio_missing"), 1);
    EXPECT_EQ (child (clipsOf (*again.document, 0).children[2], "Warps"), nullptr);
    EXPECT_EQ (child (clipsOf (*again.document, 0).children[2], "Audio"), nullptr);
    EXPECT_EQ (convertLunaAudio (again.audioSources, {}, *again.document, missing),
               "LUNA audio references and resolutions differ");

    // Without a usable tempo map no audio clip is placed.
    session.tempoMap.clear();
    const auto unplaced = convertLunaSession (session);
    EXPECT_EQ (countOf (unplaced.findings, "luna_audio_place_unknown"), 4);
    EXPECT_EQ (child (*unplaced.document, "Arrangement"), nullptr);
}

TEST (LunaConversion, pluginIdentitiesByTheFormsOfTheirIds)
{
    LunaSession session;
    session.tracks = { { "t", "T", "", 1, 0 }, { "v", "V", "", 2, 0 } };
    struct Case
    {
        LunaEffect effect;
        std::string want; // format|pluginId|role|slot|enabled|track|channel, or "none"
    };
    // An effect on the one ordinary track. The role follows from the type in these cases: 65 is an
    // instrument, 66 an audio effect. The device is on when both flags are set, off when the power
    // is 0, and unknown when a flag is missing.
    const auto onTrack = [] (std::string id, std::int64_t type, std::optional<std::int64_t> enabled = 1,
                             std::optional<std::int64_t> power = 1)
    {
        LunaEffect effect;
        effect.trackUid = "t";
        effect.pluginId = std::move (id);
        effect.pluginName = "P";
        effect.type = type;
        effect.enabled = enabled;
        effect.pluginPower = power;
        return effect;
    };
    // The same effect on a bus: the track is cleared, so the bus name is what places it. A device
    // on a bus gets no role, although its type is still 66.
    auto onBus = [&] (std::string id, std::int64_t busType, std::string bus)
    {
        auto effect = onTrack (std::move (id), 66);
        effect.trackUid.clear();
        effect.busType = busType;
        effect.busName = std::move (bus);
        return effect;
    };
    // An effect without a name is dropped even though its id would give a full identity. The next
    // one sits on the video track, which is not converted, and is dropped with it.
    auto noName = onTrack ("com.appl.au.aumu_samp", 65);
    noName.pluginName.clear();
    auto otherKind = onTrack ("uaudio_x", 66);
    otherKind.trackUid = "v";
    // An id that breaks its form in the last part keeps the format and loses the identity, as with
    // 31 hex digits for VST3. A VST2 code is read as four bytes, highest first: "ABCD" is
    // 0x41424344, or 1094861636. The code starting with 0xC0 checks that bytes are taken as
    // unsigned. Its literal is split because B, C and D are hex digits and would join the escape.
    const std::vector<Case> cases {
        { onTrack ("com.appl.au.aumu_samp", 65), "au|au:aumu:samp:appl|instrument||on|luna_track_t|" },
        { onTrack ("com.appl.au.aumusamp", 66), "au||audioFX||on|luna_track_t|" },
        { onTrack ("com.x.au.aufx_abcd", 66), "au||audioFX||on|luna_track_t|" },
        { onTrack ("com..au.aufx_abcd", 66), "unknown||audioFX||on|luna_track_t|" },
        { onTrack ("com.vendor.vst3.0123456789ABCDEF0123456789ABCDEF", 72),
          "vst3|vst3:0123456789ABCDEF0123456789ABCDEF|audioFX|2|on|luna_track_t|" },
        { onTrack ("com.vendor.vst3.0123456789ABCDEF0123456789ABCDE", 75), "vst3||||on|luna_track_t|" },
        { onTrack ("com.universal_audio_inc.vst.ABCD", 66, 1, 0), "vst2|vst2:1094861636|audioFX||off|luna_track_t|" },
        { onTrack ("com.universal_audio_inc.vst.\xC0" "BCD", 66, 1, std::nullopt),
          "vst2|vst2:3225568068|audioFX||?|luna_track_t|" },
        { onTrack ("uaudio_neve_console", 66), "builtin|builtin:luna:uaudio_neve_console|audioFX||on|luna_track_t|" },
        { onBus ("uaudio_neve_console", 0, "Main"), "none" },
        { onBus ("uaudio_1176", 0, "Main"), "builtin|builtin:luna:uaudio_1176|||on||Main" },
        { onBus ("uaudio_1176", 2, "Cue"), "none" },
        { onBus ("uaudio_1176", 1, ""), "none" },
        { noName, "none" },
        { otherKind, "none" },
    };
    for (const auto& c : cases)
    {
        const auto device = lunaPluginIdentity (session, c.effect);
        std::string text = "none";
        // A missing optional becomes an empty field, but a missing enabled state becomes a
        // question mark, so that unknown is not confused with off.
        if (device)
            text = device->format + "|" + device->pluginId + "|" + device->role.value_or ("") + "|"
                   + (device->slot ? std::to_string (*device->slot) : "") + "|"
                   + (device->enabled ? (*device->enabled ? "on" : "off") : "?") + "|" + device->track.value_or ("")
                   + "|" + device->channel;
        EXPECT_EQ (text, c.want) << c.effect.pluginId;
    }

    // Two effects on a cue bus are counted once together; the console never.
    session.effects = { onBus ("uaudio_1176", 2, "Cue"), onBus ("uaudio_pultec", 2, "Cue"),
                        onBus ("uaudio_neve_console", 2, "Cue"), otherKind };
    const auto conversion = convertLunaSession (session);
    ASSERT_FALSE (conversion.findings.empty());
    EXPECT_EQ (conversion.findings[0].code, "luna_plugins_not_on_track");
    EXPECT_EQ (conversion.findings[0].count, 2);
    EXPECT_TRUE (conversion.findings[0].detail.ends_with (": 2"));
}

TEST (LunaConversion, theSamplerListsTheFilesOfItsState)
{
    using test::binaryPlist;
    using test::plistAscii;
    // { "file-references": { refs... } } with the pairs given as object numbers from 3 on.
    const auto state = [] (std::vector<test::PlistBytes> pairs, std::uint8_t valueMarker = 0xD0)
    {
        std::vector<test::PlistBytes> objects { { 0xD1, 1, 2 }, plistAscii ("file-references") };
        const auto n = (std::uint8_t) (pairs.size() / 2);
        // The marker's low four bits hold the count, and 15 would announce a separate length, so
        // this works for up to 14 pairs.
        test::PlistBytes inner { (std::uint8_t) (valueMarker | n) };
        for (std::uint8_t i = 0; i < n; ++i)
            inner.push_back ((std::uint8_t) (3 + 2 * i));
        // A dictionary lists its key references first and its values after them: two pairs give
        // 0xD2, 3, 5, 4, 6. An array has a single list, so with 0xA0 the values are not
        // referenced.
        if (valueMarker == 0xD0)
            for (std::uint8_t i = 0; i < n; ++i)
                inner.push_back ((std::uint8_t) (4 + 2 * i));
        objects.push_back (inner);
        for (auto& pair : pairs)
            objects.push_back (std::move (pair));
        return binaryPlist (objects);
    };
    ProjectDevice device;
    device.track = "luna_track_k";
    LunaEffect sampler;
    sampler.pluginId = "com.appl.au.aumu_samp";
    // Runs one state through the reader and joins the paths, each ended by a semicolon, so an
    // empty result means that no sample was listed. The track is taken over from the device.
    const auto samplesOf = [&] (const test::PlistBytes& chunk)
    {
        auto effect = sampler;
        effect.chunk = chunk;
        std::string paths;
        for (const auto& sample : readLunaSamplerSamples (effect, device))
        {
            EXPECT_EQ (sample.device, "luna_sampler");
            EXPECT_EQ (sample.external, "true");
            EXPECT_EQ (sample.track, "luna_track_k");
            paths += sample.path + ";";
        }
        return paths;
    };

    EXPECT_EQ (samplesOf (test::samplerState ({ "/s/a.wav", "/s/b.wav" })), "/s/a.wav;/s/b.wav;");
    // The key has to start with "Sample:" in exactly this case. Nothing need follow the colon, so
    // the first pair counts and the lower-case one does not.
    EXPECT_EQ (samplesOf (state ({ plistAscii ("Sample:"), plistAscii ("/s/c.wav"), plistAscii ("sample:3"),
                                   plistAscii ("/s/d.wav") })),
               "/s/c.wav;");
    // An empty path and a value that is an integer are both passed over without giving up on the
    // state.
    EXPECT_EQ (samplesOf (state ({ plistAscii ("Sample:1"), plistAscii (""), plistAscii ("Sample:2"), { 0x10, 4 } })), "");
    // The same references under an array marker: the key is found, but its value is no dictionary.
    EXPECT_EQ (samplesOf (state ({ plistAscii ("Sample:1"), plistAscii ("/s/a.wav") }, 0xA0)), "");
    // A header that is cut off, and a well-formed property list in XML. The reader takes the
    // binary form and returns nothing for either.
    EXPECT_EQ (samplesOf ({ 'b', 'p', 'l', 'i', 's', 't', '0' }), "");
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    EXPECT_EQ (samplesOf (test::PlistBytes (xml.begin(), xml.end())), "");
    // A state whose top object is no dictionary.
    EXPECT_EQ (samplesOf (binaryPlist ({ { 0xA1, 1 }, plistAscii ("file-references") })), "");

    auto elsewhere = sampler;
    elsewhere.pluginId = "com.appl.au.aumu_dls ";
    // This state would yield a sample under the sampler's own id, so the empty result comes from
    // the plugin id and not from the content.
    elsewhere.chunk = state ({ plistAscii ("Sample:1"), plistAscii ("/s/a.wav") });
    EXPECT_TRUE (readLunaSamplerSamples (elsewhere, device).empty());
}

} // namespace sarnik
