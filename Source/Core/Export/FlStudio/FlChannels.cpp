/*
 * Turns a timeline's tracks into channels for the project by cutting one channel block out of a
 * template and copying it per channel with a new number, name, colour and sample path. Instrument
 * channels come first: each track with notes gets one channel per single-key sample, then one more
 * for a plugin or the template's own generator when some note has no sample. Audio channels
 * follow, shared by sections of one track that use the same file, with one playlist item per
 * section. What cannot be written ends up in the omissions with a reason, so the export goes on
 * instead of failing.
 */
#include "Core/Export/FlStudio/FlWriter.h"

#include "Core/Export/PluginDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
const char* const auNotice = "FL Studio export: Audio Units only run in FL Studio on a Mac, and FL Studio can crash "
                             "when saving a project whose Audio Unit is not installed";

// Leaves the third field, the place where the item belongs, empty; plugin omissions fill it
// through flPluginLocation and so are pushed directly.
void omit (ExportOmissions& omissions, std::string item, std::string reason)
{
    omissions.push_back ({std::move (item), std::move (reason), {}});
}

bool isWrappedFormat (const std::string& format)
{
    return format == "au" || format == "vst3" || format == "clap";
}

// A colour text that does not parse leaves the block as it is, so the channel keeps the template's
// colour.
void colourBlock (FlEventList& block, const std::string& colourText)
{
    std::uint32_t colour = 0;
    if (! parseFlColourText (colourText, colour))
        return;
    for (auto& event : block)
        if (event.id == 0x80)
            setFlEventValue (event, colour);
}

/** The name after the last separator, cut before its first dot. */
std::string fileName (std::string_view path)
{
    const auto slash = path.find_last_of ("/\\");
    return std::string (slash == std::string_view::npos ? path : path.substr (slash + 1));
}

/** The channels of a template's list: each from its 0x40 up to the next 0x40 or 0x63. */
template <typename Wanted>
FlEventList firstMatchingChannel (const FlBytes& templateBytes, Wanted wanted)
{
    // A template that does not parse gives an empty block, the same as one without a matching
    // channel. Callers test only for emptiness and report a missing template.
    const auto parsed = FlpEventStreamParser (templateBytes);
    if (! parsed.error.empty())
        return {};
    const auto& events = parsed.events;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        if (events[i].id != 0x40)
            continue;
        auto end = i + 1;
        while (end < events.size() && events[end].id != 0x40 && events[end].id != 0x63)
            ++end;
        FlEventList block (events.begin() + (std::ptrdiff_t)i, events.begin() + (std::ptrdiff_t)end);
        if (wanted (block))
            return block;
        // The loop's own increment then lands on end. If that is a 0x40, the next channel starts
        // there; if it is a 0x63, the events up to the next 0x40 are passed over.
        i = end - 1;
    }
    return {};
}
} // namespace

// The first 0x15 event of a block decides its type: when that event is empty or holds another
// type, the channel is rejected without looking further. Bit 0 of byte 16 is cleared in the
// block's 0xD4 events, so every copy made from the block later starts with that bit off.
FlEventList cutFlChannelBlock (const FlBytes& templateBytes, std::uint8_t channelType)
{
    auto block = firstMatchingChannel (templateBytes,
                               [channelType] (const FlEventList& events)
                               {
                                   for (const auto& event : events)
                                       if (event.id == 0x15)
                                           return ! event.payload.empty() && event.payload[0] == channelType;
                                   return false;
                               });
    for (auto& event : block)
        if (event.id == 0xD4 && event.payload.size() > 16)
            event.payload[16] &= (std::uint8_t)~1u;
    return block;
}

// Here any 0x15 event with a first byte of 4 is enough, and the block is returned as the template
// holds it, without the 0xD4 change cutFlChannelBlock makes.
FlEventList cutFlAudioChannelBlock (const FlBytes& templateBytes)
{
    return firstMatchingChannel (templateBytes,
                         [] (const FlEventList& events)
                         {
                             for (const auto& event : events)
                                 if (event.id == 0x15 && ! event.payload.empty() && event.payload[0] == 4)
                                     return true;
                             return false;
                         });
}

