/*
 * Reads the studio's data from the database and derives the indexes and counts that the studio
 * works with. Reading is split into a clip half and a later half, and deriving is split the same
 * way, so the clips can be ready before the rest; takeLater then joins the halves. Each derive
 * step consumes raw rows by moving them out, so the order matters: project maps and model first,
 * then the search, similarity and sample indexes, and the file columns last. A read that has gone
 * stale stops between queries and returns no error.
 */
#include "App/FilterStudio/StudioSnapshot.h"

#include "App/FilterStudio/SampleShotKind.h"
#include "App/FilterStudio/StudioFilePass.h"
#include "Core/Database/ReadTransaction.h"
#include "Core/Analysis/Music/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <stdexcept>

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

// Moves lastMs on to now, so that consecutive calls with the same variable each log only the time
// since the previous one.
void logStudioPhase (const char* name, double& lastMs)
{
    logStudio ("phase " + juce::String (name) + " | ms " + wholeMs (lastMs));
    lastMs = nowMs();
}

// The column is text: any value other than exactly "true", an empty one included, counts as not
// plain.
bool isPlainSampleFile (const SarnikStudioQueries::StudioSampleRow& row)
{
    return row.external == "true";
}

// Ends early when stop says so; rows() recognises that by the error text "stopped".
juce::String readStudioSoundFeatures (SarnikDatabase& db, StudioData::SoundFeatureRows& features,
                                      const std::function<bool()>& stop)
{
    features.clear();
    return SarnikStudioQueries::walkStudioSoundFeatures (db, stop,
                              [&features] (std::string_view key, const SoundFeatureRecord& record)
                              { features.push_back ({std::string (key), record}); });
}

// Walks the same records as readStudioSoundFeatures but keeps only the key and the audible span,
// so the snapshot need not hold the full records. An envelope of fewer than three values leaves
// the span unset.
juce::String readStudioSoundFeatureFacts (SarnikDatabase& db, std::vector<SoundFeatureFact>& facts)
{
    facts.clear();
    return SarnikStudioQueries::walkStudioSoundFeatures (db, {},
                              [&facts] (std::string_view key, const SoundFeatureRecord& record)
                              {
                                  SoundFeatureFact fact{std::string (key), std::nullopt};
                                  // The third envelope value is the audible span in seconds.
                                  if (record.envelope.size() >= 3)
                                      fact.audible = record.envelope[2];
                                  facts.push_back (std::move (fact));
                              });
}

StudioSoundFeatures::StudioSoundFeatures (juce::File databaseFile) : file (std::move (databaseFile)) {}

// Rows given here count as already loaded, so no database is opened for them.
StudioSoundFeatures::StudioSoundFeatures (Rows rows) : loaded (std::move (rows)) {}

// Reads the full records on first use over a connection of its own and keeps them. The lock is
// held during the read, so a second caller waits and then gets the same rows instead of reading
// again. Once filled, the rows are not replaced here, so the returned pointer holds as long as
// this object does.
const StudioSoundFeatures::Rows* StudioSoundFeatures::rows (const std::function<bool()>& stop) const
{
    std::lock_guard<std::mutex> guard (lock);
    if (loaded.has_value())
        return &*loaded;
    SarnikDatabase db;
    if (!db.open (file, SarnikDatabase::readerConnection))
    {
        logStudio ("could not read sound features | " + db.lastError());
        return nullptr;
    }
    Rows read;
    auto error = beginRead (db) ? readStudioSoundFeatures (db, read, stop) : db.lastError();
    commitRead (db);
    // Stopping is not a failure, so nothing is logged. As after an error, loaded stays empty and
    // the next call reads afresh.
    if (error == "stopped")
        return nullptr;
    if (error.isNotEmpty())
    {
        logStudio ("could not read sound features | " + error);
        return nullptr;
    }
    loaded = std::move (read);
    return &*loaded;
}

