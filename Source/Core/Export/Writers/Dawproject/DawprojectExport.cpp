#include "Core/Export/Writers/Dawproject/DawprojectExport.h"

#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/Writers/Dawproject/DawprojectDocument.h"
#include "Core/Formats/XmlElementText.h"
#include "Core/Platform/WorkerPool.h"

#include <cmath>
#include <set>

namespace sarnik
{
namespace
{

std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

/** Plugin states that no exported track took: one omission and one more omitted plugin each. */
void omitUnplacedPlugins (const ExportTimeline& timeline, ProjectWriteResult& result)
{
    std::set<std::string> trackKeys;
    for (const auto& track : timeline.tracks)
        trackKeys.insert (track.id);
    for (const auto& record : timeline.pluginStates)
    {
        if (! record.trackKey.empty())
        {
            if (trackKeys.count (record.trackKey) != 0)
                continue;
            ++result.pluginsOmitted;
            result.pluginsRefused.push_back (&record);
            result.omissions.push_back ({ record.name.empty() ? std::string ("Plugin") : record.name,
                                          record.omission.empty() ? translated ("Track was not exported") : record.omission,
                                          {} });
        }
        else if (! record.omission.empty())
        {
            ++result.pluginsOmitted;
            result.pluginsRefused.push_back (&record);
            auto item = record.name;
            if (item.empty())
                item = record.omission == "REAPER master effects are not supported" ? translated ("REAPER master effect")
                                                                                     : std::string ("Plugin");
            result.omissions.push_back ({ item, record.omission, {} });
        }
    }
}

/** The declaration and the element in the framework's default text form, as UTF-8. */
std::unique_ptr<juce::InputStream> xmlEntry (const juce::XmlElement& element, std::size_t expectedSize = 256,
                                             XmlListTexts lists = {})
{
    return std::make_unique<XmlTextStream> (element, std::move (lists), expectedSize);
}

/** Room for project.xml's own text: the notes are read from their lists, not copied into it. */
constexpr std::size_t documentTextRoom = 1048576;

bool writeArchive (DawprojectArchive& archive, const juce::File& target)
{
    const auto temporary = target.getSiblingFile (target.getFileName() + "." + juce::Uuid().toString() + ".tmp");
    return writeFileIntoPlace (target, temporary, [&archive] (juce::OutputStream& out) { return archive.zip.write (out); })
           == FilePlacing::placed;
}

} // namespace

ProjectWriteResult writeDawprojectExport (const ExportTimeline& timeline, const juce::File& target,
                                          bool externalSamples, std::int64_t zipThreshold)
{
    ProjectWriteResult result;
    result.pluginsOmitted = timeline.pluginsLost;
    if (timeline.pluginsLost > 0)
        result.omissions.push_back (
            { "Plugins", translated ("Source project changed or is unavailable; plugins were omitted"), {} });

    if (! timeline.ok || ! std::isfinite (timeline.tempo) || timeline.tempo <= 0.0 || timeline.numerator < 1
        || timeline.denominator < 1 || target == juce::File())
    {
        result.error = translated ("The export plan or target path is invalid");
        return result;
    }

    DawprojectArchive archive (zipThreshold);
    auto document = writeDawprojectDocument (timeline, externalSamples, archive, result);
    if (document != nullptr)
        result.tracksWritten = (std::int32_t) timeline.tracks.size();
    omitUnplacedPlugins (timeline, result);
    omitUnwrittenCurves (timeline, result.omissions);

    // An existing target is never replaced.
    if (document == nullptr || target.exists())
    {
        result.error = translated ("The DAWproject file could not be written safely");
        return result;
    }
    const auto now = juce::Time::getCurrentTime();
    // Level 1: any level reads back alike, and on long texts level 6 took a large
    // part of the export for a somewhat smaller archive.
    archive.zip.add (xmlEntry (*document, documentTextRoom, std::move (archive.lists)), 1, "project.xml", now);
    archive.zip.add (xmlEntry (*writeDawprojectMetadata (timeline, target.getFileNameWithoutExtension().toStdString())), 1, "metadata.xml", now);
    if (! writeArchive (archive, target))
        result.error = translated ("The DAWproject file could not be written safely");
    // A large tree takes long to free; a helper does it once the archive is written,
    // so that the freeing does not compete with the compression.
    WorkerPool::discard (std::move (document));

    result.omissions.insert (result.omissions.end(), timeline.omissions.begin(), timeline.omissions.end());
    result.notices.insert (result.notices.end(), timeline.notices.begin(), timeline.notices.end());
    result.itemsOmitted = (std::int32_t) result.omissions.size() + std::max (timeline.pluginsLost - 1, 0)
                          - result.pluginsOmitted;
    return result;
}

} // namespace sarnik
