#pragma once

// What the device chains of a Bitwig project hold: the samples that the
// sampler, multisample and drum-machine devices play (as instrument samples
// with their keys, or as missing samples), and the devices themselves, Bitwig's
// own and VST2, VST3 and CLAP plugins, with their chain positions and plugin
// ids. Both walks follow the object graph depth first with one visited set per
// project, on an explicit stack: references may chain objects as deep as the
// table is long.

#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Bitwig/BitwigAudioClips.h"
#include "Core/Readers/Bitwig/BitwigTracks.h"

#include <string>
#include <vector>

namespace sarnik
{

void convertBitwigInstruments (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                               BitwigAudioContext& context, std::vector<InstrumentSample>& sampleUses,
                               std::vector<ImportFinding>& findings);

void collectBitwigDevices (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                           std::vector<ProjectDevice>& devices);

/** "vst3:" and field 3300 with a to f in upper case; empty without a text. */
std::string bitwigVst3PluginId (const BwObjectTable& table, const BwObject* object);

/** "clap:" and field 11977; empty without a text. */
std::string bitwigClapPluginId (const BwObjectTable& table, const BwObject* object);

/** Field 59 of the first class-42 object a depth-first search from the device reaches. */
std::string findBitwigDeviceFileName (const BwObjectTable& table, const BwObject* device);

} // namespace sarnik
