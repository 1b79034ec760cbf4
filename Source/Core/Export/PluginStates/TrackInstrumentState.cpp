/*
 * Finds the stored preset of one track's instrument and checks whether preset bytes belong to a
 * given plugin. A read goes through transferPluginStates with a minimal project, picks one record
 * of the track, and returns its bytes only if they name the requested plugin. The same check,
 * stateMatchesPlugin, guards the way back, when a chosen preset is put into export records. It
 * parses the id inside the preset and does not rely on the record's own id.
 */
#include "Core/Export/PluginStates/TrackInstrumentState.h"

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/PluginStates/TransferPluginStates.h"
#include "Core/Model/Project.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/AuPlistIdentity.h"

#include <algorithm>
#include <string_view>

namespace sarnik
{
namespace
{
// Changes only A to Z and leaves other bytes alone, so the result does not depend on the locale
// and UTF-8 sequences stay intact.
char asciiLower (char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

bool sameIgnoringAsciiCase (std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return asciiLower (x) == asciiLower (y); });
}

std::string utf8 (const juce::String& text)
{
    return text.toStdString();
}

// Without a slot every position on the track qualifies, so several records can pass;
// readTrackInstrumentState has to choose among them.
bool belongsToTrack (const PluginStateRecord& record, const PluginTrackReference& track,
                     const ExportInstrumentChoice& plugin)
{
    return record.trackKey == utf8 (track.trackKey) && (!track.slot || record.position == *track.slot) &&
           record.role == "instrument" && record.format == plugin.format;
}

TrackInstrumentState answer (const char* message)
{
    return {{}, TRANS (message)};
}

// Packs four characters with the first in the highest byte: "aumu" becomes 0x61756D75. The text
// must hold at least four characters. The casts to unsigned char keep a character above 0x7F from
// being sign-extended over the higher bytes.
std::uint32_t fourCharCode (std::string_view text)
{
    return ((std::uint32_t) (unsigned char)text[0] << 24) | ((std::uint32_t) (unsigned char)text[1] << 16) |
           ((std::uint32_t) (unsigned char)text[2] << 8) | (std::uint32_t) (unsigned char)text[3];
}

bool auPresetMatches (const std::vector<std::uint8_t>& state, std::string_view id)
{
    // An id has the form "au:tttt:ssss:mmmm": 3 + 4 + 1 + 4 + 1 + 4 = 17 characters, with colons
    // at 7 and 12 and the codes at 3, 8 and 13. Checking this first makes the fixed substr calls
    // below valid.
    if (id.size() != 17 || !id.starts_with ("au:") || id[7] != ':' || id[12] != ':')
        return false;
    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    const std::string_view text ((const char*)state.data(), state.size());
    return readAuIdentityFromPlist (text, type, subtype, manufacturer) && type == fourCharCode (id.substr (3, 4)) &&
           subtype == fourCharCode (id.substr (8, 4)) && manufacturer == fourCharCode (id.substr (13, 4));
}
} // namespace

TrackInstrumentState readTrackInstrumentState (const PluginSourceFacts& source, const PluginTrackReference& track,
                                               const ExportInstrumentChoice& plugin, const std::atomic<bool>& cancel)
{
    if (cancel.load())
        return {};

    // The request carries just the path, format and checksum, which is what finding the source and
    // proving it unchanged takes; the other project fields keep their defaults.
    Project request;
    request.path = utf8 (source.path);
    request.sourceFormat = utf8 (source.sourceFormat);
    request.sourceChecksum = utf8 (source.checksum);
    ExportTimeline timeline;
    if (!transferPluginStates (request, timeline))
        return answer ("Source project changed or is unavailable");

    // Reading the source can take long, so the flag is looked at again before the result is used.
    if (cancel.load())
        return {};

    // Both pointers refer to elements of timeline.pluginStates, which must not be changed while
    // they are in use.
    const PluginStateRecord* chosen = nullptr;
    const PluginStateRecord* firstOfTrack = nullptr;
    int sameId = 0;
    for (const auto& record : timeline.pluginStates)
    {
        if (!belongsToTrack (record, track, plugin))
            continue;
        if (firstOfTrack == nullptr)
            firstOfTrack = &record;
        // The first record with the requested id wins, while sameId counts them all to reveal an
        // ambiguous track.
        if (sameIgnoringAsciiCase (record.pluginId, plugin.pluginId))
        {
            ++sameId;
            if (chosen == nullptr)
                chosen = &record;
        }
    }
    // When no id matches, the track's first instrument is used instead. Its bytes still have to
    // pass stateMatchesPlugin, so at worst this leads to a more telling message.
    if (chosen == nullptr)
        chosen = firstOfTrack;
    if (chosen == nullptr)
        return answer ("No preset data was found for this track");
    // Without a slot, two instruments of the same plugin on the track cannot be told apart.
    if (!track.slot && sameId > 1)
        return answer ("Cannot be matched to the file");
    // The omission comes before the empty state: a refused record should give its own reason and
    // not read as one for which nothing was stored.
    if (!chosen->omission.empty())
        return {{}, juce::String::fromUTF8 (chosen->omission.data(), (int)chosen->omission.size())};
    if (!chosen->state.empty())
    {
        if (stateMatchesPlugin (chosen->state, plugin))
            return {chosen->state, {}};
        return answer ("The preset data belongs to a different plugin");
    }
    // Only this path sets nothingStored, which tells a device that has no saved state from a
    // failed search.
    auto nothing = answer ("No preset data was stored for this track");
    nothing.nothingStored = true;
    return nothing;
}

bool stateMatchesPlugin (const std::vector<std::uint8_t>& state, const ExportInstrumentChoice& plugin)
{
    const std::string_view id (plugin.pluginId);
    if (plugin.format == "clap")
    {
        std::string presetId;
        std::size_t stateOffset = 0;
        // The offset must lie before the end of the bytes, so a preset that is all header and no
        // state does not match.
        return id.starts_with ("clap:") && readClapPresetHeader (state.data(), state.size(), presetId, stateOffset) &&
               presetId == id.substr (5) && stateOffset < state.size();
    }
    if (plugin.format == "vst3")
    {
        Vst3State preset;
        return id.size() == 37 && id.starts_with ("vst3:") && readVstPresetFile (state.data(), state.size(), preset) &&
               sameIgnoringAsciiCase (preset.classId, id.substr (5));
    }
    if (plugin.format == "au")
        return auPresetMatches (state, id);
    return false;
}

bool isHostableFormat (const ExportInstrumentChoice& plugin)
{
    return plugin.format == "vst3" || plugin.format == "clap";
}

void applyChosenStateToRecords (std::vector<PluginStateRecord>& records, const std::vector<std::uint8_t>& chosen)
{
    if (chosen.empty())
        return;
    for (auto& record : records)
    {
        if (!record.isExportInstrument || record.role != "instrument" ||
            (record.format != "vst3" && record.format != "clap"))
            continue;
        // The record's own format and id form the choice, so each record is tested against its own
        // plugin; for a match only the state bytes are replaced.
        if (stateMatchesPlugin (chosen, ExportInstrumentChoice{record.format, record.pluginId, {}, {}}))
            record.state = chosen;
    }
}

} // namespace sarnik
