/*
 * Builds the project's mixer channels from the track spans and links them to sequences, output
 * destinations and plugins. readDpMixer gathers facts per track, then numbers the chunks, creates
 * the channels, attaches sequences, resolves outputs and reads plugins. Each pass uses what the
 * earlier ones stored, so their order matters. facts[i] belongs to tracks[i], and channels are
 * referred to by index because the vector may move as it grows. Links are made only inside one
 * chunk, and tracks with chunk -1 get neither a channel nor plugins.
 */
#include "Core/Readers/DigitalPerformer/DpMixer.h"

#include "Core/Readers/DigitalPerformer/DpPlugins.h"

#include <algorithm>

namespace sarnik
{
namespace
{
using namespace std::string_view_literals;

bool isBusIdCharacter (std::uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '-';
}

// Changes ASCII letters only and ignores the locale, so accented letters must match byte for byte.
char lowerAscii (char c)
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

bool equalsIgnoringCase (std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return lowerAscii (x) == lowerAscii (y); });
}

/** The name without a final " MIDI" (any case), for names of at least 6 characters. */
std::string_view withoutMidiSuffix (std::string_view name)
{
    // The minimum of 6 keeps the result from being empty: "Bass MIDI" becomes "Bass", while "
    // MIDI" alone stays as it is.
    if (name.size() >= 6 && equalsIgnoringCase (name.substr (name.size() - 5), " MIDI"))
        return name.substr (0, name.size() - 5);
    return name;
}

struct TrackFacts
{
    DpChannelSettings settings;
    std::vector<DpRoutingEntry> routing;
    // The chunk number from 0, or -1 for a track that stands before the first qualifying
    // conductor.
    int chunk = 0;
    // Index into project.channels, set only for tracks that were given a channel.
    std::optional<std::size_t> channel;
    std::optional<std::size_t> sequence;
};
} // namespace

DpChannelSettings readDpChannelSettings (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                                         DpWorkBudget& budget)
{
    rangeEnd = std::min (rangeEnd, bytes.size);
    for (auto at = rangeStart; at + 8 <= rangeEnd; ++at)
    {
        if (! budget.spend())
            break;
        const auto* r = bytes.data + at;
        if (r[0] != 0 || (r[1] != 2 && r[1] != 4) || r[2] != 0 || r[3] != 2 || r[4] != 0 || r[5] != 0 || r[6] != 0)
            continue;
        const std::size_t length = r[7];
        // The length counts the bytes after the 8-byte head. At least 13 are needed: four of gain,
        // five zeros and the four-byte pan word that ends at offset 21.
        if (length < 13 || length == 37 || length > rangeEnd - at - 8)
            continue;
        if (! dpMatches (bytes, at + 12, rangeEnd, "\0\0\0\0\0"sv))
            continue;
        DpChannelSettings settings;
        settings.found = true;
        // The stored word is linear and the volume is its square: 1518500250 gives 1.0, and half
        // of that gives 0.25.
        const auto gain = dpU32 (bytes, at + 8) / 1518500250.0;
        settings.volume = gain * gain;
        settings.noPanForm = length == 31;
        if (! settings.noPanForm)
        {
            const auto word = dpU32 (bytes, at + 17);
            // The highest positive word is mapped to exactly 1.0, which the division would just
            // miss; 0x40000000 gives 0.5. Words from 0x80000000 up leave the pan unset.
            if (word == 0x7FFFFFFFu)
                settings.pan = 1.0;
            else if (word < 0x80000000u)
                settings.pan = word / 2147483648.0;
        }
        return settings;
    }
    return {};
}

std::vector<DpRoutingEntry> findDpRoutingEntries (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                                                  DpWorkBudget& budget)
{
    std::vector<DpRoutingEntry> entries;
    rangeEnd = std::min (rangeEnd, bytes.size);
    for (auto at = rangeStart; at + 8 <= rangeEnd;)
    {
        if (! budget.spend())
            break;
        const std::size_t length = bytes.data[at + 7];
        const std::size_t nameLength = at + 13 <= rangeEnd ? bytes.data[at + 12] : 0;
        // The two lengths must agree, which ties the entry together: a name of 4 bytes needs
        // length 65, and the entry then takes 73 bytes with the kind at 17, the bus id at 36 to 71
        // and a zero at 72.
        const bool fits = dpMatches (bytes, at, rangeEnd, "\0\x03\0\x02\0\0\0"sv) && length > 61
                          && at + length + 8 <= rangeEnd && dpMatches (bytes, at + 8, rangeEnd, "\x01\0\0\0"sv)
                          && nameLength >= 1 && length == nameLength + 61;
        // fits must be tested first: it proves that the whole entry lies in the range, which the
        // direct byte reads after it depend on.
        if (! fits || ! dpPrintable (bytes, at + 13, at + 13 + nameLength)
            || ! dpMatches (bytes, at + 23 + nameLength, rangeEnd, "\x03\0\0\0\0\0\0\0%"sv)
            || bytes.data[at + 68 + nameLength] != 0
            || ! std::all_of (bytes.data + at + 32 + nameLength, bytes.data + at + 68 + nameLength, isBusIdCharacter))
        {
            ++at;
            continue;
        }
        if (! budget.keep())
            break;
        entries.push_back ({ bytes.data[at + 13 + nameLength],
                             std::string ((const char*) bytes.data + at + 32 + nameLength, 36) });
        // Continues after the whole entry, so nothing inside an accepted entry can be taken for
        // another one.
        at += length + 8;
    }
    return entries;
}

