#pragma once

// The one read of a project's detail data: every part inside a single read
// transaction, so all describe the same state of the library, and all or
// nothing: after a failed load the caller's record is the default record.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <limits>

namespace sarnik
{

/** Notes of one clip that the project view reads for showing and playing. */
inline constexpr std::int64_t projectViewNoteLimit = 24000;

/** Reads the project with that id. maxPlayNotes bounds the notes of one clip
    that are read for pictures and playing. Fails with "Projekt nicht
    gefunden: " and the id, "Reiterzahlen fehlen", a read's error text, or
    "Lesetransaktion abgebrochen". */
juce::Result loadProjectDetailData (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                                    std::int64_t maxPlayNotes);

/** What an export needs of the present project with that uid: header,
    calculations, samples and clip facts without a note limit. "Project no
    longer in library: " and the uid when no present project has it. */
juce::Result loadProjectExportData (SarnikDatabase& db, const juce::String& projectUid, ProjectDetailData& data);

} // namespace sarnik
