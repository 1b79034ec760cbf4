#pragma once

// The project and track rows of a plugin's users, and what each usable track
// shows before it is heard: its first bars of notes, or the demo phrase.

#include "App/Previews/SoundRows.h"
#include "Core/Database/Queries/PreviewProjects.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

/** One row per project in list order, one track row per track entry. */
std::vector<SoundProjectRow> buildSoundProjectRows (const std::vector<PreviewProject>& projects);

/** The previews of the project's matched tracks in entry order; a track whose
    notes do not load is left out, and a library or project that cannot be read
    gives none. Opens its own reader connection; safe on any thread. */
std::vector<TrackPreview> prepareTrackPreviews (const juce::File& databaseFile, const PreviewProject& project);

} // namespace sarnik
