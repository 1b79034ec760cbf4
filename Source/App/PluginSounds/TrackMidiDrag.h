#pragma once

// A track row of the plugin sheet dragged out as MIDI: not the whole track but
// its eight-bar preview, the excerpt the plugin sheet plays, written as
// "track.mid" into the track drags' folder and renamed after the track. Runs on
// the message thread during the drag gesture.

#include "App/PluginSounds/PluginSoundState.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace sarnik
{

/** Writes the track's preview and hands the file, or the error, to the finishing step with the title
    "The track could not be dragged"; returns what the finishing step returns. */
juce::File dragTrackMidiFile (SarnikDatabase& reader, const juce::File& dataFolder,
                              const std::map<juce::String, std::int64_t>& projectIds,
                              const std::vector<PreviewProject>& projects, const DragFinisher& finish,
                              std::int64_t projectId, std::int64_t trackId, DragSourceHandle source);

/** The sound list's MIDI drag handler. The map and the projects are read when it runs, so both must
    outlive it. */
std::function<void (std::int64_t projectId, std::int64_t trackId, DragSourceHandle source)>
makeTrackMidiDragAction (LibraryStore& store, const std::map<juce::String, std::int64_t>& projectIds,
                         const std::vector<PreviewProject>& projects, DragFinisher finish);

} // namespace sarnik