// Gives "track Bass" for a record whose key is the id of the track Bass. The result is empty when
// the record has no key, no track has that id, or the track has no name. writeFlInstrumentChannels
// cuts the six characters of "track " off again, so the prefix and that number must change
// together.
std::string flPluginLocation (const ExportTimeline& timeline, const PluginStateRecord& record)
{
    for (const auto& track : timeline.tracks)
        if (! record.trackKey.empty() && track.id == record.trackKey && ! track.name.empty())
            return "track " + track.name;
    return {};
}

// A reason already stored in the record wins over the general ones. For an instrument in a
// supported format the only general reason left is that no notes play it; a second instrument on
// one track gets its own reason in writeFlInstrumentChannels.
std::string flPluginOmissionReason (const PluginStateRecord& record)
{
    if (! record.omission.empty())
        return record.omission;
    if (record.role == "instrument")
        return isWrappedFormat (record.format) ? "FL Studio export: no notes play the plugin instrument"
                                               : "FL Studio export: only Audio Unit, VST3 and CLAP instruments are supported";
    return "FL Studio export: only instruments and audio effects are supported";
}

// The part name goes first; otherwise the file name is cut at its first dot, so "kits/kick.v2.wav"
// gives "kick".
std::string sampleChannelName (const ExportInstrumentSample& sample)
{
    if (! sample.part.empty())
        return sample.part;
    const auto name = fileName (sample.path);
    return name.substr (0, name.find ('.'));
}

// A name that begins with a dot is kept whole, since cutting it there would leave nothing:
// "a/loop.wav" gives "loop", but "a/.wav" gives ".wav".
std::string sampleFileStem (std::string_view path)
{
    const auto name = fileName (path);
    const auto dot = name.find ('.');
    return dot == 0 || dot == std::string::npos ? name : name.substr (0, dot);
}

// Replaces only the first 0xC4 event. The old length bytes must go with the old payload, because
// writeFlEventStream writes kept ones unchanged and they would give the wrong size for the new
// path.
void setFlSamplePath (FlEventList& block, std::string_view path)
{
    for (auto& event : block)
        if (event.id == 0xC4)
        {
            event.payload = flUtf16Text (path);
            event.lengthPrefix.clear();
            return;
        }
}

