/*
 * Narrows a stored project's export timeline down to one track, has the shared WAV exporter render
 * it in the work folder, and moves the result to the lane's folder. Control runs straight down
 * through read, filter, render, check and publish, with the cancel test between the long steps.
 * The lane's folder stays untouched until a finished WAV exists, so a run that ends before
 * publishing leaves an earlier file in place.
 */
#include "App/Playback/AudioTrackDragRender.h"

#include "Audio/AudioTrackRender.h"
#include "Core/Media/SampleUnpacking.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/TrackExport.h"
#include "Core/Platform/SafeFileName.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

juce::File renderAudioTrackForDrag (const TrackDragKey& key, const juce::File& databaseFile, const juce::File& workFolder,
                                    const juce::File& laneFolder, const std::atomic<bool>& cancel,
                                    const std::function<void (double)>& progress, juce::String& error)
{
    error.clear();
    const auto stop = [&cancel] { return cancel.load(); };

    SarnikDatabase db;
    if (!db.open (databaseFile, SarnikDatabase::readerConnection))
    {
        log ("Audio track drag | database not readable | " + db.lastError());
        error = TRANS ("The project could not be read");
        return {};
    }

    ExportTimeline timeline;
    std::size_t index = 0;
    const auto samples = workFolder.getChildFile ("Samples");
    // The same stop test goes into the unpacking, so a cancel can reach it there as well as
    // between the steps below.
    const auto unpack = [&] (Project& project) { unpackProjectSamples (project.clips, key.projectFile, samples, stop); };
    if (!prepareTrackExport (db, key.projectId, key.trackId.toStdString(), timeline, index, error, unpack, true))
        return {};
    db.close();
    if (stop())
        return {};

    // This is a copy, so it stays valid when timeline.tracks is replaced further down.
    auto track = timeline.tracks[index];
    auto& sections = track.audioSections;
    // Disabled sections go before the empty check, so a track whose clips are all disabled counts
    // as having none.
    sections.erase (std::remove_if (sections.begin(), sections.end(), [] (const auto& s) { return s.disabled; }),
                    sections.end());

    // One line per reason, so a drag of a large project does not flood the log.
    std::map<std::string, int> reasons;
    for (const auto& omission : timeline.omissions)
        ++reasons[omission.reason];
    for (const auto& [reason, count] : reasons)
        log ("Audio track drag | not included | " + juce::String (count) + " x | " + juce::String (reason));

    // Without a tempo no audio clip could be placed: the render's own refusal says why,
    // where "no clips" would send the user looking for clips that are there.
    const bool tempoKnown = std::isfinite (timeline.tempo) && timeline.tempo > 0.0;
    if (sections.empty() && tempoKnown)
    {
        error = TRANS ("This audio track has no clips to export");
        return {};
    }
    timeline.tracks = {std::move (track)};

    const auto result = sarnik::exportAudioTrackWav (timeline, workFolder,
                                                          key.projectFile.getFullPathName().toStdString(), stop, progress);
    for (const auto& note : result.notes)
        log ("Audio track drag | " + note);
    // Cancellation is asked before the exporter's error, so an error that comes with a cancelled
    // run is not passed on to the user.
    if (stop())
        return {};
    if (result.error.isNotEmpty())
    {
        error = result.error;
        return {};
    }

    const auto written = workFolder.getChildFile ("Audio tracks").findChildFiles (juce::File::findFiles, false, "*.wav");
    // Exactly one WAV must lie here, because written[0] is published unseen. The work folder
    // therefore has to start without WAV files from an earlier run.
    if (result.written != 1 || written.size() != 1)
    {
        error = TRANS ("This audio track has no clips to export");
        return {};
    }

    // The whole folder goes, not just an old WAV, so the caller must pass one that holds nothing
    // else worth keeping.
    laneFolder.deleteRecursively();
    const auto name = juce::String (safeFileName (key.laneTitle.toStdString(), "Track"));
    auto target = laneFolder.getChildFile (name + ".wav");
    // A target that still exists here survived the deletion. The new file then takes a numbered
    // name, such as Bass2.wav beside Bass.wav.
    if (target.exists())
        target = laneFolder.getNonexistentChildFile (name, ".wav", false);
    if (!laneFolder.createDirectory().wasOk() || !written[0].moveFileTo (target))
    {
        error = TRANS ("The WAV file could not be published");
        return {};
    }
    return target;
}

} // namespace sarnik
