// The Tracktion edit record: tempo and time signatures in their three
// places, tracks, folders and clips with their counters, markers, the mixer
// values of volume plugins and output devices, and the plugin devices with
// racks and their identities.

#include "Core/Formats/SizedBase64.h"
#include "Core/Readers/Tracktion/TracktionFile.h"
#include "Core/Readers/Tracktion/TracktionMixer.h"
#include "Core/Readers/Tracktion/TracktionPlugins.h"

#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

namespace sarnik
{
namespace
{
// Wraps the body in an EDIT root and parses it. A failed parse is recorded with the reader's error
// and the whole XML, then an empty edit is returned so the test goes on; callers that index into
// the result therefore assert on sizes first.
TracktionEdit editOf (const std::string& body, const std::string& attributes = "appVersion=\"Waveform 12.1\"")
{
    const auto xml = "<EDIT " + attributes + ">" + body + "</EDIT>";
    auto result = parseTracktionEdit (xml.data(), xml.size());
    EXPECT_TRUE (result.edit) << result.error << "\n" << xml;
    return result.edit ? std::move (*result.edit) : TracktionEdit();
}

// Flattens the signatures to "beat:numerator/denominator " with a trailing space after each. A NaN
// start beat is printed as a word because converting NaN to int is undefined; other beats lose
// their fraction.
std::string signatures (const TracktionEdit& edit)
{
    std::string text;
    for (const auto& s : edit.timeSigs)
        text += (std::isnan (s.startBeat) ? std::string ("nan") : std::to_string ((int)s.startBeat)) + ":" +
                std::to_string (s.numerator) + "/" + std::to_string (s.denominator) + " ";
    return text;
}

TEST (TracktionEdit, tempoAndTimeSignaturesFromTheirThreePlaces)
{
    // The second TEMPO has an unusable numerator and no denominator, so its signature stays as
    // -1/-1. The third names neither and adds no signature, and its unreadable bpm becomes NaN
    // while the tempo itself is kept.
    const auto fromTempo = editOf (
        "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\" numerator=\"3\" denominator=\"4\"/>"
        "<TEMPO startBeat=\"8\" bpm=\"90\" numerator=\"4.5\"/><TEMPO startBeat=\"16\" bpm=\"x\"/></TEMPOSEQUENCE>");
    ASSERT_EQ (fromTempo.tempos.size(), 3u);
    EXPECT_EQ (fromTempo.tempos[0].curve, std::optional<double> (1.0));
    EXPECT_TRUE (std::isnan (fromTempo.tempos[2].bpm));
    EXPECT_EQ (signatures (fromTempo), "0:3/4 8:-1/-1 ");

    // Once TIMESIG elements exist, the 3 on the TEMPO no longer counts. A numerator of 0 is kept
    // as read, the denominator 2000000 turns into -1, and a missing startBeat becomes NaN rather
    // than 0.
    const auto withTimeSig = editOf ("<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" numerator=\"3\"/>"
                                     "<TIMESIG startBeat=\"0\" numerator=\"0\" denominator=\"2000000\"/>"
                                     "<TIMESIG numerator=\"-1\" denominator=\"8\"/></TEMPOSEQUENCE>");
    EXPECT_EQ (signatures (withTimeSig), "0:0/-1 nan:-1/8 ");

    // With no tempo sequence the first TIMECODETYPE supplies both values at beat 0, and the second
    // one is ignored.
    const auto timecode = editOf ("<TIMECODETYPE bpm=\"120\" timeSignature=\"6/8\"/><TIMECODETYPE bpm=\"90\"/>");
    ASSERT_EQ (timecode.tempos.size(), 1u);
    EXPECT_EQ (timecode.tempos[0].bpm, 120.0);
    EXPECT_EQ (signatures (timecode), "0:6/8 ");

    // Both sides must be plain positive digits with nothing around them: zero, a space, a sign, a
    // third part or an empty side rejects the whole text.
    for (const auto* bad : {"7/0", "7/ 8", "7/8/2", "-3/4", "/4", "4/"})
        EXPECT_FALSE (parseTimeSignatureText (bad)) << bad;
    // The largest 32-bit signed value still fits; one more must fail instead of wrapping round.
    EXPECT_EQ (parsePositiveInt ("2147483647"), std::optional<std::int32_t> (2147483647));
    EXPECT_FALSE (parsePositiveInt ("2147483648"));
}

TEST (TracktionEdit, tracksFoldersClipsAndTheirCounters)
{
    const auto edit = editOf (
        "<TRACK name=\"A\"><MIDICLIP type=\"wave\" start=\"1\" length=\"2\" offset=\"0\" mute=\"1\" speed=\"1\">"
        "<SEQUENCE><NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\" c=\"2\" m=\"1\"/><NOTE p=\"62\"/><NOTE p=\"64\"/>"
        "<CONTROL/><BAR><NOTE/><NOTE/></BAR></SEQUENCE><WARPTIME/></MIDICLIP>"
        "<CLIP type=\"midi\" start=\"0\"/><CLIP start=\"0\"/><STEPCLIP/><CLIP type=\"chord\"/><CLIP type=\"edit\"/>"
        "<CLIP type=\"marker\" name=\"in clip\" start=\"1\"/><TRACK name=\"inner\"/><EDITCLIP/><CONTAINERCLIP/>"
        "<CLIP type=\"container\"/><CLIP type=\"other\"/></TRACK>"
        "<TRACK/><FOLDERTRACK name=\"F\"><PLUGIN type=\"vca\"/><PLUGIN type=\"text\"/>"
        "<TRACK name=\"C\"><AUDIOCLIP source=\"1/2\" mute=\"true\"/></TRACK></FOLDERTRACK>"
        "<FOLDERTRACK name=\"G\"><PLUGIN type=\"volume\" volume=\"0.5\"/></FOLDERTRACK>"
        "<MARKERTRACK><MARKERCLIP name=\"m\" start=\"3\"/><CLIP start=\"4\"/><OTHER/></MARKERTRACK>"
        "<CHORDTRACK><CHORDCLIP start=\"0\"/><CLIP type=\"chord\"/><CLIP/></CHORDTRACK>");
    // The tracks are A, the unnamed one and C. The TRACK nested inside A is not listed.
    ASSERT_EQ (edit.tracks.size(), 3u);
    EXPECT_EQ (edit.tracks[0].position, 0);
    EXPECT_EQ (edit.tracks[1].position, 1);
    // Tracks and folders share one position count: A is 0, the unnamed track 1, folder F 2, so C
    // inside it gets 3.
    EXPECT_EQ (edit.tracks[2].position, 3);
    EXPECT_EQ (edit.tracks[2].parentFolder, std::optional<std::int64_t> (0));
    ASSERT_EQ (edit.folders.size(), 2u);
    // F holds just a vca and a text plugin, and neither makes a folder count as having plugins.
    // The volume plugin in G does, and it also fills the mixer value.
    EXPECT_FALSE (edit.folders[0].hasPlugins);
    EXPECT_FALSE (edit.folders[0].mixer.volume);
    EXPECT_TRUE (edit.folders[1].hasPlugins);
    EXPECT_EQ (edit.folders[1].mixer.volume, std::optional<double> (0.5));

    ASSERT_EQ (edit.clips.size(), 3u);
    const auto& midi = edit.clips[0];
    // The element name wins over the attribute: this MIDICLIP carries type="wave" and is still
    // read as midi.
    EXPECT_EQ (midi.type, "midi");
    // Three notes sit directly in SEQUENCE. The two inside BAR are left out here and go to the
    // unread count below.
    EXPECT_EQ (midi.notes.size(), 3u);
    EXPECT_TRUE (midi.notes[0].muted);
    EXPECT_EQ (midi.notes[0].c, "2");
    EXPECT_EQ (midi.sequenceCount, 1u);
    EXPECT_TRUE (midi.muted);
    EXPECT_TRUE (midi.hasWarpTime);
    EXPECT_EQ (midi.offset, std::optional<std::string> ("0"));
    // The raw attributes are kept as well, including those already read into fields: type, start,
    // length, offset, mute and speed.
    EXPECT_EQ (midi.attributes.size(), 6u);
    EXPECT_EQ (edit.clips[1].type, "midi");
    EXPECT_EQ (edit.clips[2].type, "wave");
    // This clip says mute="true", which does not mute it, while the "1" on the first clip does.
    EXPECT_FALSE (edit.clips[2].muted);
    // Clips refer to their track by index in the edit's track list, not by position: C has index 2
    // but position 3.
    EXPECT_EQ (edit.clips[2].trackIndex, 2u);
    EXPECT_EQ (edit.tracks[0].clipIndexes, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ (edit.unreadControllerCount, 1u);
    // Step, chord, edit and container clips, the two notes of a bar and the chord track's two chords; a type
    // not known is passed over.
    EXPECT_EQ (edit.unreadClipKindCount, 10u);

    // Markers come from a marker-typed CLIP on an ordinary track and from both MARKERCLIP and
    // untyped CLIP in MARKERTRACK. The flag is set just for the MARKERCLIP element.
    ASSERT_EQ (edit.markers.size(), 3u);
    EXPECT_FALSE (edit.markers[0].fromMarkerClip);
    EXPECT_EQ (edit.markers[1].name, std::optional<std::string> ("m"));
    EXPECT_TRUE (edit.markers[1].fromMarkerClip);
    EXPECT_FALSE (edit.markers[2].fromMarkerClip);
}

TEST (TracktionEdit, unreadableAndForeignFilesNameTheirFault)
{
    // The root name is matched with case, so well-formed XML with the root Edit gets a different
    // message from XML that cannot be parsed.
    const std::string notEdit = "<Edit/>";
    EXPECT_EQ (parseTracktionEdit (notEdit.data(), notEdit.size()).error, "The file is not a Tracktion edit");
    // The 5 is the byte length of the unfinished tag. A null pointer with length 0 must give the
    // same error.
    EXPECT_EQ (parseTracktionEdit ("<EDIT", 5).error, "The Tracktion edit could not be read");
    EXPECT_EQ (parseTracktionEdit (nullptr, 0).error, "The Tracktion edit could not be read");
}

// Gives the first track's volume and pan as text, with "-" for a value the reader left unset.
// std::to_string prints six decimals, hence "0.500000"; "no track" keeps a lost track apart from
// unset values.
std::string mixer (const std::string& track)
{
    const auto edit = editOf (track);
    if (edit.tracks.empty())
        return "no track";
    const auto& values = edit.tracks[0].mixer;
    return (values.volume ? std::to_string (*values.volume) : "-") + " " +
           (values.pan ? std::to_string (*values.pan) : "-");
}

TEST (TracktionEdit, mixerValuesOfTheVolumePlugin)
{
    // Missing attributes give the defaults 0.740818 and 0, but an unusable value is left unset on
    // its own: pan -1.5 drops pan and keeps volume. A second volume plugin, a disabled one, a
    // curve without a paramID or a filled MACROPARAMETERS unsets both, whereas a curve or modifier
    // that names one parameter unsets that one.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<PLUGIN type=\"volume\" volume=\"0.5\" pan=\"-1\"/>", "0.500000 -1.000000"},
        {"<PLUGIN type=\"volume\"/>", "0.740818 0.000000"},
        {"<PLUGIN type=\"volume\"/><FILTER type=\"volume\"/>", "- -"},
        {"<PLUGIN type=\"volume\" enabled=\"0\"/>", "- -"},
        {"<PLUGIN type=\"volume\" volume=\"0\" pan=\"1\"/>", "- 1.000000"},
        {"<PLUGIN type=\"volume\" volume=\"1\" pan=\"-1.5\"/>", "1.000000 -"},
        {"<PLUGIN type=\"volume\" volume=\"1.5\"/>", "- 0.000000"},
        {"<PLUGIN type=\"volume\"><AUTOMATIONCURVE paramID=\"master volume\"/></PLUGIN>", "- 0.000000"},
        {"<PLUGIN type=\"volume\"><AUTOMATIONCURVE paramID=\"pan\"/></PLUGIN>", "0.740818 -"},
        {"<PLUGIN type=\"volume\"><AUTOMATIONCURVE/></PLUGIN>", "- -"},
        {"<PLUGIN type=\"volume\"><MODIFIERASSIGNMENTS><LFO paramID=\"volume\"/></MODIFIERASSIGNMENTS></PLUGIN>",
         "- 0.000000"},
        {"<PLUGIN type=\"volume\"><MACROPARAMETERS><M/></MACROPARAMETERS></PLUGIN>", "- -"},
        {"<PLUGIN type=\"volume\"><MACROPARAMETERS/></PLUGIN>", "0.740818 0.000000"},
    };
    for (const auto& [plugins, expected] : cases)
        EXPECT_EQ (mixer ("<TRACK>" + plugins + "</TRACK>"), expected) << plugins;

    // Returns the track number an output device name leads to, or "-" when the reader sets none.
    const auto output = [] (const std::string& devices)
    {
        const auto edit = editOf ("<TRACK>" + devices + "</TRACK>");
        return edit.tracks.empty() || !edit.tracks[0].outputTrack ? std::string ("-")
                                                                  : std::to_string (*edit.tracks[0].outputTrack);
    };
    EXPECT_EQ (output ("<OUTPUTDEVICES><DEVICE name=\"track 7\"/></OUTPUTDEVICES>"), "7");
    // The name must be lower-case "track", a space and a number without a leading zero. The
    // ten-digit number is refused although it would fit in 32 bits.
    for (const auto* name : {"track 07", "track 0", "track x", "track 1234567890", "track ", "Track 7"})
        EXPECT_EQ (output ("<OUTPUTDEVICES><DEVICE name=\"" + std::string (name) + "\"/></OUTPUTDEVICES>"), "-")
            << name;
    // Two devices leave the target open, so neither is picked.
    EXPECT_EQ (output ("<OUTPUTDEVICES><DEVICE name=\"track 1\"/><DEVICE name=\"track 2\"/></OUTPUTDEVICES>"), "-");

    // A repeated MASTERVOLUME gives no master at all, while a single empty one gives a master
    // whose volume is unset.
    EXPECT_FALSE (editOf ("<MASTERVOLUME/><MASTERVOLUME/>").masterVolume);
    const auto master = editOf ("<MASTERVOLUME/>").masterVolume;
    ASSERT_TRUE (master);
    EXPECT_FALSE (master->volume);
}

// Joins track, channel, slot, format, role, enabled state, name and plugin id with bars. A dash
// marks an unset optional; an empty string shows as nothing, so "||" means an empty channel.
std::string describe (const ProjectDevice& d)
{
    return d.track.value_or ("-") + "|" + d.channel + "|" + (d.slot ? std::to_string (*d.slot) : "-") + "|" + d.format +
           "|" + d.role.value_or ("-") + "|" + (d.enabled ? (*d.enabled ? "on" : "off") : "-") + "|" + d.name + "|" +
           d.pluginId;
}

TEST (TracktionEdit, pluginsRacksAndTheirIdentities)
{
    // A layout that lists outputs once and no inputs, as a sized base64 text.
    std::string layout = std::string ("LAYOUT\0\0\x01\x01OUTPUTS\0", 18);
    // The text holds zero bytes, so its length of 18 (6 + 2 + 2 + 7 + 1) is given explicitly
    // above; built from the bare literal, the string would end at the first zero.
    juce::MemoryBlock block (layout.data(), layout.size());
    const auto instrument = block.toBase64Encoding().toStdString();

    // Rack r1 contains a reference to itself, so expanding it must stop there instead of
    // recursing. The reference to the undefined rack "none" adds no device.
    const auto edit = editOf (
        "<RACKS><RACK id=\"r1\"><PLUGININSTANCE><PLUGIN type=\"reverb\"/><PLUGIN type=\"rack\" "
        "rackType=\"r1\"/></PLUGININSTANCE>"
        "<FILTERINSTANCE><FILTER type=\"delay\" enabled=\"0\"/></FILTERINSTANCE></RACK></RACKS>"
        "<FOLDERTRACK name=\"Bus\"><PLUGIN type=\"compressor\" enabled=\"true\"/>"
        "<TRACK><MIDICLIP><PLUGIN type=\"arpeggiator\"/></MIDICLIP>"
        "<PLUGIN type=\"vst\" name=\"Synth\" manufacturer=\"Acme\" filename=\"C:\\Synth.dll\" uid=\"1A\" "
        "base64_layout=\"" +
        instrument +
        "\" enabled=\"1\"/>"
        "<PLUGIN type=\"volume\"/><PLUGIN type=\"rack\" rackType=\"r1\"/><PLUGIN type=\"rack\" "
        "rackType=\"none\"/></TRACK></FOLDERTRACK>"
        "<TRACK><PLUGIN type=\"vst\" name=\"Echo\" filename=\"Echo.VST3\"/><PLUGIN type=\"vst\" filename=\"x.dll\"/>"
        "<PLUGIN type=\"vst\" name=\"Neg\" filename=\"n.dll\" uid=\"80000001\"/>"
        "<PLUGIN type=\"vst\" name=\"AU\" filename=\"AudioUnit:Synths/aumu,Abcd,Wxyz\"/>"
        "<PLUGIN type=\"vst\" name=\"AU3\" filename=\"AudioUnit:Synths/aumu,Abcd,Wxyz,\"/></TRACK>"
        "<MASTERPLUGINS><PLUGIN type=\"limiter\"/></MASTERPLUGINS>");
    // Slots count plugins that yield no device: on the first track Synth is 0, volume 1 and the
    // rack 2, a slot its inner devices take over. On the second the nameless x.dll uses up slot 1.
    // The clip's arpeggiator has no slot. The hexadecimal uid 1A becomes 26, while 80000001 leaves
    // the id empty, as does the trailing comma of AU3.
    const std::vector<std::string> expected{
        "-|Bus|0|builtin|-|-|compressor|builtin:tracktion:compressor",
        "tracktion_track_0||-|builtin|-|-|arpeggiator|builtin:tracktion:arpeggiator",
        "tracktion_track_0||0|vst2|instrument|on|Synth|vst2:26",
        "tracktion_track_0||2|builtin|-|-|reverb|builtin:tracktion:reverb",
        "tracktion_track_0||2|builtin|-|off|delay|builtin:tracktion:delay",
        "tracktion_track_1||0|vst3|-|-|Echo|",
        "tracktion_track_1||2|vst2|-|-|Neg|",
        "tracktion_track_1||3|au|instrument|-|AU|au:aumu:Abcd:Wxyz",
        "tracktion_track_1||4|au|-|-|AU3|",
        "-|Master|0|builtin|-|-|limiter|builtin:tracktion:limiter",
    };
    // Stops here on a count mismatch, since the loop indexes both lists together.
    ASSERT_EQ (edit.devices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (describe (edit.devices[i]), expected[i]) << i;

    const std::string xml =
        "<EDIT><TRACK><PLUGIN type=\"eq\"/><PLUGIN type=\"text\"/><PLUGIN type=\"eq\"/></TRACK></EDIT>";
    const auto tree = parseXmlText (xml);
    std::vector<ProjectDevice> devices;
    std::vector<const XmlNode*> elements;
    // The optional third argument collects the source element of each device at the same index.
    // These pointers lead into the tree, so it has to outlive them.
    readTracktionDevices (*tree.root, devices, &elements);
    ASSERT_EQ (elements.size(), devices.size());
    // The text plugin between the two eq plugins gives no device, so the second entry is the
    // track's third child.
    EXPECT_EQ (elements[1], &tree.root->children[0].children[2]);
}

TEST (TracktionEdit, sizedBase64Texts)
{
    std::vector<std::uint8_t> out;
    // JUCE's format is a decimal byte count, a dot, then six-bit characters, lowest bits first,
    // where "." is 0, A is 1 and C is 3. "1.AC" is therefore 1 + 3 * 64 = 193, or 0xC1.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> good{
        {"1.A.", {0x01}}, {"1...", {0x00}}, {"2.A.A", {0x01, 0x10}}, {"1.AC", {0xC1}}};
    for (const auto& [text, bytes] : good)
    {
        EXPECT_TRUE (SizedBase64Decoder::decode (text, out)) << text;
        // The same vector serves all the texts, so decoding has to replace its content, not append
        // to it.
        EXPECT_EQ (out, bytes) << text;
    }
    // One byte needs two characters, so "1.A" and "1.." are too short. In "1.AD" the D is 4, and 4
    // * 64 = 256 no longer fits in the single byte announced.
    for (const auto* text : {"1.A", "1..", "1.AD", "0.", ".A", "1.-.", "12345678901.", "33554433."})
        EXPECT_FALSE (SizedBase64Decoder::decode (text, out)) << text;
    // JUCE's own encoding of a block reads back.
    const std::string bytes = "any bytes \x01\xFF";
    juce::MemoryBlock block (bytes.data(), bytes.size());
    ASSERT_TRUE (SizedBase64Decoder::decode (block.toBase64Encoding().toStdString(), out));
    EXPECT_EQ (std::string (out.begin(), out.end()), bytes);
    // The text decodes to one byte, which is valid base64 but no layout, so it must not pass as an
    // instrument.
    EXPECT_FALSE (layoutIsInstrument ("1.A."));
}
} // namespace
} // namespace sarnik
