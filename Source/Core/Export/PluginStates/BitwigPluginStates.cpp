/*
 * Reads the plugin devices of a Bitwig project from two joined parts: an object stream, and a zip
 * archive that starts where the stream ends. The tracks are collected from the top group, then
 * each track's device chain is walked in order. Every chain entry is first searched for nested
 * plugins, which are reported without a state, and then gets its own record if its class is known.
 * A plugin's description names its state file, which is extracted, checked against the record's
 * format and id, and moved into the record. One byte total is passed by reference through all
 * tracks to hold the project's states within the limit.
 */
#include "Core/Export/PluginStates/BitwigPluginStates.h"

#include "Core/Export/PluginDefaults.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PresetFiles.h"

#include <string_view>

namespace sarnik
{
namespace
{
constexpr std::uint32_t groupClass = 477;
constexpr std::uint32_t trackClass = 144;
constexpr std::uint32_t builtinClass = 163;
constexpr std::uint32_t vst2Class = 422;
constexpr std::uint32_t vst3Class = 1833;
constexpr std::uint32_t clapClass = 4116;
constexpr std::uint32_t vst2DescriptionClass = 421;
constexpr std::uint32_t vst3DescriptionClass = 1832;
constexpr std::uint32_t clapDescriptionClass = 4114;
// An object of this class ends the nested search at that reference: it is neither reported nor
// searched itself.
constexpr std::uint32_t neverFollowedClass = 1401;

const char* const builtinUnsupported = "Built-in Bitwig devices are not supported";
const char* const nestedUnsupported = "Nested devices are not supported";
const char* const fileNameInvalid = "Plugin state file name is invalid";
const char* const unreadable = "Plugin settings cannot be read";

bool isDescriptionClass (std::uint32_t classId)
{
    return classId == vst2DescriptionClass || classId == vst3DescriptionClass || classId == clapDescriptionClass;
}

// Any class not named here comes out as "vst2", so callers must first make sure that the class is
// a plugin device or a description.
const char* formatOfClass (std::uint32_t classId)
{
    if (classId == vst3Class || classId == vst3DescriptionClass)
        return "vst3";
    if (classId == clapClass || classId == clapDescriptionClass)
        return "clap";
    return "vst2";
}

const char* stateKindOf (std::string_view format)
{
    return format == "vst3" ? "vstpreset" : format == "clap" ? "clap-preset" : "fxb";
}

std::string textField (const BwObjectTable& table, const BwObject* object, std::uint32_t field)
{
    const auto* text = bwTextField (table, object, field);
    return text != nullptr ? *text : std::string();
}

// The size is compared first, so a buffer shorter than the head is refused without being read past
// its end.
bool startsWith (const std::vector<std::uint8_t>& bytes, std::string_view head)
{
    return bytes.size() >= head.size() &&
           std::string_view (reinterpret_cast<const char*> (bytes.data()), head.size()) == head;
}

// Fills the record step by step and stops at the first obstacle. Name, role and id are set before
// the state file is looked up, so a record whose file is missing or too large still tells which
// plugin it stands for.
void readPluginDevice (const BwObjectTable& table, const BwObject* device, PluginStateRecord& record,
                       const std::uint8_t* archiveBytes, std::size_t archiveLength, const ZipArchive& archive,
                       std::uint64_t& total)
{
    // The description must be of the class that belongs to the device's own: the id fields read
    // below differ by format. The caller passes just the three plugin classes, so the last case is
    // CLAP.
    const auto* description = bwObjectRefField (table, device, 407);
    const auto wanted = device->classId == vst2Class   ? vst2DescriptionClass
                        : device->classId == vst3Class ? vst3DescriptionClass
                                                       : clapDescriptionClass;
    if (description == nullptr || description->classId != wanted)
    {
        record.omission = pluginStateReason::missing;
        return;
    }

    record.name = textField (table, description, 154);
    // An integer role decides alone, and a number other than 0, 1 or 2 leaves the role as it was.
    // The category text is consulted only when there is no integer.
    const auto* roleValue = bwFieldValue (table, description, 157);
    if (roleValue != nullptr && roleValue->kind == BwValueKind::integer)
    {
        if (roleValue->integer == 0)
            record.role = "audioFX";
        else if (roleValue->integer == 1)
            record.role = "noteFX";
        else if (roleValue->integer == 2)
            record.role = "instrument";
    }
    else
    {
        const auto category = textField (table, description, 156);
        if (category == "EQ" || category == "Delay")
            record.role = "audioFX";
    }
    // Without a boolean here the record keeps the value it started with.
    if (const auto* enabled = bwFieldValue (table, description, 163);
        enabled != nullptr && enabled->kind == BwValueKind::boolean)
        record.enabled = enabled->integer != 0;

    if (record.format == "clap")
    {
        const auto id = textField (table, description, 11977);
        if (id.empty())
        {
            record.omission = pluginStateReason::invalidIdentifier;
            return;
        }
        record.pluginId = "clap:" + id;
    }
    else if (record.format == "vst3")
    {
        // Upper case matters because checkBitwigStateFile compares this id with the upper-cased
        // one in the file. A missing id is not refused here, but a state file will then fail that
        // check.
        if (const auto* id = bwTextField (table, description, 3300))
            record.pluginId = "vst3:" + upperCaseHexLetters (*id);
    }
    else if (const auto* id = bwFieldValue (table, description, 3300);
             id != nullptr && id->kind == BwValueKind::integer)
    {
        record.pluginId = "vst2:" + std::to_string (id->integer);
    }

    // A plugin without a state file is not an omission: the record stays valid and carries a
    // notice instead.
    const auto fileName = textField (table, description, 3045);
    if (fileName.empty())
    {
        record.notice = pluginWithoutSettings;
        return;
    }
    // The name must be a bare file name, as it is appended to the folder below. The test for ".."
    // is a plain search, so "a..fxb" is refused as well.
    if (fileName.find_first_of ("/\\") != std::string::npos || fileName.find ("..") != std::string::npos)
    {
        record.omission = fileNameInvalid;
        return;
    }
    record.stateFile = "plugin-states/" + fileName;
    const auto* entry = archive.findEntry (record.stateFile);
    if (entry == nullptr)
    {
        record.omission = pluginStateReason::missing;
        return;
    }
    // The order of the tests matters: the total is compared with the limit before it is
    // subtracted, since an unsigned difference would wrap to a huge number. Testing the declared
    // size here avoids extracting an entry that is already too large.
    if (entry->size > maxPluginStateBytes || total > maxProjectStateBytes || entry->size > maxProjectStateBytes - total)
    {
        record.omission = pluginStateReason::tooLarge;
        return;
    }
    auto extracted = extractZipEntry (archiveBytes, archiveLength, record.stateFile);
    if (!extracted.bytes)
    {
        record.omission = unreadable;
        return;
    }
    // The declared size is the archive's word; the bytes themselves count.
    if (extracted.bytes->size() > maxPluginStateBytes || extracted.bytes->size() > maxProjectStateBytes - total)
    {
        record.omission = pluginStateReason::tooLarge;
        return;
    }
    if (!checkBitwigStateFile (record, *extracted.bytes))
    {
        record.omission = pluginStateReason::mismatch;
        return;
    }
    // The total grows only here, once the state is accepted, so refused files use up none of the
    // project's limit. The size has to be added before the bytes are moved away.
    total += extracted.bytes->size();
    record.state = std::move (*extracted.bytes);
}

// Walks the fields of an object and goes down into each accepted reference before taking the next.
// The visited set is shared by the whole walk, so an object reached by two paths is reported once
// and a loop of references comes to an end.
void scanNested (const BwObjectTable& table, const BwObject* object, std::set<const BwObject*>& visited,
                 const std::string& trackKey, std::int32_t position, std::vector<PluginStateRecord>& records, int depth)
{
    // Each step goes to a nested record, which the stream bounds; the guard holds for back references.
    if (depth > bitwigMaxObjectDepth)
        return;
    const auto current = bwIndexOf (table, object);
    // The sum is made in size_t, and the loop also stops at the end of the field table, so a field
    // count that is too large reads nothing beyond it.
    const auto end = (std::size_t)object->firstField + object->fieldCount;
    for (auto i = (std::size_t)object->firstField; i < end && i < table.fields.size(); ++i)
    {
        const auto& field = table.fields[i];
        bwForEachReference (
            table, field.value,
            [&] (std::int64_t index)
            {
                const auto* target = bwObjectAt (table, index);
                if (target == nullptr || target->classId == neverFollowedClass || visited.count (target) != 0)
                    return;
                const bool isList = field.value.kind == BwValueKind::objectList || field.value.kind == BwValueKind::map;
                // Field 324 is the list in which a chain keeps its devices; there a device may
                // stand earlier in the table than the object that refers to it.
                const bool backwardsAllowed = field.fieldId == 324 && isList;
                // From an object at index 50 a reference to 60 is followed, while one to 40 or to
                // 50 itself is skipped unless it stands in such a list. The target is not marked
                // as visited then, so another path can still reach it.
                if (index <= current && !backwardsAllowed)
                    return;
                visited.insert (target);
                // A description in field 407 belongs to its device, whose own record already takes
                // the name from it; reporting it again would list the plugin twice.
                reportNestedBitwigDevice (table, target, isDescriptionClass (target->classId) && field.fieldId != 407,
                                          trackKey, position, records);
                scanNested (table, target, visited, trackKey, position, records, depth + 1);
            });
    }
}
} // namespace

bool checkBitwigStateFile (const PluginStateRecord& record, const std::vector<std::uint8_t>& bytes)
{
    if (record.format == "clap")
    {
        std::string id;
        std::size_t stateAt = 0;
        return readClapPresetHeader (bytes.data(), bytes.size(), id, stateAt) && "clap:" + id == record.pluginId;
    }
    // The VST3 id ends at byte 40, so this length must be certain before the ranges below are
    // read. VST2 banks are held to the same minimum.
    if (bytes.size() < 40)
        return false;
    if (record.format == "vst3")
    {
        const std::string_view prefix = "vst3:";
        if (!startsWith (bytes, "VST3") || record.pluginId.size() <= prefix.size())
            return false;
        // Bytes 8 to 39 hold the class id as 32 characters of text, compared without regard to
        // case.
        const auto id = upperCaseHexLetters (std::string (bytes.begin() + 8, bytes.begin() + 40));
        return record.pluginId.compare (0, prefix.size(), prefix) == 0 && id == record.pluginId.substr (prefix.size());
    }
    // For VST2 only the marks at bytes 0 and 8 are checked; the plugin id in the bank is not
    // compared with the record's.
    const std::string_view kind (reinterpret_cast<const char*> (bytes.data()) + 8, 4);
    return startsWith (bytes, "CcnK") && (kind == "FBCh" || kind == "FxBk");
}

void reportNestedBitwigDevice (const BwObjectTable& table, const BwObject* object, bool looseDescription,
                               const std::string& trackKey, std::int32_t position,
                               std::vector<PluginStateRecord>& records)
{
    const auto classId = object->classId;
    const bool device = classId == vst2Class || classId == vst3Class || classId == clapClass;
    if (!device && !looseDescription)
        return;
    PluginStateRecord record;
    record.trackKey = trackKey;
    record.position = position;
    record.format = formatOfClass (classId);
    record.stateKind = stateKindOf (record.format);
    // A loose description is itself the source of the name, while a device refers to its own
    // through field 407.
    const auto* description = device ? bwObjectRefField (table, object, 407) : object;
    record.name = textField (table, description, 154);
    record.omission = nestedUnsupported;
    records.push_back (std::move (record));
}

void scanNestedBitwigDevices (const BwObjectTable& table, const BwObject* object, std::set<const BwObject*>& visited,
                              const std::string& trackKey, std::int32_t position,
                              std::vector<PluginStateRecord>& records)
{
    // The caller should have put the object itself in the visited set, or a reference back to it
    // could report it as nested in itself.
    scanNested (table, object, visited, trackKey, position, records, 0);
}

// Walks the groups with a stack of its own instead of recursion. If a group holds group A with
// track 1, followed by track 2, the result is A, track 1, track 2. The starting group is not
// added.
void collectBitwigTracks (const BwObjectTable& table, const BwObject* group, std::set<const BwObject*>& visited,
                          std::vector<const BwObject*>& tracks)
{
    // Groups nest no deeper than the stream's records do.
    struct Step
    {
        const BwObject* group;
        std::vector<const BwObject*> members;
        std::size_t next = 0;
    };
    const auto membersOf = [&table] (const BwObject* g)
    {
        // The members of field 1246 come before those of 1247; this order decides the track
        // numbers.
        auto members = bwObjectListField (table, g, 1246);
        const auto more = bwObjectListField (table, g, 1247);
        members.insert (members.end(), more.begin(), more.end());
        return members;
    };
    std::vector<Step> stack;
    stack.push_back ({group, membersOf (group)});
    while (!stack.empty())
    {
        // This reference becomes invalid once the stack grows or shrinks, so the member is taken
        // and the index moved on before either happens.
        auto& step = stack.back();
        if (step.next == step.members.size())
        {
            stack.pop_back();
            continue;
        }
        const auto* member = step.members[step.next++];
        // A member met a second time is skipped, which also ends the walk if groups contain each
        // other.
        if (member == nullptr || !visited.insert (member).second)
            continue;
        if (member->classId == groupClass)
        {
            tracks.push_back (member);
            stack.push_back ({member, membersOf (member)});
        }
        else if (member->classId == trackClass)
        {
            tracks.push_back (member);
        }
    }
}

void readBitwigPluginState (const BwObjectTable& table, const BwObject* track, const std::string& trackKey,
                            const std::uint8_t* archiveBytes, std::size_t archiveLength, const ZipArchive& archive,
                            std::uint64_t& total, std::vector<PluginStateRecord>& records)
{
    const auto* chain = bwObjectRefField (table, track, 356);
    if (chain == nullptr)
        return;
    std::int32_t position = 0;
    for (const auto* entry : bwObjectListField (table, chain, 324))
    {
        if (entry == nullptr)
            continue;
        // The position counts every entry that is present, even one of a class that gets no
        // record: a built-in device, a null and a VST3 plugin give positions 0 and 1.
        const auto at = position++;
        // The set is new for each entry, so a plugin reachable from two devices of the chain is
        // reported under both.
        std::set<const BwObject*> visited{entry};
        scanNestedBitwigDevices (table, entry, visited, trackKey, at, records);

        const auto classId = entry->classId;
        if (classId == builtinClass)
        {
            PluginStateRecord record;
            record.trackKey = trackKey;
            record.position = at;
            record.format = "builtin";
            record.name = textField (table, bwObjectRefField (table, entry, 407), 154);
            record.omission = builtinUnsupported;
            records.push_back (std::move (record));
        }
        else if (classId == vst2Class || classId == vst3Class || classId == clapClass)
        {
            PluginStateRecord record;
            record.trackKey = trackKey;
            record.position = at;
            record.format = formatOfClass (classId);
            record.stateKind = stateKindOf (record.format);
            readPluginDevice (table, entry, record, archiveBytes, archiveLength, archive, total);
            records.push_back (std::move (record));
        }
    }
}

std::vector<PluginStateRecord> bitwigPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};
    const auto stream = parseBitwigObjectStream (bytes, length);
    // The archive needs at least one byte after the stream, so an end offset of zero or at the end
    // of the file means there are no states to read.
    if (!stream.error.empty() || !stream.table || stream.endOffset == 0 || stream.endOffset >= length)
        return {};
    const auto& table = *stream.table;
    const auto* archiveBytes = bytes + stream.endOffset;
    const auto archiveLength = length - (std::size_t)stream.endOffset;
    const auto archive = openZip (archiveBytes, archiveLength);
    if (!archive.error.empty())
        return {};

    const auto* top = bwFindChildOfClass (table, bwObjectAt (table, table.root), groupClass);
    if (top == nullptr)
        return {};
    std::set<const BwObject*> visited{top};
    std::vector<const BwObject*> tracks;
    collectBitwigTracks (table, top, visited, tracks);
    // The top group's own track goes last and so takes the highest track number.
    if (const auto* own = bwObjectRefField (table, top, 1248); own != nullptr && own->classId == trackClass)
        tracks.push_back (own);

    std::vector<PluginStateRecord> records;
    std::uint64_t total = 0;
    for (std::size_t j = 0; j < tracks.size(); ++j)
    {
        const auto* track = tracks[j];
        // A group's devices hang on its own track in field 1248, but the key keeps the group's
        // place in the list. For group A, track 1 and the top's own track the keys are bw_track_0,
        // bw_track_1 and bw_track_2.
        if (track->classId == groupClass)
            if (const auto* own = bwObjectRefField (table, track, 1248))
                track = own;
        readBitwigPluginState (table, track, "bw_track_" + std::to_string (j), archiveBytes, archiveLength, archive,
                               total, records);
    }
    return records;
}

} // namespace sarnik