// Clips, plugins and project names are all required, so the first error ends the read. An empty
// result means either finished or stale, so a caller that needs to know must ask stale itself.
juce::String readStudioClipParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale,
                                  double& last)
{
    using namespace SarnikStudioQueries;
    const auto isStale = [&stale] { return stale != nullptr && stale(); };

    if (auto error = queryStudioClips (db, data.clips, data.projectCalcs); error.isNotEmpty())
        return "could not read clips | " + error;
    logStudioPhase ("clips", last);

    if (isStale())
        return {};
    if (auto error = queryStudioDevices (db, data.devices); error.isNotEmpty())
        return "could not read plugins | " + error;
    logStudioPhase ("plugins", last);

    if (isStale())
        return {};
    if (auto error = queryProjectRows (db, data.projects, false); error.isNotEmpty())
        return "could not read project names | " + error;
    return {};
}

// Search links, audio and sample keys are required and return their error; similarities and sound
// features are optional, so a failure there is logged and leaves them empty. An error that arrives
// once the read is stale is not reported for the optional parts.
juce::String readStudioLaterParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale,
                                   double& last)
{
    using namespace SarnikStudioQueries;
    const auto isStale = [&stale] { return stale != nullptr && stale(); };

    if (isStale())
        return {};
    // Fills sampleItems, which querySampleKeys needs further down.
    if (auto error = queryStudioSampleLinks (db, data.items, data.sampleItems); error.isNotEmpty())
        return "could not prepare search | " + error;
    logStudioPhase ("search clips", last);

    if (isStale())
        return {};
    if (auto error = queryClipSimilarities (db, data.similarities); error.isNotEmpty() && !isStale())
    {
        logStudio ("could not read similarities | " + error);
        // Drops rows read before the failure, so that a partial list is not taken for a complete
        // one.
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
    if (auto error = readStudioSoundFeatureFacts (db, data.soundFeatures); error.isNotEmpty() && !isStale())
    {
        logStudio ("could not read sound features | " + error);
        data.soundFeatures.clear();
    }
    if (auto error = queryStudioSoundFeatureReasons (db, data.soundFeatureReasons); error.isNotEmpty() && !isStale())
    {
        logStudio ("could not read sound feature reasons | " + error);
        data.soundFeatureReasons.clear();
    }
    // Hands over only the file; the full records are read when rows() is first called, outside
    // this transaction.
    data.sharedSoundFeatures = std::make_shared<const StudioSoundFeatures> (db.databaseFile);
    logStudioPhase ("sound features", last);
    return {};
}

juce::String readStudioSnapshotParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale)
{
    double last = nowMs();
    // Once stale, stays so without asking again: the two halves must not ask more often than one read.
    bool wentStale = false;
    const std::function<bool()> latched = [&] { return wentStale || (wentStale = stale != nullptr && stale()); };
    if (auto error = readStudioClipParts (db, data, latched, last); error.isNotEmpty())
        return error;
    return readStudioLaterParts (db, data, latched, last);
}

// Runs all reads inside one read transaction, so that the parts show the same state of the
// database.
juce::String readInOneTransaction (SarnikDatabase& db, const std::function<juce::String()>& reads)
{
    const double start = nowMs();
    if (!beginRead (db))
        return "could not read clips | " + db.lastError();

    const auto error = reads();
    // The second commitRead runs only when the first one fails. The transaction is ended even
    // after a failed read, and the error of the read is then the one returned.
    const bool ended = commitRead (db) || commitRead (db);
    logStudio ("snapshot | ms " + wholeMs (start));

    if (error.isNotEmpty())
        return error;
    return ended ? juce::String() : "could not end snapshot | " + db.lastError();
}

juce::String readStudioSnapshot (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale)
{
    return readInOneTransaction (db, [&] { return readStudioSnapshotParts (db, data, stale); });
}

