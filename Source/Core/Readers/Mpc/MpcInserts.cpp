/*
 * Gathers insert effects from two project forms, XML elements and JSON values, and turns a plugin
 * description into a ProjectDevice. The XML path returns the inserts of one element, while the
 * JSON path appends chains to the Mpc3ProjectData passed in, for a track's program and for the
 * mixer input alike. Both paths fill the same MpcPluginDescription and send the uid through
 * normaliseUid, so building a device does not depend on the source. Missing parts become empty
 * text or an absent value instead of an error.
 */
#include "Core/Readers/Mpc/MpcInserts.h"

#include "Core/Formats/JsonReader.h"
#include "Core/Readers/Mpc/Mpc3ProjectData.h"

namespace sarnik
{
namespace
{
std::string childText (const XmlNode& node, std::string_view name)
{
    // A missing child and a child without text give the same empty result.
    const auto* child = findChild (node, name);
    return child != nullptr ? child->text : std::string();
}

/** N of "Insert" and one to six digits; none for any other name. */
std::optional<std::int64_t> insertNumber (const std::string& name)
{
    // Six digits at most keep the value below one million. The length also rules out the sibling
    // "InsertEnable1", which has 13 characters.
    if (name.size() < 7 || name.size() > 12 || name.compare (0, 6, "Insert") != 0)
        return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 6; i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

// Takes null and returns null for a missing member or one of another kind, so calls can be nested
// along a path and checked once at the end.
const JsonValue* objectMember (const JsonValue* value, std::string_view key)
{
    const auto* member = value != nullptr ? value->member (key) : nullptr;
    return member != nullptr && member->kind() == JsonValue::kindObject ? member : nullptr;
}

const JsonValue* arrayMember (const JsonValue* value, std::string_view key)
{
    const auto* member = value != nullptr ? value->member (key) : nullptr;
    return member != nullptr && member->kind() == JsonValue::kindArray ? member : nullptr;
}
} // namespace

std::vector<MpcInsert> readMpcInserts (const XmlNode& element)
{
    // Only the exact text "False" switches the inserts off; a missing route or other text leaves
    // them on.
    bool switchedOff = false;
    if (const auto* route = findChild (element, "AudioRoute"))
        switchedOff = childText (*route, "InsertsEnabled") == "False";
    std::vector<MpcInsert> inserts;
    for (const auto& child : element.children)
    {
        const auto number = insertNumber (child.name);
        if (!number.has_value())
            continue;
        MpcInsert insert;
        // Insert1 to Insert4 become slots 0 to 3. Any other number, such as Insert5, is still kept
        // but gets no slot.
        if (*number >= 1 && *number <= 4)
            insert.slot = (std::int32_t)(*number - 1);
        insert.plugin = readMpcPluginDescription (child);
        // The switch is a sibling of the insert, matched by number: Insert2 goes with
        // InsertEnable2. With the route off it is not read, so enabled stays unassigned instead of
        // becoming false.
        if (!switchedOff)
            if (const auto* enable = findChild (element, "InsertEnable" + std::to_string (*number)))
            {
                if (enable->text == "True")
                    insert.enabled = true;
                else if (enable->text == "False")
                    insert.enabled = false;
            }
        inserts.push_back (std::move (insert));
    }
    return inserts;
}

MpcPluginDescription readMpcPluginDescription (const XmlNode& element)
{
    return {childText (element, "Name"), childText (element, "FormatName"), childText (element, "ManufacturerName"),
            childText (element, "FileOrID"), normaliseUid (childText (element, "UID"))};
}

// Brings a decimal uid to one spelling, so "0012" becomes "12". Empty text, signs, other
// characters and values above 32 bits give none.
std::optional<std::string> normaliseUid (const std::string& text)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; the range is
    // checked after the loop.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (std::uint64_t)(c - '0');
    }
    if (value > 4294967295ull)
        return std::nullopt;
    return std::to_string (value);
}

void readMpc3TrackInserts (const JsonValue& track, Mpc3ProjectData& project)
{
    const auto* program = objectMember (&track, "program");
    if (track.kind() != JsonValue::kindObject || program == nullptr)
        return;
    // Effects on single pads are only counted: every element counts, whatever it holds.
    if (const auto* instruments = arrayMember (objectMember (program, "drum"), "instruments"))
        for (const auto& instrument : instruments->items())
            if (const auto* effects = arrayMember (objectMember (objectMember (&instrument, "mixable"), "inserts"), "effects"))
                project.padEffectCount += (std::int64_t) effects->items().size();
    const auto programType = jsonInt (program->member ("type"));
    // Without a type the chain does not count as on a channel.
    const bool onChannel = programType.has_value() && *programType >= 7 && *programType <= 9;
    readMpc3InsertChain (program, jsonText (track.member ("name")), jsonText (program->member ("name")), programType,
                         onChannel, project);
}

