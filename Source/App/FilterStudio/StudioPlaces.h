#pragma once

// The dock's pictures and places: the note picture of a pattern tile from its
// stored used notes, the projects and tracks where an item occurs, cut from
// the occurrence rows of one read, and what the project view shows once a
// chosen place has opened its project.

#include "App/FilterStudio/StudioViews.h"
#include "App/ProjectDetail/Pictures.h"
#include "Core/Database/Queries/ClipQueries.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The picture of the clip's used notes over its used length, or the caption that says why
    there is none ("Calculation is not recorded", "Used length is unknown", "too many notes
    for a picture this size", "the stored sounding notes are damaged", or the stored reason). */
std::pair<std::shared_ptr<const NotePicture>, juce::String>
    makeStudioNotePicture (const SarnikStudioQueries::UsedNotesRow& row);

/** The places of one project's rows, one per track in the order of its first row. */
std::vector<StudioPlaceView> studioPlacesOfProject (const std::vector<SarnikStudioQueries::ClipPlaceRow>& rows);

/** One group per run of rows of the same project, named and badged from the maps. */
std::vector<StudioPlaceGroup> studioPlaceGroups (const std::vector<SarnikStudioQueries::ClipPlaceRow>& rows,
                                                 const std::map<std::int64_t, juce::String>& projectNames,
                                                 const std::map<std::int64_t, std::string>& projectFormats);

/** Adds the instruments holding the shown sample to the groups built from its audio places:
    into the project's group after its audio places, or into a new group at the end; every
    touched group's count then covers both kinds. */
void addInstrumentPlaces (std::vector<StudioPlaceGroup>& groups,
                          const std::vector<SarnikStudioQueries::ClipPlaceRow>& audioPlaces,
                          const std::vector<SarnikStudioQueries::InstrumentPlaceRow>& rows,
                          const std::map<std::int64_t, juce::String>& projectNames,
                          const std::map<std::int64_t, std::string>& projectFormats);

/** What the project view does once the project of a chosen place is loaded. */
struct StudioPlaceTarget
{
    /** The project view's tab: 0 arrangement, 1 samples, 3 sessions; -1 keeps the tab it opened on. */
    int tab = -1;
    /** The clip to highlight and scroll to on that tab; 0 for none. */
    std::int64_t clipId = 0;
    /** The clips of that tab that are occurrences of the same pattern, in the place's order. */
    std::vector<std::int64_t> occurrenceIds;
    /** Shown above the tabs when not empty. */
    juce::String notice;
    /** Written to the log when not empty. */
    juce::String logLine;
};

/** Looks the place up again on the read-only connection: an instrument place opens the samples;
    a clip that is still the one found opens its arrangement or sessions tab with the other
    occurrences beside it; a changed or vanished clip gives a notice and selects nothing; a
    failed lookup only logs. No connection counts as a failed lookup. */
StudioPlaceTarget studioPlaceTarget (SarnikDatabase* db, const StudioPlaceView& place);

} // namespace sarnik
