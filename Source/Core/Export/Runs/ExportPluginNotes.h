#pragma once

// The plugin steps of one project's export around its writer: the chosen
// instrument given to every note track without one, the stored default state
// handed to those records, and afterwards the report lines for the project's
// devices that the export carried no record for.

#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** Appends a record of the chosen instrument for each note track that is no group,
    has a key and has no instrument record yet. A stock pick, a VST3 or CLAP pick with
    a well-formed id or an Audio Unit pick; any other choice adds nothing. */
void chooseExportDevices (ExportTimeline& timeline, const ExportInstrumentChoice& choice);

/** Gives the bytes to every chosen-instrument record of format "vst3" or "clap"
    that has no state yet; empty bytes change nothing. */
void applyExportInstrumentState (ExportTimeline& timeline, const std::vector<std::uint8_t>& state);

/** The property list of an "au:TYPE:SUBT:MANU" id with the three codes as
    big-endian decimal numbers; empty for any other text. */
std::string auIdentityPlist (const std::string& pluginId);

/** The text without a trailing ".vst3" in any case; a text of five characters or
    fewer stays as it is. */
std::string stripVst3Suffix (const std::string& text);

/** One line per device of the project without a carried record of its name; none
    after a failed transfer, which the report names once. The chosen instrument's
    records stand for no device and are not counted. */
ExportOmissions exportPluginNotes (const Project& project, const ExportTimeline& timeline);

} // namespace sarnik