void readMpc3InputInserts (const JsonValue& data, Mpc3ProjectData& project)
{
    const auto* input = objectMember (objectMember (&data, "mixer"), "input");
    // The input has neither track name nor program type. If it is missing, the null strip is
    // passed on and the callee returns without adding anything.
    readMpc3InsertChain (input, {}, input != nullptr ? jsonText (input->member ("name")) : std::string(), std::nullopt,
                         true, project);
}

void readMpc3InsertChain (const JsonValue* strip, const std::string& trackName, const std::string& stripName,
                          std::optional<std::int64_t> programType, bool onChannel, Mpc3ProjectData& project)
{
    const auto* chain = objectMember (objectMember (strip, "mixable"), "inserts");
    const auto* effects = arrayMember (chain, "effects");
    // Effects can only be found through the chain, so past this check chain is not null either.
    if (strip == nullptr || strip->kind() != JsonValue::kindObject || effects == nullptr || effects->items().empty())
        return;
    const auto chainSwitch = jsonBool (chain->member ("insertsEnabled"));
    MpcInsertChain read {trackName, stripName, programType, onChannel, {}};
    for (const auto& effect : effects->items())
    {
        const auto* description = objectMember (objectMember (&effect, "plugin"), "description");
        // Entries without a plugin description are skipped, so a position in the list may differ
        // from the slot, which comes from the effect's own index.
        if (effect.kind() != JsonValue::kindObject || description == nullptr)
            continue;
        MpcInsert insert;
        // The index is already counted from 0 here.
        if (const auto index = jsonInt (effect.member ("index")); index.has_value() && *index >= 0 && *index <= 3)
            insert.slot = (std::int32_t) *index;
        insert.plugin = readMpc3PluginDescription (*description);
        // Only an explicit false on the chain leaves enabled unassigned; a missing switch lets
        // each effect's own value through.
        if (chainSwitch != std::optional<bool> (false))
            insert.enabled = jsonBool (effect.member ("enable"));
        read.inserts.push_back (std::move (insert));
    }
    // A chain whose entries were all skipped is not stored.
    if (!read.inserts.empty())
        project.insertChains.push_back (std::move (read));
}

MpcPluginDescription readMpc3PluginDescription (const JsonValue& description)
{
    // The presence of value0 decides for the numbered keys; the named ones are then not consulted,
    // even where a numbered one is missing.
    if (description.member ("value0") != nullptr)
        return {jsonText (description.member ("value0")), jsonText (description.member ("value2")),
                jsonText (description.member ("value4")), jsonText (description.member ("value5")),
                jsonUid (description.member ("value6"))};
    return {jsonText (description.member ("name")), jsonText (description.member ("pluginFormatName")),
            jsonText (description.member ("manufacturerName")), jsonText (description.member ("fileOrIdentifier")),
            jsonUid (description.member ("uid"))};
}

std::string jsonText (const JsonValue* value)
{
    const auto text = jsonString (value);
    return text.has_value() ? std::string (*text) : std::string();
}

std::optional<std::string> jsonUid (const JsonValue* value)
{
    const auto number = jsonInt (value);
    if (!number.has_value() || *number < 0)
        return std::nullopt;
    // The text form goes through the same 32-bit limit as XML uids: 4294967296 gives none.
    return normaliseUid (std::to_string (*number));
}

ProjectDevice makeMpcInsertDevice (const MpcPluginDescription& plugin, std::optional<std::int32_t> slot,
                                   std::optional<bool> enabled, const std::string& role)
{
    ProjectDevice device;
    device.slot = slot;
    device.role = role;
    device.enabled = enabled;
    device.name = plugin.name;
    device.vendor = plugin.manufacturer;
    // A VST with uid 1234 gets the id "vst2:1234"; without a uid it keeps its format and file name
    // but gets no id. Other format names than the two handled here set neither format nor id.
    if (plugin.formatName == "VST")
    {
        device.format = "vst2";
        if (plugin.uid.has_value())
            device.pluginId = "vst2:" + *plugin.uid;
        device.fileName = plugin.fileOrIdentifier;
    }
    else if (plugin.formatName == "MPC")
    {
        device.format = "builtin";
        // "MPC:Delay" becomes "builtin:mpc:Delay", the same id as plain "Delay".
        if (!plugin.fileOrIdentifier.empty())
            device.pluginId = "builtin:mpc:" + stripMpcPrefix (plugin.fileOrIdentifier);
    }
    return device;
}

std::string stripMpcPrefix (const std::string& text)
{
    // Removes one leading prefix, matched by exact case; shorter text simply does not match.
    return text.compare (0, 4, "MPC:") == 0 ? text.substr (4) : text;
}

} // namespace sarnik
