#pragma once

// The Renoise converter: the song as the DAWproject-form document, with its
// findings, the samples its instruments use and its devices. It builds the
// timing and the song facts, decides whether the timing is simple enough for
// an arrangement, and builds the transport, the track tree, one scene per
// pool pattern and the arrangement. It reads the song and never fails.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Renoise/RenoiseFile.h"

#include <optional>
#include <vector>

namespace sarnik
{

struct RenoiseConversion
{
    /** Root "Project"; always built. */
    std::optional<XmlNode> document;
    /** Root "MetaData" with the song's title and artist, when it names them. */
    std::optional<XmlNode> metadata;
    /** In code order, each with its count. */
    std::vector<ImportFinding> findings;
    std::vector<InstrumentSample> sampleFiles;
    std::vector<ProjectDevice> devices;
    /** The song element of each device, in the same order. */
    std::vector<const XmlNode*> deviceElements;
};

RenoiseConversion convertRenoiseSong (const RenoiseSong& song);

} // namespace sarnik