// Leaves the entries strictly ascending by id, which the binary searches below rely on. The check
// uses >=, so a repeated id also takes the sorting path. From (5,0), (2,1), (5,2) the sort makes
// (2,1), (5,0), (5,2), and the loop keeps (2,1), (5,2).
void IdPositions::assign (std::vector<value_type> list)
{
    // Lists read in id order need no sort, which costs more than the check at a million ids.
    if (std::adjacent_find (list.begin(), list.end(),
                            [] (const value_type& a, const value_type& b) { return a.first >= b.first; })
        == list.end())
    {
        entries = std::move (list);
        entries.shrink_to_fit();
        return;
    }
    // Stable, so that of a repeated id the last one comes last and stays.
    std::stable_sort (list.begin(), list.end(), [] (const value_type& a, const value_type& b) { return a.first < b.first; });
    entries.clear();
    for (auto& entry : list)
        if (!entries.empty() && entries.back().first == entry.first)
            entries.back() = entry;
        else
            entries.push_back (entry);
    entries.shrink_to_fit();
}

IdPositions::const_iterator IdPositions::find (std::int64_t id) const noexcept
{
    const auto at = std::lower_bound (entries.begin(), entries.end(), id,
                                      [] (const value_type& entry, std::int64_t wanted) { return entry.first < wanted; });
    return at != entries.end() && at->first == id ? at : entries.end();
}

std::size_t IdPositions::at (std::int64_t id) const
{
    const auto found = find (id);
    if (found == end())
        throw std::out_of_range ("no such id");
    return found->second;
}

// Inserts a missing id with position 0 at its sorted place, which shifts the entries behind it;
// for many ids assign is the cheaper way. A later insertion can invalidate the returned reference.
std::size_t& IdPositions::operator[] (std::int64_t id)
{
    auto at = std::lower_bound (entries.begin(), entries.end(), id,
                                [] (const value_type& entry, std::int64_t wanted) { return entry.first < wanted; });
    if (at == entries.end() || at->first != id)
        at = entries.insert (at, {id, 0});
    return at->second;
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
    // Finds one source format per application. If its projects come as "dawproject", then x, then
    // y, the first is stored, x replaces it, and y makes the name ambiguous. A "dawproject" row
    // after x changes nothing.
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
    // An application with two competing formats keeps its entry with an empty format, so that the
    // order of the projects does not pick one.
    for (const auto& name : ambiguous)
        applicationFormats[name].clear();
}

// Counts over note clips only and needs the built model. One clip whose stored tempo has state
// value 0 is enough for its project; key fits are counted per clip, and only where the project has
// the calculation on record.
void StudioData::countCoverage()
{
    // Asked once per project, not once per clip: a project holds many clips.
    std::unordered_set<std::int64_t> tempoProjects;
    std::unordered_map<std::int64_t, bool> keyFitProjects;
    clipsWithKnownKeyFit = 0;
    for (const auto& clip : model.clips)
    {
        if (clip.contentKind != "notes")
            continue;
        if (tempoProjects.count (clip.projectId) == 0 && storedNumberState (clip.tempo, clip.tempoAutomated).value == 0)
            tempoProjects.insert (clip.projectId);
        if (!clip.keyFits.has_value())
            continue;
        auto [entry, added] = keyFitProjects.emplace (clip.projectId, false);
        if (added)
            entry->second = model.projectHasCalc (clip.projectId, "tonart-passt");
        if (entry->second)
            ++clipsWithKnownKeyFit;
    }
    projectsWithKnownTempo = (std::int32_t)tempoProjects.size();
}

// Needs soundFeatureIndex, so deriveLater calls it after building that. A sample with a feature
// row counts as analysed even when its audible span is unknown.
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
            if (const auto audible = soundFeatures[found->second].audible)
                facts.audible = *audible;
        }
        auto verdict = sampleShotKind (facts);
        sample.shotKind = std::move (verdict.kind);
        sample.shotSource = std::move (verdict.source);
    }
}

// Sorted because deriveLater looks ids up with a binary search. Reads the model, so deriveClips
// must have run.
std::vector<std::int64_t> StudioData::unsuitableClips() const
{
    std::vector<std::int64_t> ids;
    for (const auto& clip : model.clips)
        if (clip.keyReason == "ungeeignet")
            ids.push_back (clip.id);
    std::sort (ids.begin(), ids.end());
    return ids;
}

