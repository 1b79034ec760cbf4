/*
 * Turns the effect rows of a session into devices, and pulls sample paths out of one sampler's
 * saved state. lunaSessionDevices hands each row to lunaPluginIdentity, which places it on a track
 * or bus, then lets applyPluginIdForm derive format and id from the plugin id's text and enabledOf
 * merge the two switches. readLunaSamplerSamples runs separately and takes only the track from the
 * device it is given. No state is kept between calls.
 */
#include "Core/Readers/Luna/LunaPlugins.h"

#include "Core/Formats/PlistWriter.h"
#include "Core/Formats/XmlLoader.h"

#include <algorithm>
#include <cctype>

namespace sarnik
{
namespace
{
bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare (0, prefix.size(), prefix) == 0;
}

bool isHexDigit (char c)
{
    // The cast matters: isxdigit is undefined for a negative char, and bytes above 127 can be
    // negative. Both letter cases pass.
    return std::isxdigit ((unsigned char) c) != 0;
}

/** Format and plugin identity by the forms of LUNA's plugin ids, the first that applies. */
void applyPluginIdForm (const std::string& id, ProjectDevice& device)
{
    if (startsWith (id, "com."))
    {
        // Position 5 or later leaves at least one character for the maker after "com.".
        if (const auto au = id.find (".au."); au != std::string::npos && au >= 5)
        {
            device.format = "au";
            const auto maker = id.substr (4, au - 4);
            const auto rest = id.substr (au + 4);
            // "com.appl.au.aumu_samp" gives maker "appl" and rest "aumu_samp", so the id becomes
            // "au:aumu:samp:appl". Other lengths keep the format but set no id.
            if (maker.size() == 4 && rest.size() == 9 && rest.find ('_') == 4)
                device.pluginId = "au:" + rest.substr (0, 4) + ":" + rest.substr (5, 4) + ":" + maker;
            return;
        }
        if (const auto vst3 = id.find (".vst3."); vst3 != std::string::npos && vst3 >= 5)
        {
            device.format = "vst3";
            const auto digits = id.substr (vst3 + 6);
            if (digits.size() == 32 && std::all_of (digits.begin(), digits.end(), isHexDigit))
                device.pluginId = "vst3:" + digits;
            return;
        }
    }
    // Also starts with "com.", so it gets here only after neither marker above matched.
    if (const std::string vst2 = "com.universal_audio_inc.vst."; startsWith (id, vst2))
    {
        device.format = "vst2";
        const auto code = id.substr (vst2.size());
        if (code.size() == 4)
        {
            std::uint32_t value = 0;
            // Packs the four characters big-endian, first one highest: "ABCD" is 0x41424344,
            // written as "vst2:1094861636".
            for (const char c : code)
                value = (value << 8) | (unsigned char) c;
            device.pluginId = "vst2:" + std::to_string (value);
        }
        return;
    }
    if (startsWith (id, "uaudio_"))
    {
        device.format = "builtin";
        device.pluginId = "builtin:luna:" + id;
    }
}

std::optional<bool> enabledOf (const LunaEffect& effect)
{
    // Either switch at 0 is enough for off, but on needs both at 1. A missing value beside a 1
    // stays undecided.
    if ((effect.enabled && *effect.enabled == 0) || (effect.pluginPower && *effect.pluginPower == 0))
        return false;
    if (effect.enabled && effect.pluginPower && *effect.enabled == 1 && *effect.pluginPower == 1)
        return true;
    return std::nullopt;
}

/** The XML element's text as the loader keeps it. */
const std::string& textOf (const XmlNode& node)
{
    return node.text;
}
} // namespace

