#include "App/FilterStudio/StudioSnapshot.h"

#include "App/FilterStudio/SampleShotKind.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/Queries/QueryRows.h"

#include <cmath>
#include <set>

namespace sarnik
{
namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String wholeMs (double since)
{
    return juce::String ((juce::int64)std::llround (nowMs() - since));
}

void logStudio (const juce::String& text)
{
    juce::Logger::writeToLog ("Filter studio | " + text);
}
} // namespace

void logStudioPhase (const char* name, double& lastMs)
{
    logStudio ("phase " + juce::String (name) + " | ms " + wholeMs (lastMs));
    lastMs = nowMs();
}

juce::String readStudioDevices (SarnikDatabase& db, std::vector<StudioDeviceRow>& devices)
{
    devices.clear();
    QueryRows rows (db, "SELECT project_id,format,COALESCE(role,''),COALESCE(enabled,-1),name,plugin_id,vendor,"
                        "file_name FROM project_devices");
    while (rows.next())
    {
        StudioDeviceRow row;
        row.projectId = rows.int64 (0);
        row.device.format = rows.text (1);
        if (auto role = rows.text (2); !role.empty())
            row.device.role = std::move (role);
        if (const auto enabled = rows.int64 (3); enabled >= 0)
            row.device.enabled = enabled != 0;
        row.device.name = rows.text (4);
        row.device.pluginId = rows.text (5);
        row.device.vendor = rows.text (6);
        row.device.fileName = rows.text (7);
        devices.push_back (std::move (row));
    }
    if (!rows.failed())
        return {};
    // A statement that never prepared carries the connection's reason alone.
    return rows.row() == nullptr ? rows.error() : "could not read project devices | " + rows.error();
}

juce::String readStudioSoundFeatures (SarnikDatabase& db, StudioData::SoundFeatureRows& features)
{
    features.clear();
    QueryRows rows (db, "SELECT DISTINCT sf.sample_key, sf.timbre, sf.image FROM sample_sound_features sf JOIN "
                        "samples s ON s.sample_key = sf.sample_key JOIN projects p ON p.id = s.project_id LEFT JOIN "
                        "user_project_data u ON u.project_uid = p.uid WHERE sf.timbre IS NOT NULL AND "
                        "sf.calc_version = ?1 AND u.removed_at IS NULL");
    rows.bind (currentCalcVersion (soundFeaturesCalc));
    while (rows.next())
    {
        const auto timbre = parseTimbreFeatures (rows.text (1));
        if (!timbre.has_value())
            continue;
        SarnikStudioQueries::SoundFeatureRow row;
        row.sampleKey = rows.text (0);
        row.features.timbre = *timbre;
        // A damaged or missing image still leaves the timbre to compare.
        parseImageFeatures (rows.text (2), row.features.image, row.features.envelope);
        features.push_back (std::move (row));
    }
    return rows.error();
}

juce::String readStudioSnapshotParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale)
{
    using namespace SarnikStudioQueries;
    double last = nowMs();
    const auto isStale = [&stale] { return stale != nullptr && stale(); };

    if (auto error = queryStudioClips (db, data.clips, data.projectCalcs); error.isNotEmpty())
        return "could not read clips | " + error;
    logStudioPhase ("clips", last);

    if (isStale())
        return {};
    if (auto error = readStudioDevices (db, data.devices); error.isNotEmpty())
        return "could not read plugins | " + error;
    logStudioPhase ("plugins", last);

    if (isStale())
        return {};
    if (auto error = queryProjectRows (db, data.projects, false); error.isNotEmpty())
        return "could not read project names | " + error;

    if (isStale())
        return {};
    if (auto error = queryStudioSampleLinks (db, data.items, data.sampleItems); error.isNotEmpty())
        return "could not prepare search | " + error;
    logStudioPhase ("search clips", last);

    if (isStale())
        return {};
    if (auto error = queryClipSimilarities (db, data.similarities); error.isNotEmpty() && !isStale())
    {
        logStudio ("could not read similarities | " + error);
        data.similarities.clear();
    }
    logStudioPhase ("similarities", last);

    if (isStale())
        return {};
    if (auto error = queryStudioSamples (db, data.samples); error.isNotEmpty())
        return "could not read audio | " + error;
    logStudioPhase ("audio", last);

    if (isStale())
        return {};
    if (auto error = querySampleKeys (db, data.sampleItems, data.itemSampleKeys); error.isNotEmpty())
        return "could not read sample keys | " + error;

    if (isStale())
        return {};
    if (auto error = readStudioSoundFeatures (db, data.soundFeatures); error.isNotEmpty() && !isStale())
    {
        logStudio ("could not read sound features | " + error);
        data.soundFeatures.clear();
    }
    logStudioPhase ("sound features", last);
    return {};
}

