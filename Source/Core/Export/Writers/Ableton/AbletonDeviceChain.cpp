/*
 * Builds the devices of a Live track from the plugin records that carry its id. The records are
 * ordered, checked against what the track can hold, and then written one at a time: a template
 * device is copied, filled from the plugin's saved state, given fresh target ids and appended. A
 * record that fails at some step goes through one refusal routine, which keeps counters and
 * reports in step. The result stores pointers to the records, so the timeline has to outlive it
 * and its list of plugin states must not be changed meanwhile.
 */
#include "Core/Export/Writers/Ableton/AbletonDeviceChain.h"

#include "Core/Export/EmptyVst3State.h"
#include "Core/Export/PluginDefaults.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/Writers/Ableton/AbletonTracks.h"
#include "Core/Export/Writers/Ableton/AbletonVst2Devices.h"
#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/AuPlistIdentity.h"

#include <algorithm>
#include <string_view>

namespace sarnik
{
namespace
{
/** A copy of the first device of that name among the built-in plugin devices. */
std::unique_ptr<juce::XmlElement> pluginTemplate (const char* name)
{
    // The templates are parsed anew on each call and freed on return, which is why the caller gets
    // a copy of the device it asked for.
    const auto text = abletonPluginTemplates();
    const auto parsed = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (parsed == nullptr)
        return nullptr;
    if (const auto* device = parsed->getChildByName (name))
        return std::make_unique<juce::XmlElement> (*device);
    return nullptr;
}

/** The class id's four words into a `Uid`'s fields, each as a signed 32-bit number. */
void setUid (juce::XmlElement* uid, const std::uint32_t (&words)[4])
{
    if (uid == nullptr)
        return;
    // The cast keeps the bits and changes the reading: 0xFFFFFFFF is written as -1. A field that
    // is absent is passed over.
    for (int i = 0; i < 4; ++i)
        if (auto* field = uid->getChildByName ("Fields." + juce::String (i)))
            field->setAttribute ("Value", juce::String ((std::int32_t) words[i]));
}

void replaceText (juce::XmlElement* element, const juce::String& text)
{
    if (element == nullptr)
        return;
    // The old text has to go first, or the template's data would stay in front of the new. An
    // empty text leaves the element without content.
    element->deleteAllTextElements();
    if (text.isNotEmpty())
        element->addTextElement (text);
}

// Lets class ids be compared whatever their letter case; characters other than a to f pass
// unchanged.
std::string foldHexUpper (std::string text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'f')
            c = (char) (c - 'a' + 'A');
    return text;
}
} // namespace

