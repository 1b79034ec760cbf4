#pragma once

// The programs of MPC 3 project data: every sample of a drum pad or keygroup
// as an instrument sample of the track that owns the program, looked for in
// the project's data folder, and the insert chains the reader gathered as
// devices of their tracks or mixer channels. Effects on single pads are only
// counted.

#include "Core/Readers/Mpc/Mpc3ProjectData.h"
#include "Core/Readers/Mpc/MpcAudioClips.h"
#include "Core/Readers/Mpc/MpcConversion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** "mpc3_track_" and the index. */
std::string makeMpc3TrackId (std::int64_t index);

/** The text after its last "/" or "\" when the whole text is well-formed UTF-8
    without control characters and that part is a plain file name (not empty,
    "." or ".."); none otherwise. */
std::optional<std::string> decodeUtf8 (const std::string& text);

/** `trackNames` are the document's track names in the order of their ids. A
    sample is asked as dataFolder/name; one the lookup does not find becomes a
    reference. Appends the findings for unreadable names and unplayed samples. */
void convertMpc3ProgramSamples (const Mpc3ProjectData& project, const std::vector<std::string>& trackNames,
                                const std::string& dataFolder, const MpcSampleLookup& lookup,
                                MpcConversion& conversion);

/** The insert chains as devices, and the finding for the pad effects. */
void convertMpc3ProgramEffects (const Mpc3ProjectData& project, const std::vector<std::string>& trackNames,
                                MpcConversion& conversion);

} // namespace sarnik
