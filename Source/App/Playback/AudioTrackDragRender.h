#pragma once

// One audio track of a stored project rendered to a WAV file for a drag out of
// the arrangement: the project read through its own read-only connection, its
// embedded samples unpacked into a work folder, the track's enabled audio
// sections rendered and the result published into the lane's folder. Runs on
// a render job's thread and asks the cancel flag between its steps.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace sarnik
{

/** What a track drag names: the arrangement lane and the stored track behind it. */
struct TrackDragKey
{
    int lane = -1;
    std::int64_t projectId = 0;
    juce::String projectUid;
    /** The track's id in the source project. */
    juce::String trackId;
    juce::String laneTitle;
    /** May be empty when the project's file is not known. */
    juce::File projectFile;
};

/** The published WAV, laneFolder / (safe lane title + ".wav"); empty with the
    error set when it failed, empty without an error when it was cancelled. The
    work folder is left for the caller to delete. */
juce::File renderAudioTrackForDrag (const TrackDragKey& key, const juce::File& databaseFile, const juce::File& workFolder,
                                    const juce::File& laneFolder, const std::atomic<bool>& cancel,
                                    const std::function<void (double)>& progress, juce::String& error);

} // namespace sarnik