juce::String upperHexText (const std::uint8_t* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve (size * 2);
    for (std::size_t i = 0; i < size; ++i)
    {
        // High half first, so the byte 0x3F becomes "3F".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return juce::String (text);
}

bool writeVst3PluginInfo (const PluginStateRecord& record, juce::XmlElement& device)
{
    Vst3State state;
    // The stored state is read as a preset file only when emptyVst3StateFor has not already
    // supplied one. With neither, the record cannot be written.
    if (! emptyVst3StateFor (record, state)
        && (record.state.empty() || ! readVstPresetFile (record.state.data(), record.state.size(), state)))
        return false;

    // The view only skips the prefix; the id in the record stays as it is.
    std::string_view identity (record.pluginId);
    if (identity.substr (0, 5) == "vst3:")
        identity.remove_prefix (5);
    const auto classId = foldHexUpper (state.classId);
    // The state must belong to the plugin the record names, or Live would load one plugin with
    // another's settings. The length test also keeps the index w * 8 + c within the text below.
    if (foldHexUpper (std::string (identity)) != classId || classId.size() != 32)
        return false;
    // Eight digits make one word, the leftmost being the highest: "0000001F" gives 1 * 16 + 15 =
    // 31. A character that is not a hex digit ends the attempt before the device has been touched.
    std::uint32_t words[4] = {};
    for (int w = 0; w < 4; ++w)
        for (int c = 0; c < 8; ++c)
        {
            const char digit = classId[(std::size_t) (w * 8 + c)];
            const int value = digit >= '0' && digit <= '9' ? digit - '0' : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10 : -1;
            if (value < 0)
                return false;
            words[w] = (words[w] << 4) | (std::uint32_t) value;
        }

    auto* info = findXmlPath (&device, "PluginDesc/Vst3PluginInfo");
    auto* preset = findXmlPath (info, "Preset/Vst3Preset");
    if (preset == nullptr)
        return false;
    setXmlPathValue (info, "Name", juce::String::fromUTF8 (record.name.data(), (int) record.name.size()));
    // Roles other than "instrument" are written as effects. The type and the class id each stand
    // both in the plugin description and in its preset, and the two places get the same value.
    const char* deviceType = record.role == "instrument" ? "1" : "2";
    setXmlPathValue (info, "DeviceType", deviceType);
    setXmlPathValue (preset, "DeviceType", deviceType);
    setUid (info->getChildByName ("Uid"), words);
    setUid (preset->getChildByName ("Uid"), words);
    replaceText (preset->getChildByName ("ProcessorState"),
                 upperHexText (state.componentState.data(), state.componentState.size()));
    replaceText (preset->getChildByName ("ControllerState"),
                 upperHexText (state.controllerState.data(), state.controllerState.size()));
    return true;
}

bool writeAuPluginInfo (const PluginStateRecord& record, juce::XmlElement& device)
{
    // A view of the record's own bytes, with no copy made. The identity comes from the property
    // list itself and not from the record's id, so description and state cannot disagree.
    const std::string_view plist (reinterpret_cast<const char*> (record.state.data()), record.state.size());
    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    if (plist.empty() || ! readAuIdentityFromPlist (plist, type, subtype, manufacturer))
        return false;
    auto* info = findXmlPath (&device, "PluginDesc/AuPluginInfo");
    auto* preset = findXmlPath (info, "Preset/AuPreset");
    if (preset == nullptr)
        return false;
    // The three identity codes are written as unsigned decimal numbers, once in the description
    // and once in the preset.
    setXmlPathValue (info, "ComponentType", juce::String (type));
    setXmlPathValue (info, "ComponentSubType", juce::String (subtype));
    setXmlPathValue (info, "ComponentManufacturer", juce::String (manufacturer));
    setXmlPathValue (info, "Name", juce::String::fromUTF8 (record.name.data(), (int) record.name.size()));
    setXmlPathValue (info, "Manufacturer", {});
    setXmlPathValue (info, "ParameterCount", "0");
    // The property list goes in whole and unchanged, as hex digits.
    replaceText (preset->getChildByName ("Buffer"), upperHexText (record.state.data(), record.state.size()));
    setXmlPathValue (preset, "Type", juce::String (type));
    setXmlPathValue (preset, "SubType", juce::String (subtype));
    setXmlPathValue (preset, "Manufacturer", juce::String (manufacturer));
    return true;
}

std::unique_ptr<juce::XmlElement> abletonStockDevice (const PluginStateRecord& record)
{
    // No built-in Live instrument is carried as a template yet, so each is left out.
    return nullptr;
}

void refuseAbletonDevice (const PluginStateRecord& record, const ExportTrack& track, const std::string& reason,
                          ProjectWriteResult& result)
{
    // The counter, the list of refused records and the omission grow together. writeAbletonExport
    // later subtracts the refused plugins from the number of omissions, so a refusal without an
    // omission would upset that count.
    ++result.pluginsOmitted;
    result.pluginsRefused.push_back (&record);
    result.omissions.push_back ({record.name.empty() ? std::string ("Plugin") : record.name, reason,
                                 track.name.empty() ? std::string() : "track " + track.name});
}

void writeAbletonDevice (const PluginStateRecord& record, const ExportTrack& track, juce::XmlElement& devices,
                         int& pointeeCounter, int deviceIndex, ProjectWriteResult& result)
{
    // A reason that came with the record wins over anything found here.
    if (! record.omission.empty())
        return refuseAbletonDevice (record, track, record.omission, result);

    std::unique_ptr<juce::XmlElement> device;
    if (record.format == "vst2")
    {
        device = abletonVst2DeviceTemplate();
        // A device that could not be filled is dropped here. The refusals in this function all
        // come before the target ids are drawn, so a refused plugin uses up no ids and leaves
        // nothing in the chain.
        if (device == nullptr || ! writeVstPluginInfo (record, *device))
            return refuseAbletonDevice (record, track,
                                        translatedReason (record.state.empty() ? "Plugin settings are empty"
                                                                               : "Ableton VST2 state is invalid"),
                                        result);
    }
    else if (record.format == "clap")
        return refuseAbletonDevice (record, track, "CLAP plugins cannot be written to Ableton", result);
    else if (record.format == "stock")
    {
        device = abletonStockDevice (record);
        if (device == nullptr)
            return refuseAbletonDevice (record, track, "This instrument cannot be written to Ableton", result);
    }
    else if (record.format != "vst3" && record.format != "au")
        return refuseAbletonDevice (record, track, "This plugin format cannot be written to Ableton", result);
    else
    {
        const bool vst3 = record.format == "vst3";
        device = pluginTemplate (vst3 ? "PluginDevice" : "AuPluginDevice");
        const bool filled = device != nullptr && (vst3 ? writeVst3PluginInfo (record, *device)
                                                       : writeAuPluginInfo (record, *device));
        if (! filled)
            return refuseAbletonDevice (record, track,
                                        record.state.empty() ? "Plugin settings are empty"
                                                             : "Plugin settings do not match the plugin",
                                        result);
    }

    device->setAttribute ("Id", deviceIndex);
    // A plugin whose state is unknown is switched on, and counted below as an assumption.
    setXmlPathValue (device.get(), "On/Manual", record.enabled.has_value() && ! *record.enabled ? "false" : "true");
    // Copies of one template share the same target ids, so each copy needs new ones from the
    // shared counter before automation could tell them apart.
    renumberTargetsInSubtree (*device, pointeeCounter);
    devices.addChildElement (device.release());
    ++result.pluginsWritten;
    if (! record.enabled.has_value())
        ++result.pluginsAssumedEnabled;
    if (playsWithDefaults (record))
        result.notices.push_back (defaultSettingsNotice (record, track.name));
    // Reached only for a device that was appended, so held and refused records never overlap.
    result.pluginsHeld.push_back (&record);
}

void writeAbletonDeviceChain (juce::XmlElement& liveTrack, const ExportTrack& track, const ExportTimeline& timeline,
                              int& pointeeCounter, ProjectWriteResult& result)
{
    std::vector<const PluginStateRecord*> records;
    for (const auto& record : timeline.pluginStates)
        if (record.trackKey == track.id)
            records.push_back (&record);
    if (records.empty())
        return;
    // Instruments come first, then positions ascend: an effect at 0, an instrument at 2 and an
    // effect at 1 end up as instrument, effect 0, effect 1. Records with equal role and position
    // keep their order in the timeline.
    std::stable_sort (records.begin(), records.end(), [] (const auto* a, const auto* b)
    {
        const bool aInstrument = a->role == "instrument", bInstrument = b->role == "instrument";
        if (aInstrument != bInstrument)
            return aInstrument;
        return a->position < b->position;
    });

    auto* devices = findXmlPath (&liveTrack, "DeviceChain/DeviceChain/Devices");
    if (devices == nullptr)
    {
        // Each record is refused on its own, so the report names the plugins one by one.
        for (const auto* record : records)
            refuseAbletonDevice (*record, track, "The Live track has no plugin device chain", result);
        return;
    }
    const bool midiTrack = liveTrack.hasTagName ("MidiTrack");
    int deviceIndex = 0;
    bool instrumentPlaced = false;
    for (const auto* record : records)
    {
        const bool instrument = record->role == "instrument";
        if (instrument && ! midiTrack)
            refuseAbletonDevice (*record, track, "Instrument plugins cannot be placed on an audio track", result);
        else if (instrument && instrumentPlaced)
            refuseAbletonDevice (*record, track, "Only one instrument plugin can be placed on a track", result);
        else
        {
            // writeAbletonDevice returns nothing, so the counter shows whether the device went in.
            // A refused instrument leaves the place open for the next one, and device ids run on
            // without gaps.
            const auto before = result.pluginsWritten;
            writeAbletonDevice (*record, track, *devices, pointeeCounter, deviceIndex, result);
            if (result.pluginsWritten > before)
            {
                ++deviceIndex;
                instrumentPlaced = instrumentPlaced || instrument;
            }
        }
    }
}

} // namespace sarnik
