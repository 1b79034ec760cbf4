/*
 * Reads automation envelopes out of a parsed project tree and computes the shapes that run between
 * their points. The readers for tracks, the master and takes visit different blocks, but each
 * block goes through readEnvelope and then keepInto, which drops what has neither points nor a
 * mark. Plugin parameters come from a walk along the chain that remembers the plugin last passed,
 * so the order of entries matters. The kind of a returned envelope is a view into the tree's text,
 * which has to outlive the list. The shape functions need no tree, just a shape number and a
 * tension.
 */
#include "Core/Readers/Reaper/ReaperEnvelopes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace sarnik
{
namespace
{
// Entries without tokens are refused because readChainEnvelopes takes tokens[0] as the name
// without a further check.
bool isPluginEntry (const ReaperNode& node)
{
    return !node.tokens.empty() && (node.name == "VST" || node.name == "AU" || node.name == "CLAP" ||
                                    node.name == "JS" || node.name == "DX" || node.name == "LV2");
}

/** The kinds the plugin states give a record, and so a position. */
bool hasPluginRecord (const ReaperNode& node)
{
    return node.name == "VST" || node.name == "AU" || node.name == "CLAP" || node.name == "JS";
}

/** The text after the colon of a PARMENV's first token; empty without. */
std::string parameterName (const ReaperNode& block)
{
    if (block.tokens.empty())
        return {};
    const auto text = block.tokens[0];
    const auto colon = text.find (':');
    return colon == std::string_view::npos ? std::string() : std::string (text.substr (colon + 1));
}

/** The PARMENV's range from its second and third tokens; 0 to 1 when they are missing or unusable. */
void readRange (const ReaperNode& block, ReaperEnvelope& envelope)
{
    if (block.tokens.size() < 3)
        return;
    // The error stays local, so an unusable range falls back to 0 to 1 and does not mark the
    // envelope as unreadable.
    std::string error;
    const double minimum = block.number (1, error);
    const double maximum = block.number (2, error);
    // Both ends are taken together or not at all, and an empty or reversed range is refused.
    if (error.empty() && std::isfinite (minimum) && std::isfinite (maximum) && maximum > minimum)
    {
        envelope.minimum = minimum;
        envelope.maximum = maximum;
    }
}

/** The PARMENV blocks of a chain, each with the plugin it follows. */
void readChainEnvelopes (const ReaperNode& chain, const std::function<void (ReaperEnvelope)>& keep);

/** The leading digits of a PARMENV's first token ("3" or "3:..."); -1 without. */
std::int32_t parameterIndex (const ReaperNode& block)
{
    if (block.tokens.empty())
        return -1;
    const auto text = block.tokens[0];
    std::int32_t index = -1;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), index);
    // "3" and "3:Gain" give 3, while "3x", "-2" and a number beyond 32 bits give -1.
    if (error != std::errc() || end == text.data() || index < 0 || (end != text.data() + text.size() && *end != ':'))
        return -1;
    return index;
}

/** The envelope with its points; none read when it does not play. */
ReaperEnvelope readEnvelope (const ReaperNode& block)
{
    ReaperEnvelope envelope;
    envelope.kind = block.name;
    // An inactive envelope leaves here without points or marks, which is what makes keepInto drop
    // it later.
    if (!isReaperEnvelopeActive (block))
        return envelope;
    if (const auto* type = block.child ("VOLTYPE"); type != nullptr && !type->tokens.empty() && type->tokens[0] == "1")
        envelope.faderScaled = true;
    for (const auto& line : block.children)
    {
        if (line.name == "POOLEDENVINST")
            envelope.automationItems = true;
        if (line.name != "PT")
            continue;
        // A fresh error for each line lets the points after a bad one still be read.
        std::string error;
        const double seconds = line.number (0, error);
        const double value = line.number (1, error);
        const double shape = line.tokens.size() > 2 ? line.number (2, error) : 0.0;
        if (!error.empty() || !std::isfinite (seconds) || seconds < 0.0 || !std::isfinite (value))
        {
            envelope.unreadable = true;
            continue;
        }
        ReaperEnvelopePoint point {seconds, value, shape == 1.0, shape >= 2.0 && shape <= 5.0};
        // The cast cuts a fraction off, so 2.5 is stored as 2. A number outside the known shapes
        // leaves 0 and the point runs straight on.
        if (shape == 1.0 || point.curved)
            point.shape = (std::int32_t) shape;
        if (shape == 5.0 && line.tokens.size() > 6)
        {
            // A tension that cannot be read costs only the bend: the point stays, with tension 0.
            std::string tensionError;
            const double tension = line.number (6, tensionError);
            if (tensionError.empty() && std::isfinite (tension))
                point.tension = std::clamp (tension, -1.0, 1.0);
        }
        envelope.points.push_back (point);
    }
    return envelope;
}

