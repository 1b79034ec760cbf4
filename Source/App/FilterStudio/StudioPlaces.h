#pragma once

// The dock's pictures and places: the note picture of a pattern tile from its
// stored used notes, and the projects and tracks where an item occurs, cut
// from the occurrence rows of one read.

#include "App/FilterStudio/StudioViews.h"
#include "App/ProjectDetail/Pictures.h"
#include "Core/Database/Queries/ClipQueries.h"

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

} // namespace sarnik
