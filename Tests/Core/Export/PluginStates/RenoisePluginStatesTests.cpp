// The Renoise and Studio One plugin states: where a Renoise device keeps its
// base64 text and which devices can carry it, a song written here; the Studio
// One preset paths, archive entries, their size limit and the three preset
// kinds, on archives written here (there is no Studio One song reader yet, so
// the devices and paths are given as its reader would give them).

#include "Core/Export/PluginStates/RenoisePluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Readers/Renoise/RenoiseTestSongs.h"
#include "PluginStateTestData.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

using namespace sarnik;
using test::Bytes;

namespace
{
std::string base64Of (const Bytes& bytes)
{
    return juce::Base64::toBase64 (bytes.data(), bytes.size()).toStdString();
}

// Builds the element in the shapes the cases need. With neither text there is no ParameterChunk at
// all; with a value text the chunk gets a Value child, and its own text is empty unless chunkText
// is given too.
XmlNode pluginElement (std::optional<std::string> chunkText, std::optional<std::string> valueText = std::nullopt)
{
    XmlNode element;
    element.name = "AudioPluginDevice";
    if (chunkText || valueText)
    {
        XmlNode chunk;
        chunk.name = "ParameterChunk";
        chunk.text = chunkText.value_or ("");
        if (valueText)
        {
            XmlNode value;
            value.name = "Value";
            value.text = *valueText;
            chunk.children.push_back (std::move (value));
        }
        element.children.push_back (std::move (chunk));
    }
    return element;
}

struct RenoiseCase
{
    const char* what;
    ProjectDevice device;
    XmlNode element;
    std::string omission;
    // Left empty where the id is not checked, which the loop below relies on.
    std::string pluginId;
};

// Writes four letters, the number 1, the JSON length, the JSON and then the state, which has no
// length of its own and runs to the end of the file. The 28-byte JSON for com.maker.synth puts the
// state at 4 + 4 + 4 + 28 = 40, so three state bytes make a file of 43.
Bytes clapFile (const std::string& json, const Bytes& state)
{
    Bytes out{'C', 'l', 'P', 'r'};
    // Appends the number lowest byte first, whatever the byte order of the machine.
    auto put = [&out] (std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((std::uint8_t) (value >> (8 * i)));
    };
    put (1);
    put ((std::uint32_t)json.size());
    out.insert (out.end(), json.begin(), json.end());
    out.insert (out.end(), state.begin(), state.end());
    return out;
}

// The path names an entry of the archive the test writes. As in the other tables, an empty
// omission means success, and stateKind is then the expected preset form.
struct StudioOneCase
{
    const char* what;
    ProjectDevice device;
    std::string path;
    std::string omission;
    std::string stateKind;
};
} // namespace