std::optional<ProjectDevice> lunaPluginIdentity (const LunaSession& session, const LunaEffect& effect)
{
    if (effect.pluginName.empty())
        return std::nullopt;

    ProjectDevice device;
    if (! effect.trackUid.empty())
    {
        const auto track = std::find_if (session.tracks.begin(), session.tracks.end(),
                                         [&] (const LunaTrack& t) { return t.uid == effect.trackUid; });
        // A uid that no track carries drops the effect, just as another track kind does.
        if (track == session.tracks.end() || (track->trackType != 0 && track->trackType != 1))
            return std::nullopt;
        device.track = "luna_track_" + effect.trackUid;
        if (effect.type == 65)
            device.role = "instrument";
        else if (effect.type == 66)
            device.role = "audioFX";
        else if (effect.type >= 70 && effect.type <= 74)
        {
            // Types 70 to 74 become slots 0 to 4, so 72 is slot 2. Type 66 has the same role but
            // no slot, and other types still yield a device, without a role set here.
            device.role = "audioFX";
            device.slot = (std::int32_t) (effect.type - 70);
        }
    }
    else
    {
        // An effect on no bus keeps the default type -1 and is dropped here.
        if ((effect.busType != 0 && effect.busType != 1) || effect.busName.empty()
            || effect.pluginId == "uaudio_neve_console")
            return std::nullopt;
        device.channel = effect.busName;
    }

    device.name = effect.pluginName;
    // Set before the id is examined, so it remains when no form matches.
    device.format = "unknown";
    applyPluginIdForm (effect.pluginId, device);
    device.enabled = enabledOf (effect);
    return device;
}

std::vector<ProjectDevice> lunaSessionDevices (const LunaSession& session)
{
    std::vector<ProjectDevice> devices;
    // Skipped effects leave no gap, so an index into the result is not an index into
    // session.effects.
    for (const auto& effect : session.effects)
        if (auto device = lunaPluginIdentity (session, effect))
            devices.push_back (std::move (*device));
    return devices;
}

std::vector<InstrumentSample> readLunaSamplerSamples (const LunaEffect& effect, const ProjectDevice& device)
{
    std::vector<InstrumentSample> samples;
    if (effect.pluginId != "com.appl.au.aumu_samp" || effect.chunk.size() < 8)
        return samples;
    std::string xml;
    if (! PlistWriter (effect.chunk.data(), effect.chunk.size(), xml))
        return samples;

    // The XML reader takes nothing before the root but the declaration.
    if (xml.size() > 8)
        if (const auto doctype = xml.find ("<!DOCTYPE"); doctype != std::string::npos)
            if (const auto close = xml.find ('>', doctype); close != std::string::npos)
                xml.erase (doctype, close - doctype + 1);

    const auto loaded = parseXmlText (xml);
    if (! loaded.root || loaded.root->children.empty() || loaded.root->children.front().name != "dict")
        return samples;
    const auto& top = loaded.root->children.front();

    // Points into the tree that loaded owns, so loaded must outlive it.
    const XmlNode* references = nullptr;
    // A plist dict lists key and value in turn, hence steps of two; i + 1 keeps a trailing key
    // without a value from being read past the end.
    for (std::size_t i = 0; i + 1 < top.children.size(); i += 2)
        if (top.children[i].name == "key" && textOf (top.children[i]) == "file-references")
        {
            references = &top.children[i + 1];
            break;
        }
    if (references == nullptr || references->name != "dict" || references->children.size() < 2)
        return samples;

    for (std::size_t i = 0; i + 1 < references->children.size(); i += 2)
    {
        const auto& key = references->children[i];
        const auto& value = references->children[i + 1];
        // An unsuitable pair is passed over alone; later pairs are still read.
        if (key.name != "key" || ! startsWith (textOf (key), "Sample:") || value.name != "string"
            || textOf (value).empty())
            continue;
        InstrumentSample sample;
        sample.path = textOf (value);
        sample.external = std::string ("true");
        sample.track = device.track;
        sample.device = "luna_sampler";
        samples.push_back (std::move (sample));
    }
    return samples;
}

} // namespace sarnik
