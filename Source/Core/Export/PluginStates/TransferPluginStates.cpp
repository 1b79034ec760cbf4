#include "Core/Export/PluginStates/TransferPluginStates.h"

#include "Core/Export/PluginStateTransfer.h"
#include "Core/Export/PluginStates/DawprojectPluginStates.h"
#include "Core/Formats/ContentHash.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <optional>

namespace sarnik
{
namespace
{
// The records of the unit of a format read from one file. Formats whose unit
// is not there yet carry no plugins over.
std::vector<PluginStateRecord> unitRecords (const std::string& format, const std::uint8_t* bytes, std::size_t size)
{
    if (format == "dawproject")
        return dawprojectPluginStates (bytes, size);
    return {};
}

// The records of a file-based source, or none when the file is not the one
// that was imported.
std::optional<std::vector<PluginStateRecord>> recordsFromFile (const Project& project)
{
    const auto path = juce::String::fromUTF8 (project.path.data(), (int)project.path.size());
    if (!juce::File::isAbsolutePath (path))
        return std::nullopt;
    const juce::File file (path);
    if (!file.existsAsFile())
        return std::nullopt;

    // A mapping, not a copy: the pages are read as the hash and the unit reach them.
    const juce::MemoryMappedFile mapped (file, juce::MemoryMappedFile::readOnly);
    const auto* bytes = static_cast<const std::uint8_t*> (mapped.getData());
    const auto size = mapped.getSize();
    if (bytes == nullptr && file.getSize() != 0)
        return std::nullopt;

    if (project.sourceChecksum.empty() || sha256Hex (bytes, size) != project.sourceChecksum)
        return std::nullopt;
    return unitRecords (project.sourceFormat, bytes, size);
}
} // namespace

bool transferPluginStates (const Project& project, ExportTimeline& timeline)
{
    const auto& format = project.sourceFormat;
    if (!canTransferPluginStates (juce::String::fromUTF8 (format.data(), (int)format.size())))
        return true;

    if (format == "logic" || format == "garageband" || format == "luna")
    {
        // Their packages are read by units of their own, which are not there yet.
        timeline.pluginStates.clear();
        noteNotOnSingleTrack (timeline);
        return true;
    }

    auto records = recordsFromFile (project);
    if (!records)
        return false;
    timeline.pluginStates = std::move (*records);
    noteNotOnSingleTrack (timeline);
    return true;
}

void noteNotOnSingleTrack (ExportTimeline& timeline)
{
    const auto count =
        std::count_if (timeline.pluginStates.begin(), timeline.pluginStates.end(),
                       [] (const PluginStateRecord& record)
                       { return record.trackKey.empty() && record.omission == "Plugin is not on a single track"; });
    if (count > 0)
        timeline.notices.push_back (TRANS ("Plugins not on a single track were omitted: COUNT")
                                        .replace ("COUNT", juce::String ((juce::int64)count))
                                        .toStdString());
}

} // namespace sarnik
