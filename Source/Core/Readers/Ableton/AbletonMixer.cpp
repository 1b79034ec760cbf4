/*
 * Reads colours, channel settings and output routing from a track's elements, giving empty results
 * for what it cannot use. The mixer values pass through one gate, which refuses a parameter as
 * soon as an automation lane moves it, since a fixed value would then be misleading. Index and
 * routing texts are checked character by character before they are used.
 */
#include "Core/Readers/Ableton/AbletonMixer.h"

#include "Core/Formats/AbletonColours.h"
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
/** A whole decimal text ("-" then digits, nothing else) within 32 bits. */
std::optional<std::int32_t> parseInt32Text (std::string_view text)
{
    // Skips one leading minus, so "-" alone has no digits and is refused, as are "+5" and "1 2".
    const auto digits = text.substr (!text.empty() && text.front() == '-' ? 1 : 0);
    if (digits.empty())
        return std::nullopt;
    for (const auto c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::int32_t value = 0;
    // The characters are already checked, so what can still fail is the range: "3000000000" does
    // not fit 32 bits and gives no value.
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
    if (!index.has_value())
        return {};
    return abletonPaletteColour (*index);
}

std::string abletonColour (const XmlNode& element)
{
    // The first child that has a Value decides. If its text is no valid index the result is empty,
    // and ColorIndex is not tried after Color.
    for (const auto* name : {"Color", "ColorIndex"})
        if (const auto* value = findValueAttribute (xmlFirstChild (&element, name)))
            return abletonColourFromIndex (*value);
    return {};
}

bool isAbletonParameterAutomated (const XmlNode& track, const XmlNode& parameter)
{
    return !abletonParameterAutomation (&track, &parameter).lists.empty();
}

// No value can mean a missing parameter, a missing Manual value, an automated parameter or an
// unreadable number; callers treat these alike and leave the element out.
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
    // Only negative values are refused. There is no upper limit, so a volume above 1 is passed on
    // unchanged.
    if (volume.has_value() && *volume >= 0.0)
        nodes.push_back (
            makeXmlNode ("Volume", {{"unit", "linear"}, {"value", plainNumber (*volume).value_or ("")}}, {}));

    const auto* panMode = findValueAttribute (xmlFirstChild (mixer, "PanMode"));
    const auto pan = abletonManualValue (track, xmlFirstChild (mixer, "Pan"));
    // Maps -1..1 to 0..1: a pan of -0.5 becomes (-0.5 + 1) * 0.5 = 0.25, and the centre 0 becomes
    // 0.5. A missing PanMode counts as "0"; with any other mode the value is left out.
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
    // The size test demands at least one character between prefix and suffix, which also keeps the
    // length below from being zero. "AudioOut/Track.12/TrackIn" has 25 characters, 15 and 8 of
    // them fixed, so the two left are "12".
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with (prefix) || !text.ends_with (suffix))
        return {};
    const auto digits = text.substr (prefix.size(), text.size() - prefix.size() - suffix.size());
    for (const auto c : digits)
        if (c < '0' || c > '9')
            return {};
    return std::string (digits);
}

} // namespace sarnik
