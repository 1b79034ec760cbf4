// Audition plugin states: the base64 preset chunk of a VST3 effect becomes a
// ".vstpreset" after its length head is checked, an Audio Unit's stays its
// property list when it names the effect's own unit; the rest is refused
// with its reason.

#include "Core/Export/PluginStates/AuditionPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PresetFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

// A blank and a tab go in after the second character, so the accepted cases also show that the
// reader skips them: the bytes 1, 2, 3 encode to "AQID", which becomes "AQ", a blank, a tab and
// "ID". Empty input gives empty text, which stays as it is.
std::string base64Of (const Bytes& bytes)
{
    auto text = base64Encode (bytes);
    // Audition's text may be broken anywhere by blanks and line ends.
    if (text.size() > 3)
        text.insert (2, " \t");
    return text;
}

// Puts a 16-byte head before the component: the length and then the second word, each as eight
// bytes with the lowest first. A length of 3 becomes 03 followed by seven zero bytes. The length
// is passed in rather than taken from the component, so that a case can state a wrong one.
Bytes headed (const Bytes& component, std::uint64_t length, std::uint64_t second = 0)
{
    Bytes out;
    for (int i = 0; i < 8; ++i)
        out.push_back ((std::uint8_t) (length >> (8 * i)));
    for (int i = 0; i < 8; ++i)
        out.push_back ((std::uint8_t) (second >> (8 * i)));
    out.insert (out.end(), component.begin(), component.end());
    return out;
}

// The three integers are four-letter codes read as big-endian numbers: 1635083896 is 0x61756678,
// "aufx"; 1952805748 is "test" and 1147497839 is "Demo". They must agree with the id
// "au:aufx:test:Demo" in the cases below.
const std::string auPlist = "<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>1635083896</integer>"
                            "<key>subtype</key><integer>1952805748</integer><key>manufacturer</key>"
                            "<integer>1147497839</integer></dict></plist>";

TEST (AuditionPluginStates, effectStatesAndTheirRefusals)
{
    const auto classId = std::string ("ABCDEF019182FAEB0000000100000002");
    const Bytes component{1, 2, 3};
    struct Case
    {
        const char* what;
        std::string format;
        std::string pluginId;
        std::string state;
        // Empty text means that the state must be taken.
        const char* omission;
    };
    // Each refusal differs from an accepted case in as little as possible. Fifteen bytes are one
    // short of the head, and a stated length of 4 stands before three bytes. The case with empty
    // text also has a short id yet expects the settings to be missing, so that reason comes before
    // the one about the identifier. The unit "tesT" differs from "test" only in the case of one
    // letter, so codes are compared exactly.
    const std::vector<Case> cases{
        {"vst3", "vst3", "vst3:" + classId, base64Of (headed (component, 3)), ""},
        {"vst3 of 15 bytes", "vst3", "vst3:" + classId, base64Of (Bytes (15, 0)),
         "Plugin settings do not match the plugin"},
        {"vst3 second word not zero", "vst3", "vst3:" + classId, base64Of (headed (component, 3, 1)),
         "Plugin settings do not match the plugin"},
        {"vst3 length one off", "vst3", "vst3:" + classId, base64Of (headed (component, 4)),
         "Plugin settings do not match the plugin"},
        {"vst3 empty text", "vst3", "vst3:12", "", "Plugin settings are missing"},
        {"vst3 bad base64", "vst3", "vst3:" + classId, "QQ=A", "Plugin settings are missing"},
        {"vst3 short id", "vst3", "vst3:12", base64Of (headed (component, 3)), "Plugin identifier is invalid"},
        {"au", "au", "au:aufx:test:Demo", base64Of (Bytes (auPlist.begin(), auPlist.end())), ""},
        {"au of another unit", "au", "au:aufx:tesT:Demo", base64Of (Bytes (auPlist.begin(), auPlist.end())),
         "Plugin settings do not match the plugin"},
        {"au not a list", "au", "au:aufx:test:Demo", base64Of ({1, 2, 3, 4, 5, 6}),
         "Plugin settings do not match the plugin"},
        {"builtin", "builtin", "builtin:audition:x", base64Of (component), "Plugin format is not supported"},
    };
    for (const auto& c : cases)
    {
        ProjectDevice device;
        device.format = c.format;
        device.pluginId = c.pluginId;
        device.track = "audition_track_0";
        device.name = "Effect";
        AuditionEffect effect;
        effect.state = c.state;
        PluginPositionCounters counters;
        // The record is first made from the device and then completed by auditionEffectState,
        // which adds either the state or the reason for refusing it.
        auto record = pluginStateFromDevice (device, counters);
        auditionEffectState (device, effect, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.name, "Effect") << c.what;
        EXPECT_EQ (record.trackKey, "audition_track_0") << c.what;
        if (!record.omission.empty())
        {
            // A refused record must not carry bytes that a caller could take for a usable state.
            EXPECT_TRUE (record.state.empty()) << c.what;
            continue;
        }
        if (c.format == "vst3")
        {
            Vst3State preset;
            ASSERT_TRUE (readVstPresetFile (record.state.data(), record.state.size(), preset)) << c.what;
            // Only the three component bytes may arrive in the preset; the 16-byte head has to be
            // gone.
            EXPECT_EQ (preset.componentState, component);
            EXPECT_FALSE (preset.hasControllerState);
            EXPECT_EQ (record.pluginId, "vst3:" + classId);
        }
        else
        {
            EXPECT_EQ (std::string (record.state.begin(), record.state.end()), auPlist);
            // The record's id no longer holds the three codes as text. After "au:" comes a class
            // id, and turning that back must give the device's own id.
            EXPECT_EQ (auIdFromVst3ClassId (record.pluginId.substr (3)),
                       std::optional<std::string> ("au:aufx:test:Demo"));
            EXPECT_EQ (record.role, "audioFX");
        }
    }

    // Over 32 MiB decoded is no state at all.
    ProjectDevice device;
    device.format = "vst3";
    device.pluginId = "vst3:" + classId;
    device.track = "t";
    AuditionEffect large;
    // Four characters decode to three bytes, so the count is rounded to the first whole group past
    // the limit: 33554435 / 3 gives 11184811 groups, which decode to 33554433 bytes, one more than
    // 32 MiB.
    large.state = std::string (((maxPluginStateBytes + 3) / 3) * 4, 'A');
    PluginStateRecord record;
    auditionEffectState (device, large, record);
    // The decoded bytes are all zero, so their head would not fit their length either. Getting
    // this reason instead of the mismatch shows that the size is tested before the head.
    EXPECT_EQ (record.omission, "Plugin settings are missing");
}

