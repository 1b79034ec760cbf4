#include "Core/Export/Writers/Reaper/ReaperTrackFx.h"

#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Export/Writers/Reaper/ReaperProjectText.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace sarnik
{
namespace
{
/** A new FXID: 32 upper-case hex digits of a random identifier, without dashes. */
std::string newFxId()
{
    return juce::Uuid().toString().toUpperCase().toStdString();
}

void appendLine (std::string& out, std::string_view indent, std::string_view text)
{
    out += indent;
    out += text;
    out += reaperLineEnd;
}
} // namespace

void refuseReaperDevice (const PluginStateRecord& record, const std::string& trackName, const std::string& reason,
                         ProjectWriteResult& result)
{
    result.pluginsOmitted += 1;
    result.omissions.push_back ({record.name.empty() ? trackName : record.name, reason,
                                 trackName.empty() ? std::string() : "track " + trackName});
}

std::string writeReaperFxChain (const std::vector<const PluginStateRecord*>& records, ProjectWriteResult& result,
                                const std::string& trackName, std::string_view block)
{
    std::string out;
    appendLine (out, "    ", "<" + std::string (block));
    for (const char* fixed : {"SHOW 0", "LASTSEL 0", "DOCKED 0"})
        appendLine (out, "      ", fixed);
    int written = 0;
    for (const auto* record : records)
    {
        if (! record->omission.empty())
        {
            refuseReaperDevice (*record, trackName, record->omission, result);
            continue;
        }
        ReaperPluginChunk chunk;
        if (! reaperPluginChunk (*record, chunk))
        {
            refuseReaperDevice (*record, trackName, chunk.error, result);
            continue;
        }
        const bool bypassed = record->enabled.has_value() && ! *record->enabled;
        appendLine (out, "      ", bypassed ? "BYPASS 1 0 0" : "BYPASS 0 0 0");
        appendLine (out, "      ", chunk.header);
        // Only whole lines are written; trailing text without a line feed is dropped.
        for (std::size_t at = 0;;)
        {
            const auto end = chunk.stateText.find ('\n', at);
            if (end == std::string::npos)
                break;
            appendLine (out, "        ", std::string_view (chunk.stateText).substr (at, end - at));
            at = end + 1;
        }
        appendLine (out, "      ", ">");
        appendLine (out, "      ", "FLOATPOS 0 0 0 0");
        appendLine (out, "      ", "FXID {" + newFxId() + "}");
        appendLine (out, "      ", "WAK 0 0");
        ++result.pluginsWritten;
        ++written;
    }
    if (written == 0)
        return {};
    appendLine (out, "    ", ">");
    return out;
}

std::string writeReaperTrackFx (const ExportTrack& track, const ExportTimeline& timeline, ProjectWriteResult& result,
                                std::string_view block)
{
    std::vector<const PluginStateRecord*> records;
    for (const auto& record : timeline.pluginStates)
        if (record.trackKey == track.id)
            records.push_back (&record);
    if (records.empty())
        return {};
    std::stable_sort (records.begin(), records.end(),
                      [] (const auto* a, const auto* b) { return a->position < b->position; });
    return writeReaperFxChain (records, result, track.name, block);
}

} // namespace sarnik
