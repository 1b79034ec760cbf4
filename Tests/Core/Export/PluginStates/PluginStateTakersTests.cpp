// The shared start of a plugin-state record and the three takers: what each
// accepts, what it refuses and with which reason, and that a refusal leaves
// the record alone.

#include "Core/Export/PluginStates/PluginStateTakers.h"

#include "Core/Formats/PlistWriter.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/AuPlistIdentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

// Sets every field that the first test reads back to a recognisable value. The device is switched
// off on purpose: the test then expects an explicit false in the record, which it could not tell
// from a device whose switch was carried over wrongly as on.
ProjectDevice deviceOn (std::optional<std::string> track, std::optional<std::int32_t> slot)
{
    ProjectDevice device;
    device.track = std::move (track);
    device.slot = slot;
    device.name = "Synth";
    device.vendor = "Maker";
    device.format = "vst3";
    device.role = "instrument";
    device.enabled = false;
    return device;
}

// Packs four characters with the first one in the highest byte, so "aumf" becomes 0x61756D66. The
// step through unsigned char keeps a character above 0x7F from being sign-extended over the higher
// bytes. The text must have at least four characters, because c[3] is read without a length check.
constexpr std::uint32_t code (const char* c)
{
    return ((std::uint32_t) (unsigned char)c[0] << 24) | ((std::uint32_t) (unsigned char)c[1] << 16) |
           ((std::uint32_t) (unsigned char)c[2] << 8) | (std::uint32_t) (unsigned char)c[3];
}

// The codes go in as decimal integers, not as text, since that is the form the identity readers
// look for. The doctype, when given, lands between the XML declaration and the plist element, and
// it has to bring its own line end.
std::string auPlist (const char* type, const char* subtype, const char* manufacturer, const std::string& doctype = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>manufacturer</key>\n\t<integer>" +
           std::to_string (code (manufacturer)) + "</integer>\n\t<key>name</key>\n\t<string>P</string>\n" +
           "\t<key>subtype</key>\n\t<integer>" + std::to_string (code (subtype)) + "</integer>\n" +
           "\t<key>type</key>\n\t<integer>" + std::to_string (code (type)) + "</integer>\n</dict>\n</plist>\n";
}

// Shows where a record's position comes from: the device's slot if it has one, otherwise a counter
// kept for each track. The counters object is shared by all the calls, so the order of the calls
// is part of the expected numbers.
TEST (PluginStateTakers, positionsFollowSlotsAndTrackCounters)
{
    PluginPositionCounters counters;
    const auto a = pluginStateFromDevice (deviceOn ("t1", std::nullopt), counters);
    const auto b = pluginStateFromDevice (deviceOn ("t1", std::nullopt), counters);
    // The slot decides the position here, yet the device still counts on its track. Two devices
    // came before it, so the counter moves from 2 to 3 and the next device without a slot gets 3,
    // neither 2 nor 6.
    const auto c = pluginStateFromDevice (deviceOn ("t1", 5), counters);
    const auto d = pluginStateFromDevice (deviceOn ("t1", std::nullopt), counters);
    // A second track starts its own count, so this is 0 although "t1" already has four devices.
    const auto other = pluginStateFromDevice (deviceOn ("t2", std::nullopt), counters);
    EXPECT_EQ (a.position, 0);
    EXPECT_EQ (b.position, 1);
    EXPECT_EQ (c.position, 5);
    EXPECT_EQ (d.position, 3);
    EXPECT_EQ (other.position, 0);
    EXPECT_EQ (a.trackKey, "t1");
    EXPECT_EQ (a.name, "Synth");
    EXPECT_EQ (a.vendor, "Maker");
    EXPECT_EQ (a.role, "instrument");
    EXPECT_EQ (a.enabled, std::optional<bool> (false));
    EXPECT_TRUE (a.omission.empty());
    EXPECT_TRUE (a.pluginId.empty());

    // A missing track and an empty track name must end the same way. The device has slot 2 and a
    // channel name, and neither helps: the record is refused, its track key stays empty and its
    // position stays 0 rather than taking the slot.
    for (const auto& track : {std::optional<std::string>(), std::optional<std::string> ("")})
    {
        auto device = deviceOn (track, 2);
        device.channel = "Bus";
        const auto loose = pluginStateFromDevice (device, counters);
        EXPECT_EQ (loose.omission, "Plugin is not on a single track");
        EXPECT_TRUE (loose.trackKey.empty());
        EXPECT_EQ (loose.position, 0);
    }
}