TEST (AuditionPluginStates, aSessionsEffectsInRackOrder)
{
    const auto state = base64Of (headed ({7, 8}, 2));
    // The number before the colon of componentID tells the kind, 3 for VST3 and 4 for an Audio
    // Unit, while the first slot has a bare id without one. The class id comes in four groups
    // parted by blanks, which must be joined.
    const auto session =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sesx version=\"1.9\"><session sampleRate=\"48000\" "
        "appVersion=\"26.5.2\"><tracks><audioTrack id=\"1\"><effectsRack>"
        "<slot slotIndex=\"0\"><component name=\"EQ\" componentID=\"7FBAD0BC-1f0c-4BD4-a76a-19ECA5C53E1D\"/></slot>"
        "<slot slotIndex=\"1\"><component name=\"V\" componentID=\"3:ABCDEF01 9182FAEB 00000001 00000002\">"
        "<presetChunkData>" +
        state +
        "</presetChunkData></component></slot>"
        "</effectsRack></audioTrack><audioTrack id=\"2\"><effectsRack>"
        "<slot slotIndex=\"0\"><component name=\"A\" componentID=\"4:1635083896 1952805748 1147497839\">"
        "<presetChunkData>" +
        base64Of (Bytes (auPlist.begin(), auPlist.end())) +
        "</presetChunkData></component></slot></effectsRack></audioTrack></tracks></session>"
        "<files/></sesx>";
    const auto records = auditionPluginStates (reinterpret_cast<const std::uint8_t*> (session.data()), session.size());
    ASSERT_EQ (records.size(), 3u);
    EXPECT_EQ (records[0].omission, "Plugin format is not supported");
    EXPECT_TRUE (records[1].omission.empty()) << records[1].omission;
    EXPECT_EQ (records[1].pluginId, "vst3:ABCDEF019182FAEB0000000100000002");
    // The refused effect in slot 0 still counts, so the second effect of the rack is at position
    // 1.
    EXPECT_EQ (records[1].position, 1);
    EXPECT_TRUE (records[2].omission.empty()) << records[2].omission;
    EXPECT_EQ (records[2].format, "au");
    // Only the difference between the two tracks is required here, not the text of their keys.
    EXPECT_NE (records[2].trackKey, records[1].trackKey);
    EXPECT_FALSE (records[1].trackKey.empty());

    // A root element without a session gives an empty list, not a record with a reason.
    const std::string broken = "<sesx/>";
    EXPECT_TRUE (auditionPluginStates (reinterpret_cast<const std::uint8_t*> (broken.data()), broken.size()).empty());
}

} // namespace
} // namespace sarnik
