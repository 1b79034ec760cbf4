/*
 * Answers two yes-or-no questions about a source format id by comparing its bytes with one fixed
 * list, which the second question narrows by two names.
 */
#include "Core/Plugins/PluginStateTransfer.h"

#include <array>
#include <string_view>

namespace sarnik
{
namespace
{
constexpr std::array<std::string_view, 19> transferableFormats{
    "ableton",    "audition", "bitwig", "cubase",    "dawproject", "digitalperformer", "flstudio",
    "garageband", "logic",    "luna",   "maschine",  "morningdaw", "nuendo",           "reaper",
    "reason",     "renoise",  "sonar",  "studioone", "tracktion"};

// The bytes of the text, so that the comparison never folds case or normalises.
std::string_view bytesOf (const juce::String& text) noexcept
{
    // sizeInBytes counts the closing zero, so "logic" reports 6 and the view gets 5. The view owns
    // nothing and must not outlive the text.
    const auto utf8 = text.toUTF8();
    return {utf8.getAddress(), utf8.sizeInBytes() - 1};
}
} // namespace

bool canTransferPluginStates (const juce::String& sourceFormat) noexcept
{
    const auto bytes = bytesOf (sourceFormat);
    for (const auto format : transferableFormats)
        if (format == bytes)
            return true;
    return false;
}

bool formatHasUsablePluginStates (const juce::String& sourceFormat) noexcept
{
    // Building on the wider test keeps this a strict subset: a format removed from the list drops
    // out here too.
    if (!canTransferPluginStates (sourceFormat))
        return false;
    const auto bytes = bytesOf (sourceFormat);
    return bytes != "logic" && bytes != "garageband";
}

} // namespace sarnik