// Passes on every PARMENV with the name and position of the nearest plugin before it. For a chain
// of VST, DX and JS the positions are 0, -1 and 1, since DX gets no record and takes no number. A
// PARMENV ahead of the first plugin has an empty name and position -1.
void readChainEnvelopes (const ReaperNode& chain, const std::function<void (ReaperEnvelope)>& keep)
{
    std::string plugin;
    std::int32_t records = 0;
    std::int32_t position = -1;
    for (const auto& entry : chain.children)
    {
        if (isPluginEntry (entry))
        {
            plugin = std::string (entry.name == "JS" && entry.tokens.size() >= 2 ? entry.tokens[1] : entry.tokens[0]);
            // The position is taken before the counter below moves on, which makes it count from
            // 0.
            position = hasPluginRecord (entry) ? records : -1;
        }
        if (hasPluginRecord (entry))
            ++records;
        if (entry.name == "PARMENV")
        {
            auto envelope = readEnvelope (entry);
            envelope.plugin = plugin;
            envelope.parameter = parameterIndex (entry);
            envelope.parameterName = parameterName (entry);
            envelope.devicePosition = position;
            readRange (entry, envelope);
            keep (std::move (envelope));
        }
    }
}

/** Keeps an envelope that plays or that could not be read whole. */
void keepInto (std::vector<ReaperEnvelope>& envelopes, ReaperEnvelope envelope)
{
    if (!envelope.points.empty() || envelope.unreadable || envelope.automationItems)
        envelopes.push_back (std::move (envelope));
}
} // namespace

// Maps time to rise, both from 0 to 1. A t outside that range is clamped first, so callers get 0
// or 1 beyond the ends.
double reaperShapeAt (std::int32_t shape, double tension, double t)
{
    t = std::clamp (t, 0.0, 1.0);
    switch (shape)
    {
        case 1: return t < 1.0 ? 0.0 : 1.0;
        case 2: return t * t * (3.0 - 2.0 * t);
        case 3: return 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
        case 4: return t * t * t;
        case 5:
        {
            // The middle control point moves at most 80% of the way to a corner, so the curve stays finite in slope.
            const double k = 0.8 * (std::isfinite (tension) ? std::clamp (tension, -1.0, 1.0) : 0.0);
            // The control point slides along the falling diagonal: tension 1 puts it at (0.1,
            // 0.9), tension -1 at (0.9, 0.1). With tension 1 the curve has already risen to about
            // 0.85 at half the time.
            const double cx = 0.5 * (1.0 - k), cy = 0.5 * (1.0 + k);
            // The curve's parameter at time t: x(s) = (1 - 2cx) s^2 + 2cx s.
            const double a = 1.0 - 2.0 * cx, b = 2.0 * cx;
            // At tension 0 the square term vanishes and the root formula would divide by 0; b is 1
            // there, so s equals t and the shape is a straight line. Otherwise this root is the
            // one that runs from 0 to 1 together with t.
            const double s = std::abs (a) < 1e-12 ? t / b : (-b + std::sqrt (b * b + 4.0 * a * t)) / (2.0 * a);
            return 2.0 * s * (1.0 - s) * cy + s * s;
        }
        default: return t;
    }
}

