/*
 * Walks the device lists of the MIDI tracks depth first and records each sample part that has a
 * file reference. The context is copied at every rack branch, so a pad's key and name reach the
 * devices inside it but not its neighbours. One accumulator is passed by reference through the
 * whole walk and gathers the results of all tracks. Its two lists must grow together, because an
 * entry and its reference are matched by position.
 */
#include "Core/Readers/Ableton/AbletonInstruments.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Plugins/AbletonDeviceChain.h"
#include "Core/Readers/Ableton/AbletonDevices.h"
#include "Core/Readers/Ableton/AbletonSampleRef.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <utility>

namespace sarnik
{
namespace
{
std::optional<std::string> valueText (const XmlNode* node)
{
    return optionalValueText (node);
}
} // namespace

void convertSampleDevice (const XmlNode& device, const InstrumentContext& context, std::string_view setPath,
                          InstrumentAccumulator& accumulator)
{
    const bool simpler = device.name == "OriginalSimpler";
    // A sliced Simpler spreads one sample over keys that the set does not name.
    const auto* mode = findValueAttribute (xmlChildAtPath (&device, {"Globals", "PlaybackMode"}));
    const bool slicing = simpler && mode != nullptr && *mode == "2";

    const auto parts =
        xmlChildrenNamed (xmlChildAtPath (&device, {"Player", "MultiSampleMap", "SampleParts"}), "MultiSamplePart");
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        const auto& part = *parts[i];
        // Skipped before either list is touched, which keeps their positions equal.
        if (xmlChildAtPath (&part, {"SampleRef", "FileRef"}) == nullptr)
            continue;

        PendingAudioClip reference;
        readAbletonSampleRef (part, "Instrument " + context.trackId, setPath, reference);

        InstrumentSample entry;
        // Only the reference is known at this point, so the entry starts without a path.
        entry.path.clear();
        entry.external = std::string ("true");
        entry.container = std::nullopt;
        entry.track = context.trackId;
        // The pad's key replaces the part's own key range: the sample is recorded on that single
        // key, and the pad's name serves as the part name.
        if (context.drumKey)
        {
            entry.device = "ableton_drum_rack";
            entry.part = context.branchName;
            entry.keyLow = context.drumKey;
            entry.keyHigh = context.drumKey;
        }
        else
        {
            entry.device = simpler ? "ableton_simpler" : "ableton_sampler";
            // Numbers the parts by their place in the set, counting skipped ones: if the second of
            // three has no file reference, the entries are named "1" and "3".
            entry.part = std::to_string (i + 1);
            if (!slicing)
            {
                const auto low = parseKeyNumberText (valueText (xmlChildAtPath (&part, {"KeyRange", "Min"})));
                const auto high = parseKeyNumberText (valueText (xmlChildAtPath (&part, {"KeyRange", "Max"})));
                // Both ends must be readable and in order, else neither is set; a range of 60 to
                // 48 leaves the entry without keys.
                if (low && high && *low <= *high)
                {
                    entry.keyLow = (std::int32_t)*low;
                    entry.keyHigh = (std::int32_t)*high;
                }
            }
        }
        if (slicing)
            ++accumulator.slicingCount;
        // Always append to both lists in the same pass; an early exit between these two lines
        // would shift every later pair.
        accumulator.references.push_back (std::move (reference));
        accumulator.entries.push_back (std::move (entry));
    }
}

void collectInstrumentSamples (const XmlNode* devices, const InstrumentContext& context, std::string_view setPath,
                               InstrumentAccumulator& accumulator)
{
    for (const auto* device : xmlChildrenNamed (devices, ""))
    {
        if (device->name == "OriginalSimpler" || device->name == "MultiSampler")
        {
            // A sample device holds no further devices for this walk, so there is no descent into
            // it.
            convertSampleDevice (*device, context, setPath, accumulator);
            continue;
        }
        if (device->name != "DrumGroupDevice" && device->name != "InstrumentGroupDevice")
            continue;
        for (const auto* branch : xmlChildrenNamed (xmlFirstChild (device, "Branches"), ""))
        {
            // A copy per branch keeps one pad's key from leaking into the next.
            auto inner = context;
            // The outermost pad that names a key decides for everything inside it.
            if (branch->name == "DrumBranch" && !context.drumKey)
            {
                const auto note =
                    parseKeyNumberText (valueText (xmlChildAtPath (branch, {"BranchInfo", "ReceivingNote"})));
                // The set stores pad notes counting downwards, so 92 stands for key 36. A stored 0
                // would give 128, which is no MIDI key, and is treated as no key. Without a key
                // the context stays open, and a pad of a nested rack can still supply one.
                inner.drumKey = note && *note >= 1 ? std::optional<std::int32_t> (128 - *note) : std::nullopt;
                // Live 8 writes the pad's name as UserName alone.
                auto name = valueText (xmlChildAtPath (branch, {"Name", "EffectiveName"}));
                if (!name)
                    name = valueText (xmlChildAtPath (branch, {"Name", "UserName"}));
                inner.branchName = name.value_or ("");
            }
            // Recurses with the inner context, so racks within racks are followed to any depth.
            collectInstrumentSamples (abletonDevicesElement (xmlFirstChild (branch, "DeviceChain")), inner, setPath,
                                      accumulator);
        }
    }
}

void convertAbletonInstruments (const XmlNode& root, std::string_view setPath, AbletonConversion& conversion)
{
    InstrumentAccumulator accumulator;
    std::uint64_t index = 0;
    for (const auto* track : xmlChildrenNamed (xmlChildAtPath (&root, {"LiveSet", "Tracks"}), ""))
    {
        if (track->name != "MidiTrack" && track->name != "AudioTrack" && track->name != "GroupTrack" &&
            track->name != "ReturnTrack")
            continue;
        // All four track kinds advance the index, although only MIDI tracks are walked. With an
        // audio track first, the following MIDI track gets index 1, so its id reflects its place
        // among all recognised tracks.
        const auto trackIndex = index++;
        if (track->name != "MidiTrack")
            continue;
        const auto* chain = xmlChildAtPath (track, {"DeviceChain", "DeviceChain"});
        // Normally the devices sit in a chain nested inside the track's chain; if that is absent,
        // the outer one is searched.
        if (chain == nullptr)
            chain = xmlFirstChild (track, "DeviceChain");
        collectInstrumentSamples (abletonDevicesElement (chain), {std::nullopt, {}, abletonTrackId (trackIndex)},
                                  setPath, accumulator);
    }

    // Assigned rather than appended, so whatever the conversion held before in these lists is
    // lost.
    conversion.instrumentSampleReferences = std::move (accumulator.references);
    conversion.instrumentSampleFiles = std::move (accumulator.entries);
    if (accumulator.slicingCount > 0)
        conversion.findings.push_back ({"instrument_slicing_tasten_unbekannt",
                                        std::to_string (accumulator.slicingCount) + " Samples",
                                        accumulator.slicingCount});
}

} // namespace sarnik