void StudioData::deriveClips (bool groupSameNotesOption)
{
    const double start = nowMs();
    mapProjects();

    std::vector<IdPositions::value_type> positions;
    positions.reserve (clips.size());
    // Positions are taken while the rows are still here; the build below moves them away and clips
    // is empty afterwards.
    for (std::size_t i = 0; i < clips.size(); ++i)
        positions.emplace_back (clips[i].id, i);
    clipIndex.assign (std::move (positions));

    groupSameNotes = groupSameNotesOption;
    model.build (std::move (clips), projectCalcs, groupSameNotes);
    clips.clear();
    countCoverage();
    // Starts from the beginning of the method, so the logged phase covers the project maps, index,
    // model and counts together.
    double last = start;
    logStudioPhase ("model", last);
}

// Takes the unsuitable ids as a sorted list instead of reading the model, so it can run on data
// that holds only the later parts.
void StudioData::deriveLater (const std::vector<std::int64_t>& unsuitable)
{
    double last = nowMs();
    searchIndex = buildSearchIndex (items, std::move (sampleItems));
    sampleItems.clear();
    // The index holds everything the search asks of the items.
    std::vector<SarnikStudioQueries::SearchItem>().swap (items);

    // Marks and positions must be set before the rows move into the shared object, which is const
    // from then on.
    for (std::size_t i = 0; i < similarities.size(); ++i)
        similarities.setUnsuitable (i, std::binary_search (unsuitable.begin(), unsuitable.end(), similarities.clipId (i)));
    std::vector<IdPositions::value_type> positions;
    positions.reserve (similarities.size());
    for (std::size_t i = 0; i < similarities.size(); ++i)
        positions.emplace_back (similarities.clipId (i), i);
    similarityIndex.assign (std::move (positions));
    sharedSimilarities = std::make_shared<const SimilarityRows> (std::move (similarities));
    similarities.clear();

    sampleIndex.clear();
    // Stores the complement of the position, which is always negative: sample 0 becomes -1 and
    // sample 4 becomes -5. Applying ~ again gives the position back. Of a repeated key the last
    // sample stays.
    for (std::size_t i = 0; i < samples.size(); ++i)
        sampleIndex[samples[i].sampleKey] = ~(std::int64_t)i;
    soundFeatureIndex.clear();
    for (std::size_t i = 0; i < soundFeatures.size(); ++i)
        soundFeatureIndex[soundFeatures[i].sampleKey] = i;
    // Data that did not come from readStudioLaterParts gets an empty, already loaded set, so users
    // of the pointer find an object.
    if (sharedSoundFeatures == nullptr)
        sharedSoundFeatures = std::make_shared<const StudioSoundFeatures> (StudioSoundFeatures::Rows());

    classifySamples();
    logStudioPhase ("derived", last);
}

// Does both halves on one object. The file columns come last because they are built from the
// classified samples and from the application names that deriveClips mapped.
void StudioData::derive (bool groupSameNotesOption)
{
    deriveClips (groupSameNotesOption);
    deriveLater (unsuitableClips());
    fileColumns = std::make_shared<const StudioFileColumns> (samples, projectApplications);
}

// Expects that deriveClips has run here and deriveLater on the other object. Each index moves
// together with the rows it points into, since its positions mean nothing for other rows.
void StudioData::takeLater (StudioData&& later)
{
    searchIndex = std::move (later.searchIndex);
    itemSampleKeys = std::move (later.itemSampleKeys);
    similarityIndex = std::move (later.similarityIndex);
    sharedSimilarities = std::move (later.sharedSimilarities);
    samples = std::move (later.samples);
    soundFeatures = std::move (later.soundFeatures);
    soundFeatureReasons = std::move (later.soundFeatureReasons);
    sampleIndex = std::move (later.sampleIndex);
    soundFeatureIndex = std::move (later.soundFeatureIndex);
    sharedSoundFeatures = std::move (later.sharedSoundFeatures);
    // Built here and not taken over, because it needs this object's projectApplications beside the
    // samples that have just arrived.
    fileColumns = std::make_shared<const StudioFileColumns> (samples, projectApplications);
    part = Part::whole;
}

} // namespace sarnik
