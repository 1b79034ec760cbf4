/*
 * Turns the chosen filters and the studio mode into one line of JSON and reads such a text back.
 * Writing leaves out the optional filters that are unset. Reading checks each value on its own, so
 * one bad entry leaves its field as it was while the others still load. Both directions take the
 * type bits from typeSets, which ties each stored type key to the bit set of its group.
 */
#include "App/FilterStudio/StudioFilters.h"

#include "App/FilterStudio/StudioTypes.h"
#include "Core/Formats/JsonVar.h"

#include <array>
#include <cmath>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

/** The type bit sets in the order of the "types" array, with their groups. */
std::array<std::pair<StudioTypeSet*, int>, 4> typeSets (StudioFilters& filters)
{
    // The pointers lead into the caller's filters, so the array must not outlive them, and a write
    // through it changes them.
    return {{{&filters.instrumentTypes, instrumentTypeGroup},
             {&filters.roleTypes, roleTypeGroup},
             {&filters.drumPartTypes, drumPartTypeGroup},
             {&filters.shotTypes, shotTypeGroup}}};
}

bool isNumber (const juce::var& value)
{
    // A bool is left out on purpose: it would convert to 0 or 1 and pass for an index.
    return value.isInt() || value.isInt64() || value.isDouble();
}

void readIndex (const juce::var& value, std::int32_t largest, std::optional<std::int32_t>& field)
{
    if (const auto index = jsonIndex (value, largest); index >= 0)
        field = index;
}

void readText (const juce::var& value, std::optional<std::string>& field)
{
    // An empty text counts as unreadable, so it cannot set a filter that nothing would match.
    if (value.isString() && value.toString().isNotEmpty())
        field = value.toString().toStdString();
}

void readFlag (const juce::var& value, bool& field)
{
    if (value.isBool())
        field = (bool)value;
}
} // namespace

std::int32_t jsonIndex (const juce::var& value, std::int32_t largest)
{
    if (!isNumber (value))
        return -1;
    const double number = value;
    // Written as a negation so that NaN, which fails both comparisons, is refused too. With
    // largest 6, 3.0 gives 3, while 3.5, 7 and -1 give -1. The range test also keeps the cast
    // below from overflowing.
    if (!(number >= 0 && number <= largest) || std::floor (number) != number)
        return -1;
    return (std::int32_t)number;
}

juce::String studioFiltersToJson (const StudioFilters& filters, int mode)
{
    auto* object = new juce::DynamicObject();
    // The var takes ownership at once and frees the object on return.
    const juce::var json (object);
    object->setProperty ("mode", mode);
    if (filters.length)
        object->setProperty ("length", *filters.length);
    if (filters.pitch)
        object->setProperty ("pitch", *filters.pitch);
    if (filters.tempoBand)
        object->setProperty ("tempoBand", *filters.tempoBand);
    if (filters.tempo)
        object->setProperty ("tempo", *filters.tempo);
    if (filters.key)
        object->setProperty ("key", utf8 (*filters.key));
    if (filters.program)
        object->setProperty ("program", utf8 (*filters.program));
    if (filters.plugin)
        object->setProperty ("plugin", utf8 (*filters.plugin));
    object->setProperty ("pluginRole", filters.pluginRole);
    object->setProperty ("pluginMissing", filters.pluginMissing);
    object->setProperty ("several", filters.several);
    object->setProperty ("hideUnnamed", filters.hideUnnamed);

    juce::Array<juce::var> types;
    // typeSets asks for filters it may change; the copy satisfies it and is merely read here.
    auto copy = filters;
    for (const auto& [set, group] : typeSets (copy))
        for (const auto& key : studioTypesOfGroup (group))
            if ((*set & studioTypeBit (key)) != 0)
                types.add (utf8 (key));
    object->setProperty ("types", types);
    object->setProperty ("noType", filters.noType);
    // True keeps the text on one line; 15 is the number of decimal places, so a tempo such as
    // 127.35 keeps its fraction.
    return juce::JSON::toString (json, true, 15);
}

void studioFiltersFromJson (const juce::String& text, StudioFilters& filters, int& mode)
{
    if (text.isEmpty())
        return;
    // Read back from the library file: the framework's parser recurses without a limit.
    const auto json = readJsonVar (text);
    auto* object = json.getDynamicObject();
    if (object == nullptr || !json.isObject())
    {
        juce::Logger::writeToLog ("Setting | filter_studio_filters unreadable | " + text.substring (0, 80));
        return;
    }
    const auto value = [object] (const char* key) { return object->getProperty (key); };

    if (const auto index = jsonIndex (value ("mode"), 2); index >= 0)
        mode = index;
    readIndex (value ("length"), 6, filters.length);
    readIndex (value ("pitch"), 3, filters.pitch);
    readIndex (value ("tempoBand"), 4, filters.tempoBand);
    // Zero, negative and infinite tempos are refused and the field keeps its value.
    if (const auto tempo = value ("tempo"); isNumber (tempo))
        if (const double bpm = tempo; std::isfinite (bpm) && bpm > 0)
            filters.tempo = bpm;
    readText (value ("key"), filters.key);
    readText (value ("plugin"), filters.plugin);
    if (const auto role = jsonIndex (value ("pluginRole"), 2); role >= 0)
        filters.pluginRole = role;
    readFlag (value ("pluginMissing"), filters.pluginMissing);
    readText (value ("program"), filters.program);
    readFlag (value ("several"), filters.several);
    readFlag (value ("hideUnnamed"), filters.hideUnnamed);
    readFlag (value ("noType"), filters.noType);

    // An array replaces the four sets as a whole: they are cleared first, so an empty array
    // deselects every type. Without an array the sets stay as they are.
    if (const auto types = value ("types"); types.isArray())
    {
        const auto sets = typeSets (filters);
        for (const auto& [set, group] : sets)
            *set = 0;
        for (const auto& element : *types.getArray())
        {
            if (!element.isString())
                continue;
            const auto key = element.toString().toStdString();
            // The stored key does not name its group; the mask that covers its bit decides. A key
            // whose bit lies in none of the four masks is dropped.
            for (const auto& [set, group] : sets)
                if (const auto bit = studioTypeBit (key); (bit & studioTypeGroupMask (group)) != 0)
                    *set |= bit;
        }
    }
}

} // namespace sarnik
