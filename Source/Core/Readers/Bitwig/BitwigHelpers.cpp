/*
 * Turns values from the object table into XML attributes, colour texts and clip elements. A value
 * that is absent or cannot be expressed gives an empty result, which the attribute helpers drop
 * without reporting it. The clip builder chains these helpers and gives up only when the start
 * time is unusable. Nothing is kept between calls.
 */
#include "Core/Readers/Bitwig/BitwigHelpers.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

std::string numberTextOrEmpty (double value)
{
    return formatNumberText (value, false).value_or (std::string());
}

void addNumberAttribute (XmlNode& element, const char* name, std::optional<double> value)
{
    if (! value.has_value())
        return;
    auto text = numberTextOrEmpty (*value);
    if (! text.empty())
        element.attributes.emplace_back (name, std::move (text));
}

void addTextAttribute (XmlNode& element, const char* name, const std::string* value)
{
    if (value != nullptr && ! value->empty())
        element.attributes.emplace_back (name, *value);
}

std::optional<std::pair<std::int32_t, std::int32_t>> unpackBitwigTimeSignature (std::int64_t packed)
{
    const auto bits = (std::uint64_t) packed;
    // Rejects foreign bits and a zero numerator; a negative input fails too, as its upper bits are
    // set after the cast. For example 0x10000020 gives numerator 4 and exponent 2, so 4/4. Bits
    // 0-3 are accepted but not used.
    if ((bits & ~(std::uint64_t) 0xFC0000FFu) != 0 || (bits & 0xFC000000u) == 0)
        return std::nullopt;
    const auto exponent = (bits >> 4) & 0xF;
    if (exponent > 6)
        return std::nullopt;
    return std::make_pair ((std::int32_t) ((bits >> 26) & 0x3F), (std::int32_t) (1u << exponent));
}

std::string bwColourText (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId)
{
    const auto* value = bwFieldValue (table, object, fieldId);
    if (value == nullptr || value->kind != BwValueKind::realList || value->count != 4)
        return {};
    const auto* reals = &table.reals[(std::size_t) value->first];
    // Written as a negated comparison so that a NaN alpha is refused as well.
    if (! (reals[3] > 0.0))
        return {};
    static const char* digits = "0123456789abcdef";
    std::string text = "#";
    for (int i = 0; i < 3; ++i)
    {
        // clamp passes NaN through, and converting NaN to int is undefined, so it has to be caught
        // first.
        if (std::isnan (reals[i]))
            return {};
        // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, written as "80".
        const auto byte = (int) (std::clamp (reals[i], 0.0, 1.0) * 255.0 + 0.5);
        text += digits[(byte >> 4) & 0xF];
        text += digits[byte & 0xF];
    }
    return text;
}

const BwObject* bwFindChildOfClassVia (const BwObjectTable& table, const BwObject* object, std::uint32_t classId,
                                       std::initializer_list<std::uint32_t> wrappers)
{
    if (const auto* direct = bwFindChildOfClass (table, object, classId))
        return direct;
    if (object == nullptr)
        return nullptr;
    // The order of the wrappers is their priority. A wrapper without a matching child does not end
    // the search; the next class is tried.
    for (const auto wrapperClass : wrappers)
        if (const auto* wrapper = bwFindChildOfClass (table, object, wrapperClass))
            if (const auto* inner = bwFindChildOfClass (table, wrapper, classId))
                return inner;
    return nullptr;
}

std::vector<const BwObject*> bwListedObjectsOfClass (const BwObjectTable& table, const BwObject* object,
                                                     std::uint32_t fieldId, std::uint32_t classId)
{
    auto list = bwObjectListField (table, object, fieldId);
    list.erase (std::remove_if (list.begin(), list.end(),
                                [classId] (const BwObject* element)
                                { return element == nullptr || element->classId != classId; }),
                list.end());
    return list;
}

std::optional<XmlNode> makeBitwigClipElement (const BwObjectTable& table, const BwObject* clip)
{
    const auto start = bwNumberField (table, clip, 687);
    // The text is tested up front because addNumberAttribute would silently leave out the time and
    // yield a clip without a position.
    if (! start.has_value() || numberTextOrEmpty (*start).empty())
        return std::nullopt;
    auto element = makeXmlNode ("Clip", {}, {});
    addNumberAttribute (element, "time", start);
    // A negative or NaN duration is left out, but the clip itself is kept.
    if (const auto duration = bwNumberField (table, clip, 38); duration.has_value() && *duration >= 0.0)
        addNumberAttribute (element, "duration", duration);
    // The field has the opposite sense to the attribute: non-zero writes "false". Without the
    // field no attribute is written.
    if (const auto off = bwIntegerField (table, clip, 4344))
        element.attributes.emplace_back ("enable", *off != 0 ? "false" : "true");
    addTextAttribute (element, "name", bwTextField (table, clip, 646));
    auto colour = bwColourText (table, clip, 640);
    if (! colour.empty())
        element.attributes.emplace_back ("color", std::move (colour));
    return element;
}

} // namespace sarnik
