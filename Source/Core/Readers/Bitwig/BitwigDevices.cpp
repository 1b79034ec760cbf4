/*
 * Turns the device chains of a project's tracks into instrument samples, missing samples, findings
 * and device records. Both conversions take a track's chain object from chainOf and hand it to a
 * walker struct whose callback reacts to class ids, while walkDepthFirst does the traversal. A
 * walker keeps its visited set over all tracks, so an object reachable from two tracks counts for
 * the one walked first. The key range belongs to a branch and travels with the stack entries
 * instead. The file name search is a nested walk with its own visited set and a shared budget.
 */
#include "Core/Readers/Bitwig/BitwigDevices.h"

#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Common/ConversionFindings.h"

#include <algorithm>
#include <optional>
#include <set>

namespace sarnik
{
namespace
{
/** The objects a walk enters from one object, in field order: every object a
    field names, skipping class 1401, when it comes later in the table or is
    reached through the list field 324. */
std::vector<std::int32_t> walkChildren (const BwObjectTable& table, std::int32_t index)
{
    // The reader numbers an object before its contents, so an earlier index is an ancestor or
    // something read before. Following it would lead out of the chain being walked, hence the
    // index test below. The list may name an object twice; the visited set of the walk sorts that
    // out.
    std::vector<std::int32_t> children;
    const auto& object = table.objects[(std::size_t) index];
    const auto end = (std::size_t) object.firstField + object.fieldCount;
    for (auto i = (std::size_t) object.firstField; i < end; ++i)
    {
        const auto& field = table.fields[i];
        const bool anyOrder = field.fieldId == 324 && field.value.kind == BwValueKind::objectList;
        bwForEachReference (table, field.value,
                            [&] (std::int64_t child)
                            {
                                const auto* named = bwObjectAt (table, child);
                                if (named == nullptr || named->classId == 1401)
                                    return;
                                if (child > index || anyOrder)
                                    children.push_back ((std::int32_t) child);
                            });
    }
    return children;
}

/** Depth first from the start, each object once per visited set; visit
    answers the state its children get and whether to go on at all. */
template <typename State, typename Visit>
void walkDepthFirst (const BwObjectTable& table, std::int32_t start, State state, std::set<std::int32_t>& visited,
                     Visit&& visit)
{
    std::vector<std::pair<std::int32_t, State>> stack;
    stack.emplace_back (start, std::move (state));
    while (! stack.empty())
    {
        auto [index, current] = std::move (stack.back());
        stack.pop_back();
        // Marking happens on popping, not on pushing: an object that waits on the stack twice is
        // handled at its first turn, with the state of that path, and a cycle ends here.
        if (! visited.insert (index).second)
            continue;
        // The state is passed by reference before the children are pushed, so changes made by
        // visit are inherited. Each child gets its own copy, so they do not reach siblings. A
        // false ends the whole walk, not just this branch.
        if (! visit (index, current))
            return;
        const auto children = walkChildren (table, index);
        // Pushed last to first because the stack hands back the newest entry: children 5 and 9 go
        // on as 9, 5 and come off as 5, 9. Device slots depend on this order.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.emplace_back (*child, current);
    }
}

struct KeyRange
{
    std::optional<std::int32_t> keyLow;
    std::optional<std::int32_t> keyHigh;
    // Once set, the keys are fixed for everything below, and recorded samples are labelled as
    // coming from a drum machine.
    bool inDrumPad = false;
};

std::optional<std::int32_t> midiKey (std::optional<std::int64_t> value)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes a huge number and fails
    // like 128, while 0 and 127 pass.
    if (! value || (std::uint64_t) *value > 127)
        return std::nullopt;
    return (std::int32_t) *value;
}

struct InstrumentWalk
{
    const BwObjectTable& table;
    BitwigAudioContext& context;
    std::vector<InstrumentSample>& sampleUses;
    std::set<std::int32_t> visited;
    std::int64_t missingZones = 0;
    std::int64_t unreadPackageSamples = 0;

    // A slot has at most one outcome: a counted zone, a counted package sample, a sample use or a
    // missing sample. Without a sample object, or with neither path, container nor candidate,
    // nothing is recorded.
    void recordSample (const BwObject* slot, const KeyRange& range, const std::string& trackId)
    {
        const auto* sample = bwFindChildOfClassVia (table, slot, 1193, { 5611 });
        if (sample == nullptr)
            return;
        const auto file = readBitwigSampleFile (table, sample, context);
        // The reason is compared as text, so this literal and the next have to match what
        // readBitwigSampleFile sets. If the container is known, a sample with this first reason is
        // recorded below like any other.
        if (file.reason == "Teil einer Sammeldatei" && file.container.empty())
        {
            ++missingZones;
            return;
        }
        if (file.reason == "aus einem Bitwig-Paket")
        {
            ++unreadPackageSamples;
            return;
        }
        if (! file.path.empty() || ! file.container.empty())
        {
            InstrumentSample use;
            // A sample inside a container is addressed as container, slash, entry, such as
            // kit.zip/kick.wav, and keeps the container name as well. A plain file is marked
            // external instead.
            use.path = file.container.empty() ? file.path : file.container + "/" + file.entry;
            use.external = file.container.empty() ? std::optional<std::string> ("true") : std::nullopt;
            use.container = file.container.empty() ? std::nullopt : std::optional<std::string> (file.container);
            use.track = trackId;
            use.device = range.inDrumPad ? "bitwig_drum_machine" : "bitwig_sampler";
            // Keys are passed on only when both are known and in order. With 60 as low and 48 as
            // high the sample is still recorded, just without keys.
            if (range.keyLow && range.keyHigh && *range.keyHigh >= *range.keyLow)
            {
                use.keyLow = range.keyLow;
                use.keyHigh = range.keyHigh;
            }
            sampleUses.push_back (std::move (use));
            return;
        }
        if (! file.candidate.empty())
        {
            SampleReference missing;
            missing.path = file.candidate;
            missing.lookupPath = file.recordedPath;
            context.missingSamples.push_back (std::move (missing));
        }
    }

