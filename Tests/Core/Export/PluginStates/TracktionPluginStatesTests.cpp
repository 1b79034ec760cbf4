// The Tracktion plugin states: the VST2 bank check and its rebuild, the VST3
// state's binary XML with its component and controller, the class-id cache,
// and an edit written here with plugins on a track, in a rack and on a clip.

#include "Core/Export/PluginStates/TracktionPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "PluginStateTestData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sarnik;
using test::Bytes;

namespace
{
/** The sized base64 of the edits: the count, ".", six bits a character, least significant first. */
std::string sizedBase64 (const Bytes& bytes)
{
    // The place in this text is the value of the character: "." is 0, "A" is 1 and "+" is 63.
    static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string text = std::to_string (bytes.size()) + ".";
    // Rounds up to whole characters: 9 bytes are 72 bits and 12 characters, 4 bytes are 32 bits
    // and 6 characters.
    const std::size_t characters = (8 * bytes.size() + 5) / 6;
    for (std::size_t c = 0; c < characters; ++c)
    {
        int value = 0;
        for (int bit = 0; bit < 6; ++bit)
        {
            // Bits are counted through the whole block from the lowest bit of the first byte. For
            // bytes of value 1, bit 0 gives the first character value 1, "A", and bit 8 is the
            // third bit of the second character, value 4, "D".
            const auto at = 6 * c + (std::size_t)bit;
            // Positions past the last byte stay 0. With 4 bytes the sixth character covers bits 30
            // to 35, of which only 30 and 31 exist.
            if (at / 8 < bytes.size() && ((bytes[at / 8] >> (at % 8)) & 1) != 0)
                value |= 1 << bit;
        }
        text += alphabet[value];
    }
    return text;
}

// Puts the four-letter mark and the text's length in front of the XML, without a zero at the end.
// The text therefore starts at byte 8, which a test below relies on to cut the header off.
Bytes vc2 (const std::string& xml)
{
    Bytes out{'V', 'C', '2', '!'};
    // The length goes lowest byte first: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (xml.size() >> (8 * i)));
    out.insert (out.end(), xml.begin(), xml.end());
    return out;
}

// An argument without a value leaves its attribute out altogether, which is not the same as an
// empty one. The default uid and uniqueId are the first two parts of the cache key used further
// down.
XmlNode pluginElement (std::optional<Bytes> state, std::optional<std::string> uid = "1a2b",
                       std::optional<std::string> uniqueId = "3c4d")
{
    XmlNode element;
    element.name = "PLUGIN";
    element.attributes.emplace_back ("type", "vst");
    if (uid)
        element.attributes.emplace_back ("uid", *uid);
    if (uniqueId)
        element.attributes.emplace_back ("uniqueId", *uniqueId);
    if (state)
        element.attributes.emplace_back ("state", sizedBase64 (*state));
    return element;
}

// Overwrites four bytes in place, highest byte first, as the bank header stores its numbers. There
// is no range check, so at + 4 must not exceed the size.
void setBe32 (Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t)i] = (std::uint8_t) (value >> (24 - 8 * i));
}

// An expected value equal to the input means kept, a different one means rebuilt, and none means
// refused.
struct BankCase
{
    const char* what;
    Bytes bytes;
    std::optional<Bytes> expected;
};

// In each row one of the last two texts is empty: a device whose state is taken names its kind,
// and a refused one names its reason.
struct DeviceCase
{
    const char* what;
    ProjectDevice device;
    XmlNode element;
    std::string omission;
    std::string stateKind;
};
} // namespace

