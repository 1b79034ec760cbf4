// The sample work of a stored project: waveform summaries, sound features and
// keys of its samples, and the waveform of its master file.

#include "Core/Update/Store/SampleWork.h"

#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Analysis/Sound/WaveCache.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/PackageProbes.h"

#include <memory>

namespace sarnik
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

juce::String textOf (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

/** A file of a stored path text; none for a text that is not absolute here. */
juce::File fileOfPath (const std::string& path)
{
    const auto text = textOf (path);
    // A leading "~" is refused because juce::File would expand it to a home folder, while a stored
    // path means its text literally.
    return juce::File::isAbsolutePath (text) && ! text.startsWithChar ('~') ? juce::File (text) : juce::File();
}

/** The project file is an archive of its samples unless it is a package, a
    Reason song or a tracker module, whose audio the media access extracts. */
bool projectFileIsArchive (const juce::File& projectFile)
{
    return ! isProjectPackage (projectFile) && ! isReasonProjectFile (projectFile)
           && ! isTrackerModuleFile (projectFile);
}
} // namespace

SampleWork::SampleWork (const juce::File& cacheFolder, StopFunction stopFunction, std::function<bool()> quitFunction)
    : waveCacheFolder (cacheFolder), stop (std::move (stopFunction)), quitting (std::move (quitFunction))
{
    registerSampleFormats (formats);
}

// For each sample this finds the file that holds the audio, takes its stamp, asks the library
// which values are still current, and has one decode deliver the summary with whatever is missing.
// Nothing is written to the library here; the outcomes wait in results for writeResults.
bool SampleWork::analyseSamples (SarnikDatabase& reader, const juce::File& projectFile, const juce::String& projectUid,
                                 const std::vector<ProjectWriter::NewSample>& samples, const Progress& progress,
                                 Results& results)
{
    const auto total = (int) samples.size();
    int done = 0;
    progress (0, total);

    // Released when this project's samples are done.
    std::shared_ptr<ProjectArchive> projectArchive;
    // Keyed by the archive's path text, so samples of one archive share one opened archive. An
    // entry that is still null is tried again by the next sample that names it.
    std::map<std::string, std::shared_ptr<ProjectArchive>> archives;

    for (const auto& sample : samples)
    {
        if (stop())
            break;
        progress (done, total);

        juce::File container = projectFile;
        std::shared_ptr<ProjectArchive> archive;
        std::string audioPath = sample.path;
        if (! sample.archive.empty())
        {
            container = fileOfPath (sample.archive);
            auto& cached = archives[sample.archive];
            if (cached == nullptr)
                cached = ProjectArchive::open (container);
            archive = cached;
            // Cuts off the archive's path and the separator after it: with "C:/a.zip" (8 bytes)
            // and "C:/a.zip/k/s.wav" the text from byte 9 on is "k/s.wav". A path no longer than
            // the archive's gives an empty entry.
            audioPath = sample.path.size() > sample.archive.size() ? sample.path.substr (sample.archive.size() + 1)
                                                                   : std::string();
        }
        else if (! sample.external && projectFileIsArchive (projectFile))
        {
            if (projectArchive == nullptr)
                projectArchive = ProjectArchive::open (projectFile);
            archive = projectArchive;
        }

        // A sample that is not external carries the stamp of its container, so a changed project
        // file or archive makes the values of the samples inside it out of date.
        const auto sourceFile = sample.external ? fileOfPath (sample.path) : container;
        // Taken before the decode: if the file changes meanwhile, the row carries the old stamp
        // and no longer counts as current at the next read.
        const auto [size, modified] = waveStampOf (sourceFile);
        const bool featuresCurrent = soundFeaturesCurrent (reader, sample.sampleKey, size, modified);
        const bool keysCurrent = hasCurrentKeyFit (reader, sample.sampleKey, size, modified);

        WaveSource source;
        source.projectFile = container;
        source.id = projectUid;
        source.cacheKey = sample.sampleKey;
        source.entryPath = audioPath;
        source.plainFile = sample.external;
        // A FIFO or device under the sample's name would block the decode: without
        // a path the media access answers as for a file that is not there.
        if (sample.external && sourceFile.exists() && ! isRegularFile (sourceFile))
            source.entryPath.clear();

        // Both start as failures, so an outcome that is left unfilled cannot pass for a computed
        // one.
        auto features = SoundFeaturesOutcome::failed (notComputedReason);
        auto keys = ListOutcome<Key>::failed (notComputedReason);
        // A null pointer leaves out a value that is already current. The call is made even when
        // both are, because the wave cache is kept apart from the library's rows and may still
        // lack the summary.
        const auto summary = readWaveSummary (source, archive, waveCacheFolder, formats, stop, decodeStarted,
                                              featuresCurrent ? nullptr : &features, keysCurrent ? nullptr : &keys);

        // Asked before the outcomes are looked at, so a decode cut short by the program's end adds
        // nothing to the results.
        if (quitting())
            return false;

        const auto pathText = textOf (sample.path);
        // A failed cache write is only logged; the features and keys of the same decode are still
        // kept.
        if (summary.cacheWriteFailed)
            log ("Scan | wave cache write failed | " + projectFile.getFullPathName() + " | " + pathText);

        if (! featuresCurrent)
        {
            // A read failure says nothing lasting about the sound, so it only sets the flag that
            // keeps the calculation from being recorded. Any other failure is a refusal and is
            // kept like a result.
            if (! features.ok && isReadFailureText (textOf (features.reason)))
            {
                results.featuresIncomplete = true;
                log ("Scan | sound features incomplete | " + pathText + " | " + textOf (features.reason));
            }
            else
            {
                results.features.push_back ({ sample.sampleKey, size, modified, std::move (features) });
            }
        }

        if (! keysCurrent)
        {
            // Judged apart from the features: one sample can leave a feature row and still make
            // the keys incomplete.
            if (! keys.ok && isReadFailureText (textOf (keys.reason)))
            {
                results.keysIncomplete = true;
                log ("Scan | key from sound incomplete | " + pathText + " | " + textOf (keys.reason));
            }
            else
            {
                results.keys.push_back ({ sample.sampleKey, size, modified, std::move (keys) });
            }
        }

        ++done;
        progress (done, total);
    }

    // A plain stop also ends the loop but returns true here; false means quitting alone.
    return ! quitting();
}

