/*
 * Checks how device elements in a DAWproject text become entries of project.devices with owner,
 * slot, format and plugin identity. Two tests call pluginIdOf and applicationKey directly with
 * tables of cases; the others build a small XML project, read it and compare the devices. Results
 * are compared by index, so the tests also fix that devices come out in document order. The
 * application name runs through the whole path: it supplies the key inside builtin ids and decides
 * whether the Cubase rules apply.
 */
#include "Core/Readers/Common/DeviceReader.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// An Audio Unit (type "aumu", subtype "Abcd", maker "Manu") in its VST3 form.
const std::string audioUnitClassId = "61756D7563644162756E614D42414C4B";
// One of the classes that come with Cubase, written in lower case.
const std::string cubaseClassLower = "001dcd3345d14a13b59daecf75a37536";

// Takes the inside of the Structure element without its tag. The same structure can give different
// devices under another application name, so each caller has to pass one.
Project readDevicesText (const std::string& structure, const std::string& applicationName)
{
    return readProjectText (projectXml ("<Structure>" + structure + "</Structure>", applicationName));
}

// The order of the elements in the body matters, because a device's slot is its position within
// this one list, counted from 0.
std::string devices (const std::string& body)
{
    return "<Devices>" + body + "</Devices>";
}
} // namespace

