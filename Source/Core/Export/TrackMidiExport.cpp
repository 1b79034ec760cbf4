/*
 * Readies one stored track as a timeline, then passes it with the index found for the track to the
 * MIDI writer. A refusal, a failed write and a track with nothing to write all come back as an
 * empty file with a reason in error.
 */
#include "Core/Export/TrackMidiExport.h"

#include "Core/Export/MidiFileWriting.h"
#include "Core/Export/TrackExport.h"
#include "Core/Platform/SafeFileName.h"

namespace sarnik
{

juce::File exportTrackMidiFile (SarnikDatabase& db, std::int64_t projectId, const juce::String& projectUid,
                                const std::string& trackId, const juce::File& baseFolder, juce::String& error)
{
    ExportTimeline timeline;
    std::size_t trackIndex = 0;
    if (! prepareTrackExport (db, projectId, trackId, timeline, trackIndex, error, {}, false))
    {
        // A refusal always names its reason; never let one pass as a silent success.
        if (error.isEmpty())
            error = juce::translate ("The track could not be matched");
        return {};
    }

    const auto folder = baseFolder.getChildFile (juce::String::fromUTF8 (
        safeFileName (projectUid.toStdString(), "Project").c_str()));
    const auto written = writeTrackMidiFile (timeline, trackIndex, folder);
    // Logged before the error check, so that the notices of a failed write are kept too.
    for (const auto& notice : written.notices)
        juce::Logger::writeToLog ("Track | MIDI file | " + notice);
    if (written.error.isNotEmpty())
    {
        error = written.error;
        return {};
    }
    // No error and no file together mean that there was nothing to write.
    if (written.file != juce::File())
        return written.file;
    error = juce::translate ("This track has no notes to export");
    return {};
}

} // namespace sarnik