TEST (RenoisePluginStates, DeviceElementGivesItsStateOrTheReason)
{
    const auto vst3 = test::pluginDevice ("vst3", std::string ("vst3:") + test::classIdA);
    const auto preset = base64Of (test::vstPreset (test::classIdA, Bytes (5, 9)));
    const auto auPreset = base64Of (test::bytesOfText (test::auPresetText ("aufx", "dely", "Appl")));
    // Empty chunk text makes the Value child count. Empty text in both places, a missing chunk and
    // text that does not decode all end as missing. A VST3 id without its prefix is
    // formatUnsupported here, and a VST2 device is refused with invalidIdentifier even though its
    // bank carries the same id.
    const RenoiseCase cases[] = {
        {"vst3 text in the chunk", vst3, pluginElement (preset), "", std::string ("vst3:") + test::classIdA},
        {"vst3 text in the chunk's value", vst3, pluginElement ("", preset), "",
         std::string ("vst3:") + test::classIdA},
        {"chunk and value both empty", vst3, pluginElement ("", ""), pluginStateReason::missing, ""},
        {"no chunk", vst3, pluginElement (std::nullopt), pluginStateReason::missing, ""},
        {"text that is no base64", vst3, pluginElement ("**"), pluginStateReason::missing, ""},
        {"vst3 without its prefix", test::pluginDevice ("vst3", test::classIdA), pluginElement (preset),
         pluginStateReason::formatUnsupported, ""},
        {"vst2 with a good chunk", test::pluginDevice ("vst2", "vst2:1234"),
         pluginElement (base64Of (test::fxbBank (1234, Bytes (4, 1)))), pluginStateReason::invalidIdentifier, ""},
        // The preset's identity stands, not the device's.
        {"au of another identity", test::pluginDevice ("au", "au:aumu:othr:Acme"), pluginElement (auPreset), "", ""},
        {"built-in", test::pluginDevice ("builtin", "builtin:renoise:Delay"), pluginElement (preset),
         pluginStateReason::formatUnsupported, ""},
    };
    for (const auto& c : cases)
    {
        auto record = test::startedRecord();
        renoiseDeviceState (c.device, c.element, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        // Without this guard, the cases that leave the id open would demand an empty one.
        if (!c.pluginId.empty())
        {
            EXPECT_EQ (record.pluginId, c.pluginId) << c.what;
        }
    }
    // The same Audio Unit case is run again for the fields the table does not hold. The device
    // says aumu and the preset says aufx, so the role audioFX can only have come from the preset.
    auto record = test::startedRecord();
    renoiseDeviceState (test::pluginDevice ("au", "au:aumu:othr:Acme"), pluginElement (auPreset), record);
    EXPECT_EQ (record.role, "audioFX");
    EXPECT_EQ (record.stateKind, "aupreset");
}

TEST (RenoisePluginStates, SongWrittenHereCarriesItsTrackPlugin)
{
    auto xml = test::bandSongXml();
    const std::string identifier = "<PluginIdentifier>ABCD</PluginIdentifier>";
    const auto at = xml.find (identifier);
    // The replacement below needs a real position: std::string::replace throws when it is given
    // npos.
    ASSERT_NE (at, std::string::npos);
    const auto preset = test::vstPreset (test::classIdA, Bytes (5, 9));
    // The chunk becomes a sibling right after the identifier. The line breaks and spaces around
    // the base64 text are deliberate, as the reader has to decode the text in spite of them.
    xml.replace (at, identifier.size(),
                 std::string ("<PluginIdentifier>") + test::classIdA + "</PluginIdentifier><ParameterChunk>\n  " +
                     base64Of (preset) + "\n</ParameterChunk>");
    // The changed XML is packed into a song archive, so the test runs the whole way from the
    // file's bytes to the finished record.
    const auto archive = test::xrnsArchive (xml);
    const auto records = renoisePluginStates ((const std::uint8_t*)archive.data(), archive.size());
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].omission, "");
    EXPECT_FALSE (records[0].trackKey.empty());
    EXPECT_EQ (records[0].state, preset);

    // A ZIP archive keeps its directory at the end, so the first 30 bytes hold no list of entries,
    // and the result is empty.
    EXPECT_TRUE (renoisePluginStates ((const std::uint8_t*)archive.data(), 30).empty());
}

