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

/** The project's devices that no record of the timeline's pluginStates stands for. A
    record stands for one device: the one of its name on its track, else the one at its
    place on its track, else one of its name anywhere. The chosen instrument's records
    stand for no device. None after a failed transfer, which the report names once. */
std::vector<const ProjectDevice*> devicesWithoutRecord (const Project& project, const ExportTimeline& timeline);

/** The name of the timeline's track of that key; empty when there is none. */
std::string exportTrackNameOf (const ExportTimeline& timeline, const std::string& key);

/** Per device, the words that tell it apart from the other devices of the list of its
    name on its track: ", device " and its place among the track's devices, from 1;
    empty for a device whose name the list holds once on its track. */
std::vector<std::string> devicePlaces (const Project& project, const std::vector<const ProjectDevice*>& devices);

/** One line per device of devicesWithoutRecord, in the project's order, placed on its
    track; devices of one name on one track are told apart by their place among the
    track's devices ("track NAME, device 3"). */
ExportOmissions exportPluginNotes (const Project& project, const ExportTimeline& timeline);

} // namespace sarnik