// An empty expected text means that no identity can be formed. The id is checked by the rules of
// its format, so "1234" is valid for vst2 but gives nothing for an empty or unknown format.
TEST (DeviceReader, pluginIdentityFollowsTheFormatAndTheId)
{
    struct Case
    {
        const char* format;
        std::string deviceId;
        const char* name;
        const char* expected;
    };

    // A vst3 id needs exactly 32 hex digits and is put in upper case; 31 digits, 33 digits or the
    // braced form give nothing. A vst2 id takes decimal digits only, so "12a4" and "-12" fail. An
    // au id in the VST3 form is split into its three codes, while another 32-digit id keeps its
    // digits. A builtin device prefers its id and falls back to the name: "Eq8" wins over "EQ
    // Eight".
    const std::vector<Case> cases{
        {"vst3", "abcdef0123456789ABCDEF0123456789", "X", "vst3:ABCDEF0123456789ABCDEF0123456789"},
        {"vst3", "abcdef0123456789ABCDEF012345678", "X", ""},
        {"vst3", "abcdef0123456789ABCDEF01234567890", "X", ""},
        {"vst3", "{abcdef01-2345-6789-ABCD-EF0123456789}", "X", ""},
        {"vst2", "1234", "X", "vst2:1234"},
        {"vst2", "12a4", "X", ""},
        {"vst2", "", "X", ""},
        {"vst2", "-12", "X", ""},
        {"au", audioUnitClassId, "X", "au:aumu:Abcd:Manu"},
        {"au", "abcdef0123456789abcdef0123456789", "X", "au:ABCDEF0123456789ABCDEF0123456789"},
        {"au", "aumu", "X", ""},
        {"clap", "com.u-he.Diva", "X", "clap:com.u-he.Diva"},
        {"clap", "", "X", ""},
        {"builtin", "", "EQ Eight", "builtin:abletonlive12:EQ Eight"},
        {"builtin", "Eq8", "EQ Eight", "builtin:abletonlive12:Eq8"},
        {"", "1234", "X", ""},
        {"unknown", "1234", "X", ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (pluginIdOf (c.format, c.deviceId, c.name, "abletonlive12"), c.expected)
            << c.format << " " << c.deviceId;
}

// The key becomes part of builtin plugin ids, so a changed key would also change those ids.
TEST (DeviceReader, workstationKeyComesFromTheApplicationName)
{
    // Without a known name, the key is the lower-cased ASCII letters and digits: "REAPER v7.1"
    // gives "reaperv71", and the two bytes of the accented letter drop out. If nothing remains,
    // "dawproject" is used. Known names give a fixed key without the version, and their match
    // depends on case: "Bitwig Studio" gives "bitwig", but "bitwig studio" only goes through the
    // general rule.
    const std::vector<std::pair<std::optional<std::string>, const char*>> cases{
        {std::nullopt, "dawproject"},
        {"", "dawproject"},
        {"!!! ---", "dawproject"},
        {"Ableton Live 12", "abletonlive12"},
        {"Bitwig Studio", "bitwig"},
        {"bitwig studio", "bitwigstudio"},
        {"PreSonus Studio One 6", "studioone"},
        {"Studio Pro 7", "studioone"},
        {"Cubase Pro 13", "cubase"},
        {"Steinberg Nuendo", "cubase"},
        {"REAPER v7.1", "reaperv71"},
        {"Mix\xc3\xa9r", "mixr"},
    };

    for (const auto& [name, key] : cases)
        EXPECT_EQ (applicationKey (name), key) << name.value_or ("(none)");
}

TEST (DeviceReader, devicesOfTracksAndChannelsWithTheirOwnersSlotsAndFacts)
{
    // Track t2 is nested in t1, which shows that a device belongs to the nearest track and that
    // slots start at 0 again for each channel. The later channels stand outside any track.
    const auto project = readDevicesText (
        "<Track id=\"t1\"><Channel>" +
            devices ("<Vst3Plugin deviceName=\"Serum\" deviceRole=\"instrument\" deviceVendor=\"Xfer\" "
                     "deviceID=\"abcdef0123456789"
                     "ABCDEF0123456789\"><Enabled value=\"true\"/></Vst3Plugin>"
                     "<Equalizer deviceName=\"EQ+\" deviceRole=\"audioFX\"><Enabled value=\"0\"/></Equalizer>"
                     "<ClapPlugin deviceName=\"Diva\" deviceRole=\"effect\" deviceID=\"com.u-he.Diva\">"
                     "<Enabled value=\"TRUE\"/></ClapPlugin>"
                     "<BuiltinDevice deviceID=\"arp\" deviceRole=\"noteFX\"><Enabled value=\"1\"/></BuiltinDevice>") +
            "</Channel><Track id=\"t2\"><Channel>" + devices ("<Vst2Plugin deviceName=\"Old\" deviceID=\"1234\"/>") +
            "</Channel></Track></Track>" + "<Track><Channel>" +
            devices ("<AuPlugin deviceID=\"" + audioUnitClassId + "\"><Enabled value=\"false\"/></AuPlugin>") +
            "</Channel></Track>" + "<Channel id=\"m\" name=\"Master\" role=\"master\">" +
            devices ("<Limiter deviceName=\"Limit\"/>") + "</Channel>" + "<Channel role=\"effect\">" +
            devices ("<NoiseGate/>") + "</Channel>" + "<Channel>" + devices ("<Compressor deviceID=\"comp\"/>") +
            "</Channel>",
        "Bitwig Studio 5");

    struct Expected
    {
        // Empty both for a track without an id and for a channel outside the tracks.
        std::optional<std::string> track;
        // Filled only for channels outside a track: the name comes first, then the role, else it
        // stays empty.
        std::string channel;
        int slot;
        std::string format;
        std::optional<std::string> role;
        std::optional<bool> enabled;
        std::string name;
        std::string vendor;
        std::string pluginId;
    };

    // Values that are not recognised become empty instead of a guess: role "effect" on Diva and
    // the enabled value "TRUE" both give nullopt, while "1", "0", "true" and "false" are read. A
    // builtin device with neither id nor name still gets the bare prefix "builtin:bitwig:".
    const std::vector<Expected> expected{
        {"t1", "", 0, "vst3", "instrument", true, "Serum", "Xfer", "vst3:ABCDEF0123456789ABCDEF0123456789"},
        {"t1", "", 1, "builtin", "audioFX", false, "EQ+", "", "builtin:bitwig:EQ+"},
        {"t1", "", 2, "clap", std::nullopt, std::nullopt, "Diva", "", "clap:com.u-he.Diva"},
        {"t1", "", 3, "builtin", "noteFX", true, "", "", "builtin:bitwig:arp"},
        {"t2", "", 0, "vst2", std::nullopt, std::nullopt, "Old", "", "vst2:1234"},
        {std::nullopt, "", 0, "au", std::nullopt, false, "", "", "au:aumu:Abcd:Manu"},
        {std::nullopt, "Master", 0, "builtin", std::nullopt, std::nullopt, "Limit", "", "builtin:bitwig:Limit"},
        {std::nullopt, "effect", 0, "builtin", std::nullopt, std::nullopt, "", "", "builtin:bitwig:"},
        {std::nullopt, "", 0, "builtin", std::nullopt, std::nullopt, "", "", "builtin:bitwig:comp"},
    };

    // Must stop the test on a mismatch, since the loop below indexes project.devices up to
    // expected.size().
    ASSERT_EQ (project.devices.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& device = project.devices[i];
        const auto& e = expected[i];
        EXPECT_EQ (device.track, e.track);
        EXPECT_EQ (device.channel, e.channel);
        EXPECT_EQ (device.slot, e.slot);
        EXPECT_EQ (device.format, e.format);
        EXPECT_EQ (device.role, e.role);
        EXPECT_EQ (device.enabled, e.enabled);
        EXPECT_EQ (device.name, e.name);
        EXPECT_EQ (device.vendor, e.vendor);
        EXPECT_EQ (device.pluginId, e.pluginId);
        EXPECT_EQ (device.fileName, "");
        EXPECT_EQ (device.container, "");
    }
}

TEST (DeviceReader, elementsThatAreNoDevicesUseNoSlot)
{
    // The check keeps only device elements; other readers' trees may hold more.
    const auto tree =
        rawTree (projectXml ("<Structure><Track id=\"t\"><Channel><Devices><Vst2Plugin deviceID=\"1\"/>"
                             "<Plugin deviceID=\"2\"/><Vst2Plugin deviceID=\"3\"/></Devices></Channel></Track>"
                             "</Structure>"));
    // The tree goes straight to the reader, so the Plugin element is still in it when the devices
    // are counted.
    const auto project = readDawProject (tree, nullptr, testFacts());

    ASSERT_EQ (project.devices.size(), 2u);
    EXPECT_EQ (project.devices[0].slot, 0);
    // Slot 1 and not 2: the skipped Plugin element between the two devices did not advance the
    // counter.
    EXPECT_EQ (project.devices[1].slot, 1);
    EXPECT_EQ (project.devices[1].pluginId, "vst2:3");
}

TEST (DeviceReader, cubaseProjectsGetTheirOwnRules)
{
    // Read twice below under different application names, so every difference between the results
    // comes from the Cubase rules.
    const std::string chain =
        "<Track id=\"t\"><Channel>" +
        devices ("<Equalizer deviceName=\"Channel EQ\"/>"
                 "<Vst3Plugin deviceName=\"Frequency\" deviceID=\"" +
                 cubaseClassLower +
                 "\"/>"
                 "<Vst3Plugin deviceName=\"!!! Serum !!!\" deviceID=\"abcdef0123456789ABCDEF0123456789\"/>"
                 "<Vst3Plugin deviceName=\"!!! x !!!\"/>"
                 "<Vst3Plugin deviceName=\"!!!  !!!\"/>"
                 "<Vst3Plugin deviceName=\"!!!Serum!!!\"/>") +
        "</Channel></Track>";

    const auto cubase = readDevicesText (chain, "Cubase Pro 13");

    // Six elements give five devices, because the Equalizer is left out for Cubase.
    ASSERT_EQ (cubase.devices.size(), 5u);
    EXPECT_EQ (cubase.devices[0].slot, 1); // the Equalizer used slot 0
    EXPECT_EQ (cubase.devices[0].format, "builtin");
    // The lower-case id is still recognised as a class that comes with Cubase, so the format turns
    // from vst3 to builtin and the id is written in upper case.
    EXPECT_EQ (cubase.devices[0].pluginId, "builtin:cubase:001DCD3345D14A13B59DAECF75A37536");
    EXPECT_EQ (cubase.devices[0].name, "Frequency");
    EXPECT_EQ (cubase.devices[1].format, "vst3");
    EXPECT_EQ (cubase.devices[1].name, "Serum");
    EXPECT_EQ (cubase.devices[1].pluginId, "vst3:ABCDEF0123456789ABCDEF0123456789");
    // The marks are removed only as "!!! " in front and " !!!" behind with something between them.
    // "!!!  !!!" would leave an empty name and "!!!Serum!!!" lacks the spaces, so both stay as
    // they are.
    EXPECT_EQ (cubase.devices[2].name, "x");
    // A missing deviceID leaves the identity empty but does not drop the device.
    EXPECT_EQ (cubase.devices[2].pluginId, "");
    EXPECT_EQ (cubase.devices[3].name, "!!!  !!!");
    EXPECT_EQ (cubase.devices[4].name, "!!!Serum!!!");

    // Under another application the Equalizer stays, the Cubase class remains a vst3 plugin and
    // the marks stay in the name.
    const auto other = readDevicesText (chain, "Bitwig Studio");

    ASSERT_EQ (other.devices.size(), 6u);
    EXPECT_EQ (other.devices[0].format, "builtin");
    EXPECT_EQ (other.devices[0].pluginId, "builtin:bitwig:Channel EQ");
    EXPECT_EQ (other.devices[1].format, "vst3");
    EXPECT_EQ (other.devices[1].pluginId, "vst3:001DCD3345D14A13B59DAECF75A37536");
    EXPECT_EQ (other.devices[2].name, "!!! Serum !!!");
}