TEST (TracktionPluginStates, Vst2BankIsKeptRebuiltOrRefused)
{
    const auto bank = test::fxbBank (1234, Bytes (20, 7), 3);
    // The rebuild has to give back exactly the whole bank, so a result that differs from it in a
    // single header byte fails.
    auto zeroSize = bank;
    setBe32 (zeroSize, 4, 0);
    setBe32 (zeroSize, 12, 1);
    // Copied from the zero-size bank, so the version at byte 12 is the only difference between a
    // rebuild and a refusal.
    auto version2 = zeroSize;
    setBe32 (version2, 12, 2);
    auto program = bank;
    // The four letters at byte 8 tell a bank from a single program. The rest of the header is left
    // as it was, so the refusal rests on them.
    std::memcpy (program.data() + 8, "FxCk", 4);
    auto wrongChunkSize = zeroSize;
    // The chunk holds 20 bytes from byte 160 on and now claims 21. With the size field at 0 as
    // well, no length is left to rebuild from.
    setBe32 (wrongChunkSize, 156, 21);
    const BankCase cases[] = {
        {"whole bank", bank, bank},
        {"size field left 0", zeroSize, bank},
        {"size field 0 in version 2", version2, std::nullopt},
        {"size field 0 and a chunk size that does not fit", wrongChunkSize, std::nullopt},
        {"exactly 160 bytes", Bytes (bank.begin(), bank.begin() + 160), std::nullopt},
        {"a program", program, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (tracktionVst2Bank (c.bytes), c.expected) << c.what;
}

// Sends one device of each format through the same call and checks which reason or state kind ends
// up in the record.
TEST (TracktionPluginStates, DeviceElementGivesItsStateOrTheReason)
{
    const Bytes component (9, 1), controller (4, 2);
    const auto both =
        vc2 ("<VST3PluginState><IComponent>" + sizedBase64 (component) + "</IComponent><IEditController>" +
             sizedBase64 (controller) + "</IEditController></VST3PluginState>");
    const auto componentOnly =
        vc2 ("<VST3PluginState><IComponent>" + sizedBase64 (component) + "</IComponent></VST3PluginState>");
    const auto noComponent =
        vc2 ("<VST3PluginState><IEditController>" + sizedBase64 (controller) + "</IEditController></VST3PluginState>");
    const auto bank = test::fxbBank (1234, Bytes (20, 7));
    // The id is empty, so the class can only come from the uid and uniqueId hashes of the element
    // together with the device's name.
    const auto vst3 = test::pluginDevice ("vst3", "", "t1", "Comp");
    const auto vst2 = test::pluginDevice ("vst2", "vst2:1234");
    // A bank must carry the id of its device: 1234 fits "vst2:1234" and not "vst2:99". The AU row
    // is taken although its device says "othr" and its preset "synt".
    const DeviceCase cases[] = {
        {"vst3 without a uid", vst3, pluginElement (both, std::nullopt), pluginStateReason::invalidIdentifier, ""},
        {"vst3 whose hashes name no class", vst3, pluginElement (both, "1", "1"), pluginStateReason::invalidIdentifier,
         ""},
        {"vst2 bank", vst2, pluginElement (bank), "", "fxb"},
        {"vst2 without a state", vst2, pluginElement (std::nullopt), pluginStateReason::missing, ""},
        {"vst2 program", vst2,
         [&]
         {
             // The plugin id inside is still 1234, so the mismatch comes from the program mark and
             // not from the id.
             auto program = bank;
             std::memcpy (program.data() + 8, "FxCk", 4);
             return pluginElement (program);
         }(),
         pluginStateReason::mismatch, ""},
        {"vst2 bank of another plugin", test::pluginDevice ("vst2", "vst2:99"), pluginElement (bank),
         pluginStateReason::mismatch, ""},
        {"vst2 without its id", test::pluginDevice ("vst2", ""), pluginElement (bank),
         pluginStateReason::invalidIdentifier, ""},
        {"au preset", test::pluginDevice ("au", "au:aumu:othr:Acme"),
         pluginElement (test::bytesOfText (test::auPresetText ("aumu", "synt", "Acme"))), "", "aupreset"},
        {"built-in", test::pluginDevice ("builtin", "builtin:tracktion:reverb"), pluginElement (bank),
         pluginStateReason::formatUnsupported, ""},
    };
    for (const auto& c : cases)
    {
        // A new cache for each row keeps a class looked up for one device from answering for the
        // next.
        TracktionClassIdCache cache;
        auto record = test::startedRecord();
        tracktionDeviceState (c.device, c.element, cache, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
    }

    // The outer element is left open on purpose: the search goes by the tags of the named element
    // and needs no well-formed document around it.
    EXPECT_EQ (tracktionXmlBlob ("<a><IComponent>" + sizedBase64 (component) + "</IComponent>", "IComponent"),
               component);
    // An opening tag with an attribute is not taken for the element.
    EXPECT_FALSE (tracktionXmlBlob ("<IComponent x=\"1\">" + sizedBase64 (component) + "</IComponent>", "IComponent"));
    // Without the closing tag there is no end to the value, so nothing is returned.
    EXPECT_FALSE (tracktionXmlBlob ("<IComponent>" + sizedBase64 (component), "IComponent"));
    // Skips the 8 bytes of mark and length and passes the XML alone, which holds a controller but
    // no component.
    EXPECT_FALSE (tracktionXmlBlob (
        std::string (reinterpret_cast<const char*> (noComponent.data() + 8), noComponent.size() - 8), "IComponent"));
    (void)componentOnly;
}

TEST (TracktionPluginStates, Vst3StateNeedsItsComponentAndKeepsAFoundClassId)
{
    const Bytes component (9, 1), controller (4, 2);
    const auto vst3 = test::pluginDevice ("vst3", "", "t1", "Comp");
    // The key is made of the uid, the uniqueId and the device name, joined by slashes. The first
    // two are the defaults of pluginElement and the third is the name given to the device above.
    TracktionClassIdCache cache;
    // A class found earlier under the same uid, uniqueId and name is not searched again.
    cache.emplace ("1a2b/3c4d/Comp", std::string (test::classIdA));
    // The root element has another name here than in the test before, and the two blocks are still
    // found.
    const auto withBoth = vc2 ("<S><IComponent>" + sizedBase64 (component) + "</IComponent><IEditController>" +
                               sizedBase64 (controller) + "</IEditController></S>");
    const auto componentOnly = vc2 ("<S><IComponent>" + sizedBase64 (component) + "</IComponent></S>");
    const auto noComponent = vc2 ("<S><IEditController>" + sizedBase64 (controller) + "</IEditController></S>");

    auto record = test::startedRecord();
    tracktionDeviceState (vst3, pluginElement (withBoth), cache, record);
    EXPECT_EQ (record.omission, "");
    // The hashes alone do not spell out this class id, so finding it in the preset shows that the
    // cache entry was used.
    EXPECT_EQ (record.state, test::vstPreset (test::classIdA, component, controller));

    // Each call gets a newly started record, so a state left by the call before cannot pass for
    // its result.
    record = test::startedRecord();
    tracktionDeviceState (vst3, pluginElement (componentOnly), cache, record);
    // The controller part may be absent; the preset is then built from the component alone.
    EXPECT_EQ (record.state, test::vstPreset (test::classIdA, component));

    record = test::startedRecord();
    tracktionDeviceState (vst3, pluginElement (noComponent), cache, record);
    // The class is known here, so the reason names the missing component and not the identifier.
    EXPECT_EQ (record.omission, pluginStateReason::missing);

    // The mark is right and the length is 0, so there is no XML to find a component in.
    record = test::startedRecord();
    tracktionDeviceState (vst3, pluginElement (Bytes{'V', 'C', '2', '!', 0, 0, 0, 0}), cache, record);
    EXPECT_EQ (record.omission, pluginStateReason::missing);

    // Not found is kept as well: two plugins of the same hashes make one entry.
    TracktionClassIdCache fresh;
    EXPECT_FALSE (tracktionVst3ClassId (vst3, pluginElement (withBoth, "1", "1"), fresh));
    EXPECT_FALSE (tracktionVst3ClassId (vst3, pluginElement (withBoth, "1", "1"), fresh));
    ASSERT_EQ (fresh.size(), 1u);
    // The key is present with no class id as its value. Code that reads the cache must therefore
    // tell "searched and not found" from "not searched yet".
    EXPECT_FALSE (fresh.begin()->second.has_value());
}

TEST (TracktionPluginStates, EditWrittenHereCarriesOnlyTheTracksOwnPlugins)
{
    // The uid in the edit is hexadecimal: 1234 there is 4660 in decimal, which is why the expected
    // id is "vst2:4660" and the bank is made with 0x1234.
    const auto bank = sizedBase64 (test::fxbBank (0x1234, Bytes (20, 7)));
    const auto vst = [&bank] (const std::string& name)
    {
        return "<PLUGIN type=\"vst\" name=\"" + name + "\" filename=\"C:/VST/" + name + ".dll\" uid=\"1234\" state=\"" +
               bank + "\"/>";
    };
    // Holds five PLUGIN elements but gives four records: the rack element on the track has none of
    // its own, and the plugin inside the rack is reported in its place. Inner therefore comes
    // after Own although the rack is written first.
    const std::string edit = "<EDIT><RACKS><RACK id=\"r1\"><PLUGININSTANCE>" + vst ("Inner") +
                             "</PLUGININSTANCE></RACK></RACKS>"
                             "<TRACK name=\"Keys\"><MIDICLIP>" +
                             vst ("OnClip") + "</MIDICLIP>" + vst ("Own") +
                             "<PLUGIN type=\"rack\" rackType=\"r1\"/><PLUGIN type=\"reverb\"/></TRACK></EDIT>";
    const auto records = tracktionPluginStates ((const std::uint8_t*)edit.data(), edit.size());
    ASSERT_EQ (records.size(), 4u);
    EXPECT_EQ (records[0].name, "OnClip");
    EXPECT_EQ (records[0].omission, "Plugin is in a rack or on a clip");
    EXPECT_EQ (records[1].name, "Own");
    EXPECT_EQ (records[1].omission, "");
    EXPECT_EQ (records[1].trackKey, "tracktion_track_0");
    // The plugin on the clip stands earlier in the track but takes no position, so the track's own
    // plugin is still number 0.
    EXPECT_EQ (records[1].position, 0);
    EXPECT_EQ (records[1].pluginId, "vst2:4660");
    EXPECT_EQ (records[2].name, "Inner");
    EXPECT_EQ (records[2].omission, "Plugin is in a rack or on a clip");
    // With no name attribute, the record takes the plugin's type as its name.
    EXPECT_EQ (records[3].name, "reverb");
    EXPECT_EQ (records[3].omission, pluginStateReason::formatUnsupported);

    // Another root element gives an empty list and no error.
    const std::string other = "<SONG/>";
    EXPECT_TRUE (tracktionPluginStates ((const std::uint8_t*)other.data(), other.size()).empty());
}
