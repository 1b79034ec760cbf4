// Loading a tracker module: libopenmpt opens the bytes and answers through its
// public interface; our own reader adds the sample and instrument headers; and
// our own player walks the order list row by row with the flow commands of the
// cells (position jumps, pattern breaks, loops, delays, speed and tempo), as
// playback would reach the rows with the repeat count 0. The samples are
// decoded from the same opening and headers.

#include "Core/Readers/Tracker/TrackerFile.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Tracker/TrackerFileHeaders.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <string>

namespace sarnik
{
namespace
{
// The library's effect and volume-column numbers, as its pattern query reports them.
constexpr std::uint8_t effectArpeggio = 1, effectPortaUp = 2, effectPortaDown = 3, effectTonePorta = 4,
                       effectVibrato = 5, effectTonePortaVolume = 6, effectVibratoVolume = 7, effectOffset = 10,
                       effectPositionJump = 12, effectVolume = 13, effectPatternBreak = 14, effectRetrigger = 15,
                       effectSpeed = 16, effectTempo = 17, effectModExtended = 19, effectS3mExtended = 20,
                       effectKeyOff = 25, effectFineVibrato = 26, effectExtraFinePorta = 28, effectDelayCut = 33,
                       effectAutoPortaFirst = 50, effectAutoPortaLast = 53, effectTonePortaRows = 55;
constexpr std::uint8_t volumeSet = 1, volumeVibratoSpeed = 7, volumeVibratoDepth = 8, volumeTonePorta = 11,
                       volumePortaUp = 12, volumePortaDown = 13, volumeOffset = 15;

constexpr std::size_t maxWalkRows = 100000;
/** Rows looked at, recorded or not, and ticks played: bounds of a walk that
    loops through skipped or very long rows. */
constexpr std::uint64_t maxWalkSteps = 1000000;
constexpr std::uint64_t maxWalkTicks = 30000000;
/** The library's order item that skips to the next item, and the one that ends the song. */
constexpr std::int32_t orderSkip = 65534, orderEnd = 65535;

bool isModLike (const std::string& type)
{
    return type == "mod" || type == "stk";
}

/** The flow command of one cell, kept for the walk. */
struct FlowCommand
{
    std::uint32_t pattern = 0;
    std::uint32_t row = 0;
    std::uint16_t channel = 0;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

bool isFlowCommand (std::uint8_t effect, std::uint8_t parameter)
{
    const auto high = parameter >> 4;
    return effect == effectPositionJump || effect == effectPatternBreak || effect == effectSpeed || effect == effectTempo
           || (effect == effectModExtended && (high == 0x6 || high == 0xE))
           || (effect == effectS3mExtended && (high == 0x6 || high == 0xB || high == 0xE));
}

struct LoopState
{
    std::uint32_t start = 0;
    std::uint32_t count = 0;
};

std::vector<std::uint32_t> loopState (std::size_t order, std::uint32_t row, const std::vector<LoopState>& loops)
{
    // Only the channels whose loop is set: most channels never loop.
    std::vector<std::uint32_t> state { (std::uint32_t) order, row };
    for (std::size_t c = 0; c < loops.size(); ++c)
        if (loops[c].start != 0 || loops[c].count != 0)
        {
            state.push_back ((std::uint32_t) c);
            state.push_back (loops[c].start);
            state.push_back (loops[c].count);
        }
    return state;
}

class RowWalk
{
public:
    RowWalk (TrackerModule& module, const std::vector<FlowCommand>& flow, std::vector<std::int32_t> orders,
             std::int32_t speed, std::int32_t tempo)
        : module (module), flow (flow), orders (std::move (orders)), speed (speed), tempo (tempo * 10000)
    {
    }

    /** Plays the order list; returns the first row's tempo and the tempo mode facts. */
    void run();

