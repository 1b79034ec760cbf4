/*
 * Chooses the reader for a project's source format and puts the plugin records it finds into the
 * export timeline. Sources made of a single file are copied into memory and compared with the
 * checksum stored at import before a reader sees them; Logic, GarageBand and LUNA packages go to
 * readers that do their own checking. An unreadable or changed source is reported as a failure,
 * which the export variants turn into a notice and a count of lost plugins. After each successful
 * transfer, plugins that are not on a single track are counted for a notice.
 */
#include "Core/Export/PluginStates/TransferPluginStates.h"

#include "Core/Plugins/PluginStateTransfer.h"
#include "Core/Export/PluginStates/AbletonPluginStates.h"
#include "Core/Export/PluginStates/AuditionPluginStates.h"
#include "Core/Export/PluginStates/BitwigPluginStates.h"
#include "Core/Export/PluginStates/CubasePluginStates.h"
#include "Core/Export/PluginStates/DawprojectPluginStates.h"
#include "Core/Export/PluginStates/DpPluginStates.h"
#include "Core/Export/PluginStates/FlPluginStates.h"
#include "Core/Export/PluginStates/LogicPluginStates.h"
#include "Core/Export/PluginStates/LunaPluginStates.h"
#include "Core/Export/PluginStates/MaschinePluginStates.h"
#include "Core/Export/PluginStates/ReaperPluginStates.h"
#include "Core/Export/PluginStates/ReasonPluginStates.h"
#include "Core/Export/PluginStates/RenoisePluginStates.h"
#include "Core/Export/PluginStates/TracktionPluginStates.h"
#include "Core/Formats/ContentHash.h"
#include "Core/Platform/ReadableNumbers.h"
#include "Core/Platform/WholeFile.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace sarnik
{
namespace
{
using FileUnit = std::vector<PluginStateRecord> (*) (const std::uint8_t*, std::size_t);

// The unit that reads a format's plugins from one file; REAPER's for every other
// accepted format. Studio One projects are not read by this build, so none is
// stored to carry over.
FileUnit unitOf (const std::string& format)
{
    // Formats are compared exactly, in lower case. Some share a reader, as "nuendo" does with
    // "cubase". A new format missing from this table would go to REAPER's reader without any
    // error.
    static const std::pair<std::string_view, FileUnit> units[] {
        {"ableton", abletonPluginStates},       {"audition", auditionPluginStates},
        {"bitwig", bitwigPluginStates},         {"cubase", cubasePluginStates},
        {"nuendo", cubasePluginStates},         {"dawproject", dawprojectPluginStates},
        {"digitalperformer", dpPluginStates},   {"flstudio", flPluginStates},
        {"maschine", maschinePluginStates},     {"morningdaw", morningDawPluginStates},
        {"reason", reasonPluginStates},         {"renoise", renoisePluginStates},
        {"sonar", sonarPluginStates},           {"tracktion", tracktionPluginStates},
    };
    for (const auto& [key, unit] : units)
        if (key == format)
            return unit;
    if (format == "studioone")
        return nullptr;
    return reaperPluginStates;
}

std::vector<PluginStateRecord> unitRecords (const std::string& format, const std::uint8_t* bytes, std::size_t size)
{
    // A null unit means that there is nothing to read, which gives an empty list and not a
    // failure.
    if (const auto unit = unitOf (format))
        return unit (bytes, size);
    return {};
}

// The records of a file-based source, or none when the file is not the one
// that was imported.
std::optional<std::vector<PluginStateRecord>> recordsFromFile (const Project& project)
{
    // Filled only inside the callback, so it stays without a value when the source was refused. An
    // empty list is something else: the file was unchanged but gave no records.
    std::optional<std::vector<PluginStateRecord>> records;
    readUnchangedSource (project, [&] (const std::uint8_t* bytes, std::size_t size)
                         { records = unitRecords (project.sourceFormat, bytes, size); });
    return records;
}
} // namespace

// Calls read at most once, before returning, and only with bytes that passed the checksum. They
// belong to the local copy and are gone afterwards, so the callback must not keep the pointer.
bool readUnchangedSource (const Project& project, const std::function<void (const std::uint8_t*, std::size_t)>& read)
{
    const auto path = juce::String::fromUTF8 (project.path.data(), (int)project.path.size());
    // juce::File expects an absolute path; a relative one would depend on the current directory
    // and could name a different file.
    if (!juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    // A copy, never a mapping: a source cut short while it is read would end the
    // program when its vanished pages are touched. Only a regular file is read.
    juce::MemoryBlock copy;
    if (readWholeFile (file, copy).failure != WholeFileFailure::none)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*> (copy.getData());
    const auto size = copy.getSize();

    // The hash is taken from the same copy that is handed on, so a change to the file on disk
    // after this point cannot reach the reader. A project without a checksum is refused, as
    // nothing could prove its source unchanged.
    if (project.sourceChecksum.empty() || sha256Hex (bytes, size) != project.sourceChecksum)
        return false;
    read (bytes, size);
    return true;
}

// True means that nothing went wrong, not that records were found: a format that cannot transfer
// plugin states also gives true and leaves the timeline as it is. False means that the source
// could not be used.
bool transferPluginStates (const Project& project, ExportTimeline& timeline)
{
    const auto& format = project.sourceFormat;
    if (!canTransferPluginStates (juce::String::fromUTF8 (format.data(), (int)format.size())))
        return true;

    // These readers take the whole project and write to the timeline themselves, so
    // recordsFromFile, which hashes one file, is not used for them.
    if (format == "logic" || format == "garageband" || format == "luna")
    {
        // Packages: their units read them and check them by their own rule.
        const bool read = format == "luna" ? lunaPluginStates (project, timeline) : logicPluginStates (project, timeline);
        if (!read)
            return false;
        noteNotOnSingleTrack (timeline);
        return true;
    }

    auto records = recordsFromFile (project);
    if (!records)
        return false;
    // Replaces whatever records the timeline held. The count for the notice has to come after
    // this, as it goes through the new records.
    timeline.pluginStates = std::move (*records);
    noteNotOnSingleTrack (timeline);
    return true;
}

// Lets the export go on without plugins: the failure becomes a notice, and all devices of the
// project count as lost.
void transferPluginStatesForExport (const Project& project, ExportTimeline& timeline)
{
    if (transferPluginStates (project, timeline))
        return;
    timeline.notices.push_back (TRANS ("Source project changed or is unavailable; plugins were omitted").toStdString());
    timeline.pluginsLost = project.deviceCount;
}

// The counterpart of transferPluginStatesForExport for records that were read beforehand. No value
// stands for a source that could not be used and leads to the same notice and count; an empty list
// is a valid result and does not.
void takePluginStatesForExport (const Project& project, ExportTimeline& timeline,
                                std::optional<std::vector<PluginStateRecord>> records)
{
    const auto& format = project.sourceFormat;
    // Checked before the records, so a format without transfer gives no notice even when there is
    // no value.
    if (! canTransferPluginStates (juce::String::fromUTF8 (format.data(), (int) format.size())))
        return;
    if (records)
    {
        timeline.pluginStates = std::move (*records);
        noteNotOnSingleTrack (timeline);
        return;
    }
    timeline.notices.push_back (TRANS ("Source project changed or is unavailable; plugins were omitted").toStdString());
    timeline.pluginsLost = project.deviceCount;
}

void noteNotOnSingleTrack (ExportTimeline& timeline)
{
    // Recognises these records by the exact omission text along with an empty track key, so the
    // literal here must stay the same as the one the readers write.
    const auto count =
        std::count_if (timeline.pluginStates.begin(), timeline.pluginStates.end(),
                       [] (const PluginStateRecord& record)
                       { return record.trackKey.empty() && record.omission == "Plugin is not on a single track"; });
    // COUNT is replaced after translation, so each translated text has to keep that word for the
    // number to appear. With a count of 0 no notice is added.
    if (count > 0)
        timeline.notices.push_back (TRANS ("Plugins not on a single track were omitted: COUNT")
                                        .replace ("COUNT", readableCount ((juce::int64)count))
                                        .toStdString());
}

} // namespace sarnik
