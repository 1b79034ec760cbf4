#pragma once

// The work on a project's samples right after it was stored, before the next
// file is read: the waveform summary of every sample goes into the wave cache,
// and where the library holds no current value, the sound features and the key
// from sound are computed and kept for one writer job per project. Then the
// project's master file (the user's choice, or a mixdown found next to the
// project) gets its waveform summary too.
//
// One SampleWork serves one library read on the scan thread: the audio format
// manager and the folder listings are made once per read, the archives of a
// project only for that project's samples.
//
// A sample whose decoding could not finish (interrupted, changed, unreadable
// now) is stored with nothing and leaves its kind's calculation unrecorded, so
// the next read takes the project again; a refusal of the analysis is stored
// with its reason and is final until the file changes.

#include "Core/Update/Store/MasterFileSearch.h"
#include "Core/Analysis/Sound/WaveSummary.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Update/Store/ProjectStore.h"
#include "Core/Update/Store/SampleKeyFits.h"
#include "Core/Update/Store/SoundFeatureRows.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

namespace sarnik
{

class SampleWork
{
public:
    /** What one project's samples leave for its writer job. */
    struct Results
    {
        std::vector<SampleFeatureRecord> features;
        std::vector<KeyFitRecord> keys;
        /** Some sample's features could not be computed this time. */
        bool featuresIncomplete = false;
        /** Some sample's key could not be computed this time. */
        bool keysIncomplete = false;
    };

    /** Samples done against the total, for the read's progress. */
    using Progress = std::function<void (int done, int total)>;

    /** stop is asked between samples and inside every decode; quitting tells a
        stop for the program's end, after which nothing more is done. */
    SampleWork (const juce::File& waveCacheFolder, StopFunction stop, std::function<bool()> quitting);

    /** Summarises every stored sample in order while no stop is asked and keeps
        what is to be written. False when the read is quitting. */
    bool analyseSamples (SarnikDatabase& reader, const juce::File& projectFile, const juce::String& projectUid,
                         const std::vector<ProjectWriter::NewSample>& samples, const Progress& progress,
                         Results& results);

    /** The writer job's work: the feature rows, then the key fits, each kind's
        calculation recorded unless it is incomplete. */
    static juce::String writeResults (SarnikDatabase& connection, juce::int64 projectId, const Results& results,
                                      juce::int64 computedAt);

    /** Finds the project's master file and summarises it; false when the read
        is quitting. */
    bool prepareMaster (SarnikDatabase& reader, const juce::File& projectFile, const juce::String& projectUid);

    /** The master file last found, for the caller's record; empty when none. */
    const MasterSearchResult& lastMaster() const noexcept { return master; }

    /** The listing of a folder, made on first use during this read and shared by its projects. */
    SharedListing cachedListing (const juce::File& folder);

    /** For tests: called whenever a source is decoded rather than taken from the wave cache. */
    void setDecodeStarted (std::function<void()> hook) { decodeStarted = std::move (hook); }

private:
    const juce::File waveCacheFolder;
    const StopFunction stop;
    const std::function<bool()> quitting;
    juce::AudioFormatManager formats;
    std::map<juce::String, SharedListing> listings;
    std::function<void()> decodeStarted;
    MasterSearchResult master;

    JUCE_DECLARE_NON_COPYABLE (SampleWork)
};

} // namespace sarnik
