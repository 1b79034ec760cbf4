/*
 * Turns the ids of a dragged row into a MIDI file on disk. The project and the track are looked up
 * in the preview lists, the track's notes are read from the database and cut to the preview, and
 * the file is written and then renamed. A failing step yields an error text instead of a file, and
 * either outcome goes to the finishing step, whose answer becomes the result.
 */
#include "App/PluginSounds/TrackMidiDrag.h"

#include "Audio/NotePreviews.h"
#include "Core/Database/Queries/TrackNoteReads.h"
#include "Core/Export/MidiFileWriting.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/SafeFileName.h"

namespace sarnik
{

namespace
{
// Translated where it is shown: a constant is made before the language is chosen.
constexpr const char* dragFailedText = "The track could not be dragged";

// Returns an empty text on success. The file argument is assigned only once the MIDI data has been
// written, so an error leaves it as it was.
juce::String midiFileOfPreview (SarnikDatabase& reader, const juce::File& dataFolder, const juce::String& uid,
                                std::int64_t projectId, const PreviewItem& track, juce::File& file)
{
    std::string tempo, numerator, denominator, unit = "beats";
    std::vector<TextNote> notes;
    std::optional<double> length;
    if (! loadProjectTempoAndMeter (reader, projectId, tempo, numerator, denominator)
        || ! loadTrackNoteClips (reader, projectId, TrackNoteClipRef { track.trackId, 0 }, notes, &length, &unit))
        return juce::translate ("The project could not be read");

    const auto preview = buildEightBarPreview (notes, tempo, numerator, denominator, length, unit);
    if (preview.notes.empty())
        return juce::translate ("This track has no notes to export");
    const auto folder = dataFolder.getChildFile ("tracks").getChildFile (
        juce::String::fromUTF8 (safeFileName (uid.toStdString(), "Project").c_str()));
    if (! folder.createDirectory())
        return juce::translate (dragFailedText);
    // A tempo text that does not parse, or is not above zero, falls back to 120: "0" gives 120,
    // "140" gives 140.
    const auto bpm = parseNumberText (tempo);
    const auto written = folder.getChildFile ("track.mid");
    if (! writeDragMidiFile (written, preview.notes, bpm && *bpm > 0.0 ? *bpm : 120.0))
        return juce::translate (dragFailedText);
    file = written;

    auto named = folder.getChildFile (
        juce::String::fromUTF8 ((safeFileName (track.trackName, "Track") + ".mid").c_str()));
    if (named.getFileName() != written.getFileName())
    {
        // An earlier drag may have left a file of this name. If it cannot be deleted, a free name
        // beside it is taken, such as "Bass2.mid" for "Bass.mid".
        if (named.exists() && ! named.deleteFile())
            named = named.getNonexistentSibling (false);
        // A failed rename is no error: the result then stays "track.mid", which already holds the
        // notes.
        if (written.moveFileTo (named))
            file = named;
    }
    return {};
}
} // namespace

juce::File dragTrackMidiFile (SarnikDatabase& reader, const juce::File& dataFolder,
                              const std::map<juce::String, std::int64_t>& projectIds,
                              const std::vector<PreviewProject>& projects, const DragFinisher& finish,
                              std::int64_t projectId, std::int64_t trackId, DragSourceHandle source)
{
    juce::String error;
    juce::File file;
    const PreviewProject* project = nullptr;
    const PreviewItem* track = nullptr;
    for (const auto& candidate : projects)
        if (candidate.projectId == projectId)
        {
            project = &candidate;
            break;
        }
    if (project != nullptr)
        for (const auto& item : project->items)
            if (item.trackId == trackId)
            {
                track = &item;
                break;
            }
    // The map leads from uid to id, so finding the uid of an id takes a scan.
    const juce::String* uid = nullptr;
    for (const auto& [key, id] : projectIds)
        if (id == projectId)
        {
            uid = &key;
            break;
        }
    // The listed name ("Track NUMBER" for an unnamed track) is what makes a row draggable.
    if (track == nullptr || uid == nullptr || track->trackName.empty())
        error = juce::translate ("The track could not be matched");
    else
        error = midiFileOfPreview (reader, dataFolder, *uid, projectId, *track, file);
    if (error.isNotEmpty())
        file = juce::File();
    // Without a finishing step the error text is lost and the caller sees only an empty file.
    return finish ? finish (file, error, source, juce::translate (dragFailedText)) : file;
}

std::function<void (std::int64_t, std::int64_t, DragSourceHandle)>
makeTrackMidiDragAction (LibraryStore& store, const std::map<juce::String, std::int64_t>& projectIds,
                         const std::vector<PreviewProject>& projects, DragFinisher finish)
{
    // The store is captured by reference like the two lists and must outlive the handler too; only
    // the finishing step is owned by it. The returned file is ignored here.
    return [&store, &projectIds, &projects, finish = std::move (finish)] (std::int64_t projectId,
                                                                         std::int64_t trackId, DragSourceHandle source)
    { dragTrackMidiFile (store.reader(), store.dataFolder(), projectIds, projects, finish, projectId, trackId, source); };
}

} // namespace sarnik