// The taker must accept a preset only for the id it was asked for, and must name the form it
// found, "fxp" for a program and "fxb" for a bank. The state is stored byte for byte as it came.
TEST (PluginStateTakers, vst2ProgramsAndBanksOfTheirOwnId)
{
    Bytes program;
    // The parameters are given as the bits of floats: 0x3F800000 is 1.0 and 0 is 0.0.
    ASSERT_TRUE (writeFxpParams (1234, 1, "", {0x3F800000u, 0}, program));
    Bytes bank;
    ASSERT_TRUE (writeFxbChunk (1234, 1, 0, {1, 2, 3}, bank));
    struct Case
    {
        const char* what;
        Bytes state;
        std::uint32_t id;
        const char* reason;
        const char* kind;
    };
    // An empty reason marks a row that must be accepted. Missing bytes have a reason of their own,
    // while a wrong id and unreadable bytes share one. The last row begins with the real "CcnK"
    // letters, so looking at the first four bytes alone would not be enough to refuse it.
    const std::vector<Case> cases{
        {"parameter program", program, 1234, "", "fxp"},
        {"chunk bank", bank, 1234, "", "fxb"},
        {"program of another id", program, 1235, "Plugin settings do not match the plugin", ""},
        {"bank of another id", bank, 4321, "Plugin settings do not match the plugin", ""},
        {"zero id", program, 0, "Plugin settings do not match the plugin", ""},
        {"no bytes", {}, 1234, "Plugin settings are missing", ""},
        {"no preset", bytesOf ("CcnK and nothing else of note"), 1234, "Plugin settings do not match the plugin", ""},
    };
    for (const auto& c : cases)
    {
        // The name is filled in before the call, because the caller prepares the record first. It
        // must survive both an accepted and a refused state.
        PluginStateRecord record;
        record.name = "kept";
        std::string reason;
        EXPECT_EQ (takeVst2State (c.state, c.id, record, reason), std::string (c.reason).empty()) << c.what;
        EXPECT_EQ (reason, c.reason) << c.what;
        EXPECT_EQ (record.stateKind, c.kind) << c.what;
        EXPECT_EQ (record.name, "kept") << c.what;
        if (reason.empty())
        {
            // The id can be written out here because both accepted rows ask for 1234.
            EXPECT_EQ (record.format, "vst2") << c.what;
            EXPECT_EQ (record.pluginId, "vst2:1234") << c.what;
            EXPECT_EQ (record.state, c.state) << c.what;
        }
        else
        {
            // A refusal must not leave half a record behind: a format without a state would look
            // like a plugin that had been taken.
            EXPECT_TRUE (record.state.empty() && record.format.empty()) << c.what;
        }
    }
}

