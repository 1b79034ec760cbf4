#pragma once

// A parsed ACID project into the DAWproject-form document: tempo and metre,
// one Track per ACID track with its channel, one submix Channel per bus, the
// clips in beats; beside it the findings, the audio references for the audio
// search and the plugin devices. Nothing fails but the parts budget.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Acid/AcidFile.h"
#include "Core/Readers/Acid/AcidTracks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct AcidConversion
{
    XmlNode document;
    std::vector<ImportFinding> findings;
    /** One per audio clip, in track order. */
    std::vector<AcidAudioReference> audioReferences;
    /** Track effects in track order, then instruments. */
    std::vector<ProjectDevice> devices;
    /** Set when the notes or clips passed their budget; nothing else is then of use. */
    std::string failure;
};

/** When count > 0, a finding with the detail count + " " + label. */
void addAcidCountFinding (std::vector<ImportFinding>& findings, const std::string& code, const std::string& label,
                          std::uint64_t count);

/** The project (ok) into its document; at most `noteLimit` notes and `clipLimit` clips. */
AcidConversion convertAcidProject (const AcidProject& project, std::size_t noteLimit, std::size_t clipLimit);

} // namespace sarnik
