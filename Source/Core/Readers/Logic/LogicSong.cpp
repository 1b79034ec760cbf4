/*
 * Files the blocks of a project into a LogicSong in one pass, choosing the target by tag and
 * moving the payloads instead of copying them where possible. Blocks with other tags are dropped,
 * and a later block with the same key replaces the earlier one in the object maps. Channel strips
 * carry no usable key, so their numbers follow from the order of the blocks, which therefore has
 * to be kept.
 */
#include "Core/Readers/Logic/LogicSong.h"

#include "Core/Readers/Logic/LogicDevices.h"

namespace sarnik
{

LogicSongResult parseLogicProjectData (std::span<const std::uint8_t> bytes)
{
    LogicSongResult result;
    auto file = readLogicBlocks (bytes);
    if (! file.error.empty())
    {
        result.error = std::move (file.error);
        return result;
    }
    auto& song = result.song;
    song.headerVersion = file.headerVersion;

    // Counts the event lists with leftover bytes, not the bytes themselves.
    std::int64_t eventRests = 0;
    bool haveStrip = false;
    std::uint32_t lastNumber = 0;
    std::uint16_t lastQ = 0, lastR = 0;
    for (auto& block : file.blocks)
    {
        const auto key = std::make_pair (block.groupId, block.objectId);
        if (block.tag == "MSeq")
        {
            song.sequences[key].header = std::move (block.payload);
        }
        else if (block.tag == "EvSq")
        {
            std::size_t rest = 0;
            // Header and events create the map entry on demand, so either block may come first.
            song.sequences[key].events = splitLogicEvents (block, rest);
            if (rest != 0)
                ++eventRests;
        }
        else if (block.tag == "Envi")
        {
            song.trackObjects[block.objectId] = std::move (block.payload);
        }
        else if (block.tag == "AuCO")
        {
            const auto v = block.version;
            // A skipped strip leaves the numbering state untouched, so it takes no number of its
            // own.
            if ((v != 1 && v != 2 && v != 6 && v != 7) || block.payload.size() < 120)
                continue;
            const auto q = leU16At (block.payload, 4);
            const auto r = leU16At (block.payload, 6);
            std::uint32_t number = 0;
            // The first strip gets 0. With equal q, a gap in r is kept: after number 10 at r = 3,
            // a strip at r = 6 becomes 13. In the other cases the next number follows, here 11.
            if (haveStrip)
                number = (q == lastQ && r > lastR) ? lastNumber + std::uint32_t (r - lastR) : lastNumber + 1;
            haveStrip = true;
            lastNumber = number;
            lastQ = q;
            lastR = r;
            if (! song.strips.contains (number))
            {
                song.stripRefIds[number] = block.refId;
                song.strips[number] = std::move (block.payload);
            }
        }
        else if (block.tag == "AuCU")
        {
            // One block may add no device or several. A source is stored for each one added, which
            // keeps deviceSources parallel to devices by index.
            const auto before = song.devices.size();
            const std::vector<LogicBlock> one { block };
            readLogicPluginDevice (one, song.devices);
            for (auto i = before; i < song.devices.size(); ++i)
                song.deviceSources.push_back ({ block.fileOffset, block.refId });
        }
        else if (block.tag == "TxSq")
        {
            // The map is keyed by objectId alone, so letting other groups in could mix up texts
            // with equal ids.
            if (block.groupId == 32)
                song.textObjects[block.objectId] = std::move (block.payload);
        }
        else if (block.tag == "AuRg")
        {
            song.audioRegions[block.objectId] = std::move (block.payload);
        }
        else if (block.tag == "AuFl")
        {
            song.audioFiles[block.objectId] = std::move (block.payload);
        }
        else if (block.tag == "Trak")
        {
            // The size test covers the reads at bytes 8 and 14. Rows are stored in block order;
            // nestLogicTracks sorts them.
            if (block.objectId == 4 && block.payload.size() >= 41)
                song.trackRows.push_back ({ block.rowIndex, leU32At (block.payload, 8), block.payload[14] });
        }
    }
    // Leftover bytes are reported as a finding and don't fail the parse.
    if (eventRests > 0)
        song.findings.push_back ({ "logic_ereignisliste_rest", std::to_string (eventRests), eventRests });
    return result;
}

} // namespace sarnik