std::vector<FlInstrumentChannel> writeFlInstrumentChannels (const ExportTimeline& timeline, const FlBytes& samplerTemplate,
                                                            const FlBytes& synthTemplate, FlWriteResult& result,
                                                            const FlSampleFiles* samples)
{
    // Both blocks are cut once and copied for each channel. Either may be empty; that is reported
    // where a channel would have needed it.
    const auto samplerBlock = cutFlChannelBlock (samplerTemplate, 0);
    const auto synthBlock = cutFlChannelBlock (synthTemplate, 2);
    const auto& records = timeline.pluginStates;
    // Both lists run parallel to records: written marks the plugins that got a channel, and
    // storedReason keeps the error of those whose wrapper could not be built. The loop over
    // records at the end turns them into the report.
    std::vector<bool> written (records.size(), false);
    std::vector<std::string> storedReason (records.size());
    bool spanNotice = false;
    std::vector<FlInstrumentChannel> channels;
    auto& omissions = result.omissions;

    for (const auto& label : timeline.unplacedInstrumentSamples)
        omit (omissions, label, "Instrument sample is not on a track with notes");

    for (std::size_t t = 0; t < timeline.tracks.size(); ++t)
    {
        const auto& track = timeline.tracks[t];
        const auto trackIndex = (std::int32_t)t;
        // The caller's sample files replace the track's own list when they cover this track index,
        // so samples must be in the order of timeline.tracks.
        const auto& trackSamples = samples != nullptr && t < samples->size() ? (*samples)[t].instrumentSamples
                                                                             : track.instrumentSamples;
        if (track.notes.empty())
        {
            for (const auto& sample : trackSamples)
                omit (omissions, sample.part.empty() ? sample.path : sample.part,
                      "Instrument sample is not on a track with notes");
            continue;
        }
        std::set<std::int32_t> keys;
        for (const auto& sample : trackSamples)
        {
            const auto nameOrPath = sample.part.empty() ? sample.path : sample.part;
            // The has_value tests must stand before the dereferences. Both ends of the range are
            // inclusive and lie in 0 to 127, so 36 to 36 is one key and passes.
            const bool usable = ! sample.path.empty() && sample.keyLow.has_value() && sample.keyHigh.has_value()
                                && *sample.keyLow >= 0 && *sample.keyHigh <= 127 && *sample.keyHigh >= *sample.keyLow;
            if (! usable)
            {
                // With neither a part nor a path to show, the track's name stands for the sample.
                omit (omissions, nameOrPath.empty() ? track.name : nameOrPath,
                      "Instrument sample has an invalid path or key range");
                continue;
            }
            // Such a sample does not enter keys, so unless another sample covers them, its notes
            // count as unsampled below and lead to the track's extra channel. The flag lives
            // outside the track loop, which keeps the notice to one per export.
            if (*sample.keyLow != *sample.keyHigh)
            {
                if (! spanNotice)
                    result.notices.push_back ("FL Studio export: samples that span several keys play on 3x Osc because "
                                              "their root key is unknown");
                spanNotice = true;
                continue;
            }
            const auto key = *sample.keyLow;
            if (keys.count (key) != 0)
            {
                omit (omissions, nameOrPath, "Second sample on the same key");
                continue;
            }
            if (samplerBlock.empty())
            {
                omit (omissions, nameOrPath, "FL Studio export: no sampler channel template");
                continue;
            }
            // Taken only once nothing can refuse the sample any more. Without a sampler template
            // keys stays empty, and the track falls through to the plugin or generator channel
            // instead of counting as sampled.
            keys.insert (key);
            FlInstrumentChannel channel;
            channel.trackIndex = trackIndex;
            // The number is the channel's index in the returned list, so it must be read before
            // the push_back. Refused samples use up no number.
            channel.channelNumber = (std::int32_t)channels.size();
            channel.key = key;
            channel.keyRestricted = true;
            channel.samplePath = sample.path;
            channel.displayName = sampleChannelName (sample);
            channel.events = copyFlChannelBlock (samplerBlock, channel.channelNumber, channel.displayName);
            colourBlock (channel.events, track.color);
            setFlSamplePath (channel.events, sample.path);
            // Key 60 gets no extra event. For another key a 0x87 event goes right behind the path
            // event; key 36 gives the payload 24 00 00 00. The loop goes by index and stops after
            // the insert, which may move the list's storage.
            if (key != 60)
                for (std::size_t i = 0; i < channel.events.size(); ++i)
                    if (channel.events[i].id == 0xC4)
                    {
                        channel.events.insert (channel.events.begin() + (std::ptrdiff_t) (i + 1),
                                               makeFlValueEvent (0x87, (std::uint32_t)key));
                        break;
                    }
            channels.push_back (std::move (channel));
        }

        // Stops at the first note no sample plays.
        bool allSampled = ! keys.empty();
        for (std::size_t n = 0; allSampled && n < track.notes.size(); ++n)
            allSampled = keys.count (track.notes[n].key) != 0;
        // With samples on 36 and 38, a track that plays only those keys is finished here; one note
        // on 40 gives it a further channel.
        if (allSampled)
            continue;
        if (synthBlock.empty())
        {
            omit (omissions, track.name, "FL Studio export: no synth channel template");
            continue;
        }
        FlInstrumentChannel channel;
        channel.trackIndex = trackIndex;
        channel.channelNumber = (std::int32_t)channels.size();
        channel.displayName = track.name;

        // The plugin instrument: the first candidate whose wrapper data can be built.
        std::optional<std::size_t> plugin;
        FlBytes wrapper;
        // Without this test a track with no id would match records that have no track key.
        if (! track.id.empty())
            for (std::size_t r = 0; r < records.size() && ! plugin.has_value(); ++r)
            {
                const auto& record = records[r];
                if (record.trackKey != track.id || ! record.omission.empty() || record.role != "instrument"
                    || ! isWrappedFormat (record.format))
                    continue;
                // A failed build keeps its error for the report and the search goes on, so a later
                // record of the same track can still become its instrument.
                std::string error;
                wrapper = buildFlPluginWrapperData (record, error);
                if (! wrapper.empty())
                    plugin = r;
                else
                    storedReason[r] = error;
            }
        if (plugin.has_value())
        {
            // Not counted here: the loop over records below raises pluginsIncluded for each
            // written record, while the template's generator has no record and is counted on the
            // spot.
            written[*plugin] = true;
            channel.events = writeFlPluginWrapper (synthBlock, channel.channelNumber, track.name, wrapper);
        }
        else
        {
            // The template's own generator is in the file as a plugin is: the report counts it.
            channel.events = copyFlChannelBlock (synthBlock, channel.channelNumber, track.name);
            result.devicesAdded.push_back ({flTemplateGeneratorName, track.id});
            ++result.pluginsIncluded;
        }
        colourBlock (channel.events, track.color);
        channels.push_back (std::move (channel));
    }

    bool auNoticeDue = false;
    // Sorts the records into included, refused and passed over, after all tracks are done, because
    // only then is it known which plugins got a channel.
    for (std::size_t r = 0; r < records.size(); ++r)
    {
        const auto& record = records[r];
        if (written[r])
        {
            ++result.pluginsIncluded;
            const auto place = flPluginLocation (timeline, record);
            const auto trackName = place.empty() ? place : place.substr (6);
            if (playsWithDefaults (record))
                result.notices.push_back (defaultSettingsNotice (record, trackName));
            if (auto notice = flControllerLeftOutNotice (record, trackName); ! notice.empty())
                result.notices.push_back (std::move (notice));
            // Keeps a pointer into timeline.pluginStates, as pluginsRefused does below, so that
            // list must outlive the result and must not be changed meanwhile.
            result.pluginsHeld.push_back (&record);
            auNoticeDue = auNoticeDue || record.format == "au";
            continue;
        }
        // Audio effects get no channel here and are neither counted nor reported by this function.
        if (record.role == "audioFX")
            continue;
        if (record.isExportInstrument && record.omission.empty() && storedReason[r].empty())
            continue;
        ++result.pluginsOmitted;
        result.pluginsRefused.push_back (&record);
        auto reason = ! storedReason[r].empty() ? storedReason[r] : flPluginOmissionReason (record);
        // The track search stops at the first instrument it can build, so a later one on that
        // track was never tried and has no error. If two VST3 instruments share a track and the
        // first is written, the second gets this reason instead of the one about missing notes.
        if (record.role == "instrument" && isWrappedFormat (record.format) && record.omission.empty()
            && storedReason[r].empty())
            for (std::size_t other = 0; other < records.size(); ++other)
                if (other != r && written[other] && records[other].trackKey == record.trackKey)
                {
                    reason = "FL Studio export: a track can carry one plugin instrument";
                    break;
                }
        omissions.push_back ({record.name, reason, flPluginLocation (timeline, record)});
    }
    if (auNoticeDue)
        result.notices.push_back (auNotice);
    return channels;
}