    void walkTrack (std::int32_t chain, const std::string& trackId)
    {
        walkDepthFirst (table, chain, KeyRange {}, visited,
                        [&] (std::int32_t index, KeyRange& range)
                        {
                            const auto* object = &table.objects[(std::size_t) index];
                            switch (object->classId)
                            {
                                case 594:
                                    // The outermost class-594 object decides. With 36 in field
                                    // 2277 both keys become 36, and a 538 object below it with 0
                                    // to 127 does not widen them again.
                                    if (! range.inDrumPad)
                                    {
                                        range.inDrumPad = true;
                                        range.keyLow = range.keyHigh = midiKey (bwIntegerField (table, object, 2277));
                                    }
                                    break;
                                case 538:
                                    // Outside a pad the nearest 538 object above a slot wins,
                                    // since each one overwrites both keys. A missing or
                                    // out-of-range field clears its key, and recordSample then
                                    // leaves out the whole range.
                                    if (! range.inDrumPad)
                                    {
                                        range.keyLow = midiKey (bwIntegerField (table, object, 1903));
                                        range.keyHigh = midiKey (bwIntegerField (table, object, 1904));
                                    }
                                    break;
                                case 528: recordSample (object, range, trackId); break;
                                default: break;
                            }
                            return true;
                        });
    }
};

// A group's chain hangs off its channel object, a plain track's off the track object. Without a
// reference in field 356 the answer is null, and the callers skip the track.
const BwObject* chainOf (const BwObjectTable& table, const BitwigTrackEntry& entry)
{
    const auto* object = entry.isGroup ? entry.channel : entry.track;
    return bwObjectRefField (table, object, 356);
}

/** Field 59 searches share one budget per conversion: each device may search
    the rest of the table, which many devices over a large table make slow. */
constexpr std::int64_t fileNameSearchBudget = 20000000;

// The visited set is separate because marking objects in the device walk's own set would hide
// nested devices from it. The budget belongs to the caller and shrinks over successive searches.
std::string findFileName (const BwObjectTable& table, const BwObject* device, std::int64_t& budget)
{
    std::string result;
    std::set<std::int32_t> visited;
    walkDepthFirst (table, bwIndexOf (table, device), 0, visited,
                    [&] (std::int32_t index, int&)
                    {
                        // One unit is spent per object visited. When the budget runs out the
                        // search stops here with an empty name, and later searches on the same
                        // budget stop at their first object.
                        if (--budget < 0)
                            return false;
                        const auto* object = &table.objects[(std::size_t) index];
                        if (object->classId == 42)
                            if (const auto* text = bwTextField (table, object, 59); text != nullptr && ! text->empty())
                            {
                                result = *text;
                                return false;
                            }
                        return true;
                    });
    return result;
}

// The caller sets trackId and nextSlot before each walkTrack, while the visited set, describedBy
// and the search budget carry on from track to track.
struct DeviceWalk
{
    const BwObjectTable& table;
    std::vector<ProjectDevice>& devices;
    std::set<std::int32_t> visited;
    std::set<std::int32_t> describedBy;
    std::string trackId;
    std::int32_t nextSlot = 0;
    std::int64_t searchBudget = fileNameSearchBudget;