    std::int64_t firstTempo = 0;

private:
    std::pair<std::size_t, std::size_t> commandsOf (std::uint32_t pattern, std::uint32_t row) const
    {
        const auto key = [] (const FlowCommand& c) { return ((std::uint64_t) c.pattern << 32) | c.row; };
        const auto wanted = ((std::uint64_t) pattern << 32) | row;
        const auto first = std::lower_bound (flow.begin(), flow.end(), wanted,
                                             [&] (const FlowCommand& c, std::uint64_t k) { return key (c) < k; });
        auto last = first;
        while (last != flow.end() && key (*last) == wanted)
            ++last;
        return { (std::size_t) (first - flow.begin()), (std::size_t) (last - flow.begin()) };
    }

    bool ignoredChannel (std::uint16_t channel) const
    {
        // Scream Tracker plays nothing of a disabled channel, its commands included.
        return module.type == "s3m" && channel < module.channelMuted.size() && module.channelMuted[channel];
    }

    TrackerModule& module;
    const std::vector<FlowCommand>& flow;
    std::vector<std::int32_t> orders;
    std::int32_t speed;
    std::int64_t tempo;
};

void RowWalk::run()
{
    const bool modLike = isModLike (module.type);
    const bool tempoSlides = module.type == "s3m" || module.type == "it";
    const bool globalLoop = module.type == "s3m";
    // The rows played so far, per order item; an item's rows are marked once it is reached.
    std::vector<std::vector<bool>> visited (orders.size());
    std::vector<LoopState> loops ((std::size_t) std::max (module.channelCount, 1));
    std::uint64_t steps = 0, ticks = 0;
    std::size_t order = 0;
    std::uint32_t row = 0;
    bool first = true;
    std::int64_t firstTicks = 0;

    // Where each loop went back to, with the loop state it left behind.
    std::set<std::vector<std::uint32_t>> loopBacks;
    // ProTracker, FastTracker 2 and Impulse Tracker keep each channel's loop
    // from one pattern to the next; FastTracker 2 also starts the pattern
    // after a loop at the row the loop last went back to.
    const bool loopsPersist = modLike || module.type == "xm" || module.type == "it";
    const bool startAtLoop = module.type == "xm";
    std::uint32_t nextStart = 0;
    const auto newPattern = [&]
    {
        if (! loopsPersist)
            std::fill (loops.begin(), loops.end(), LoopState {});
        nextStart = 0;
    };
    while (order < orders.size())
    {
        if (++steps > maxWalkSteps)
        {
            module.walkTooLong = true;
            return;
        }
        const auto item = orders[order];
        if (item == orderEnd)
            return;
        if (item < 0 || item == orderSkip || (std::size_t) item >= module.patterns.size()
            || module.patterns[(std::size_t) item].rows <= 0)
        {
            ++order;
            row = 0;
            newPattern();
            continue;
        }
        const auto pattern = (std::uint32_t) item;
        const auto rows = (std::uint32_t) module.patterns[pattern].rows;
        if (row >= rows)
            row = 0;
        auto& played = visited[order];
        if (played.empty())
            played.resize (rows, false);
        if (played[row])
            return;
        played[row] = true;
        if (module.rowWalk.size() >= maxWalkRows)
        {
            module.walkTooLong = true;
            return;
        }

        const auto [begin, end] = commandsOf (pattern, row);
        std::int32_t delay = -1, fineDelay = 0;
        std::int32_t slide = 0;
        bool stopAfter = false;
        for (auto i = begin; i < end; ++i)
        {
            const auto& c = flow[i];
            if (ignoredChannel (c.channel))
                continue;
            const auto high = c.parameter >> 4, low = c.parameter & 0x0F;
            if (c.effect == effectSpeed)
            {
                if (c.parameter > 0)
                    speed = c.parameter;
                else if (modLike)
                    stopAfter = true;
            }
            else if (c.effect == effectTempo)
            {
                if (tempoSlides && c.parameter < 0x10)
                    slide = -(std::int32_t) c.parameter;
                else if (tempoSlides && c.parameter < 0x20)
                    slide = c.parameter - 0x10;
                else if (c.parameter > 0)
                    tempo = (std::int64_t) c.parameter * 10000;
            }
            else if ((c.effect == effectModExtended || c.effect == effectS3mExtended) && high == 0xE && delay < 0)
                delay = low;
            else if (c.effect == effectS3mExtended && high == 0x6)
                fineDelay += low;
        }

        const auto rowTicks = (std::int64_t) (speed + fineDelay) * (1 + std::max (delay, 0));
        module.rowWalk.push_back ({ pattern, row, (std::uint32_t) std::max (speed, 0) });
        ticks += (std::uint64_t) std::max<std::int64_t> (rowTicks, 1);
        if (first)
        {
            firstTempo = tempo;
            firstTicks = rowTicks;
            first = false;
        }
        else if (rowTicks != firstTicks || tempo != firstTempo)
            module.tempoVaries = true;
        if (slide != 0)
            for (std::int64_t t = 1; t < rowTicks; ++t)
                tempo = std::clamp<std::int64_t> (tempo + (std::int64_t) slide * 10000, 32 * 10000, 255 * 10000);
        if (ticks > maxWalkTicks)
        {
            module.walkTooLong = true;
            return;
        }
        if (stopAfter)
            return;

        // Where playback goes next: a loop back in the pattern, a jump or break, or the next row.
        std::optional<std::uint32_t> loopTo;
        std::optional<std::size_t> jumpTo;
        std::optional<std::uint32_t> breakTo;
        for (auto i = begin; i < end; ++i)
        {
            const auto& c = flow[i];
            if (ignoredChannel (c.channel))
                continue;
            const auto high = c.parameter >> 4, low = c.parameter & 0x0F;
            if (c.effect == effectPositionJump)
                jumpTo = c.parameter;
            else if (c.effect == effectPatternBreak)
                breakTo = c.parameter;
            else if ((c.effect == effectModExtended && high == 0x6) || (c.effect == effectS3mExtended && high == 0xB))
            {
                // Scream Tracker keeps one loop for all channels.
                auto& loop = loops[globalLoop ? 0 : std::min<std::size_t> (c.channel, loops.size() - 1)];
                if (low == 0)
                    loop.start = row;
                else if (loop.count == 0)
                {
                    loop.count = low;
                    loopTo = loop.start;
                }
                else if (--loop.count > 0)
                    loopTo = loop.start;
                else if (! modLike && module.type != "xm")
                    loop.start = row + 1; // ProTracker and FastTracker 2 keep the start
            }
        }
        if (loopTo)
        {
            // Loops that share a channel's counter can go back for ever: once
            // playback stands where an earlier loop put it, with every loop
            // counter as it was then, the song only repeats from here.
            if (! loopBacks.insert (loopState (order, *loopTo, loops)).second)
                return;
            // The rows of the loop are played again; they do not end the song.
            for (auto r = *loopTo; r <= row; ++r)
                visited[order][r] = false;
            row = *loopTo;
            if (startAtLoop)
                nextStart = row;
            continue;
        }
        if (jumpTo || breakTo)
        {
            order = jumpTo.value_or (order + 1);
            row = breakTo.value_or (0);
            newPattern();
            continue;
        }
        if (++row >= rows)
        {
            ++order;
            row = nextStart;
            newPattern();
        }
    }
}

/** The cells of one pattern, and its flow commands in row and channel order. */
void readPattern (const openmpt::module& library, std::int32_t p, std::int32_t channels, TrackerPattern& pattern,
                  std::vector<FlowCommand>& flow)
{
    const auto rows = library.get_pattern_num_rows (p);
    if (rows <= 0 || channels <= 0)
        return;
    pattern.rows = rows;
    pattern.cells.resize ((std::size_t) rows * (std::size_t) channels);
    auto* cell = pattern.cells.data();
    using M = openmpt::module;
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < channels; ++c, ++cell)
        {
            const auto note = library.get_pattern_row_channel_command (p, r, c, M::command_note);
            const auto instrument = library.get_pattern_row_channel_command (p, r, c, M::command_instrument);
            const auto volumeCommand = library.get_pattern_row_channel_command (p, r, c, M::command_volumeffect);
            const auto effect = library.get_pattern_row_channel_command (p, r, c, M::command_effect);
            // Most cells are empty; their summary is the empty one. The values
            // of a column without a command mean nothing: they are not asked for.
            if ((note | instrument | volumeCommand | effect) == 0)
                continue;
            const auto volume = volumeCommand != 0 ? library.get_pattern_row_channel_command (p, r, c, M::command_volume)
                                                   : (std::uint8_t) 0;
            const auto parameter = effect != 0 ? library.get_pattern_row_channel_command (p, r, c, M::command_parameter)
                                               : (std::uint8_t) 0;
            *cell = summariseTrackerCell (note, instrument, volumeCommand, effect, volume, parameter);
            if (isFlowCommand (effect, parameter))
                flow.push_back ({ (std::uint32_t) p, (std::uint32_t) r, (std::uint16_t) c, effect, parameter });
        }
}
} // namespace

TrackerCell summariseTrackerCell (std::uint8_t note, std::uint8_t instrument, std::uint8_t volumeCommand,
                                  std::uint8_t effect, std::uint8_t volumeValue, std::uint8_t parameter)
{
    TrackerCell cell;
    if (note >= 1 && note <= 128)
        cell.note = note;
    cell.keyOff = note == 255;
    cell.noteCut = note == 254;
    cell.noteFade = note == 253;
    cell.instrument = instrument;
    if (volumeCommand == volumeSet)
    {
        cell.volume = std::min<std::uint8_t> (volumeValue, 64);
        cell.hasVolume = true;
    }
    if (effect == effectVolume)
    {
        cell.volume = std::min<std::uint8_t> (parameter, 64);
        cell.hasVolume = true;
    }
    cell.glide = effect == effectTonePorta || effect == effectTonePortaVolume || effect == effectTonePortaRows
                 || volumeCommand == volumeTonePorta;
    const auto high = parameter >> 4, low = parameter & 0x0F;
    if (effect == effectModExtended || effect == effectS3mExtended)
    {
        if (high == 0xD)
            cell.delayTicks = low;
        else if (high == 0xC)
        {
            cell.cutTick = low;
            cell.hasCut = true;
        }
    }
    if (effect == effectKeyOff)
    {
        cell.cutTick = parameter;
        cell.hasCut = true;
    }
    if (effect == effectDelayCut)
    {
        cell.delayTicks = high;
        if (low != 0)
        {
            cell.cutTick = (std::uint8_t) (high + low);
            cell.hasCut = true;
        }
    }
    if (effect == effectArpeggio)
        cell.pitchEffect = parameter != 0;
    else if (effect == effectModExtended)
        cell.pitchEffect = high == 1 || high == 2;
    else if (effect == effectPortaUp || effect == effectPortaDown || effect == effectVibrato || effect == effectVibratoVolume
             || effect == effectFineVibrato || effect == effectExtraFinePorta
             || (effect >= effectAutoPortaFirst && effect <= effectAutoPortaLast))
        cell.pitchEffect = true;
    else
        cell.pitchEffect = volumeCommand == volumeVibratoSpeed || volumeCommand == volumeVibratoDepth
                           || volumeCommand == volumePortaUp || volumeCommand == volumePortaDown;
    cell.attackEffect = effect == effectRetrigger || effect == effectOffset || volumeCommand == volumeOffset
                        || (effect == effectModExtended && high == 0x9);
    return cell;
}

std::optional<TrackerModule> loadTrackerModule (const void* bytes, std::size_t size)
{
    try
    {
        auto opened = openTrackerModule (bytes, size);
        auto& library = *opened.module;
        library.set_repeat_count (0);

        TrackerModule module;
        module.type = trackerReadType (library.get_metadata ("type"));
        module.tracker = library.get_metadata ("tracker");
        module.title = library.get_metadata ("title");
        module.title.erase (module.title.find_last_not_of (" \t\r\n") + 1);
        module.title.erase (0, module.title.find_first_not_of (" \t\r\n"));

        module.channelCount = std::max (library.get_num_channels(), 0);
        module.channelNames = library.get_channel_names();
        module.channelNames.resize ((std::size_t) module.channelCount);
        auto* interactive = static_cast<openmpt::ext::interactive*> (library.get_interface (openmpt::ext::interactive_id));
        for (std::int32_t c = 0; c < module.channelCount; ++c)
            module.channelMuted.push_back (interactive != nullptr && interactive->get_channel_mute_status (c));

        // Patterns, and the flow commands of their cells for the walk. The
        // patterns are read side by side (65 ms instead of 94 for a million
        // cells). libopenmpt promises no thread safety for one module; its
        // cell query only reads the pattern memory, and nothing else calls
        // the module until every share is done.
        const auto patternCount = std::max (library.get_num_patterns(), 0);
        module.patterns.resize ((std::size_t) patternCount);
        std::vector<std::vector<FlowCommand>> patternFlow ((std::size_t) patternCount);
        const openmpt::module& queried = library;
        WorkerPool::forEachShare ((std::size_t) patternCount, ShareSize::trackerPatterns,
                                  [&] (std::size_t first, std::size_t end)
                                  {
                                      for (auto p = first; p < end; ++p)
                                          readPattern (queried, (std::int32_t) p, module.channelCount,
                                                       module.patterns[p], patternFlow[p]);
                                  });
        std::size_t flowCount = 0;
        for (const auto& commands : patternFlow)
            flowCount += commands.size();
        std::vector<FlowCommand> flow;
        flow.reserve (flowCount);
        for (const auto& commands : patternFlow)
            flow.insert (flow.end(), commands.begin(), commands.end());

        // Samples and instruments from the module's own headers.
        const auto headers = readTrackerFileHeaders (bytes, size, module.type, module.channelCount, patternCount);
        const auto sampleNames = library.get_sample_names();
        const auto sampleCount = std::max (library.get_num_samples(), 0);
        const auto instrumentCount = std::max (library.get_num_instruments(), 0);
        module.hasInstruments = instrumentCount > 0;
        const auto synth = trackerSynthSamples (headers, instrumentCount);
        for (std::int32_t s = 1; s <= sampleCount; ++s)
        {
            const auto* header = (std::size_t) s <= headers.samples.size() ? &headers.samples[(std::size_t) s - 1] : nullptr;
            if (header != nullptr && (header->adlib || synth.count (s) > 0))
            {
                ++module.soundsWithoutPcm;
                continue;
            }
            if (! hasTrackerPcm (headers, s, synth))
                continue;
            TrackerSample sample;
            sample.number = s;
            sample.name = (std::size_t) s <= sampleNames.size() ? sampleNames[(std::size_t) s - 1] : std::string();
            sample.frames = header->frames;
            sample.channels = header->stereo ? 2 : 1;
            sample.rateIsStored = module.type == "s3m" || module.type == "it";
            sample.sampleRate = sample.rateIsStored ? header->storedRate : header->typeRate;
            sample.defaultVolume = header->defaultVolume;
            sample.hasDefaultVolume = true;
            module.samples.push_back (std::move (sample));
        }

        const auto instrumentNames = library.get_instrument_names();
        for (std::int32_t i = 1; i <= instrumentCount; ++i)
        {
            const auto* header = (std::size_t) i <= headers.instruments.size() ? &headers.instruments[(std::size_t) i - 1]
                                                                              : nullptr;
            if (header == nullptr || ! header->present)
                continue;
            if (header->midiChannel >= 1 && header->midiChannel <= 17)
                ++module.soundsWithoutPcm;
            TrackerInstrument instrument;
            instrument.number = i;
            instrument.name = (std::size_t) i <= instrumentNames.size() ? instrumentNames[(std::size_t) i - 1] : std::string();
            instrument.noteMap.assign (128, 0);
            for (std::size_t n = 0; n < 128; ++n)
            {
                const auto s = header->noteMap[n];
                if (s != 0 && s <= sampleCount && hasTrackerPcm (headers, s, synth))
                    instrument.noteMap[n] = s;
            }
            instrument.nnaContinues = header->newNoteAction != 0;
            module.instruments.push_back (std::move (instrument));
        }

        // The rows in playing order, from the start of the first song.
        std::vector<std::int32_t> orders;
        for (std::int32_t o = 0; o < library.get_num_orders(); ++o)
            orders.push_back (library.get_order_pattern (o));
        RowWalk walk (module, flow, std::move (orders), library.get_current_speed(), library.get_current_tempo());
        walk.run();
        if (! module.rowWalk.empty())
        {
            const auto t = (double) walk.firstTempo / 10000.0;
            const auto s = (double) module.rowWalk.front().ticksPerRow;
            if (headers.classicTempo && s > 0.0)
            {
                module.tempo = t * 6.0 / s;
                module.hasTempo = true;
            }
            else if (module.type == "mt2" && headers.rowsPerBeat > 0)
            {
                module.tempo = t * headers.rowsPerBeat * 0.25;
                module.hasTempo = true;
            }
        }
        return module;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

OpenedTrackerModule openTrackerModule (const void* bytes, std::size_t size)
{
    OpenedTrackerModule opened;
    opened.buffer = std::make_unique<SilentLog>();
    opened.log = std::make_unique<std::ostream> (opened.buffer.get());
    static const char none = 0;
    const auto* data = bytes != nullptr ? static_cast<const std::uint8_t*> (bytes) : (const std::uint8_t*) &none;
    // The reader decodes the sample data from the bytes and walks the rows
    // itself: the library's own copy of the samples, its plugins and its pass
    // over the song for the length of each subsong are never used.
    static const std::map<std::string, std::string> controls { { "load.skip_samples", "1" },
                                                               { "load.skip_plugins", "1" },
                                                               { "load.skip_subsongs_init", "1" } };
    opened.module = std::make_unique<openmpt::module_ext> (data, bytes != nullptr ? size : 0, *opened.log, controls);
    return opened;
}

std::set<std::int32_t> trackerSynthSamples (const TrackerFileHeaders& headers, std::int32_t instrumentCount)
{
    std::set<std::int32_t> samples;
    for (const auto& instrument : headers.instruments)
        if (instrument.present && instrument.synth)
            for (const auto sample : instrument.noteMap)
                if (sample != 0)
                    samples.insert (sample);
    return samples;
}

bool hasTrackerPcm (const TrackerFileHeaders& headers, std::int32_t sample, const std::set<std::int32_t>& synth)
{
    if (sample < 1 || (std::size_t) sample > headers.samples.size())
        return false;
    const auto& header = headers.samples[(std::size_t) sample - 1];
    return ! header.adlib && synth.count (sample) == 0 && header.present && header.frames > 0;
}

std::optional<TrackerSamplePcm> readTrackerSamplePcm (const void* bytes, std::size_t size, std::int32_t number)
{
    try
    {
        auto opened = openTrackerModule (bytes, size);
        auto& library = *opened.module;
        if (number < 1 || number > library.get_num_samples())
            return std::nullopt;
        const auto type = trackerReadType (library.get_metadata ("type"));
        const auto headers = readTrackerFileHeaders (bytes, size, type, library.get_num_channels(), library.get_num_patterns());
        const auto synth = trackerSynthSamples (headers, library.get_num_instruments());
        if (! hasTrackerPcm (headers, number, synth))
            return std::nullopt;
        const auto& header = headers.samples[(std::size_t) number - 1];
        auto pcm = decodeTrackerSample (bytes, size, header);
        if (! pcm)
            return std::nullopt;
        pcm->sampleRate = type == "s3m" || type == "it" ? header.storedRate : header.typeRate;
        return pcm;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> extractEmbeddedSample (const void* bytes, std::size_t size,
                                                                std::int32_t number)
{
    auto pcm = readTrackerSamplePcm (bytes, size, number);
    if (! pcm || pcm->sampleRate <= 0)
        return std::nullopt;
    return trackerSampleWav (*pcm);
}

bool installTrackerSampleDecoder()
{
    setModuleSampleDecoder ([] (const std::uint8_t* bytes, std::size_t size, std::int32_t number)
                            { return extractEmbeddedSample ((const void*) bytes, size, number); });
    return true;
}

} // namespace sarnik
