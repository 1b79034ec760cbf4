#include "Core/Readers/Ableton/AbletonMixer.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace sarnik
{
namespace
{
constexpr std::array<const char*, 70> palette{
    "#ff94a6", "#ffa529", "#cc9927", "#f7f47c", "#bffb00", "#1aff2f", "#25ffa8", "#5cffe8", "#8bc5ff", "#5480e4",
    "#92a7ff", "#d86ce4", "#e553a0", "#ffffff", "#ff3636", "#f66c03", "#99724b", "#fff034", "#87ff67", "#3dc300",
    "#00bfaf", "#19e9ff", "#10a4ee", "#007dc0", "#886ce4", "#b677c6", "#ff39d4", "#d0d0d0", "#e2675a", "#ffa374",
    "#d3ad71", "#edffae", "#d2e498", "#bad074", "#9bc48d", "#d4fde1", "#cdf1f8", "#b9c1e3", "#cdbbe4", "#ae98e5",
    "#e5dce1", "#a9a9a9", "#c6928b", "#b78256", "#99836a", "#bfba69", "#a6be00", "#7db04d", "#88c2ba", "#9bb3c4",
    "#85a5c2", "#8393cc", "#a595b5", "#bf9fbe", "#bc7196", "#7b7b7b", "#af3333", "#a95131", "#724f41", "#dbc300",
    "#85961f", "#539f31", "#0a9c8e", "#236384", "#1a2f96", "#2f52a2", "#624bad", "#a34bad", "#cc2e6e", "#3c3c3c"};

/** A whole decimal text ("-" then digits, nothing else) within 32 bits. */
std::optional<std::int32_t> parseInt32Text (std::string_view text)
{
    const auto digits = text.substr (!text.empty() && text.front() == '-' ? 1 : 0);
    if (digits.empty())
        return std::nullopt;
    for (const auto c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> plainNumber (double value)
{
    return formatNumberPlain (value);
}
} // namespace

std::string abletonColourFromIndex (std::string_view indexText)
{
    const auto index = parseInt32Text (indexText);
    if (!index.has_value() || *index < 0 || *index >= (std::int32_t)palette.size())
        return {};
    return palette[(std::size_t)*index];
}

std::string abletonColour (const XmlNode& element)
{
    for (const auto* name : {"Color", "ColorIndex"})
        if (const auto* value = findValueAttribute (xmlFirstChild (&element, name)))
            return abletonColourFromIndex (*value);
    return {};
}

bool isAbletonParameterAutomated (const XmlNode& track, const XmlNode& parameter)
{
    const auto* target = xmlFirstChild (&parameter, "AutomationTarget");
    const auto* id = target != nullptr ? findAttribute (*target, "Id") : nullptr;
    if (id == nullptr)
        return false;
    return !abletonEnvelopesTargeting (&track, *id).empty();
}

std::optional<double> abletonManualValue (const XmlNode& track, const XmlNode* parameter)
{
    if (parameter == nullptr)
        return std::nullopt;
    const auto* manual = abletonParameterValue (parameter);
    if (manual == nullptr || isAbletonParameterAutomated (track, *parameter))
        return std::nullopt;
    return parseNumberText (*manual);
}

std::vector<XmlNode> makeAbletonMixerNodes (const XmlNode& track)
{
    std::vector<XmlNode> nodes;
    const auto* mixer = xmlChildAtPath (&track, {"DeviceChain", "Mixer"});
    // Live 8 names the main track's chain MasterChain.
    if (mixer == nullptr)
        mixer = xmlChildAtPath (&track, {"MasterChain", "Mixer"});
    if (mixer == nullptr)
        return nodes;

    // The track activator: switched off, the track (and a group's members with
    // it) is silent. Automated, its state changes over time and is left out.
    if (const auto* speaker = xmlFirstChild (mixer, "Speaker");
        speaker != nullptr && !isAbletonParameterAutomated (track, *speaker))
    {
        const auto* on = abletonParameterValue (speaker);
        if (on != nullptr && (*on == "false" || *on == "0"))
            nodes.push_back (makeXmlNode ("Mute", {{"value", "true"}}, {}));
    }

    const auto volume = abletonManualValue (track, xmlFirstChild (mixer, "Volume"));
    if (volume.has_value() && *volume >= 0.0)
        nodes.push_back (
            makeXmlNode ("Volume", {{"unit", "linear"}, {"value", plainNumber (*volume).value_or ("")}}, {}));

    const auto* panMode = findValueAttribute (xmlFirstChild (mixer, "PanMode"));
    const auto pan = abletonManualValue (track, xmlFirstChild (mixer, "Pan"));
    if (pan.has_value() && *pan >= -1.0 && *pan <= 1.0 && (panMode == nullptr || *panMode == "0"))
        nodes.push_back (makeXmlNode (
            "Pan", {{"unit", "normalized"}, {"value", plainNumber ((*pan + 1.0) * 0.5).value_or ("")}}, {}));
    return nodes;
}

std::string abletonOutputTrackId (const XmlNode& track)
{
    const auto* target = findValueAttribute (xmlChildAtPath (&track, {"DeviceChain", "AudioOutputRouting", "Target"}));
    if (target == nullptr)
        return {};
    const std::string_view text (*target);
    constexpr std::string_view prefix ("AudioOut/Track.");
    constexpr std::string_view suffix ("/TrackIn");
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with (prefix) || !text.ends_with (suffix))
        return {};
    const auto digits = text.substr (prefix.size(), text.size() - prefix.size() - suffix.size());
    for (const auto c : digits)
        if (c < '0' || c > '9')
            return {};
    return std::string (digits);
}

} // namespace sarnik