    void readDevice (const BwObject* device)
    {
        ProjectDevice record;
        record.track = trackId;
        // The slot is taken before the name is known. A device dropped below for its empty name
        // still uses up its number, so the recorded slots may run 0, 2.
        record.slot = nextSlot++;
        const auto classId = device->classId;
        const bool isDescription = classId == 421 || classId == 1832 || classId == 4114;
        const BwObject* description = isDescription ? device : bwObjectRefField (table, device, 407);
        // A device is visited before its children, so the index is stored before the walk comes to
        // a description beneath it and walkTrack can skip that one.
        if (! isDescription && description != nullptr && classId != 163)
            describedBy.insert (bwIndexOf (table, description));
        const auto* source = description != nullptr ? description : device;

        // Field 157 has priority. A number other than 0, 1 or 2 leaves the role as it is and does
        // not fall back to the category text, which is asked only when the field gives no number
        // at all.
        if (const auto role = bwIntegerField (table, source, 157))
        {
            if (*role == 0)
                record.role = "audioFX";
            else if (*role == 1)
                record.role = "noteFX";
            else if (*role == 2)
                record.role = "instrument";
        }
        else if (description != nullptr)
            if (const auto* category = bwTextField (table, description, 156);
                category != nullptr && (*category == "EQ" || *category == "Delay"))
                record.role = "audioFX";

        const auto text = [&] (const BwObject* object, std::uint32_t field)
        {
            const auto* value = bwTextField (table, object, field);
            return value != nullptr ? *value : std::string();
        };
        // Class 163 takes its name and id from the description alone; without one the name stays
        // empty and the record is dropped.
        if (classId == 163)
        {
            record.format = "builtin";
            if (description != nullptr)
            {
                record.name = text (description, 154);
                record.vendor = text (description, 155);
                if (const auto* id = bwTextField (table, description, 153))
                    record.pluginId = "builtin:bitwig:" + *id;
            }
        }
        else
        {
            record.name = text (source, 154);
            record.vendor = text (source, 155);
            if (classId == 421 || classId == 422)
            {
                record.format = "vst2";
                if (const auto id = bwIntegerField (table, source, 3300))
                    record.pluginId = "vst2:" + std::to_string (*id);
            }
            else if (classId == 4114 || classId == 4116)
            {
                record.format = "clap";
                record.pluginId = bitwigClapPluginId (table, source);
            }
            else
            {
                record.format = "vst3";
                record.pluginId = bitwigVst3PluginId (table, source);
            }
        }
        record.fileName = findFileName (table, device, searchBudget);
        if (const auto* enabled = bwFieldValue (table, source, 163); enabled != nullptr && enabled->kind == BwValueKind::boolean)
            record.enabled = enabled->integer != 0;
        if (! record.name.empty())
            devices.push_back (std::move (record));
    }

    void walkTrack (std::int32_t chain)
    {
        walkDepthFirst (table, chain, 0, visited,
                        [&] (std::int32_t index, int&)
                        {
                            const auto* object = &table.objects[(std::size_t) index];
                            switch (object->classId)
                            {
                                case 421:
                                case 1832:
                                case 4114:
                                    // A description that no device has claimed so far stands for a
                                    // device itself.
                                    if (describedBy.count (index) == 0)
                                        readDevice (object);
                                    break;
                                case 163:
                                case 422:
                                case 1833:
                                case 4116: readDevice (object); break;
                                default: break;
                            }
                            return true;
                        });
    }
};
} // namespace

void convertBitwigInstruments (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                               BitwigAudioContext& context, std::vector<InstrumentSample>& sampleUses,
                               std::vector<ImportFinding>& findings)
{
    InstrumentWalk walk { table, context, sampleUses, {}, 0, 0 };
    for (const auto& entry : tracks)
        if (const auto* chain = chainOf (table, entry))
            walk.walkTrack (bwIndexOf (table, chain), entry.id);
    if (walk.missingZones >= 1)
        findings.push_back (makeImportFinding ("bitwig_multisample_fehlt",
                                               std::to_string (walk.missingZones) + " Zonen", walk.missingZones));
    if (walk.unreadPackageSamples >= 1)
        findings.push_back (makeImportFinding ("bitwig_instrument_paket_nicht_gelesen",
                                               std::to_string (walk.unreadPackageSamples) + " Samples",
                                               walk.unreadPackageSamples));
}

void collectBitwigDevices (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                           std::vector<ProjectDevice>& devices)
{
    DeviceWalk walk { table, devices, {}, {}, {}, 0, fileNameSearchBudget };
    for (const auto& entry : tracks)
        if (const auto* chain = chainOf (table, entry))
        {
            // Slots restart at 0 for each track, but the visited set does not: a device listed for
            // one track is not listed again for another.
            walk.trackId = entry.id;
            walk.nextSlot = 0;
            walk.walkTrack (bwIndexOf (table, chain));
        }
}

std::string bitwigVst3PluginId (const BwObjectTable& table, const BwObject* object)
{
    const auto* text = bwTextField (table, object, 3300);
    if (text == nullptr)
        return {};
    auto id = *text;
    // Digits and other characters stay as they are, so 5f-3a becomes 5F-3A.
    for (auto& c : id)
        if (c >= 'a' && c <= 'f')
            c = (char) (c - 'a' + 'A');
    return "vst3:" + id;
}

std::string bitwigClapPluginId (const BwObjectTable& table, const BwObject* object)
{
    // A present but empty text still gives the bare prefix; only an absent one gives an empty id.
    const auto* text = bwTextField (table, object, 11977);
    return text == nullptr ? std::string() : "clap:" + *text;
}

std::string findBitwigDeviceFileName (const BwObjectTable& table, const BwObject* device)
{
    if (device == nullptr)
        return {};
    std::int64_t budget = fileNameSearchBudget;
    return findFileName (table, device, budget);
}

} // namespace sarnik
