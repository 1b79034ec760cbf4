/*
 * Walks the events once to fill the current channel's levels and to collect inserts with their
 * routes, while parameter records and automation links are only remembered. They are applied after
 * the walk, because their indexes can be resolved only when the number of inserts and the index
 * base are known. The project's channels must already exist with their names and types. If the
 * routing does not match the inserts one to one, all inserts are dropped and only channel data and
 * link results remain.
 */
#include "Core/Readers/FlStudio/FlpMixerRead.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Readers/FlStudio/FlpRecords.h"

#include <algorithm>
#include <string>

namespace sarnik
{
namespace
{
bool routesTo (const FlpInsert& insert, std::int32_t target)
{
    return std::find (insert.routes.begin(), insert.routes.end(), target) != insert.routes.end();
}

/** The insert that a mixer index addresses from the base (0x2000 or 0x7000). */
std::optional<std::size_t> insertOfIndex (std::uint32_t index, std::optional<std::uint32_t> base, std::size_t count)
{
    // Each insert owns 64 indexes and only the first of them is accepted: with base 0x2000, 0x2040
    // is insert 1 and 0x2041 is none. The comparison with the base comes before the subtraction,
    // which would wrap around for a smaller index.
    if (!base.has_value() || index < *base || (index - *base) % 64 != 0)
        return std::nullopt;
    const auto n = (std::size_t) ((index - *base) / 64);
    if (n >= count)
        return std::nullopt;
    return n;
}

// Which values of a channel are settled, so that the first fitting event of each kind counts and
// later ones are ignored.
struct ChannelFlags
{
    bool enabled = false;
    bool levels = false;
    bool byteInsert = false;
    bool wordInsert = false;
};
} // namespace

std::vector<std::string> flpInsertNames (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length)
{
    const bool eightBit = isOldFlVersion (events.version);
    std::vector<std::string> names;
    std::string pending;
    for (const auto& event : events.events)
        if (event.id == 0xCC && bytes != nullptr && event.offset <= length && event.size <= length - event.offset)
        {
            // A text that cannot be decoded cleanly raises no finding here; the error is dropped.
            std::string error;
            pending = readFlText (bytes + event.offset, event.size, eightBit, error);
        }
        else if (event.id == 0xEC)
        {
            names.push_back (std::move (pending));
            // Without this an insert that has no 0xCC of its own could take over what the move
            // left behind.
            pending.clear();
        }
    return names;
}

std::vector<FlpMixerParam> readFlpMixerParams (const std::uint8_t* payload, std::size_t size)
{
    std::vector<FlpMixerParam> params;
    ByteCursor list (payload, size);
    params.reserve (size / 12);
    // An incomplete record at the end is ignored: 30 bytes give two records.
    while (list.fits (1, 12))
    {
        auto record = list.sub (12);
        // Within a record the kind is byte 4, the index bytes 6 and 7, and the signed value bytes
        // 8 to 11.
        record.skip (4);
        FlpMixerParam param;
        param.kind = record.u8();
        record.skip (1);
        param.index = record.u16le();
        param.value = record.s32le();
        params.push_back (param);
    }
    return params;
}

std::optional<FlpInsertParameter> automationInsertFromName (const std::string& name)
{
    static const std::string prefix = "Insert ";
    if (name.size() <= prefix.size() || name.compare (0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::size_t at = prefix.size();
    std::int32_t number = 0;
    std::size_t digits = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9')
    {
        const auto next = number * 10 + (name[at] - '0');
        // Stopping before the digit is taken leaves it in the rest, so "Insert 1000 - Volume" ends
        // with number 100 and the rest "0 - Volume", which matches neither ending and gives none.
        if (next >= 1000)
            break;
        number = next;
        ++digits;
        ++at;
    }
    if (digits == 0)
        return std::nullopt;
    const auto rest = std::string_view (name).substr (at);
    if (rest.starts_with (" - Volume"))
        return FlpInsertParameter{number, true};
    if (rest.starts_with (" - Panning"))
        return FlpInsertParameter{number, false};
    return std::nullopt;
}

void dropDefaultInsertRoutes (std::vector<FlpInsert>& inserts)
{
    if (inserts.size() < 101)
        return;
    // One missing route among these 396 means the routing is not the untouched default, and then
    // every route stays.
    for (std::size_t i = 1; i <= 99; ++i)
        for (std::int32_t target = 100; target <= 103; ++target)
            if (!routesTo (inserts[i], target))
                return;
    // Starts at 1 to keep the master's routes, and also covers the inserts from 100 upwards, which
    // the test above did not look at.
    for (std::size_t i = 1; i < inserts.size(); ++i)
    {
        auto& routes = inserts[i].routes;
        routes.erase (std::remove_if (routes.begin(), routes.end(),
                                      [] (std::int32_t target) { return target >= 100 && target <= 103; }),
                      routes.end());
    }
}

void readFlpChannelAndMixerData (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                                 FlpProject& project)
{
    // No channel is current before the first 0x40 and after each 0xEC.
    constexpr std::size_t noChannel = ~(std::size_t)0;
    // The marker value is larger than any list, so the size test further down also skips events
    // that belong to no channel.
    std::size_t channel = noChannel;
    std::size_t channelsSeen = 0;
    std::vector<ChannelFlags> flags (project.channels.size());
    std::size_t routingTaken = 0;
    std::size_t automationChannels = 0;
    std::size_t oddLinks = 0;
    const FlpEvent* firstParams = nullptr;
    // Pointers into the event list, which must stay unchanged until the links are read below.
    std::vector<const FlpEvent*> links;
    auto& inserts = project.inserts;

    for (const auto& event : events.events)
    {
        // The reader has tested every payload against the bytes before this walk.
        if (event.offset > length || event.size > length - event.offset)
            continue;
        const auto* payload = bytes + event.offset;
        switch (event.id)
        {
        case 0x40:
            channel = channelsSeen++;
            if (channel < flags.size())
                flags[channel] = {};
            continue;
        case 0x15:
            if (channel != noChannel && event.value == 5)
                ++automationChannels;
            continue;
        case 0xE1:
            if (firstParams == nullptr)
                firstParams = &event;
            continue;
        case 0xE3:
            if (event.size == 20)
                links.push_back (&event);
            else
                ++oddLinks;
            continue;
        case 0xEC:
            inserts.emplace_back();
            // Events after this describe the mixer and must not change the last channel.
            channel = noChannel;
            continue;
        case 0xEB:
            // Only the routing that follows its own insert's 0xEC.
            if (routingTaken + 1 != inserts.size())
                continue;
        {
            ByteCursor routing (payload, event.size);
            // The position of a byte is the target insert and any non-zero byte switches the route
            // on: 1, 0, 1 gives routes to 0 and 2.
            for (std::size_t i = 0; i < event.size; ++i)
                if (routing.u8() != 0)
                    inserts.back().routes.push_back ((std::int32_t)i);
        }
            // Counts only accepted routings. An insert without one leaves this count behind for
            // good, so later routings are refused too and the inserts are cleared after the walk.
            ++routingTaken;
            continue;
        default:
            break;
        }

        if (channel >= project.channels.size())
            continue;
        auto& target = project.channels[channel];
        auto& flag = flags[channel];
        if (event.id == 0x00 && event.size == 1 && !flag.enabled)
        {
            target.enabled = event.value != 0;
            flag.enabled = true;
        }
        else if (event.id == 0xDB && event.size == 24 && !flag.levels)
        {
            ByteCursor levels (payload, event.size);
            const auto pan = levels.u32le();
            const auto volume = levels.u32le();
            // A value out of range stays unset, yet the event still counts as taken, so a later
            // 0xDB does not replace it.
            if (pan <= 12800)
                target.pan = (std::int32_t)pan;
            if (volume <= 12800)
                target.volume = (std::int32_t)volume;
            flag.levels = true;
        }
        else if (event.id == 0x68 && event.size == 2 && !flag.wordInsert)
        {
            target.insert = (std::int32_t)event.value;
            flag.wordInsert = true;
        }
        else if (event.id == 0x16 && event.size == 1 && !flag.byteInsert)
        {
            // The two-byte insert number wins in either order: it overwrites an earlier one-byte
            // value, and a later one-byte value is passed over.
            if (!flag.wordInsert)
                target.insert = (std::int32_t)event.value;
            flag.byteInsert = true;
        }
    }

    auto names = flpInsertNames (events, bytes, length);
    for (std::size_t i = 0; i < inserts.size() && i < names.size(); ++i)
        inserts[i].name = std::move (names[i]);
    if (routingTaken != inserts.size())
        inserts.clear();
    dropDefaultInsertRoutes (inserts);

    std::optional<std::uint32_t> base;
    if (firstParams != nullptr)
    {
        const auto params = readFlpMixerParams (bytes + firstParams->offset, firstParams->size);
        for (const auto& param : params)
            if (param.kind == 192)
            {
                // The first volume record alone decides the base. If its index is neither of the
                // two, the base stays empty and no insert gets levels or link automation.
                if (param.index == 0x2000 || param.index == 0x7000)
                    base = param.index;
                break;
            }
        for (const auto& param : params)
        {
            const auto n = insertOfIndex (param.index, base, inserts.size());
            if (!n.has_value())
                continue;
            // Records out of range are skipped; of several valid ones for the same insert the last
            // stands.
            if (param.kind == 192 && param.value >= 0 && param.value <= 16000)
                inserts[*n].volume = param.value;
            else if (param.kind == 193 && param.value >= -6400 && param.value <= 6400)
                inserts[*n].pan = param.value;
        }
    }

    for (const auto* link : links)
    {
        ByteCursor fields (bytes + link->offset, link->size);
        // The kind is byte 8, the insert parameter byte 9 and the target index bytes 10 and 11.
        fields.skip (8);
        const auto kind = fields.u8();
        const auto insertParameter = fields.u8();
        const auto targetIndex = fields.u16le();
        if (targetIndex < 0x2000)
        {
            // Still the number stored in the file; the project reader turns it into a place after
            // this call where the numbers are unique.
            project.automatedChannels.push_back (targetIndex);
            continue;
        }
        const auto n = insertOfIndex (targetIndex, base, inserts.size());
        if (!n.has_value() || insertParameter != 31)
            continue;
        if (kind == 192)
            inserts[*n].volumeAutomated = true;
        else if (kind == 193)
            inserts[*n].panAutomated = true;
    }

    // A second way to find automated inserts, by clip name, which works even where no link could
    // be resolved. It can only set the flags, never clear them.
    for (const auto& automation : project.channels)
    {
        if (automation.type != 5)
            continue;
        const auto parameter = automationInsertFromName (automation.name);
        if (!parameter.has_value() || parameter->insert < 0 || (std::size_t)parameter->insert >= inserts.size())
            continue;
        if (parameter->volume)
            inserts[(std::size_t)parameter->insert].volumeAutomated = true;
        else
            inserts[(std::size_t)parameter->insert].panAutomated = true;
    }

    project.automationLinksUnreadable = oddLinks > 0;
    // Three automation channels with two readable links are incomplete, though not unreadable; one
    // link of another size makes both true.
    project.automationLinksIncomplete = oddLinks > 0 || links.size() < automationChannels;
}

} // namespace sarnik
