#pragma once

// The whole conversion of a Bitwig object table into one DAWproject-form
// document: the root and meta checks, application and transport, then in a
// fixed order the track tree, routing, tempo and meter, arrangement clips, cue
// markers, clip launcher, instruments, devices and audio findings. Besides the
// document it gives the samples it could not find, the samples instruments
// use and the plugin devices.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Bitwig/BitwigFile.h"
#include "Core/Readers/Common/FileReferences.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct BitwigConversion
{
    /** Present only when the conversion succeeded. */
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::string applicationVersion;
    std::vector<SampleReference> missingSamples;
    std::vector<InstrumentSample> sampleUses;
    std::vector<ProjectDevice> devices;
    /** Not empty when the conversion failed. */
    std::string error;
    /** No tempo or metre automation was dropped. */
    bool tempoComplete = true;
};

BitwigConversion convertBitwigProject (const BwObjectTable& table, const std::string& projectFolder,
                                       std::function<bool (const std::string& path)> lookupFile,
                                       const std::vector<std::string>& packageRoots);

} // namespace sarnik