namespace
{
// Measured against a rise of 1: on a stretch from 10 to 30 it stands for 0.02.
constexpr double shapeTolerance = 0.001;

/** Splits [from, to] until a straight line follows the shape within the tolerance, at most 2^10 pieces. */
void sampleShape (std::int32_t shape, double tension, double from, double to, int depth,
                  std::vector<std::pair<double, double>>& samples)
{
    const double low = reaperShapeAt (shape, tension, from), high = reaperShapeAt (shape, tension, to);
    // The first two levels split in any case, so even a bezier with tension 0 yields samples at
    // 0.25, 0.5 and 0.75.
    bool straight = depth >= 2;
    for (const double part : {0.25, 0.5, 0.75})
    {
        const double t = from + part * (to - from);
        straight = straight && std::abs (reaperShapeAt (shape, tension, t) - (low + part * (high - low))) <= shapeTolerance;
    }
    // The depth limit ends the recursion at pieces of 1/1024, whether or not they are within the
    // tolerance.
    if (straight || depth >= 10)
        return;
    const double middle = 0.5 * (from + to);
    // Left half, middle, right half: this order alone keeps the samples ascending in time, as
    // nothing sorts them afterwards.
    sampleShape (shape, tension, from, middle, depth + 1, samples);
    samples.emplace_back (middle, reaperShapeAt (shape, tension, middle));
    sampleShape (shape, tension, middle, to, depth + 1, samples);
}
} // namespace

// The ends at 0 and 1 are not among the samples; they are the envelope points themselves, which
// the caller already has.
std::vector<std::pair<double, double>> reaperShapeSamples (std::int32_t shape, double tension)
{
    std::vector<std::pair<double, double>> samples;
    if (shape >= 2 && shape <= 5)
        sampleShape (shape, tension, 0.0, 1.0, 0, samples);
    return samples;
}

bool isReaperEnvelopeActive (const ReaperNode& block)
{
    const auto* act = block.child ("ACT");
    return act == nullptr || act->tokens.empty() || act->tokens[0] != "0";
}

// Just one digit is taken off, so "VOLENV2" passes and "VOLENV12" does not. The name must have
// something before "ENV", and a line without children is no block.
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
    const auto keep = [&envelopes] (ReaperEnvelope envelope) { keepInto (envelopes, std::move (envelope)); };
    // PARMENV also passes the name test, but it needs a plugin before it and is therefore left to
    // the chain walk below.
    for (const auto& block : track.children)
        if (block.name != "PARMENV" && isReaperEnvelopeBlock (block))
            keep (readEnvelope (block));
    for (const auto* chain : track.childrenNamed ("FXCHAIN"))
        readChainEnvelopes (*chain, keep);
    return envelopes;
}

std::vector<ReaperEnvelope> readReaperMasterEnvelopes (const ReaperNode& root)
{
    std::vector<ReaperEnvelope> envelopes;
    const auto keep = [&envelopes] (ReaperEnvelope envelope) { keepInto (envelopes, std::move (envelope)); };
    for (const auto& block : root.children)
    {
        if (!block.name.starts_with ("MASTER") || !isReaperEnvelopeBlock (block))
            continue;
        auto envelope = readEnvelope (block);
        // Cuts the prefix with or without its underscore: "MASTERVOLENV2" and "MASTER_VOLENV2"
        // both become "VOLENV2".
        envelope.kind = block.name.substr (block.name.starts_with ("MASTER_") ? 7 : 6);
        keep (std::move (envelope));
    }
    for (const auto* chain : root.childrenNamed ("MASTERFXLIST"))
        readChainEnvelopes (*chain, keep);
    return envelopes;
}

// Looks at the direct children of each ITEM. The envelopes of all items end up in one list that
// does not tell which item they came from.
std::vector<ReaperEnvelope> readReaperTakeEnvelopes (const ReaperNode& track)
{
    std::vector<ReaperEnvelope> envelopes;
    for (const auto* item : track.childrenNamed ("ITEM"))
        for (const auto& block : item->children)
            if (isReaperEnvelopeBlock (block))
                keepInto (envelopes, readEnvelope (block));
    return envelopes;
}

} // namespace sarnik