void readDpMixer (const DpBytes& bytes, const std::vector<DpTrackSpan>& tracks,
                  const std::vector<std::optional<std::size_t>>& sequences, DigitalPerformerProject& project,
                  DpWorkBudget& budget)
{
    std::vector<TrackFacts> facts (tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        facts[i].settings = readDpChannelSettings (bytes, tracks[i].contentStart, tracks[i].contentEnd, budget);
        // A track's routing is read from the content span of the track before it, so the first
        // track has none. Its settings come from its own span.
        if (i > 0)
            facts[i].routing = findDpRoutingEntries (bytes, tracks[i - 1].contentStart, tracks[i - 1].contentEnd, budget);
        facts[i].sequence = i < sequences.size() ? sequences[i] : std::nullopt;
    }

    // Chunks: each qualifying conductor starts one; tracks before the first get -1.
    const auto qualifies = [&] (std::size_t i)
    { return tracks[i].name == "Conductor" && ! facts[i].settings.found && ! facts[i].sequence; };
    int conductors = 0;
    bool anyConductor = false;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        anyConductor = anyConductor || qualifies (i);
    // For the tracks Drums, Conductor, Bass, Conductor, Keys the chunks are -1, 0, 0, 1, 1. When
    // no conductor qualifies, every track is in chunk 0.
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        if (anyConductor && qualifies (i))
            ++conductors;
        facts[i].chunk = anyConductor ? conductors - 1 : 0;
    }

    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& settings = facts[i].settings;
        if (! settings.found || facts[i].chunk == -1)
            continue;
        DpChannel channel;
        channel.name = tracks[i].name;
        channel.volume = settings.volume;
        channel.hasPan = settings.pan.has_value();
        // 0.5 stands in for a missing pan; hasPan tells it apart from a stored 0.5.
        channel.pan = settings.pan.value_or (0.5);
        channel.isMaster = settings.noPanForm && channel.name.rfind ("Master", 0) == 0;
        facts[i].channel = project.channels.size();
        project.channels.push_back (std::move (channel));
    }

    // A channel whose own track has a sequence is never free, even before that track's turn, so an
    // earlier track cannot take it.
    const auto freeChannel = [&] (std::size_t j)
    { return facts[j].channel && ! project.channels[*facts[j].channel].sequence && ! facts[j].sequence; };
    for (std::size_t k = 0; k < tracks.size(); ++k)
    {
        if (! facts[k].sequence || facts[k].chunk == -1)
            continue;
        // A sequence goes to its own track's channel if there is one. Next comes the channel two
        // tracks on, when the track between has the same name as that one and neither sequence nor
        // channel. Last is a later track of the same name.
        std::optional<std::size_t> chosen = facts[k].channel;
        if (! chosen && k + 2 < tracks.size() && facts[k + 1].chunk == facts[k].chunk
            && facts[k + 2].chunk == facts[k].chunk && ! facts[k + 1].sequence && ! facts[k + 1].channel
            && freeChannel (k + 2) && tracks[k + 1].name == tracks[k + 2].name)
            chosen = facts[k + 2].channel;
        if (! chosen)
        {
            const auto base = withoutMidiSuffix (tracks[k].name);
            // Only later tracks of the chunk are tried and the first match wins, so "Piano MIDI"
            // takes the channel of a following "piano". With no match the sequence stays without a
            // channel.
            for (auto j = k + 1; j < tracks.size() && ! chosen; ++j)
                if (facts[j].chunk == facts[k].chunk && freeChannel (j) && equalsIgnoringCase (tracks[j].name, base))
                    chosen = facts[j].channel;
        }
        if (chosen)
            project.channels[*chosen].sequence = facts[k].sequence;
    }

    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        if (! facts[i].channel)
            continue;
        auto& channel = project.channels[*facts[i].channel];
        const auto& routing = facts[i].routing;
        channel.hasBusSlot = std::any_of (routing.begin(), routing.end(),
                                          [] (const DpRoutingEntry& e) { return e.kind == 6 || e.kind == 7; });
        // Only the first output entry counts; without one the channel's output fields are left
        // untouched.
        const auto output = std::find_if (routing.begin(), routing.end(),
                                          [] (const DpRoutingEntry& e) { return e.kind == 4 || e.kind == 5; });
        if (output == routing.end())
            continue;
        channel.outputKind = output->kind == 4 ? 1 : 2;
        std::optional<std::size_t> destination;
        int candidates = 0;
        for (std::size_t j = 0; j < tracks.size(); ++j)
        {
            if (j == i || ! facts[j].channel || facts[j].chunk != facts[i].chunk)
                continue;
            bool candidate = false;
            // An output to the master looks for master channels, one to a bus for tracks with a
            // kind 7 entry of the same bus id. The id comparison is exact, including letter case.
            if (output->kind == 4)
                candidate = project.channels[*facts[j].channel].isMaster;
            else
                candidate = std::any_of (facts[j].routing.begin(), facts[j].routing.end(), [&] (const DpRoutingEntry& e)
                                         { return e.kind == 7 && e.busId == output->busId; });
            if (candidate)
            {
                ++candidates;
                destination = facts[j].channel;
            }
        }
        // With none or several candidates the destination stays unset and only outputKind tells
        // where the output goes.
        if (candidates == 1)
            channel.destination = destination;
    }

    // Runs last because plugins are filed under the channel indexes made above. Tracks with
    // neither channel nor sequence are passed on too, so that their plugins are counted as
    // unreadable.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (facts[i].chunk != -1)
            readDpTrackPlugins (bytes, tracks[i].contentStart, tracks[i].contentEnd, facts[i].channel,
                                facts[i].sequence, project, budget);
}

} // namespace sarnik