// The preset and the caller may spell the class id in different case. The record's id comes out in
// capitals whatever the two spellings were, so records can be compared as plain text, while the
// stored preset keeps its own bytes.
TEST (PluginStateTakers, vstPresetsMatchTheClassIdInAnyCase)
{
    Vst3State preset;
    // Lower case in the first half and capitals in the second. The first row below asks with the
    // halves the other way round, so a comparison that respects case would fail in every letter.
    preset.classId = "abcdef0123456789ABCDEF0123456789";
    preset.componentState = {1, 2, 3};
    Bytes bytes;
    ASSERT_TRUE (preset.writeVstPreset (bytes));
    struct Case
    {
        const char* what;
        Bytes state;
        std::string classId;
        const char* reason;
    };
    // The near misses are as close as they can be: the other id differs in its last digit only,
    // and the short one is the right id without its last digit, which a comparison by prefix would
    // let through.
    const std::vector<Case> cases{
        {"same id, other case", bytes, "ABCDEF0123456789abcdef0123456789", ""},
        {"other id", bytes, "ABCDEF0123456789ABCDEF0123456780", "Plugin settings do not match the plugin"},
        {"id too short", bytes, "ABCDEF0123456789ABCDEF012345678", "Plugin settings do not match the plugin"},
        {"no preset", bytesOf ("VST3 but not a preset"), preset.classId, "Plugin settings do not match the plugin"},
        {"no bytes", {}, preset.classId, "Plugin settings are missing"},
    };
    for (const auto& c : cases)
    {
        PluginStateRecord record;
        std::string reason;
        EXPECT_EQ (takeVstPresetState (c.state, c.classId, record, reason), std::string (c.reason).empty()) << c.what;
        EXPECT_EQ (reason, c.reason) << c.what;
        if (reason.empty())
        {
            EXPECT_EQ (record.pluginId, "vst3:ABCDEF0123456789ABCDEF0123456789");
            EXPECT_EQ (record.format, "vst3");
            EXPECT_EQ (record.stateKind, "vstpreset");
            EXPECT_EQ (record.state, bytes);
        }
        else
        {
            EXPECT_TRUE (record.pluginId.empty()) << c.what;
        }
    }
}

// An Audio Unit preset names its own plugin, so this taker gets no id to compare with. It derives
// the role and the class id from the three codes in the preset: "aumf" gives an effect and "aumu"
// an instrument.
TEST (PluginStateTakers, audioUnitPresetsInXmlOrBinaryForm)
{
    const auto effectPlist = auPlist ("aumf", "Dly1", "Acme");
    // The same three keys as in the XML form, but as a binary list, to prove that the taker reads
    // both.
    const auto binary = writeBinaryPlist (PlistValue::makeDictionary ({
        {"type", PlistValue::makeInteger (code ("aumu"))},
        {"subtype", PlistValue::makeInteger (code ("Syn1"))},
        {"manufacturer", PlistValue::makeInteger (code ("Acme"))},
    }));
    ASSERT_FALSE (binary.empty());
    struct Case
    {
        const char* what;
        Bytes state;
        const char* reason;
        const char* role;
        std::string classId;
    };
    // The two kinds of refusal depend on how far the reading gets. Bytes that are neither XML with
    // a declaration nor a readable binary list do not match the plugin. A preset that can be read
    // but has a missing code, an unprintable one or a type without a role has an unknown role or
    // identifier. In "D\x01y1" the escape ends at the y, which is no hex digit, so the code still
    // has four characters.
    const std::vector<Case> cases{
        {"xml effect", bytesOf (effectPlist), "", "audioFX",
         *auVst3ClassId (code ("aumf"), code ("Dly1"), code ("Acme"))},
        {"binary instrument", binary, "", "instrument", *auVst3ClassId (code ("aumu"), code ("Syn1"), code ("Acme"))},
        {"generator type", bytesOf (auPlist ("augn", "Gen1", "Acme")), "Plugin role or identifier is unknown", "", ""},
        {"unprintable code", bytesOf (auPlist ("aufx", "D\x01y1", "Acme")), "Plugin role or identifier is unknown", "",
         ""},
        {"no manufacturer",
         bytesOf ("<?xml?><key>type</key><integer>1</integer><key>subtype</key><integer>1</integer>"),
         "Plugin role or identifier is unknown", "", ""},
        {"not xml", bytesOf ("<plist><dict/></plist>"), "Plugin settings do not match the plugin", "", ""},
        {"only the head", bytesOf ("<?xm"), "Plugin settings do not match the plugin", "", ""},
        {"broken binary", bytesOf ("bplist00 broken"), "Plugin settings do not match the plugin", "", ""},
        {"no bytes", {}, "Plugin settings are missing", "", ""},
    };
    for (const auto& c : cases)
    {
        PluginStateRecord record;
        std::string reason;
        EXPECT_EQ (takeAuPresetState (c.state, record, reason), std::string (c.reason).empty()) << c.what;
        EXPECT_EQ (reason, c.reason) << c.what;
        // Checked for the refused rows too, where the role must still be empty.
        EXPECT_EQ (record.role, c.role) << c.what;
        if (!reason.empty())
            continue;
        EXPECT_EQ (record.pluginId, "au:" + c.classId) << c.what;
        EXPECT_EQ (record.stateKind, "aupreset") << c.what;
        // Stored as XML text, also when it came in binary form.
        const std::string stored (record.state.begin(), record.state.end());
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with the declaration.
        EXPECT_EQ (stored.rfind ("<?xml", 0), 0u) << c.what;
        // Reading the three codes out of the stored text proves that the conversion from binary
        // kept the identity, not just that some XML came out.
        std::uint32_t t = 0, s = 0, m = 0;
        EXPECT_TRUE (readAuIdentityFromPlist (stored, t, s, m)) << c.what;
    }
}