// Channel numbers run on from firstChannel and item ids from firstItemId. Only sections that pass
// every test use an item id, so the ids have no gaps.
FlAudioChannels writeFlAudioChannels (const ExportTimeline& timeline, const FlBytes& audioTemplate, std::int32_t ppq,
                                      std::int32_t firstChannel, std::int32_t firstItemId, ExportOmissions& omissions,
                                      const FlSampleFiles* samples)
{
    const auto block = cutFlAudioChannelBlock (audioTemplate);
    FlAudioChannels out;
    auto itemId = firstItemId;
    for (std::size_t t = 0; t < timeline.tracks.size(); ++t)
    {
        const auto& track = timeline.tracks[t];
        const auto& sections = samples != nullptr && t < samples->size() ? (*samples)[t].audioSections
                                                                         : track.audioSections;
        for (std::size_t k = 0; k < sections.size(); ++k)
        {
            const auto& section = sections[k];
            const auto label = track.name + " audio " + std::to_string (k + 1);
            // Tested per section, not before the loops, so that each section left out is named in
            // the report.
            if (block.empty())
            {
                omit (omissions, label, "FL Studio export: no audio channel template");
                continue;
            }
            // Infinite values and NaN are turned away first; a NaN would slip through the range
            // comparisons, which are all false for it.
            if (! std::isfinite (section.start) || ! std::isfinite (section.end) || ! std::isfinite (section.sampleStart)
                || ! std::isfinite (section.sampleEnd) || section.start < 0.0 || section.start >= section.end
                || section.sampleStart < 0.0 || section.sampleStart >= section.sampleEnd || section.samplePath.empty())
            {
                omit (omissions, label, "Audio section has invalid timing or path");
                continue;
            }
            const auto start = beatsToFlTicks (section.start, ppq);
            const auto end = beatsToFlTicks (section.end, ppq);
            // Rounding can close a short section: at 96 ticks per beat, 1.001 to 1.002 beats gives
            // 96 to 96, which has no length. The test also keeps the subtraction for item.length
            // from wrapping.
            if (! start.has_value() || ! end.has_value() || *start >= *end)
            {
                omit (omissions, label, "Audio section timing cannot be represented in FL Studio");
                continue;
            }
            const auto fromMs = section.sampleStart * 1000.0;
            const auto toMs = section.sampleEnd * 1000.0;
            // The item stores floats, so the range must survive the narrowing. The limit is tested
            // before the casts, as a double beyond the float range must not be cast. Two close
            // positions can become one float: 16777216 and 16777217 ms both give 16777216, and the
            // section is refused.
            const bool rangeOk = std::isfinite (fromMs) && std::isfinite (toMs) && fromMs >= 0.0 && fromMs < toMs
                                 && toMs <= (double)std::numeric_limits<float>::max()
                                 && std::isfinite ((float)fromMs) && std::isfinite ((float)toMs)
                                 && (float)toMs > (float)fromMs;
            if (! rangeOk)
            {
                omit (omissions, label, "Audio section sample range cannot be represented in FL Studio");
                continue;
            }

            // Sections share a channel only within one track, so the same file on two tracks gives
            // two channels, each with its own track's colour. The pointer is good for this round
            // only, since a later push_back can move the channels.
            const FlAudioChannel* channel = nullptr;
            for (const auto& existing : out.channels)
                if (existing.trackIndex == (std::int32_t)t && existing.samplePath == section.samplePath)
                {
                    channel = &existing;
                    break;
                }
            if (channel == nullptr)
            {
                FlAudioChannel made;
                made.trackIndex = (std::int32_t)t;
                made.channelNumber = firstChannel + (std::int32_t)out.channels.size();
                made.samplePath = section.samplePath;
                made.displayName = sampleFileStem (section.samplePath);
                made.events = copyFlChannelBlock (block, made.channelNumber, made.displayName);
                colourBlock (made.events, track.color);
                setFlSamplePath (made.events, section.samplePath);
                out.channels.push_back (std::move (made));
                channel = &out.channels.back();
            }
            FlAudioItem item;
            item.trackIndex = (std::int32_t)t;
            item.channelNumber = channel->channelNumber;
            item.start = *start;
            item.length = *end - *start;
            item.sampleStart = (float)fromMs;
            item.sampleEnd = (float)toMs;
            item.itemId = itemId++;
            // The section stays in the playlist as a muted item when it or its track is silenced,
            // rather than being left out.
            item.muted = section.disabled || track.muted;
            out.items.push_back (item);
        }
    }
    return out;
}

} // namespace sarnik
