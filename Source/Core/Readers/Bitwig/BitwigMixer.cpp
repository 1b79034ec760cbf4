/*
 * Writes a track's fixed volume and pan as XML elements and leaves out a value that automation
 * governs. The mixer conversion asks for each parameter's static value, and that request first
 * walks the track's automation lanes before it reads the number. Parameters are recognised by
 * object identity, so the track and the parameter must come from the same table.
 */
#include "Core/Readers/Bitwig/BitwigMixer.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Bitwig/BitwigHelpers.h"

#include <cmath>

namespace sarnik
{

std::vector<const BwObject*> bwAutomationHolders (const BwObjectTable& table, const BwObject* track)
{
    std::vector<const BwObject*> holders;
    const auto* value = bwFieldValue (table, track, 11721);
    if (value == nullptr)
        return holders;
    if (value->kind == BwValueKind::object)
    {
        if (const auto* holder = bwObjectAt (table, value->integer))
            holders.push_back (holder);
    }
    else if (value->kind == BwValueKind::objectList)
    {
        // Null entries of the list are dropped here, so the callers can follow each holder without
        // a check of their own.
        for (const auto* holder : bwObjectListField (table, track, 11721))
            if (holder != nullptr)
                holders.push_back (holder);
    }
    return holders;
}

bool bwParameterIsAutomated (const BwObjectTable& table, const BwObject* track, const BwObject* parameter)
{
    for (const auto* holder : bwAutomationHolders (table, track))
        for (const auto* lane : bwListedObjectsOfClass (table, holder, 1210, 573))
        {
            const auto* target = bwFindChildOfClass (table, lane, 241);
            // The lane belongs to the parameter when its target refers to the very same object;
            // equal values or names play no part.
            if (target == nullptr || bwObjectRefField (table, target, 65) != parameter)
                continue;
            // A lane whose content cannot be found counts as automation: the fixed value is then
            // withheld instead of being written beside a curve that might override it.
            const auto* content = bwObjectRefField (table, lane, 11660);
            if (content == nullptr)
                return true;
            if (! bwObjectListField (table, content, 543).empty())
                return true;
            // Content without entries of its own may still carry points in a separate curve
            // object. When both are empty, the search goes on with the next lane.
            if (const auto* curve = bwObjectRefField (table, content, 13740))
                if (! bwObjectListField (table, curve, 543).empty())
                    return true;
        }
    return false;
}

std::optional<double> bwStaticParameterValue (const BwObjectTable& table, const BwObject* track,
                                              const BwObject* parameter)
{
    if (parameter == nullptr || bwParameterIsAutomated (table, track, parameter))
        return std::nullopt;
    const auto value = bwNumberField (table, parameter, 712);
    if (! value.has_value() || ! std::isfinite (*value))
        return std::nullopt;
    return value;
}

std::vector<XmlNode> convertBitwigMixerValues (const BwObjectTable& table, const BwObject* track)
{
    std::vector<XmlNode> elements;
    const auto* mixer = bwObjectRefField (table, track, 357);
    if (mixer == nullptr)
        return elements;
    // Cubing turns the stored value into linear gain: 0.5 becomes 0.125, and 1.0 stays 1.0. A
    // negative value yields no element.
    const auto volume = bwStaticParameterValue (table, track, bwObjectRefField (table, mixer, 420));
    if (volume.has_value() && *volume >= 0.0)
        elements.push_back (makeXmlNode (
            "Volume",
            { { "unit", "linear" },
              { "value", formatNumberPlain (*volume * *volume * *volume).value_or (std::string()) } },
            {}));
    // Maps -1..1 onto 0..1: -1 gives 0, the centre 0 gives 0.5, and 1 gives 1. A value outside
    // that range is left out instead of being clamped.
    const auto pan = bwStaticParameterValue (table, track, bwObjectRefField (table, mixer, 421));
    if (pan.has_value() && *pan >= -1.0 && *pan <= 1.0)
        elements.push_back (makeXmlNode (
            "Pan", { { "unit", "normalized" }, { "value", formatNumberPlain ((*pan + 1.0) * 0.5).value_or (std::string()) } },
            {}));
    return elements;
}

} // namespace sarnik
