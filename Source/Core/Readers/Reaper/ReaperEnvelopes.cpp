#include "Core/Readers/Reaper/ReaperEnvelopes.h"

#include <charconv>
#include <cmath>

namespace sarnik
{
namespace
{
bool isPluginEntry (const ReaperNode& node)
{
    return !node.tokens.empty() && (node.name == "VST" || node.name == "AU" || node.name == "CLAP" ||
                                    node.name == "JS" || node.name == "DX" || node.name == "LV2");
}

/** The leading digits of a PARMENV's first token ("3" or "3:..."); -1 without. */
std::int32_t parameterIndex (const ReaperNode& block)
{
    if (block.tokens.empty())
        return -1;
    const auto text = block.tokens[0];
    std::int32_t index = -1;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end == text.data() || index < 0 || (end != text.data() + text.size() && *end != ':'))
        return -1;
    return index;
}

/** The envelope with its points; none read when it does not play. */
ReaperEnvelope readEnvelope (const ReaperNode& block)
{
    ReaperEnvelope envelope;
    envelope.kind = block.name;
    if (!isReaperEnvelopeActive (block))
        return envelope;
    if (const auto* type = block.child ("VOLTYPE"); type != nullptr && !type->tokens.empty() && type->tokens[0] == "1")
        envelope.faderScaled = true;
    for (const auto& line : block.children)
    {
        if (line.name != "PT")
            continue;
        std::string error;
        const double seconds = line.number (0, error);
        const double value = line.number (1, error);
        const double shape = line.tokens.size() > 2 ? line.number (2, error) : 0.0;
        if (!error.empty() || !std::isfinite (seconds) || seconds < 0.0 || !std::isfinite (value))
        {
            envelope.unreadable = true;
            continue;
        }
        envelope.points.push_back ({seconds, value, shape == 1.0, shape >= 2.0 && shape <= 5.0});
    }
    return envelope;
}
} // namespace

bool isReaperEnvelopeActive (const ReaperNode& block)
{
    const auto* act = block.child ("ACT");
    return act == nullptr || act->tokens.empty() || act->tokens[0] != "0";
}

bool isReaperEnvelopeBlock (const ReaperNode& block)
{
    auto name = block.name;
    if (!name.empty() && name.back() >= '0' && name.back() <= '9')
        name.remove_suffix (1);
    return name.size() > 3 && name.ends_with ("ENV") && block.children.size() > 0;
}

std::vector<ReaperEnvelope> readReaperTrackEnvelopes (const ReaperNode& track)
{
    std::vector<ReaperEnvelope> envelopes;
    const auto keep = [&envelopes] (ReaperEnvelope envelope)
    {
        if (!envelope.points.empty() || envelope.unreadable)
            envelopes.push_back (std::move (envelope));
    };
    for (const auto& block : track.children)
        if (block.name != "PARMENV" && isReaperEnvelopeBlock (block))
            keep (readEnvelope (block));
    for (const auto* chain : track.childrenNamed ("FXCHAIN"))
    {
        std::string plugin;
        for (const auto& entry : chain->children)
        {
            if (isPluginEntry (entry))
                plugin =
                    std::string (entry.name == "JS" && entry.tokens.size() >= 2 ? entry.tokens[1] : entry.tokens[0]);
            else if (entry.name == "PARMENV")
            {
                auto envelope = readEnvelope (entry);
                envelope.plugin = plugin;
                envelope.parameter = parameterIndex (entry);
                keep (std::move (envelope));
            }
        }
    }
    return envelopes;
}

} // namespace sarnik
