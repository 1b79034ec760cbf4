/*
 * Forms the key of a sample and writes its samples row, once per path text and store. The writer's
 * sampleIds map is the shared state: a path found there gives its row id back, any other path is
 * matched against the located and chosen files, inserted and remembered. Instrument samples take
 * the same way before their own rows, which need the sample's row id and the id of a track already
 * in trackIds.
 */
#include "Core/Update/Store/SampleKeys.h"

#include "Core/Database/SampleRows.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Update/Store/ImportWriter.h"

#include <vector>

namespace sarnik
{
namespace
{
template <typename Record> const Record* firstSamePath (const std::vector<Record>& records, const std::string& path)
{
    for (const auto& record : records)
        if (samePath (record.path, path))
            return &record;
    return nullptr;
}
} // namespace

std::string sampleKeyOf (const std::string& path, const OptionalText& external, const OptionalText& archive,
                         const std::string& projectUid)
{
    // A present archive text wins even over an external text of "true". With the archive
    // "C:/a.zip" (8 bytes) and the path "C:/a.zip/k.wav" the key is "arc:8:C:/a.zip/k.wav".
    if (archive.has_value())
        return "arc:" + std::to_string (archive->size()) + ":" + path;
    if (external.has_value() && *external == "true")
        return "ext:" + path;
    return "emb:" + projectUid + ":" + path;
}

bool samePath (const std::string& a, const std::string& b)
{
    return a == b || toNativePath (a) == toNativePath (b);
}

juce::String sampleKeyFor (ImportWriter& writer, RowWriter& samples, const std::string& path,
                           const OptionalText& external, const OptionalText& archive, juce::int64& sampleRowId)
{
    // The first occurrence decides the row: a later one with the same path gets its id back, and
    // its external and archive texts are not looked at.
    if (const auto known = writer.sampleIds.find (path); known != writer.sampleIds.end())
    {
        sampleRowId = known->second;
        return {};
    }

    const bool isExternal = external.has_value() && *external == "true";
    const auto key = sampleKeyOf (path, external, archive, writer.uid);
    // These lists are searched with samePath, not byte by byte, so two spellings of one path get
    // two rows but can both find the same located file. The first match in list order counts.
    const auto* match = firstSamePath (writer.project.locatedFiles, path);
    const auto* choice = firstSamePath (writer.project.chosenFiles, path);

    // The values are bound by position, so the branches below bind nulls where nothing matched:
    // two for the located file, one for the choice.
    samples.bindInt (writer.projectId).bindString (path).bindOptionalString (external);
    samples.bindString (fileNameOfPath (path)).bindString (key);
    if (match != nullptr)
        samples.bindString (match->sampleFolder).bindString (match->matchMethod);
    else
        samples.bindNull().bindNull();
    if (choice != nullptr)
        samples.bindInt (choice->choiceId);
    else
        samples.bindNull();
    samples.bindOptionalString (archive);
    if (!samples.run())
        return samples.firstError;

    // Has to be read before anything else is inserted on this connection, or it would name another
    // row.
    sampleRowId = writer.connection.lastInsertRowId();
    writer.sampleIds[path] = sampleRowId;
    writer.result.newSamples.push_back ({path, isExternal, key, archive.value_or (std::string())});
    if (!archive.has_value() && !isExternal)
        writer.embeddedSamplePaths.push_back (path);
    return {};
}

juce::String writeInstrumentSamples (ImportWriter& writer, RowWriter& samples)
{
    const auto& list = writer.project.instrumentSamples;
    if (list.empty())
        return {};

    InstrumentSampleRows rows (writer.connection);

    for (std::size_t index = 0; index < list.size(); ++index)
    {
        const auto& sample = list[index];
        juce::int64 sampleId = 0;
        if (auto error = sampleKeyFor (writer, samples, sample.path, sample.external, sample.container, sampleId);
            error.isNotEmpty())
            return error;

        std::optional<juce::int64> trackId;
        if (sample.track.has_value())
        {
            // Only an unknown track is an error; a sample without a track is written with an empty
            // track id.
            const auto track = writer.trackIds.find (*sample.track);
            if (track == writer.trackIds.end())
                return "Instrument verweist auf eine unbekannte Spur: " +
                       juce::String::fromUTF8 (sample.track->c_str());
            trackId = track->second;
        }
        // The index keeps the sample's position in the model's list.
        if (auto error = rows.write (writer.projectId, sampleId, trackId, (juce::int64)index, sample.device,
                                     sample.part, sample.keyLow, sample.keyHigh);
            error.isNotEmpty())
            return error;
    }
    return {};
}

} // namespace sarnik