// A device spells its id as four parts with colons, while a record holds "au:" and the class id
// derived from the same codes. The function is true only when the device's codes lead to the
// record's class id.
TEST (PluginStateTakers, audioUnitDeviceIdsAgainstRecordIds)
{
    const auto classId = *auVst3ClassId (code ("aufx"), code ("Dly1"), code ("Acme"));
    struct Case
    {
        const char* deviceId;
        std::string recordId;
        bool same;
    };
    // Only the first row agrees in everything. The others each break one thing: a code, the
    // record's "au:" prefix, a separator, the length of a code, the device's prefix, or a
    // character that cannot be printed.
    const std::vector<Case> cases{
        {"au:aufx:Dly1:Acme", "au:" + classId, true},
        {"au:aufx:Dly2:Acme", "au:" + classId, false},
        {"au:aufx:Dly1:Acme", classId, false},
        {"au:aufx-Dly1:Acme", "au:" + classId, false},
        {"au:aufx:Dly1:Acm", "au:" + classId, false},
        {"vst:aufx:Dly1:Acme", "au:" + classId, false},
        {"au:aufx:D\x01y1:Acme", "au:" + classId, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseAuPluginId (c.deviceId, c.recordId), c.same) << c.deviceId;
}

// Merging takes the place and the user-visible part from the prepared record, and the plugin's
// format, kind, id, role and state from the taken one.
TEST (PluginStateTakers, appendKeepsThePreparedPlace)
{
    PluginStateRecord prepared;
    prepared.trackKey = "t";
    prepared.position = 4;
    prepared.name = "Mine";
    prepared.notice = "kept";
    prepared.enabled = true;
    PluginStateRecord taken;
    taken.format = "au";
    taken.stateKind = "aupreset";
    taken.pluginId = "au:X";
    taken.role = "audioFX";
    taken.state = {7};
    // A name and a track key that differ from the prepared ones, so the test fails if the merge
    // copies the taken record as a whole.
    taken.name = "Scratch";
    taken.trackKey = "other";
    const auto merged = appendPluginState (prepared, taken);
    EXPECT_EQ (merged.trackKey, "t");
    EXPECT_EQ (merged.position, 4);
    EXPECT_EQ (merged.name, "Mine");
    EXPECT_EQ (merged.notice, "kept");
    EXPECT_EQ (merged.enabled, std::optional<bool> (true));
    EXPECT_EQ (merged.format, "au");
    EXPECT_EQ (merged.stateKind, "aupreset");
    EXPECT_EQ (merged.pluginId, "au:X");
    EXPECT_EQ (merged.role, "audioFX");
    EXPECT_EQ (merged.state, Bytes{7});
}

// This reader answers only whether the preset names exactly the three expected codes. It is strict
// about the form around them: an XML declaration is needed, and at most one doctype, which must be
// one of the two Apple forms.
TEST (PluginStateTakers, audioUnitPresetIdentityOfLiveSets)
{
    const std::string doctype =
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    const std::string oldDoctype = "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n";
    const auto plain = auPlist ("aufx", "Dly1", "Acme");
    auto twice = plain;
    // Adds a second "type" key at the end of the dictionary. With two values it would be unclear
    // which one counts, so the preset must be refused.
    twice.insert (twice.find ("</dict>"), "<key>type</key><integer>1</integer>");
    auto signedValue = plain;
    // Overwrites the first digit of the subtype with a minus sign: 1147959601 becomes -147959601.
    // The length stays the same and only the sign is wrong.
    signedValue.replace (signedValue.find (std::to_string (code ("Dly1"))), 1, "-");
    struct Case
    {
        const char* what;
        std::string text;
        bool read;
    };
    const std::vector<Case> cases{
        {"no doctype", plain, true},
        {"current doctype", auPlist ("aufx", "Dly1", "Acme", doctype), true},
        {"older doctype", auPlist ("aufx", "Dly1", "Acme", oldDoctype), true},
        {"other doctype", auPlist ("aufx", "Dly1", "Acme", "<!DOCTYPE plist SYSTEM \"x.dtd\">\n"), false},
        {"second doctype", auPlist ("aufx", "Dly1", "Acme", doctype + doctype), false},
        {"other values", auPlist ("aufx", "Dly2", "Acme"), false},
        {"key twice", twice, false},
        {"signed value", signedValue, false},
        {"binary head", "bplist00" + plain, false},
        {"no declaration", plain.substr (plain.find ("<plist")), false},
        {"array root", "<?xml version=\"1.0\"?><plist><array/></plist>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readAuPresetIdentity (bytesOf (c.text), code ("aufx"), code ("Dly1"), code ("Acme")), c.read)
            << c.what;
}

// The value starts at 9, which no row contains, so a failed read can be seen to leave the caller's
// variable alone. The first row also has an empty string element between the key and its integer,
// and the integer is still found.
TEST (PluginStateTakers, plistIntegersOnceEachAndUnsigned)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool read;
        std::uint32_t value;
    };
    const std::vector<Case> cases{
        {"plain", "<key>type</key><string/><integer>42</integer>", true, 42},
        {"named twice", "<key>type</key><integer>1</integer><key>type</key><integer>2</integer>", false, 9},
        {"minus sign", "<key>type</key><integer>-1</integer>", false, 9},
        {"no integer", "<key>type</key><string>1</string>", false, 9},
    };
    for (const auto& c : cases)
    {
        std::uint32_t value = 9;
        EXPECT_EQ (plistIntegerValue (c.text, "type", value), c.read) << c.what;
        EXPECT_EQ (value, c.value) << c.what;
    }
}

// The limit counts decoded bytes, not characters: "QUJD" has four characters but gives three
// bytes, so a limit of 2 refuses it.
TEST (PluginStateTakers, limitedBase64)
{
    struct Case
    {
        const char* text;
        std::size_t limit;
        bool read;
        Bytes bytes;
    };
    // Padding may be left out, but if it is there it must be exactly what the length needs, and
    // nothing may follow it. Blanks, tabs and line ends are skipped. "QUJDR" is refused because
    // one character left over carries 6 bits, too few for a byte. An empty text is a valid, empty
    // result even with a limit of 0.
    const std::vector<Case> cases{
        {"QQ", 1, true, {'A'}},
        {"QQ==", 1, true, {'A'}},
        {"QUI", 2, true, {'A', 'B'}},
        {"QUI=", 2, true, {'A', 'B'}},
        {" QU\tJD\r\nRA== ", 4, true, {'A', 'B', 'C', 'D'}},
        {"", 0, true, {}},
        {"QUJD", 2, false, {}},
        {"QUJDRA", 3, false, {}},
        {"QQ=A", 8, false, {}},
        {"QUJDR", 8, false, {}},
        {"QQ===", 8, false, {}},
        {"QUJD=", 8, false, {}},
        {"QUI==", 8, false, {}},
        {"QU*D", 8, false, {}},
    };
    for (const auto& c : cases)
    {
        // Starts with a stale byte: the output must be replaced on success and emptied on failure,
        // never left as it was or half filled.
        Bytes out{9};
        EXPECT_EQ (decodeBase64Limited (c.text, out, c.limit), c.read) << c.text;
        EXPECT_EQ (out, c.bytes) << c.text;
    }
}

} // namespace
} // namespace sarnik