juce::String readStudioSnapshot (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale)
{
    const double start = nowMs();
    if (!db.exec ("BEGIN"))
        return "could not read clips | " + db.lastError();

    const auto error = readStudioSnapshotParts (db, data, stale);
    const bool ended = db.exec ("COMMIT") || db.exec ("COMMIT");
    logStudio ("snapshot | ms " + wholeMs (start));

    if (error.isNotEmpty())
        return error;
    return ended ? juce::String() : "could not end snapshot | " + db.lastError();
}

void StudioData::mapProjects()
{
    std::set<std::string> ambiguous;
    for (const auto& project : projects)
    {
        projectNames[project.id] = project.displayName;
        projectApplications[project.id] = project.applicationName;
        projectFormats[project.id] = project.sourceFormat;
    }
    for (const auto& project : projects)
    {
        if (project.applicationName.empty())
            continue;
        const auto [entry, added] = applicationFormats.emplace (project.applicationName, project.sourceFormat);
        if (added || entry->second == project.sourceFormat || project.sourceFormat == "dawproject")
            continue;
        // Any other format wins over a DAWproject export of the same application.
        if (entry->second == "dawproject")
            entry->second = project.sourceFormat;
        else
            ambiguous.insert (project.applicationName);
    }
    for (const auto& name : ambiguous)
        applicationFormats[name].clear();
}

void StudioData::countCoverage()
{
    std::set<std::int64_t> tempoProjects;
    clipsWithKnownKeyFit = 0;
    for (const auto& clip : model.clips)
    {
        if (clip.contentKind != "notes")
            continue;
        if (storedNumberState (clip.tempo, clip.tempoAutomated).value == 0)
            tempoProjects.insert (clip.projectId);
        if (clip.keyFits.has_value() && model.projectHasCalc (clip.projectId, "tonart-passt"))
            ++clipsWithKnownKeyFit;
    }
    projectsWithKnownTempo = (std::int32_t)tempoProjects.size();
}

void StudioData::classifySamples()
{
    for (auto& sample : samples)
    {
        ShotFacts facts;
        facts.path = sample.path;
        facts.tempo = sample.tempoFromName;
        facts.duration = sample.headerDuration;
        if (const auto found = soundFeatureIndex.find (sample.sampleKey); found != soundFeatureIndex.end())
        {
            facts.analysed = true;
            // The third envelope value is the audible span in seconds.
            if (const auto& envelope = soundFeatures[found->second].features.envelope; envelope.size() >= 3)
                facts.audible = envelope[2];
        }
        auto verdict = sampleShotKind (facts);
        sample.shotKind = std::move (verdict.kind);
        sample.shotSource = std::move (verdict.source);
    }
}

void StudioData::derive (bool groupSameNotesOption)
{
    const double start = nowMs();
    mapProjects();

    searchIndex = buildSearchIndex (items, std::move (sampleItems));
    sampleItems.clear();

    clipIndex.clear();
    for (std::size_t i = 0; i < clips.size(); ++i)
        clipIndex[clips[i].id] = i;

    groupSameNotes = groupSameNotesOption;
    model.build (std::move (clips), projectCalcs, groupSameNotes);
    clips.clear();
    double last = start;
    logStudioPhase ("model", last);

    for (auto& row : similarities)
        if (const auto found = clipIndex.find (row.clipId); found != clipIndex.end())
            row.unsuitable = model.clips[found->second].keyReason == "ungeeignet";
    similarityIndex.clear();
    for (std::size_t i = 0; i < similarities.size(); ++i)
        similarityIndex[similarities[i].clipId] = i;
    sharedSimilarities = std::make_shared<const SimilarityRows> (similarities);

    countCoverage();

    sampleIndex.clear();
    for (std::size_t i = 0; i < samples.size(); ++i)
        sampleIndex[samples[i].sampleKey] = ~(std::int64_t)i;
    soundFeatureIndex.clear();
    for (std::size_t i = 0; i < soundFeatures.size(); ++i)
        soundFeatureIndex[soundFeatures[i].sampleKey] = i;

    classifySamples();
    sharedSoundFeatures = std::make_shared<const SoundFeatureRows> (soundFeatures);
    logStudioPhase ("derived", last);
}

} // namespace sarnik