TEST (StudioOnePluginStates, PresetEntriesGiveTheirStateOrTheReason)
{
    const auto vst3 = test::pluginDevice ("vst3", std::string ("vst3:") + test::classIdA);
    const auto au = test::pluginDevice ("au", "au:aufx:dely:Appl");
    const auto clap = test::pluginDevice ("clap", "clap:com.maker.synth");
    const auto preset = test::vstPreset (test::classIdA, Bytes (5, 9));
    test::ZipWriter zip;
    zip.add ("Presets/Channels/comp.vstpreset", preset);
    // The folder name contains a dot and the file name ends in one. Both must pass the path check,
    // which refuses two dots in a row.
    zip.add ("Presets/x.y/comp.", preset);
    zip.add ("Presets/empty.vstpreset", std::string_view());
    // The entry holds one byte but is given the size 33554433, which is 32 * 1048576 + 1. This
    // reaches the size limit without building a file that large.
    zip.add ("Presets/huge.vstpreset", std::string_view ("x"), false, 33554433u);
    // This entry really holds 33554432 bytes, exactly the limit, so it must be read in full before
    // its content is judged.
    zip.add ("Presets/exact.vstpreset", std::string (33554432, '\0'));
    zip.add ("Presets/delay.aupreset", test::auPresetText ("aufx", "dely", "Appl"));
    zip.add ("Presets/verb.aupreset", test::auPresetText ("aufx", "verb", "Appl"));
    zip.add ("Presets/synth.preset", clapFile (R"({"clapId":"com.maker.synth"})", {1, 2, 3}));
    zip.add ("Presets/other.preset", clapFile (R"({"clapId":"com.maker.other"})", {1, 2, 3}));
    // The id is right, but nothing follows the JSON.
    zip.add ("Presets/nostate.preset", clapFile (R"({"clapId":"com.maker.synth"})", {}));
    const auto archiveBytes = zip.bytes();
    // The pointer looks into archiveBytes, which must stay alive and unchanged through all the
    // calls below. The opened archive is passed along with these bytes and their size.
    const auto* bytes = (const std::uint8_t*)archiveBytes.data();
    const auto archive = openZip (bytes, archiveBytes.size());
    ASSERT_EQ (archive.error, "");

    // The path is judged before the archive is searched: comp..vstpreset is not in the archive,
    // yet it is reported as an invalid name and not as missing. A built-in device is refused even
    // though its path leads to a good entry. For VST2 the path decides: none is missing, and an
    // existing one is formatUnsupported.
    const StudioOneCase cases[] = {
        {"vst3 preset", vst3, "Presets/Channels/comp.vstpreset", "", "vstpreset"},
        {"name ending in a single dot", vst3, "Presets/x.y/comp.", "", "vstpreset"},
        {"two dots inside a file name", vst3, "Presets/comp..vstpreset", "Plugin state file name is invalid", ""},
        {"climbing folder", vst3, "Presets/../comp.vstpreset", "Plugin state file name is invalid", ""},
        {"drive letter", vst3, "C:/comp.vstpreset", "Plugin state file name is invalid", ""},
        {"absolute path", vst3, "/Presets/comp.vstpreset", "Plugin state file name is invalid", ""},
        {"backslash", vst3, "Presets\\comp.vstpreset", "Plugin state file name is invalid", ""},
        {"no such entry", vst3, "Presets/none.vstpreset", pluginStateReason::missing, ""},
        {"empty entry", vst3, "Presets/empty.vstpreset", pluginStateReason::missing, ""},
        {"entry over 32 MiB", vst3, "Presets/huge.vstpreset", pluginStateReason::tooLarge, ""},
        // Read, then judged by the taker: no preset of that class.
        {"entry of exactly 32 MiB", vst3, "Presets/exact.vstpreset", pluginStateReason::mismatch, ""},
        {"vst3 id of the wrong length", test::pluginDevice ("vst3", "vst3:ABC"), "Presets/Channels/comp.vstpreset",
         pluginStateReason::invalidIdentifier, ""},
        {"au preset", au, "Presets/delay.aupreset", "", "aupreset"},
        {"au preset of another plugin", au, "Presets/verb.aupreset", pluginStateReason::mismatch, ""},
        {"clap preset", clap, "Presets/synth.preset", "", "clap-preset"},
        {"clap preset of another id", clap, "Presets/other.preset", pluginStateReason::mismatch, ""},
        {"clap preset without a state byte", clap, "Presets/nostate.preset", pluginStateReason::mismatch, ""},
        {"clap id without its prefix", test::pluginDevice ("clap", "com.maker.synth"), "Presets/synth.preset",
         pluginStateReason::invalidIdentifier, ""},
        {"built-in", test::pluginDevice ("builtin", "builtin:studioone:Pro EQ"), "Presets/delay.aupreset",
         "Built-in Studio One devices are not supported", ""},
        {"other format without a path", test::pluginDevice ("vst2", "vst2:1"), "", pluginStateReason::missing, ""},
        {"other format with a preset file", test::pluginDevice ("vst2", "vst2:1"), "Presets/delay.aupreset",
         pluginStateReason::formatUnsupported, ""},
    };
    // The cases share one opened archive, while the record is new for each.
    for (const auto& c : cases)
    {
        auto record = test::startedRecord();
        studioOneDeviceState (bytes, archiveBytes.size(), archive, c.path, c.device, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
    }

    auto record = test::startedRecord();
    studioOneDeviceState (bytes, archiveBytes.size(), archive, "Presets/synth.preset", clap, record);
    Bytes expected;
    // The expected state is put together from the id and the three state bytes by writeClapPreset
    // and is not copied from the archive entry. The assertion keeps a failed write from becoming
    // the expectation.
    ASSERT_TRUE (writeClapPreset ("com.maker.synth", {1, 2, 3}, expected));
    EXPECT_EQ (record.state, expected);
    EXPECT_EQ (record.pluginId, "clap:com.maker.synth");

    // The second device repeats the first except for its empty third argument. Its path is just as
    // good, so its notOnSingleTrack omission comes from the device and not from the file.
    const std::vector<ProjectDevice> devices{vst3, test::pluginDevice ("vst3", vst3.pluginId, "")};
    const auto records = studioOnePluginStates (bytes, archiveBytes.size(), devices,
                                                {"Presets/Channels/comp.vstpreset", "Presets/Channels/comp.vstpreset"});
    // The refused device still gets a record, so the list stays in step with the devices given.
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].state, preset);
    EXPECT_EQ (records[1].omission, pluginStateReason::notOnSingleTrack);
    // Paths are matched to devices by position, so the two lists must be equally long. One path
    // for two devices gives no records at all, not one for the first device.
    EXPECT_TRUE (studioOnePluginStates (bytes, archiveBytes.size(), devices, {"one path"}).empty());
    // Here the counts agree, so the empty result comes from the archive being cut to 100 bytes.
    EXPECT_TRUE (studioOnePluginStates (bytes, 100, devices, {"a", "b"}).empty());
}