juce::String SampleWork::writeResults (SarnikDatabase& connection, juce::int64 projectId, const Results& results,
                                       juce::int64 computedAt)
{
    // An error here returns before the key fits are written. The two flags act separately, so
    // incomplete features do not hold back the calculation record of the keys.
    if (auto error = writeSoundFeatures (connection, projectId, results.features, computedAt,
                                         ! results.featuresIncomplete);
        error.isNotEmpty())
        return error;
    return storeKeyFit (connection, projectId, results.keys, computedAt, ! results.keysIncomplete);
}

SharedListing SampleWork::cachedListing (const juce::File& folder)
{
    const auto key = folder.getFullPathName();
    if (const auto known = listings.find (key); known != listings.end())
        return known->second;
    // A listing is not renewed once made, so files that appear in the folder later are not seen
    // through this object.
    return listings.emplace (key, listAndIndexFolder (folder)).first->second;
}

bool SampleWork::prepareMaster (SarnikDatabase& reader, const juce::File& projectFile, const juce::String& projectUid)
{
    // The result is kept in the member even when the summary below is skipped, so lastMaster still
    // answers for this project.
    master = findMasterForProject (projectFile, projectMasterPath (reader, projectUid),
                                   [this] (const juce::File& folder) { return cachedListing (folder); });
    // Having no master file is a normal outcome, not a failure.
    if (master.status != MasterSearchResult::found)
        return ! quitting();

    const auto path = master.path.toStdString();
    const auto masterFile = fileOfPath (path);
    // Only a regular file is decoded: a FIFO under a mixdown's name would block.
    if (! isRegularFile (masterFile) || stop())
        return ! quitting();

    WaveSource source;
    source.projectFile = projectFile;
    // The same form sampleKeyOf gives an external file, so a master that is also a sample under
    // the same path text has the same cache key.
    source.cacheKey = "ext:" + path;
    source.entryPath = path;
    source.plainFile = true;
    // Without outcome pointers only the waveform summary is made; a master gets no features or key
    // here.
    const auto summary = readWaveSummary (source, nullptr, waveCacheFolder, formats, stop, decodeStarted, nullptr,
                                          nullptr);
    if (quitting())
        return false;
    if (summary.cacheWriteFailed)
        log ("Scan | wave cache write failed | " + master.path);
    return true;
}

} // namespace sarnik
